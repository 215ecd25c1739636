// The feed's selection, islands, mouse hover actions, long press, swipe to reply, and the
// rows that a screen reader walks.

#include "features/workspace/presentation/widgets/feed/chat_feed.h"

#include "core/ui/colores/contraste_de_formas.h"
#include "core/ui/etiquetas/etiquetas_de_tiempo.h"
#include "core/ui/theme/tolvan_colors.h"
#include "features/workspace/domain/models/vista_previa.h"
#include "features/workspace/presentation/widgets/contenido/nota_de_voz.h"
#include "features/workspace/presentation/widgets/feed/accesibilidad_del_feed.h"
#include "features/workspace/presentation/widgets/feed/animaciones_del_feed.h"
#include "features/workspace/presentation/widgets/feed/bloque_de_avisos.h"
#include "features/workspace/presentation/widgets/feed/estado_de_envio.h"
#include "features/workspace/presentation/widgets/feed/fotos_del_feed.h"
#include "features/workspace/presentation/widgets/feed/piezas_de_fila.h"

#include <QMetaMethod>
#include <QMouseEvent>
#include <QPainter>
#include <QPointingDevice>

namespace tolvan {

namespace {

// The accent's opacity in the band of the row whose menu is open, and of the search's
// focused hit.
constexpr double kAlfaDeBandaConMenu = 0.14;
constexpr double kAlfaDeBandaDeBusqueda = 0.12;

// A finger or a pen: what may drag a row to answer it (a mouse never does).
bool esDedoOLapiz(const QMouseEvent* e) {
    const QPointingDevice* d = e->pointingDevice();
    if (!d) return false;
    const auto t = d->type();
    return t == QInputDevice::DeviceType::TouchScreen || t == QInputDevice::DeviceType::Stylus ||
           t == QInputDevice::DeviceType::Airbrush;
}

}  // namespace

void ChatFeed::setSeleccionados(const QSet<QString>& ids) {
    // An unchanged set stops here, before islands are placed again, screen readers are told of a
    // change and the viewport repaints.
    if (ids == seleccionados_) return;
    seleccionados_ = ids;
    if (!seleccionados_.isEmpty()) {
        // Selecting: the bubbles' own gestures rest.
        conMouse_.clear();
        // A swipe that was under way is dropped, so releasing the finger after selection starts
        // does not also ask for a reply.
        deslizar_.cancelar();
    }
    ubicarIslas();
    AccesibilidadDelFeed::avisarCambioDeEstado(this);
    viewport()->update();
}

// Sets what the islands show and whether they are wanted. Empty `opciones`, or options that leave
// the islands with nothing to show, mean not wanted, and ubicarIslas() then hides them. If no
// message has had islands yet, empty `opciones` creates nothing. The widget is a child of the
// viewport, which owns it.
void ChatFeed::setIslas(const std::optional<OpcionesDeIslas>& opciones) {
    if (opciones && !islas_) {
        // Made the first time a message gets islands.
        islas_ = new IslasDelMensaje(viewport());
        connect(islas_, &IslasDelMensaje::emojiElegido, this, &ChatFeed::reaccionRapida);
        connect(islas_, &IslasDelMensaje::masEmojis, this, &ChatFeed::masEmojisPedidos);
        connect(islas_, &IslasDelMensaje::tareaTocada, this, &ChatFeed::tareaDeIslaPedida);
    }
    if (!islas_) return;
    if (opciones) islas_->setOpciones(*opciones, FilaSeleccionable::anchoDeIslas(window()->width()));
    // The earlier state is kept so that mostrar(true) runs here on the change from unwanted to
    // wanted, and not each time the options of islands already wanted are refreshed.
    const bool antes = islasQueridas_;
    islasQueridas_ = opciones && !islas_->vacias();
    if (islasQueridas_ && !antes) islas_->mostrar(true);
    ubicarIslas();
}

// Puts the islands beside their row or hides them. It has to run again whenever rows or selection
// change, because the place is worked out from the current layout and scroll. Unwanted islands
// leave through mostrar(false), while a row that is gone or has no room for them uses a plain
// hide().
void ChatFeed::ubicarIslas() {
    if (!islas_) return;
    if (!islasQueridas_) {
        if (!islas_->isHidden()) islas_->mostrar(false);
        return;
    }
    const int p = posicionDe(islas_->opciones().id);
    std::optional<std::pair<QPointF, bool>> lugar;
    if (p >= 0) {
        const auto [arriba, abajo] = extremosDe(p);
        const double h = viewport()->height();
        // extremosDe() measures upwards from the bottom of the content and desdeAbajo_ is how far
        // the view is scrolled up from there, so both are turned into a y that grows downwards.
        // With a viewport 600 high, arriba 250, abajo 200 and desdeAbajo_ 50, the row starts at
        // 600 - 200 = 400 and is 50 high.
        const QRectF fila(0, h - (arriba - desdeAbajo_), viewport()->width(), arriba - abajo);
        lugar =
            FilaSeleccionable::ubicarIslas(islas_->opciones().esMio, fila, islas_->size(), QRectF(viewport()->rect()));
    }
    // A row scrolled out of the list takes its islands with it: nothing drawn, nothing hit.
    if (!lugar) {
        islas_->hide();
        return;
    }
    islas_->move(lugar->first.toPoint());
    islas_->setArriba(lugar->second);
    // Islands hidden because their row scrolled away are still wanted, so they come back here once
    // the row has a place again.
    if (islas_->isHidden()) islas_->mostrar(true);
    islas_->raise();
}

// Whether a row can be pressed, swiped or selected. A negative position is a valid argument and
// gives false, so callers pass the results of posicionDe() and filaEn() unchecked. A message
// without an id is refused because the gestures remember their row by id.
bool ChatFeed::seleccionable(int posicion) const {
    if (posicion < 0 || posicion >= static_cast<int>(mensajes_.size())) return false;
    const Message& m = *mensajes_[static_cast<size_t>(posicion)].mensaje;
    return !m.id.isEmpty() && m.type != MessageType::system;
}

// Works out the hover buttons of the row under the mouse in viewport coordinates, or none while
// selecting or when that row has left the list. Painting and pressing both call this, so what is
// drawn and what reacts come from the same rectangles.
std::optional<AccionesConMouse> ChatFeed::accionesConMouse() {
    if (conMouse_.isEmpty() || !seleccionados_.isEmpty()) return std::nullopt;
    const int p = posicionDe(conMouse_);
    if (p < 0) return std::nullopt;
    const auto d = disposicionDe(p);
    if (!d->conAccionesConMouse || d->burbuja.isEmpty()) return std::nullopt;
    const auto [arriba, abajo] = extremosDe(p);
    const double top = viewport()->height() - (arriba - desdeAbajo_);
    const bool propio = mensajes_[static_cast<size_t>(p)].mensaje->isMe.value_or(false);
    AccionesConMouse a = AccionesConMouse::de(d->burbuja.translated(0, top), propio);
    // A button counts only while something listens to its signal; with no listener, tomarPresion()
    // ignores a press on its area.
    a.conReaccion = isSignalConnected(QMetaMethod::fromSignal(&ChatFeed::reaccionarPedido));
    a.conOpciones = isSignalConnected(QMetaMethod::fromSignal(&ChatFeed::opcionesPedidas));
    return a;
}

// Offers a press to the hover buttons, then to selection mode, and returns true when it is taken.
// The two cannot compete, since accionesConMouse() gives nothing while messages are selected.
bool ChatFeed::tomarPresion(QMouseEvent* event) {
    const QPointF pos = event->position();
    if (const auto a = accionesConMouse()) {
        const QPoint global = event->globalPosition().toPoint();
        if (a->conReaccion && a->reaccionar.contains(pos)) {
            Q_EMIT reaccionarPedido(conMouse_, global);
            return true;
        }
        if (a->conOpciones && a->opciones.contains(pos)) {
            Q_EMIT opcionesPedidas(conMouse_, global);
            return true;
        }
    }
    if (seleccionados_.isEmpty()) return false;
    // While selecting, a press on a row only toggles it, on its release or once held long
    // (a notice takes nothing).
    empezarPulsacion(filaEn(pos.y()), event, true);
    // The press is taken even if empezarPulsacion() refused the row, so in selection mode a press
    // on a notice or an empty area does not go on to do something else.
    return true;
}

void ChatFeed::setReloj(Clock& reloj) {
    pulsacion_->setReloj(reloj);
    // A press begun under the previous clock is forgotten; with no id, alCumplirsePulsacion() and
    // the release handler do nothing for it.
    pulsado_.clear();
    notas_->setReloj(reloj);
    fotos_->setReloj(reloj);
    animaciones_->setReloj(reloj);
}

// Starts counting a long press on a row. The left button must be the one pressed and the only one
// held, so a left press made while the right button is down is refused. The id is stored rather
// than the position, because positions shift when messages arrive or leave.
void ChatFeed::empezarPulsacion(int posicion, const QMouseEvent* event, bool enSeleccion) {
    if (event->button() != Qt::LeftButton || event->buttons() != Qt::LeftButton || !seleccionable(posicion)) return;
    pulsado_ = mensajes_[static_cast<size_t>(posicion)].mensaje->id;
    pulsadoEnSeleccion_ = enSeleccion;
    pulsacion_->empezar(event->position(), event->globalPosition().toPoint());
}

// Follows a press that empezarPulsacion() started, through to its release. The press event has to
// come through here before the handler that starts the count, or it would erase the press just
// recorded.
void ChatFeed::pulsacionDelPuntero(QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseButtonPress:
            // Every press starts afresh; the press handler starts the count when it is for it.
            pulsacion_->cancelar();
            pulsado_.clear();
            return;
        case QEvent::MouseMove:
            if (!pulsado_.isEmpty()) pulsacion_->mover(static_cast<QMouseEvent*>(event)->position());
            return;
        case QEvent::MouseButtonRelease: {
            if (pulsado_.isEmpty()) return;
            auto* e = static_cast<QMouseEvent*>(event);
            const QString id = pulsado_;
            const bool enSeleccion = pulsadoEnSeleccion_;
            // The id and mode were copied above so the press is already closed when
            // alternarSeleccion is emitted, and a slot that changes the feed finds no press
            // pending.
            pulsado_.clear();
            // True when the press already counted as long. alCumplirsePulsacion() toggled the row
            // then and left pulsado_ set, so this result is what keeps the release from toggling
            // it back.
            const bool larga = pulsacion_->soltar();
            // A tap while selecting: released on the row it pressed, without moving away.
            if (!enSeleccion || larga || pulsacion_->seMovio() || e->button() != Qt::LeftButton ||
                seleccionados_.isEmpty())
                return;
            // The position is looked up again because the list may have changed during the press.
            // A message that has gone gives a negative position, which seleccionable() refuses.
            const int p = posicionDe(id);
            if (seleccionable(p) && filaEn(e->position().y()) == p) Q_EMIT alternarSeleccion(id);
            return;
        }
        case QEvent::Wheel:
        // Wheel scrolling moves the rows under a still pointer and hiding ends the interaction, so
        // in both cases the press is given up.
        case QEvent::Hide:
            pulsacion_->cancelar();
            pulsado_.clear();
            return;
        default:
            return;
    }
}

