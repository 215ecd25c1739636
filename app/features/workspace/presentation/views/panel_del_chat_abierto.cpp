// The open chat's pane: its column and pieces, the pane around the feed (the wallpaper, the
// pinned-message bar's slot, the visitor bar, the search bar, the older pages loaded near the
// top, the attachment menu and its flows, the drop zone over the chat area), selection mode
// (the bar in place of the chat header, the actions it offers for the selected messages and
// the islands beside one) and the answers to the rows' send-status pieces: the upload ring
// cuts the upload, the retry circle, "Reintentar" and the side button retry (or explain why
// not), "Quitar" discards the unsent message, and the reason line opens the failure's detail
// with the same choices.

#include "features/workspace/presentation/views/panel_del_chat_abierto.h"

#include "core/ui/foco/tecla_que_escribe.h"
#include "core/log.h"
#include "core/net/api_config.h"
#include "core/clock.h"
#include "core/ui/animaciones.h"
#include "core/ui/dialogos/contenido_de_alerta.h"
#include "core/ui/etiquetas/etiquetas_de_tiempo.h"
#include "core/ui/iconos/icono.h"
#include "core/ui/menus/capa_modal.h"
#include "core/ui/theme/tolvan_colors.h"
#include "core/ui/toast/toaster.h"
#include "features/workspace/domain/models/member.h"
#include "features/workspace/presentation/controllers/mensajes/consultas_de_mensajes.h"
#include "features/workspace/presentation/controllers/secciones/mobile_workspace_controller.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/viewmodels/chat_activo.h"
#include "features/workspace/presentation/viewmodels/mensaje_por_id.h"
#include "features/workspace/presentation/viewmodels/mensajes_seleccionados.h"
#include "features/workspace/presentation/viewmodels/modelo_del_feed.h"
#include "features/workspace/presentation/viewmodels/reglas_de_info.h"
#include "features/workspace/presentation/viewmodels/resumen_de_la_lista.h"
#include "features/workspace/presentation/viewmodels/visita_del_chat.h"
#include "features/workspace/presentation/views/acciones_de_mensaje.h"
#include "features/workspace/presentation/views/elegidor_de_escritorio.h"
#include "features/workspace/presentation/widgets/cabecera/cabecera_del_chat.h"
#include "features/workspace/presentation/widgets/cabecera/chat_header_desktop.h"
#include "features/workspace/presentation/widgets/cabecera/chat_header_mobile.h"
#include "features/workspace/presentation/widgets/composer/campo_de_mensaje.h"
#include "features/workspace/presentation/widgets/composer/chat_input_area.h"
#include "features/workspace/presentation/widgets/composer/compositor_del_chat.h"
#include "features/workspace/presentation/widgets/contenido/barra_de_mensaje_fijado.h"
#include "features/workspace/presentation/widgets/feed/chat_feed.h"
#include "features/workspace/presentation/widgets/feed/estado_de_envio.h"
#include "features/workspace/presentation/widgets/feed/pintor_de_fila.h"
#include "features/workspace/presentation/widgets/panel_del_chat/arrastre_de_archivos.h"
#include "features/workspace/presentation/widgets/panel_del_chat/barra_de_busqueda.h"
#include "features/workspace/presentation/widgets/panel_del_chat/fondo_del_panel.h"
#include "features/workspace/presentation/widgets/panel_del_chat/flujos_de_adjuntos.h"
#include "features/workspace/presentation/widgets/panel_del_chat/reglas_de_adjuntos.h"
#include "features/workspace/presentation/widgets/panel_del_chat/zona_para_soltar.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMetaMethod>
#include <QPainter>
#include <QScrollBar>
#include <QSet>
#include <QStackedWidget>
#include <QTextCursor>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tolvan {

// The three steps run in a fixed order. construirColumna() makes the header, the feed and the
// composer that the two connecting steps then dereference, so neither can move before it. The
// screen is this object's QObject parent and so deletes it. The message menu is not connected
// here: conectarMenuDeMensaje() is a separate call, and abrirMenuDeMensaje() needs it to have run.
PanelDelChatAbierto::PanelDelChatAbierto(WorkspaceController& controller, AnfitrionDelPanelDelChat& anfitrion,
                                         QWidget& pantalla, QStackedWidget& centro)
    : QObject(&pantalla), controller_(controller), anfitrion_(anfitrion), pantalla_(pantalla), centro_(centro) {
    construirColumna();
    centro_.addWidget(columna_);
    conectarAdjuntosYCarga();
    conectarCabecera();
}

PanelDelChatAbierto::~PanelDelChatAbierto() = default;

QToolButton* PanelDelChatAbierto::botonAtras() const { return cabecera_->telefono()->botonAtras(); }

// Returning true consumes the key press once its text has gone to the composer; otherwise the
// header or the feed would act on the same key too. A key that writes nothing falls through to the
// base filter, so arrows and shortcuts still reach the widget in focus.
bool PanelDelChatAbierto::eventFilter(QObject* objeto, QEvent* evento) {
    if ((objeto == cabecera_ || objeto == feed_) && evento->type() == QEvent::KeyPress &&
        escribirEnElCompositor(*static_cast<QKeyEvent*>(evento)))
        return true;
    return QObject::eventFilter(objeto, evento);
}

bool PanelDelChatAbierto::escribirEnElCompositor(const QKeyEvent& tecla) {
    // Space stays the focused control's own key, as do the shortcuts.
    const QString texto = textoQueEscribe(tecla);
    // An empty text means the key does not write, so it is left to whoever has the focus.
    if (texto.isEmpty()) return false;
    CampoDeMensaje* campo = compositor_->area()->campo();
    // A hidden, disabled or read-only field refuses the text, and the false answer lets the key
    // follow its usual path instead of being swallowed.
    if (!campo->isVisible() || !campo->isEnabled() || campo->isReadOnly()) return false;
    compositor_->enfocar();
    QTextCursor cursor = campo->textCursor();
    // The text goes in at the end of the draft, wherever the caret was. Moving the cursor also
    // drops its selection, so a selected draft is not replaced: "Hola" plus a typed "s" gives
    // "Holas".
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(texto);
    // textCursor() hands out a copy, so the moved cursor has to be set back for the field's own
    // caret to end after the inserted letter.
    campo->setTextCursor(cursor);
    return true;
}