// Runs when a press has been held long enough: it toggles the row in selection mode and otherwise
// asks for the message's menu at the point pressed.
void ChatFeed::alCumplirsePulsacion() {
    const QString id = pulsado_;
    const int p = posicionDe(id);
    // The list moved under a still finger: the press is no longer on that message.
    if (id.isEmpty() || p < 0 || filaEn(pulsacion_->punto().y()) != p) return;
    // The same finger may have armed a swipe on this row. It is ended here so that the release
    // does not send a reply on top of the menu, and its offset is read first to know whether the
    // row must be redrawn in place.
    if (deslizar_.id() == id) {
        const bool movida = deslizar_.desplazamiento() > 0;
        deslizar_.cancelar();
        if (movida) viewport()->update();
    }
    if (pulsadoEnSeleccion_) {
        // The selection may have been emptied while the finger was down; then the press does
        // nothing, not even open the menu.
        if (!seleccionados_.isEmpty()) Q_EMIT alternarSeleccion(id);
        return;
    }
    Q_EMIT menuPedido(id, pulsacion_->global());
}

// Drives swipe to reply for finger and pen, and the hover row for the mouse. It returns true just
// for a move that belongs to a horizontal swipe, which tells the caller not to treat that move as
// anything else.
bool ChatFeed::eventoDeGesto(QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* e = static_cast<QMouseEvent*>(event);
            if (!esDedoOLapiz(e) || !seleccionados_.isEmpty()) return false;
            const int p = filaEn(e->position().y());
            if (seleccionable(p)) {
                // This only arms the swipe; the moves that follow decide whether it is horizontal.
                // The event is left unclaimed so that the same press can still become a tap or a
                // long press.
                deslizar_.empezar(mensajes_[static_cast<size_t>(p)].mensaje->id);
                ultimoToque_ = e->position();
            }
            return false;
        }
        case QEvent::MouseMove: {
            auto* e = static_cast<QMouseEvent*>(event);
            if (esDedoOLapiz(e)) {
                if (deslizar_.id().isEmpty()) return false;
                // The swipe is fed the step since the last event, not the distance from the press:
                // touches at x 100, 106 and 115 give steps of 6 and 9.
                const QPointF delta = e->position() - ultimoToque_;
                ultimoToque_ = e->position();
                if (deslizar_.mover(delta.x(), delta.y())) viewport()->update();
                // A row that follows the finger is a swipe, not a long press.
                if (deslizar_.horizontal() && !pulsado_.isEmpty()) {
                    pulsacion_->cancelar();
                    pulsado_.clear();
                }
                return deslizar_.horizontal();
            }
            // The mouse: the hover actions follow the row under it.
            QString id;
            // While selecting, the row is taken as -1, which leaves `id` empty and so clears a
            // hover left from before.
            const int p = seleccionados_.isEmpty() ? filaEn(e->position().y()) : -1;
            if (p >= 0 && mensajes_[static_cast<size_t>(p)].mensaje->type != MessageType::system &&
                disposicionDe(p)->conAccionesConMouse)
                id = mensajes_[static_cast<size_t>(p)].mensaje->id;
            // Repaints when the hovered message changes, not on each mouse move within the same
            // row.
            if (id != conMouse_) {
                conMouse_ = id;
                viewport()->update();
            }
            return false;
        }
        case QEvent::MouseButtonRelease: {
            auto* e = static_cast<QMouseEvent*>(event);
            if (!esDedoOLapiz(e) || deslizar_.id().isEmpty()) return false;
            const QString id = deslizar_.id();
            // The id and offset are read before soltar() ends the swipe. A row that had moved is
            // repainted whether or not the swipe went far enough to reply.
            const bool movida = deslizar_.desplazamiento() > 0;
            if (deslizar_.soltar()) Q_EMIT responderA(id);
            if (movida) viewport()->update();
            return false;
        }
        case QEvent::Leave:
            if (!conMouse_.isEmpty()) {
                conMouse_.clear();
                viewport()->update();
            }
            return false;
        default:
            return false;
    }
}

// Paints the band behind a row and, during a swipe, shifts the painter so that the row drawn next
// follows the finger. The painter is not saved or restored here, so the shift lasts into the
// caller's painting and the caller has to undo it.
void ChatFeed::pintarAlrededor(QPainter& p, int posicion, double, const DisposicionDeFila& d) {
    const Message& m = *mensajes_[static_cast<size_t>(posicion)].mensaje;
    const TolvanColors& c = ctx_.colores;
    // The row's band: a selected row's, else the one of the row whose menu is open, else the
    // search's focused hit's.
    const QRectF zonaDeBanda(0, d.arribaDeBanda, viewport()->width(), d.alto - d.arribaDeBanda);
    if (!seleccionados_.isEmpty() && seleccionable(posicion) && seleccionados_.contains(m.id)) {
        p.fillRect(zonaDeBanda, bandaDeSeleccion(c, fondoBajoElFeed(c)));
    } else if (!conMenu_.isEmpty() && m.id == conMenu_) {
        p.fillRect(zonaDeBanda, piezas_de_fila::conAlfa(c.acento, kAlfaDeBandaConMenu));
    } else if (busquedaEnFoco_ == posicion) {
        p.fillRect(zonaDeBanda, piezas_de_fila::conAlfa(c.acento, kAlfaDeBandaDeBusqueda));
    }
    if (deslizar_.horizontal() && deslizar_.id() == m.id && deslizar_.desplazamiento() > 0) {
        if (deslizar_.conDistintivo())
            DeslizarParaResponder::pintarDistintivo(p, zonaDeBanda, deslizar_.opacidadDelDistintivo(), c);
        // The shift comes after the band and the badge, so those stay in place while the row's
        // content slides.
        p.translate(deslizar_.desplazamiento(), 0);
    }
}