// Builds the column from top to bottom: header, pinned-message slot, visitor bar, search bar, feed
// and composer. The order of the layout calls is the order on screen. The selection bar is the
// exception: conectarFilasDelFeed() inserts it by index next to the header, so it must run after
// the header is in the layout and the feed exists.
void PanelDelChatAbierto::construirColumna() {
    auto* panel = new FondoDelPanel(&centro_);  // on the chat's wallpaper
    columna_ = panel;
    columna_->setObjectName(QStringLiteral("chat_feed"));
    auto* columna = new QVBoxLayout(columna_);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(0);
    // The wide or narrow chat header.
    cabecera_ = new CabeceraDelChat(controller_, columna_);
    cabecera_->installEventFilter(this);
    columna->addWidget(cabecera_);

    // The pinned-message bar goes into this slot.
    ranuraDeFijado_ = new QVBoxLayout;
    ranuraDeFijado_->setContentsMargins(0, 0, 0, 0);
    ranuraDeFijado_->setSpacing(0);
    columna->addLayout(ranuraDeFijado_);
    // The visitor bar, between the pinned-message bar and the search bar.
    barraDeVisita_ = new BarraDeVisita(anfitrion_, columna_);
    columna->addWidget(barraDeVisita_);
    construirBarraDeBusqueda(columna);

    feed_ = new ChatFeed(columna_);
    // The feed paints the wallpaper under its rows itself: a frame of the typing dots or of a
    // sticker repaints the feed alone, not the pane and the feed's frame under it.
    feed_->setFondo(
        [panel, vista = feed_->viewport()](QPainter& p, const QRect& zona) { panel->pintarDetras(p, *vista, zona); });
    connect(feed_, &ChatFeed::citaNoEncontrada, this, [this] {
        OpcionesDeToast opciones;
        opciones.icono = icono("info", RanuraDeColor::texto, &pantalla_);
        if (auto t = Toaster::maybeOf(&pantalla_))
            t->mostrar(QStringLiteral("El mensaje citado no está en esta conversación"), opciones);
    });
    // The feed keeps the keyboard after a message's menu or a dialog opened from it: a letter
    // typed there goes to the composer as on the header.
    feed_->installEventFilter(this);
    // With a stretch of 1 and the other pieces added without one, the feed takes the height they
    // leave, and gives it back when a bar appears.
    columna->addWidget(feed_, 1);
    // The selection bar takes the header's place while messages are selected.
    conectarFilasDelFeed(columna);

    // The open chat's pinned message, in its slot under the header.
    auto* fijado = new BarraDeMensajeFijado(controller_, Clock::system(), columna_);
    ranuraDeFijado_->addWidget(fijado);
    // The bar itself is the connection's context, so the connection ends with it and the captured
    // pointer is not used after its deletion.
    connect(&controller_, &WorkspaceController::cambiado, fijado,
            [this, fijado] { fijado->setChatId(controller_.activeChatId()); });
    // irA() answers whether the jump could be made among the ids the feed holds; a pinned message
    // that is not among them ends in the error toast.
    connect(fijado, &BarraDeMensajeFijado::irAlMensaje, this, [this](const QString& id) {
        if (feed_->navegador().irA(id, feed_->ids())) return;
        OpcionesDeToast opciones;
        opciones.error = true;
        if (auto t = Toaster::maybeOf(&pantalla_))
            t->mostrar(QStringLiteral("No se encontró el mensaje en el chat"), opciones);
    });

    // The composer; its attach button opens the attachment menu.
    compositor_ = new CompositorDelChat(controller_, columna_);
    compositor_->setAdjuntarDisponible(true);
    connect(compositor_, &CompositorDelChat::enviado, this, &PanelDelChatAbierto::enviar);
    columna->addWidget(compositor_);
}

void PanelDelChatAbierto::construirBarraDeBusqueda(QVBoxLayout* columna) {
    barraDeBusqueda_ = new BarraDeBusqueda(columna_);
    barraDeBusqueda_->hide();
    columna->addWidget(barraDeBusqueda_);
    // Each edit runs in this order: the controller searches, the bar and the feed take the new
    // result, and then the feed scrolls to the match in focus. Scrolling earlier would use the
    // index of the previous query.
    connect(barraDeBusqueda_, &BarraDeBusqueda::textoCambiado, this, [this](const QString& texto) {
        controller_.updateSearch(texto);
        actualizarBusqueda();
        _scrollToSearchFocus();
    });
    // Both arrows share this step, -1 for the previous match and 1 for the next. It is captured by
    // value in the two connections because the local lambda is gone once this method returns.
    const auto paso = [this](int n) {
        controller_.stepSearch(n);
        actualizarBusqueda();
        _scrollToSearchFocus();
    };
    connect(barraDeBusqueda_, &BarraDeBusqueda::anterior, this, [paso] { paso(-1); });
    connect(barraDeBusqueda_, &BarraDeBusqueda::siguiente, this, [paso] { paso(1); });
    // The query is emptied and the controller's search closed before the refresh, which then finds
    // the search closed, clears the feed's focused match and hides the bar.
    connect(barraDeBusqueda_, &BarraDeBusqueda::cerrar, this, [this] {
        barraDeBusqueda_->vaciar();
        controller_.closeSearch();
        actualizarBusqueda();
    });
}

void PanelDelChatAbierto::conectarAdjuntosYCarga() {
    flujos_ = new FlujosDeAdjuntos(&pantalla_, controller_, compositor_, ElegidorDeEscritorio::conLaCamara(&pantalla_));
    connect(compositor_, &CompositorDelChat::adjuntar, this,
            [this](QWidget* ancla) { flujos_->_showAttachmentMenu(ancla); });
    // The check for older pages hangs on the scroll bar's value, so it runs on scrolls made by
    // code as well as on the user's, and must stay cheap and able to run many times in a row.
    connect(feed_->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &PanelDelChatAbierto::_cargarAnterioresSiHaceFalta);
    // The drop zone lies over whatever fills the chat area.
    zona_ = new ZonaParaSoltar(&centro_);
    arrastre_ = new ArrastreDeArchivos(&pantalla_);
    // The chat's name is refreshed before the zone is told of the drag, so the frame already
    // carries the right text when its state changes.
    connect(arrastre_, &ArrastreDeArchivos::arrastrandoCambio, this, [this](bool arrastrando) {
        actualizarZona();
        zona_->setArrastrando(arrastrando);
    });
    connect(arrastre_, &ArrastreDeArchivos::soltados, this, [this](const QStringList& rutas) {
        // With no chat open the frame asked to open one first: nothing is sent.
        if (chatAbiertoParaLaZona()) flujos_->soltarArchivos(rutas);
    });
    // A voice note the playback chain is about to play comes into view.
    connect(&controller_, &WorkspaceController::alEncadenarNota, this, [this](const QString& id) {
        QPointer<PanelDelChatAbierto> yo(this);
        QTimer::singleShot(0, this, [yo, id] {
            if (yo && yo->feed_->modelo()) yo->feed_->navegador().mostrar(id, yo->feed_->ids(), animacionesActivas());
        });
    });
}

// ---- The composer and its drafts ----

QString PanelDelChatAbierto::textoDelCompositor() const { return compositor_->texto(); }

// The caret goes after the last character, so typing continues the text just set.
void PanelDelChatAbierto::setTextoDelCompositor(const QString& texto) {
    compositor_->setTextoYCaret(texto, static_cast<int>(texto.size()));
}

// Must run while the composer still holds the text of the chat being left, since that text is what
// gets stored as its draft. It also drops a pending jump, so a message to be shown in the new chat
// has to be set with setMensajePendiente() after this call, not before.
QString PanelDelChatAbierto::alDejarElChat(const QString& actual, const QString& nuevo) {
    setMensajePendiente(std::nullopt);
    return borradores_.alCambiarDeChat(actual, nuevo, compositor_->texto());
}

// No value in `borrador` leaves the composer as it is, while an empty string empties it, so the
// two cases are not interchangeable. The feed's model is opened before the scroll because
// bajarAlFinal() does nothing without one.
void PanelDelChatAbierto::alAbrirElChat(const QString& chatId, const std::optional<QString>& borrador, bool enfocar) {
    if (borrador) compositor_->setTextoYCaret(*borrador, static_cast<int>(borrador->size()));
    abrirFeedDe(chatId);
    bajarAlFinal();
    if (enfocar) compositor_->enfocar();
}

void PanelDelChatAbierto::enviar() {
    // An empty draft replaces the stored one, so the text just sent does not come back when the
    // chat is opened again.
    borradores_.guardar(controller_.activeChatId(), QString());
    if (feed_->modelo()) feed_->irAlFinal();
}

// ---- The pane around the feed ----

void PanelDelChatAbierto::setMensajePendiente(std::optional<QString> messageId) {
    mensajePendiente_ = std::move(messageId);
}

// Three conditions must hold together: the chat is not closed, there are chats at all, and the
// screen is in the chats section. The drop handler and the zone's text both ask here, so what the
// frame says and what a drop does stay in agreement.
bool PanelDelChatAbierto::chatAbiertoParaLaZona() const {
    return !controller_.chatCerrado() && hayChats(controller_) && anfitrion_.enSeccionDeChats();
}

void PanelDelChatAbierto::actualizarZona() {
    zona_->setNombreDelChat(nombreParaLaZona(chatAbiertoParaLaZona(), resumenDelChatActivo(controller_).name));
}

// Brings the pane in line with the controller after a change. It can be called often: the bars and
// the wallpaper are simply set again, and saltosDelFeed() remembers the jumps it has made, so a
// repeated call does not scroll the feed a second time.
void PanelDelChatAbierto::actualizar() {
    actualizarBusqueda();
    actualizarZona();
    // The wallpaper: the chat's own, else the default of all chats.
    std::optional<FondoElegido> fondo;
    if (const std::optional<FondoDelChat> elegido = fondoDelChatActivo(controller_))
        fondo = FondoElegido{elegido->tipo, elegido->valor};
    if (auto* panel = qobject_cast<FondoDelPanel*>(columna_)) panel->setFondo(fondo);
    // The loading mark is asked for the chat of the feed's model and not for the active one, since
    // the two can differ for a moment during a switch.
    if (feed_->modelo()) feed_->setCargandoAnteriores(controller_.cargandoAnteriores(feed_->modelo()->chatId()));
    saltosDelFeed();
}

void PanelDelChatAbierto::actualizarBarraDeVisita() {
    barraDeVisita_->setVisita(VisitaDelChat::delChatActivo(controller_));
}

// The one place that shows or hides the search bar, always from the controller's state. A closed
// chat counts as a closed search even if the controller still has it open.
void PanelDelChatAbierto::actualizarBusqueda() {
    const WorkspaceController& c = controller_;
    const bool abierta = c.messageSearchOpen() && !c.chatCerrado();
    // Set before the early return, so closing the search also removes the focus mark from the
    // feed.
    feed_->setBusquedaEnFoco(abierta ? c.searchFocusedIndex() : std::nullopt);
    if (!abierta) {
        // isVisible() is also false when a parent is hidden, so the text is tested as well: a
        // query left in a bar that is not on screen is still emptied.
        if (barraDeBusqueda_->isVisible() || !barraDeBusqueda_->campo()->text().isEmpty()) barraDeBusqueda_->vaciar();
        barraDeBusqueda_->hide();
        return;
    }
    EstadoDeBusqueda e;
    e.consulta = c.messageSearchQuery();
    e.coincidencias = static_cast<int>(c.messageSearchHits().size());
    e.foco = c.messageSearchFocus();
    barraDeBusqueda_->setEstado(e);
    barraDeBusqueda_->show();
}

QStringList PanelDelChatAbierto::idsDelChatActivo() const {
    return idsDeMensajes(controller_, controller_.activeChatId());
}

// Looks for the message once per event-loop turn until the feed has it. `intentos` counts the
// extra tries: with 2 the ids are read in up to three turns, and then the jump is dropped without
// a notice. Since the ids are those of the feed's current model, a switch to another chat in
// between makes the search fail rather than scroll the wrong conversation.
void PanelDelChatAbierto::irAlMensajeCuandoEste(const QString& id, bool resaltar, int duracion, int intentos) {
    // The feed reads the chat's messages once per event-loop turn: the jump waits for it.
    QPointer<PanelDelChatAbierto> yo(this);
    // The timer has this object as context and the lambda holds copies of its arguments, so
    // nothing dangles if the pane goes before the turn comes.
    QTimer::singleShot(0, this, [yo, id, resaltar, duracion, intentos] {
        if (!yo || !yo->feed_->modelo()) return;
        if (!yo->feed_->ids().contains(id)) {
            if (intentos > 0) yo->irAlMensajeCuandoEste(id, resaltar, duracion, intentos - 1);
            return;
        }
        yo->feed_->navegador().irA(id, yo->feed_->ids(), true, duracion, resaltar);
    });
}

// Decides whether the feed must jump on its own after a change. A pending message goes first and
// the first unread one second, at most one jump per call.
void PanelDelChatAbierto::saltosDelFeed() {
    // While the model still shows another chat the jump is not spent: the state stays as it is and
    // a later actualizar() tries again.
    if (controller_.chatCerrado() || !feed_->modelo() || feed_->modelo()->chatId() != controller_.activeChatId())
        return;
    // A message to bring into view (a starred one, a notification's): once it is loaded,
    // with a 3.5 s highlight, and instead of the jump to the first unread one.
    if (mensajePendiente_ && tieneMensaje(controller_, controller_.activeChatId(), *mensajePendiente_)) {
        const QString id = *mensajePendiente_;
        // Emptied before the jump is scheduled; otherwise the next actualizar() would ask for the
        // same jump again and pull the user back.
        mensajePendiente_.reset();
        // The first unread message is noted as already visited. Without this the next call would
        // find it new and scroll away from the message just shown.
        ultimoPrimerNoLeido_ = controller_.primerNoLeidoId();
        irAlMensajeCuandoEste(id, true, 3500);
        return;
    }
    // The first unread message, once per chat opening, without a highlight.
    const std::optional<QString>& primero = controller_.primerNoLeidoId();
    // An id equal to the last one handled is skipped, so refreshes that arrive while the user
    // reads do not move the feed. With "m7" noted, further calls with "m7" do nothing, and "m9"
    // makes a new jump.
    if (!primero || primero == ultimoPrimerNoLeido_) return;
    ultimoPrimerNoLeido_ = primero;
    irAlMensajeCuandoEste(*primero, false, FeedNavigator::kDuracionPorDefecto);
}