void ChatFeed::pintarConMouse(QPainter& p) {
    const auto a = accionesConMouse();
    if (!a) return;
    // The position needs no check, because accionesConMouse() has just found this same message in
    // the list.
    const int pos = posicionDe(conMouse_);
    const bool propio = mensajes_[static_cast<size_t>(pos)].mensaje->isMe.value_or(false);
    a->pintar(p, propio ? ctx_.colores.burbujaPropia : ctx_.colores.burbuja, ctx_.colores);
}

// Lists the rows that show at least partly, with their rectangles in the viewport, for the screen
// reader.
std::vector<ChatFeed::FilaVisible> ChatFeed::filasVisibles() {
    std::vector<FilaVisible> filas;
    const double ancho = viewport()->width();
    recorrerVisibles([&](int p, double fondo, const DisposicionDeFila& d) {
        // `fondo` is the row's lower edge, so its top is `fondo` less its height. A row that
        // merely touches an edge is left out: one ending at y 0 is dropped, one ending at y 10
        // stays.
        const QRectF rect(0, fondo - d.alto, ancho, d.alto);
        if (rect.bottom() <= 0 || rect.top() >= viewport()->height()) return;
        filas.push_back({p, mensajes_[static_cast<size_t>(p)].mensaje->id, rect});
    });
    return filas;
}