// The controller gives the focused match as an index, but the navigator goes by id, so the index
// is translated first. With no match in focus, no model or no message at that index, the feed
// stays where it is. The last argument turns the highlight off.
void PanelDelChatAbierto::_scrollToSearchFocus() {
    const std::optional<int> foco = controller_.searchFocusedIndex();
    if (!foco || !feed_->modelo()) return;
    const std::optional<QString> id = idDeMensajeEn(controller_, foco);
    if (!id) return;
    feed_->navegador().irA(*id, idsDelChatActivo(), true, FeedNavigator::kDuracionPorDefecto, false);
}

void PanelDelChatAbierto::_cargarAnterioresSiHaceFalta() {
    if (!feed_->modelo()) return;
    const QString chatId = controller_.activeChatId();
    // Stops with no chat open, while the model belongs to another chat, or once the controller
    // says nothing older is left.
    if (chatId.isEmpty() || feed_->modelo()->chatId() != chatId || !controller_.hayMasAnteriores(chatId)) return;
    // Within 600 px of the oldest loaded message; one load of a chat at a time.
    if (feed_->desdeAbajo() < feed_->maximo() - 600 || controller_.cargandoAnteriores(chatId)) return;
    cargarAnterioresDe(chatId);
}

// The chat's id is taken by value because the coroutine goes on after the caller has returned. A
// failure is logged and not shown, and the method then continues to its last step so that the
// loading mark is refreshed in that case too.
QCoro::Task<void> PanelDelChatAbierto::cargarAnterioresDe(QString chatId) {
    QPointer<PanelDelChatAbierto> yo(this);
    // A QCoro task starts running when it is called, so the load is already under way when the
    // next line reads whether the chat is loading. Awaiting it first would show the mark too late.
    auto carga = controller_.cargarAnteriores(chatId);
    feed_->setCargandoAnteriores(controller_.cargandoAnteriores(chatId));
    try {
        co_await carga;
    } catch (const std::exception& e) {
        logLine("carga", std::string("no se pudieron traer mensajes anteriores: ") + e.what());
    }
    // During the wait the pane may have been destroyed or the feed moved to another chat, whose
    // loading mark must not be touched. `yo` is tested first because the other two conditions read
    // members.
    if (!yo || !feed_->modelo() || feed_->modelo()->chatId() != chatId) co_return;
    feed_->setCargandoAnteriores(controller_.cargandoAnteriores(chatId));
}

// ---- Selection mode ----

void PanelDelChatAbierto::conectarFilasDelFeed(QVBoxLayout* columna) {
    barraDeSeleccion_ = new BarraDeSeleccion(cabecera_->parentWidget());
    barraDeSeleccion_->hide();
    // Inserted right after the header, so when alCambiarSeleccion() hides one and shows the other
    // the bar appears in the same place and the rest of the column keeps its order.
    columna->insertWidget(columna->indexOf(cabecera_) + 1, barraDeSeleccion_);
    cabeceraDelChat_ = cabecera_;
    BarraDeSeleccion* b = barraDeSeleccion_;
    WorkspaceController& c = controller_;
    connect(b, &BarraDeSeleccion::alSalir, this, [&c] { c.clearMessageSelection(); });
    // A reply needs exactly one message. Its id is copied and the selection emptied first, so the
    // reply starts with the selection mode already left.
    connect(b, &BarraDeSeleccion::alResponder, this, [this] {
        const auto s = mensajesSeleccionados(controller_);
        if (s.size() != 1) return;
        const QString id = s.front().id;
        controller_.clearMessageSelection();
        responderMensaje(controller_, controller_.activeChatId(), id);
        if (compositor_) compositor_->enfocar();
    });
    // Edit follows the same order as reply: copy the id, leave the selection, then ask. The work
    // itself is done by whoever listens to edicionPedida, which conectarMenuDeMensaje() connects.
    connect(b, &BarraDeSeleccion::alEditar, this, [this] {
        const auto s = mensajesSeleccionados(controller_);
        if (s.size() != 1) return;
        const QString id = s.front().id;
        controller_.clearMessageSelection();
        Q_EMIT edicionPedida(id);
    });
    // Whether to star or unstar is read from the configuration the bar is showing, so the press
    // does what the button offered even if a message changed since.
    connect(b, &BarraDeSeleccion::alDestacar, this,
            [this] { _destacarSeleccionados(barraDeSeleccion_->configuracion().todosDestacados); });
    connect(b, &BarraDeSeleccion::alCopiar, this, [this] { _copiarSeleccionados(mensajesSeleccionados(controller_)); });
    connect(b, &BarraDeSeleccion::alEliminar, this, [this] { _confirmarEliminarSeleccion(); });
    connect(b, &BarraDeSeleccion::alReenviar, this, [this] { Q_EMIT reenvioDeSeleccionPedido(); });
    // Unlike reply and edit, "more" keeps the selection. The menu's point is the button's bottom
    // right corner moved 40 px to the left.
    connect(b, &BarraDeSeleccion::alMas, this, [this](const QRect& r) {
        const auto s = mensajesSeleccionados(controller_);
        if (s.size() == 1) Q_EMIT menuRestantePedido(s.front().id, r.bottomRight() - QPoint(40, 0));
    });
    // The feed: rows toggle while selecting; the islands' actions empty the selection first.
    connect(&c.seleccion, &SeleccionDeMensajes::cambiada, this, &PanelDelChatAbierto::alCambiarSeleccion);
    connect(feed_, &ChatFeed::alternarSeleccion, this, [&c](const QString& id) { c.toggleMessageSelection(id); });
    // The selection is emptied before the reaction is sent, which also takes away the islands,
    // since they exist for a single selected message.
    connect(feed_, &ChatFeed::reaccionRapida, this, [&c](const QString& id, const QString& emoji) {
        c.clearMessageSelection();
        c.reactToMessage(id, emoji);
    });
    connect(feed_, &ChatFeed::masEmojisPedidos, this, [this](const QString& id) {
        controller_.clearMessageSelection();
        Q_EMIT reaccionPedida(id);
    });
    // The hover react button, where the user may react; the send-status pieces.
    connect(feed_, &ChatFeed::reaccionarPedido, this, [this](const QString& id) {
        if (chatActivoAdmiteReacciones(controller_)) Q_EMIT reaccionPedida(id);
    });
    connect(feed_, &ChatFeed::toqueEnContenido, this,
            [this](const QString& id, const QString& accion) { tocarEstadoDeEnvio(id, accion); });
}

// ---- The message menu ----

void PanelDelChatAbierto::conectarMenuDeMensaje() {
    // To be called once, after the constructor: a second call would connect the signals twice.
    // Until it runs acciones_ is not set, and _buildSelectionBar() leaves out edit, forward and
    // "more" because it finds nobody connected to their signals.
    acciones_ = new AccionesDeMensaje(&pantalla_, controller_);
    // The feed is told which message has its menu open; an empty id stands for none and clears the
    // mark.
    acciones_->mensajeConMenu().alCambiar(feed_, [this](const std::optional<QString>& id) {
        feed_->setMensajeConMenu(id.value_or(QString()));
    });
    connect(acciones_, &AccionesDeMensaje::pedirReaccion, this, &PanelDelChatAbierto::reaccionPedida);
    connect(acciones_, &AccionesDeMensaje::enfocarCompositor, compositor_, &CompositorDelChat::enfocar);
    // The hover options button and the selection bar's edit, forward and "more" buttons.
    connect(feed_, &ChatFeed::opcionesPedidas, acciones_,
            [this](const QString& id, const QPoint& donde) { abrirMenuDeMensaje(donde, id); });
    // The final `true` asks for the shortened menu, with just the actions the selection bar does
    // not offer itself.
    connect(this, &PanelDelChatAbierto::menuRestantePedido, acciones_,
            [this](const QString& id, const QPoint& donde) { abrirMenuDeMensaje(donde, id, true); });
    // The task island beside a selected message, and the board a created task offers.
    connect(feed_, &ChatFeed::tareaDeIslaPedida, acciones_, &AccionesDeMensaje::crearTareaDeIsla);
    connect(acciones_, &AccionesDeMensaje::verTableroPedido, this, &PanelDelChatAbierto::tableroDeGrupoPedido);
    // "Abrir tarea" of the menu and of the island.
    connect(acciones_, &AccionesDeMensaje::tareaDeMensajePedida, this, &PanelDelChatAbierto::tareaDeMensajePedida);
    // No message id is given, so the sheet works on the current selection instead of one message.
    connect(this, &PanelDelChatAbierto::reenvioDeSeleccionPedido, acciones_,
            [this] { acciones_->_showForwardSheet(std::nullopt); });
    connect(this, &PanelDelChatAbierto::edicionPedida, acciones_,
            [this](const QString& id) { acciones_->_iniciarEdicion(controller_.activeChatId(), id); });
    // A right click or a long press on a message.
    connect(feed_, &ChatFeed::menuPedido, this, &PanelDelChatAbierto::accionSecundaria);
}

// The team settings are handed over on every opening rather than once, so the menu follows changes
// in the sections. They have to be set before the menu is shown.
void PanelDelChatAbierto::abrirMenuDeMensaje(const QPoint& global, const QString& messageId, bool soloElResto) {
    MobileWorkspaceController& secciones = anfitrion_.mobile();
    acciones_->setEquiposHabilitados(secciones.tieneEquipos());
    acciones_->setSecciones(&secciones);
    acciones_->_showContextNotificationMenu(global, messageId, soloElResto);
}

// The ids are taken by value and moved on, as the coroutine can outlast the caller's strings. If
// the message menu was never connected it ends without doing anything.
QCoro::Task<void> PanelDelChatAbierto::reenviarMensaje(QString chatId, QString messageId) {
    if (!acciones_) co_return;
    auto reenvio = acciones_->reenviarMensaje(std::move(chatId), std::move(messageId));
    co_await reenvio;
}

// The same gesture does two things. The wide layout opens the menu at the pointer; the narrow one
// starts selecting, and there a message that cannot be selected ignores the gesture.
void PanelDelChatAbierto::accionSecundaria(const QString& messageId, const QPoint& global) {
    if (anfitrion_.enDisposicionAncha()) {
        abrirMenuDeMensaje(global, messageId);
        return;
    }
    if (feed_->modelo() && sePuedeSeleccionar(controller_, feed_->modelo()->chatId(), messageId))
        _empezarSeleccion(messageId);
}

void PanelDelChatAbierto::_empezarSeleccion(const QString& id) {
    // The controller only offers a toggle, so starting on a message already selected would
    // deselect it; hence this test.
    if (id.isEmpty() || controller_.isMessageSelected(id)) return;
    if (QWidget* foco = QApplication::focusWidget()) foco->clearFocus();
    // A phone gives a short vibration here; a desktop has nothing to vibrate, and the band
    // of the selected row is the feedback.
    controller_.toggleMessageSelection(id);
}

// Runs on each change of the selection and brings the feed's bands, the islands, the bar and the
// header into line with it. Header and bar are opposites: exactly one of them is meant to show,
// depending on whether the selection is active.
void PanelDelChatAbierto::alCambiarSeleccion() {
    if (!barraDeSeleccion_ || !feed_) return;
    const WorkspaceController& c = controller_;
    const QSet<QString> ids(c.seleccion.ids().begin(), c.seleccion.ids().end());
    feed_->setSeleccionados(ids);
    feed_->setIslas(_islasDelMensaje());
    const bool activa = c.seleccion.activa();
    // The bar is configured before it becomes visible, so it does not appear with the buttons of
    // the previous selection. When the selection ends, the old configuration stays in the hidden
    // bar.
    if (activa) barraDeSeleccion_->setConfiguracion(_buildSelectionBar(anfitrion_.enDisposicionAncha()));
    barraDeSeleccion_->setVisible(activa);
    if (cabeceraDelChat_) cabeceraDelChat_->setVisible(!activa);
}

// A deleted message normally has nothing left for "more"; one that is a task, in a chat that
// carries tasks, still does.
bool PanelDelChatAbierto::_eliminadoTieneMas(const QString& messageId) const {
    return chatActivoLlevaTareas(controller_) && mensajeDelChatActivoEsTarea(controller_, messageId);
}