// Builds the sentence read for a row: sender, content, time and, for an own message that is
// neither deleted nor a notice, its send state. A deleted message reads as a notice and its text
// is left out.
QString ChatFeed::textoAccesible(int posicion) const {
    if (posicion < 0 || posicion >= static_cast<int>(mensajes_.size())) return {};
    const Message& m = *mensajes_[static_cast<size_t>(posicion)].mensaje;
    const bool propio = m.isMe.value_or(false);
    QStringList partes;
    if (m.type != MessageType::system) partes << (propio ? QStringLiteral("Vos") : m.sender.trimmed());
    if (m.deleted.value_or(false)) {
        partes << (propio ? QStringLiteral("Eliminaste este mensaje") : QStringLiteral("Se eliminó este mensaje"));
    } else {
        const QString tipo = QString::fromUtf8(m.type.name().data(), static_cast<qsizetype>(m.type.name().size()));
        partes << vistaPreviaDeMensaje(tipo, m.text.trimmed()).texto;
    }
    partes << clockLabel(m.createdAtMs, m.time);
    if (propio && !m.deleted.value_or(false) && m.type != MessageType::system)
        partes << MessageStatusTick::vista(m.status, false, ctx_.colores).etiqueta;
    // Empty parts, such as a blank sender, are removed so that the joined text has no stray
    // commas.
    partes.removeAll(QString());
    return partes.join(QStringLiteral(", "));
}

QString ChatFeed::tituloDelBloque(int posicion) const {
    if (posicion < 0 || posicion >= static_cast<int>(plan_.size())) return {};
    const ReglasDelFeed::Fila& fila = plan_[static_cast<size_t>(posicion)];
    if (fila.forma != ReglasDelFeed::Forma::avisos) return {};
    BloqueDeAvisos::Avisos avisos;
    // Both ends are included, so a block from 4 to 6 gathers three notices. The pointers are
    // borrowed from mensajes_ and used just for this call.
    for (int q = fila.desde; q <= fila.hasta; ++q) avisos.push_back(mensajes_[static_cast<size_t>(q)].mensaje.get());
    return BloqueDeAvisos::titulo(avisos);
}

void ChatFeed::alternarBloqueDeAvisos(const QString& clave) {
    BloqueDeAvisos::_alternar(clave);
    viewport()->update();
}

std::vector<TareaCreada> ChatFeed::tareasCreadas(int posicion) const {
    if (posicion < 0 || posicion >= static_cast<int>(mensajes_.size())) return {};
    return mensajes_[static_cast<size_t>(posicion)].mensaje->tareasCreadas;
}

}  // namespace tolvan