// One message and several get different buttons: reply, edit and "more" for one; star and copy for
// several. Forward is worked out before the split because it serves both.
BarraDeSeleccion::Configuracion PanelDelChatAbierto::_buildSelectionBar(bool desktop) const {
    const WorkspaceController& c = controller_;
    const auto s = mensajesSeleccionados(c);
    const int n = c.selectedMessageCount();
    // The edit, forward and "more" buttons are offered while something answers them (the
    // message menu, once it is connected).
    const auto atendida = [this](auto senal) { return isSignalConnected(QMetaMethod::fromSignal(senal)); };
    BarraDeSeleccion::Configuracion b;
    b.enTelefono = !desktop;
    // std::all_of is true for an empty range, so the uses for forward, star and copy are paired
    // with a test that the list is not empty; without it an empty selection would offer them.
    const auto todos = [&s](auto&& condicion) { return std::all_of(s.begin(), s.end(), condicion); };
    // A single unsent message, or one with neither text nor media, takes the forward button away
    // from the whole selection.
    b.reenviar =
        !s.empty() && atendida(&PanelDelChatAbierto::reenvioDeSeleccionPedido) &&
        todos([](const MensajeSeleccionado& m) { return !m.noEnviado; }) &&
        todos([](const MensajeSeleccionado& m) { return !m.text.trimmed().isEmpty() || !m.mediaUrl.isEmpty(); });
    // Both counts are tested, as front() needs a message and not just a selected id. If they
    // differ, the code goes on to the branch for several, where an empty list turns the buttons
    // off.
    if (n == 1 && s.size() == 1) {
        const MensajeSeleccionado& m = s.front();
        b.cantidad = 1;
        b.responder = !m.noEnviado && !m.deleted;
        b.editar = m.editable && atendida(&PanelDelChatAbierto::edicionPedida);
        b.mas = (!m.deleted || _eliminadoTieneMas(m.id)) && atendida(&PanelDelChatAbierto::menuRestantePedido);
        return b;
    }
    b.cantidad = n;
    b.destacar = !s.empty() && todos([](const MensajeSeleccionado& m) { return m.fijable || m.starred; });
    b.todosDestacados = b.destacar && todos([](const MensajeSeleccionado& m) { return m.starred; });
    b.copiar = !s.empty() && todos([](const MensajeSeleccionado& m) { return m.copiable; });
    return b;
}

// The texts are copied out before the selection is emptied. The clipboard gets one text for all
// the messages, put together from time, sender and text, and the toast's wording follows their
// number.
void PanelDelChatAbierto::_copiarSeleccionados(const std::vector<MensajeSeleccionado>& seleccionados) {
    std::vector<MensajeParaCopiar> mensajes;
    for (const MensajeSeleccionado& m : seleccionados) mensajes.push_back({m.time, m.sender, m.text});
    QGuiApplication::clipboard()->setText(textoParaCopiar(mensajes));
    controller_.clearMessageSelection();
    OpcionesDeToast o;
    o.icono = icono("content_copy", RanuraDeColor::texto, &pantalla_);
    if (auto t = Toaster::maybeOf(&pantalla_))
        t->mostrar(mensajes.size() == 1 ? QStringLiteral("Mensaje copiado") : QStringLiteral("Mensajes copiados"), o);
}

// Stars the selection, or unstars it when all of it is starred. The selection is emptied at once
// and the toast comes when the last change has been answered.
QCoro::Task<void> PanelDelChatAbierto::_destacarSeleccionados(bool todosDestacados) {
    QPointer<PanelDelChatAbierto> yo(this);
    WorkspaceController& c = controller_;
    const QString chatId = c.activeChatId();
    QStringList cambiar;
    for (const MensajeSeleccionado& m : mensajesSeleccionados(c))
        if (m.starred == todosDestacados) cambiar << m.id;
    c.clearMessageSelection();
    // All at once, then wait for each.
    std::vector<QCoro::Task<std::optional<QString>>> tareas;
    // Each call starts its request right away, so they run side by side; the loop further down
    // merely collects the answers in order. Awaiting inside this loop would send them one after
    // another.
    for (const QString& id : cambiar) tareas.push_back(alternarDestacado(c, chatId, id));
    std::vector<QString> errores;
    for (auto& t : tareas) {
        std::optional<QString> error = co_await t;
        if (error) errores.push_back(*error);
    }
    // After the waits the pane may be gone, and with it the screen the toast would appear on. The
    // changes themselves have been requested by then.
    if (!yo) co_return;
    auto toaster = Toaster::maybeOf(&yo->pantalla_);
    if (!toaster) co_return;
    // Counts the messages changed, not those selected: in the example with A, B and C it is 1, so
    // the toast uses the singular.
    const int total = static_cast<int>(cambiar.size());
    OpcionesDeToast o;
    if (!errores.empty()) {
        o.error = true;
        // A single change shows its own error text. With several, the toast gives the proportion:
        // one failure among three reads "No se pudo con 1 de los 3 mensajes".
        toaster->mostrar(total == 1
                             ? errores.front()
                             : QStringLiteral("No se pudo con %1 de los %2 mensajes").arg(errores.size()).arg(total),
                         o);
        co_return;
    }
    o.icono = icono("star", RanuraDeColor::texto, &yo->pantalla_);
    QString texto;
    if (todosDestacados)
        texto = total == 1 ? QStringLiteral("Se quitó el destacado")
                           : QStringLiteral("Se quitó el destacado a %1 mensajes").arg(total);
    else
        texto = total == 1 ? QStringLiteral("Mensaje destacado") : QStringLiteral("%1 mensajes destacados").arg(total);
    toaster->mostrar(texto, o);
}

// Asks first and deletes afterwards. The messages read here serve to word the question; the
// deletion takes no list and works on the controller's selection, so the selection must not be
// emptied while the dialog is open.
QCoro::Task<void> PanelDelChatAbierto::_confirmarEliminarSeleccion() {
    QPointer<PanelDelChatAbierto> yo(this);
    WorkspaceController& c = controller_;
    const auto s = mensajesSeleccionados(c);
    if (s.empty()) co_return;
    const int total = static_cast<int>(s.size());
    const int noEnviados =
        static_cast<int>(std::count_if(s.begin(), s.end(), [](const MensajeSeleccionado& m) { return m.noEnviado; }));
    bool paraTodos = false;
    // When none of the messages was sent there is nothing to delete for others, so a simpler
    // question is asked and `paraTodos` stays false. With three selected and one unsent, the other
    // dialog opens and receives both numbers.
    if (noEnviados == total) {
        auto pregunta = confirmarDescartarNoEnviados(&pantalla_, total);
        if (!co_await pregunta) co_return;
    } else {
        auto pregunta = mostrarEliminarVarios(&pantalla_, total, noEnviados, c.puedoBorrarSeleccionParaTodos());
        const std::optional<QString> eleccion = co_await pregunta;
        if (!eleccion) co_return;
        // Any answer but "all" deletes for the user alone; a dialog closed without an answer has
        // already ended the method above.
        paraTodos = *eleccion == QLatin1String("all");
    }
    if (!yo) co_return;
    auto borrado = c.eliminarVarios(paraTodos);
    const ResultadoDeBorrado r = co_await borrado;
    if (!yo) co_return;
    auto toaster = Toaster::maybeOf(&yo->pantalla_);
    if (!toaster) co_return;
    OpcionesDeToast o;
    // A notice in the result takes the place of the success toast, so the two are never shown
    // together.
    if (const auto aviso = r.aviso()) {
        o.error = true;
        toaster->mostrar(*aviso, o);
        co_return;
    }
    o.icono = icono("delete", RanuraDeColor::texto, &yo->pantalla_);
    toaster->mostrar(r.seleccionados == 1 ? QStringLiteral("Mensaje eliminado")
                                          : QStringLiteral("%1 mensajes eliminados").arg(r.seleccionados),
                     o);
}

std::optional<QString> PanelDelChatAbierto::_ultimoMensajeSeleccionable() const {
    return ultimoMensajeSeleccionable(controller_);
}

// The islands belong to the narrow layout with exactly one message selected. In any other case the
// answer is empty, which alCambiarSeleccion() passes to the feed to take them away.
std::optional<OpcionesDeIslas> PanelDelChatAbierto::_islasDelMensaje() const {
    const WorkspaceController& c = controller_;
    if (anfitrion_.enDisposicionAncha() || c.selectedMessageCount() != 1) return std::nullopt;
    const auto s = mensajesSeleccionados(c);
    if (s.size() != 1) return std::nullopt;
    const MensajeSeleccionado& m = s.front();
    OpcionesDeIslas o;
    o.id = m.id;
    o.esMio = m.isMe;
    // Reactions need a message that was sent and not deleted, in a chat that admits them.
    o.reacciones = !o.id.isEmpty() && !m.noEnviado && !m.deleted && chatActivoAdmiteReacciones(c);
    o.miReaccion = m.myReaction;
    // "Abrir tarea" for a message that is a task already, else "Crear tarea".
    o.tarea = !o.id.isEmpty() && m.llevaIslaDeTarea;
    o.yaEsTarea = o.tarea && m.yaEsTarea;
    // With neither reactions nor a task there would be nothing to draw, so it counts as having no
    // islands.
    if (!o.reacciones && !o.tarea) return std::nullopt;
    return o;
}

// ---- The send-status pieces ----

bool PanelDelChatAbierto::tocarEstadoDeEnvio(const QString& messageId, const QString& accion) {
    // The answer says whether the action was one of the send-status pieces, not whether it worked:
    // an unknown action gives false and changes nothing. The failure dialog comes back through
    // here with its chosen button, so a retry does the same from either place.
    WorkspaceController& c = controller_;
    if (accion == QLatin1String(kAccionCancelarEnvio))
        c.cancelarEnvio(messageId);
    else if (accion == QLatin1String(kAccionReintentarEnvio))
        c.reintentarOExplicar(messageId);
    else if (accion == QLatin1String(kAccionQuitarEnvio))
        c.quitarMensajeNoEnviado(messageId);
    else if (accion == QLatin1String(kAccionDetalleDelFallo))
        mostrarDetalleDelFallo(messageId);
    else
        return false;
    return true;
}

QCoro::Task<void> PanelDelChatAbierto::mostrarDetalleDelFallo(QString messageId) {
    if (!feed_->modelo()) co_return;
    ModeloDelFeed* modelo = feed_->modelo();
    // The message can be gone by the time its reason line is touched, in which case no dialog
    // opens.
    const auto mensaje = modelo->mensajeEn(modelo->filaDe(messageId));
    if (!mensaje) co_return;
    const AvisoDeEnvioFallido::Detalle d = AvisoDeEnvioFallido::detalle(mensaje->fallo());
    const TolvanColors c = TolvanColorsX::colors(&pantalla_);
    std::vector<BotonDeAlerta> botones;
    for (const QString& accion : d.acciones) {
        BotonDeAlerta b;
        b.texto = accion;
        // The button is recognised by its visible label, so these literals must match the texts in
        // `d.acciones` exactly. A label changed on one side alone would fall to the last branch
        // and become a button that just closes.
        if (accion == QLatin1String("Quitar")) {
            b.clave = QStringLiteral("detalle-del-fallo-quitar");
            b.valor = QString::fromLatin1(kAccionQuitarEnvio);
            b.color = c.textoSecundario;
        } else if (accion == QLatin1String("Reintentar")) {
            b.clave = QStringLiteral("detalle-del-fallo-reintentar");
            b.valor = QString::fromLatin1(kAccionReintentarEnvio);
            b.color = c.acento;
        } else {
            b.clave = QStringLiteral("detalle-del-fallo-cerrar");
            // No value is set on this button, so choosing it starts neither a retry nor a discard.
            b.color = c.texto;
            b.foco = true;
        }
        botones.push_back(b);
    }
    // The reason comes first and the longer detail, when there is one, follows after a blank line.
    const QString texto = d.detalle ? d.motivo + QStringLiteral("\n\n") + *d.detalle : d.motivo;
    QPointer<PanelDelChatAbierto> yo(this);
    auto pregunta = mostrarAlerta(&pantalla_, QStringLiteral("detalle-del-fallo"), d.titulo, texto, std::move(botones));
    const QVariant elegida = co_await pregunta;
    // Nothing is done if the pane went away while the dialog was open, or if it closed without a
    // value.
    if (!yo || !elegida.isValid()) co_return;
    yo->tocarEstadoDeEnvio(messageId, elegida.toString());
}

// ---- The feed's model ----

void PanelDelChatAbierto::abrirFeedDe(const QString& chatId) {
    // Opening the chat already shown keeps its model, and with it the rows and the scroll
    // position.
    if (modeloDelFeed_ && modeloDelFeed_->chatId() == chatId) return;
    delete modeloDelFeed_;
    modeloDelFeed_ = new ModeloDelFeed(controller_, chatId, &pantalla_);
    // The rows are laid out once, for the model with all of its settings.
    ChatFeed::Lote lote(*feed_);
    // Set before the model, within the batch, so the first layout of the rows already knows
    // whether the chat is a group.
    feed_->setEsGrupo(chatActivoEsGrupo(controller_));
    feed_->setModelo(modeloDelFeed_);
    Q_EMIT modeloDelFeedCambiado(modeloDelFeed_);
    actualizarExtrasDelFeed();
    // The limit is 120 px from the end: at 119 the feed follows the new message, at 120 it stays.
    // Older pages added while reading far up therefore do not throw the user to the bottom. The
    // connection ends with the model, so there is one per chat opened.
    connect(modeloDelFeed_, &QAbstractItemModel::rowsInserted, this, [this] {
        // A new message keeps the feed at the bottom when it was near it.
        if (feed_->desdeAbajo() < 120) QTimer::singleShot(0, this, &PanelDelChatAbierto::bajarAlFinal);
    });
    // The feed reads its messages in a later event-loop turn, so the scroll to the end is posted
    // as well; a direct call could come before the rows are there.
    QTimer::singleShot(0, this, &PanelDelChatAbierto::bajarAlFinal);
}

// Refreshes what the feed shows besides its messages: who is typing, the unread mark, and the
// members' names and photos. abrirFeedDe() calls it for each new model.
void PanelDelChatAbierto::actualizarExtrasDelFeed() {
    feed_->setEscritura(controller_.activeTypingLabel());
    feed_->setNoLeidos(controller_.primerNoLeidoId(), controller_.noLeidosAlAbrir());
    QStringList nombres;
    QHash<QString, QString> fotos;
    for (const Member& m : controller_.activeMembersTyped()) {
        nombres << m.name;
        // A member without a usable photo address or without an id is left out of the photos but
        // keeps its name in the list, so the two collections can differ in size.
        if (const auto foto = ApiConfig::mediaUrl(m.avatarUrl); foto && !m.id.isEmpty()) fotos.insert(m.id, *foto);
    }
    feed_->setNombresDeMiembros(nombres);
    feed_->setFotosDeAutores(std::move(fotos), controller_.profileAvatarFullUrl());
}

void PanelDelChatAbierto::bajarAlFinal() {
    if (feed_->modelo()) feed_->irAlFinal();
}

// Setting the pointer to null matters: abrirFeedDe() compares the chat of the stored model, and
// here it must build a new one even for the same chat. Calling this twice is harmless, as deleting
// null does nothing.
void PanelDelChatAbierto::soltarModeloDelFeed() {
    delete modeloDelFeed_;
    modeloDelFeed_ = nullptr;
}

// ---- The header ----

void PanelDelChatAbierto::conectarCabecera() {
    ChatHeaderDesktop* ancha = cabecera_->escritorio();
    ChatHeaderMobile* angosta = cabecera_->telefono();
    connect(angosta, &ChatHeaderMobile::onBack, this, &PanelDelChatAbierto::atrasPedido);
    connect(angosta, &ChatHeaderMobile::onTitleTap, this, &PanelDelChatAbierto::infoDelChatPedida);
    // Starts selecting from the last message that can be selected. The toggle works as a plain
    // select here because the header is hidden while a selection is active.
    connect(angosta, &ChatHeaderMobile::onSelect, this, [this] {
        if (const auto id = ultimoMensajeSeleccionable(controller_)) controller_.toggleMessageSelection(*id);
    });
    connect(angosta, &ChatHeaderMobile::onDelete, this, [this] { _confirmarEliminarChatActivo(); });
    connect(angosta, &ChatHeaderMobile::onNewTask, this, &PanelDelChatAbierto::nuevaTareaPedida);
    connect(ancha, &ChatHeaderDesktop::onNewTask, this, &PanelDelChatAbierto::nuevaTareaPedida);
    connect(angosta, &ChatHeaderMobile::onBoard, this, &PanelDelChatAbierto::tableroDelChatPedido);
    connect(ancha, &ChatHeaderDesktop::onBoard, this, &PanelDelChatAbierto::tableroDelChatPedido);
    // A new task opens the message-to-task sheet; a group's board opens in the wide layout's
    // board slot, or in the narrow layout's right-panel page.
    angosta->setTareasDisponibles(true, true);
    ancha->setTareasDisponibles(true, true);
    connect(ancha, &ChatHeaderDesktop::onTitleTap, this, &PanelDelChatAbierto::tituloTocadoEnComputadora);
    connect(ancha, &ChatHeaderDesktop::onInfo, this, &PanelDelChatAbierto::infoPedidaEnComputadora);
}

void PanelDelChatAbierto::actualizarCabecera(bool angosta, bool ocultarInfo) {
    cabecera_->setAngosta(angosta);
    // Uses the same rule as the header's select action, so the option is offered just when there
    // is a message for it to pick.
    cabecera_->telefono()->setPuedeSeleccionar(ultimoMensajeSeleccionable(controller_).has_value());
    cabecera_->escritorio()->setHideInfo(ocultarInfo);
    cabecera_->actualizar();
}

// Id, name and kind are copied before the question, so the chat deleted is the one the dialog
// named even if another becomes active meanwhile. In a group the same deletion is worded as
// leaving it.
QCoro::Task<void> PanelDelChatAbierto::_confirmarEliminarChatActivo() {
    QPointer<PanelDelChatAbierto> yo(this);
    const Chat chat = resumenDelChatActivo(controller_);
    const QString chatId = chat.id;
    const bool grupo = chat.isGroup;
    const QString nombre = chat.name;
    const TolvanColors colores = TolvanColorsX::colors(&pantalla_);
    BotonDeAlerta cancelar{QStringLiteral("Cancelar"), QStringLiteral("cancelar-eliminar-chat"), false, false,
                           colores.textoSecundario};
    BotonDeAlerta confirmar{grupo ? QStringLiteral("Salir") : QStringLiteral("Eliminar"),
                            QStringLiteral("confirmar-eliminar-chat"), true, true, colores.rojo};
    const QString titulo = grupo ? QStringLiteral("Salir del grupo de trabajo") : QStringLiteral("Eliminar chat");
    const QString texto =
        grupo
            ? QStringLiteral("¿Salir de \"%1\"? Si sos el administrador, otro miembro va a tomar ese rol.").arg(nombre)
            : QStringLiteral("¿Eliminar tu copia del chat con %1? El otro conserva la suya.").arg(nombre);
    CapaModal::Opciones o;
    o.clave = QStringLiteral("dialogo-eliminar-chat");
    o.ancho = 400;
    // The content's builder captures by copy, so it does not depend on this coroutine's locals.
    CapaModal* capa = CapaModal::abrir(&pantalla_, o, [=](QWidget* tarjeta) {
        return contenidoDeAlerta(tarjeta, titulo, texto, {cancelar, confirmar});
    });
    auto espera = capa->resultado();
    const QVariant respuesta = co_await espera;
    // Confirm carries true and cancel false; a dialog dismissed without an answer gives an invalid
    // value, which also converts to false, so nothing is deleted without a clear yes.
    if (!respuesta.toBool() || !yo) co_return;
    auto borrado = controller_.deleteChatFromList(chatId);
    const std::optional<QString> error = co_await borrado;
    if (!yo) co_return;
    if (error) {
        OpcionesDeToast t;
        t.error = true;
        if (auto toaster = Toaster::maybeOf(&pantalla_)) toaster->mostrar(*error, t);
        co_return;
    }
    // Sent just after a deletion without error; on a failure the method has already ended with the
    // toast, and the screen is not told to leave the chat.
    Q_EMIT chatEliminado();
}

}  // namespace tolvan
