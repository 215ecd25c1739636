// The main screen in selection mode: the selection bar in place of the chat header, the
// actions it offers for the selected messages, the feed's selected rows, and the islands
// beside the only selected message on narrow layouts.

#include "core/ui/etiquetas/etiquetas_de_tiempo.h"
#include "core/ui/iconos/icono.h"
#include "core/ui/theme/tolvan_colors.h"
#include "core/ui/toast/toaster.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/views/workspace_view.h"
#include "features/workspace/presentation/widgets/composer/compositor_del_chat.h"
#include "features/workspace/presentation/widgets/feed/chat_feed.h"
#include "features/workspace/presentation/viewmodels/mensaje_por_id.h"
#include "features/workspace/presentation/viewmodels/mensajes_seleccionados.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMetaMethod>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

namespace tolvan {

// Turns clicks on the selection bar and the feed's rows into calls on the controller, and updates
// both when the controller's selection changes. The selection itself lives in the controller: bar
// handlers that need the messages read them again at the moment of the click, and
// alCambiarSeleccion copies the selection into the feed, the islands and the bar. feed_ has to
// exist before the wiring runs, since it is the sender of several connections. Deleting and
// starring are coroutines that can outlast the view, so they hold a QPointer to it and test it
// after waiting.
void WorkspaceView::conectarFilasDelFeed(QVBoxLayout* columna, QWidget* cabecera) {
    barraDeSeleccion_ = new BarraDeSeleccion(cabecera->parentWidget());
    barraDeSeleccion_->hide();
    // The place right under the header lets the bar stand in for it when the header hides. If
    // cabecera is not in columna, indexOf gives -1 and the bar goes in at position 0.
    columna->insertWidget(columna->indexOf(cabecera) + 1, barraDeSeleccion_);
    cabeceraDelChat_ = cabecera;
    BarraDeSeleccion* b = barraDeSeleccion_;
    // The lambdas that capture c by reference refer to the controller itself, not to this local
    // name, so they stay valid after the method returns for as long as the controller lives.
    WorkspaceController& c = *_controller;
    connect(b, &BarraDeSeleccion::alSalir, this, [&c] { c.clearMessageSelection(); });
    connect(b, &BarraDeSeleccion::alResponder, this, [this] {
        const auto s = mensajesSeleccionados(*_controller);
        if (s.size() != 1) return;
        const QString id = s.front().id;
        _controller->clearMessageSelection();
        responderMensaje(*_controller, _controller->activeChatId(), id);
        if (compositor_) compositor_->enfocar();
    });
    connect(b, &BarraDeSeleccion::alEditar, this, [this] {
        const auto s = mensajesSeleccionados(*_controller);
        if (s.size() != 1) return;
        const QString id = s.front().id;
        _controller->clearMessageSelection();
        Q_EMIT edicionPedida(id);
    });
    // The direction comes from the configuration the bar was last given, so the click matches what
    // was on offer. QCoro tasks start at once and run on after the returned object is dropped.
    connect(b, &BarraDeSeleccion::alDestacar, this,
            [this] { _destacarSeleccionados(barraDeSeleccion_->configuracion().todosDestacados); });
    connect(b, &BarraDeSeleccion::alCopiar, this,
            [this] { _copiarSeleccionados(mensajesSeleccionados(*_controller)); });
    connect(b, &BarraDeSeleccion::alEliminar, this, [this] { _confirmarEliminarSeleccion(); });
    connect(b, &BarraDeSeleccion::alReenviar, this, [this] { Q_EMIT reenvioDeSeleccionPedido(); });
    connect(b, &BarraDeSeleccion::alMas, this, [this](const QRect& r) {
        const auto s = mensajesSeleccionados(*_controller);
        // QRect's bottomRight is the last pixel inside the rectangle: a button at x 300, y 8 of 48
        // by 48 gives (347, 55), and the menu is asked for at (307, 55).
        if (s.size() == 1) Q_EMIT menuRestantePedido(s.front().id, r.bottomRight() - QPoint(40, 0));
    });
    // The feed: rows toggle while selecting; the islands' actions empty the selection first.
    connect(&c.seleccion, &SeleccionDeMensajes::cambiada, this, &WorkspaceView::alCambiarSeleccion);
    connect(feed_, &ChatFeed::alternarSeleccion, this, [&c](const QString& id) { c.toggleMessageSelection(id); });
    connect(feed_, &ChatFeed::reaccionRapida, this, [&c](const QString& id, const QString& emoji) {
        c.clearMessageSelection();
        c.reactToMessage(id, emoji);
    });
    connect(feed_, &ChatFeed::masEmojisPedidos, this, [this](const QString& id) {
        _controller->clearMessageSelection();
        _elegirReaccion(id);
    });
    // The hover react button, where the user may react; the send-status pieces.
    connect(feed_, &ChatFeed::reaccionarPedido, this, [this](const QString& id) {
        if (chatActivoAdmiteReacciones(*_controller)) _elegirReaccion(id);
    });
    connect(feed_, &ChatFeed::toqueEnContenido, this,
            [this](const QString& id, const QString& accion) { tocarEstadoDeEnvio(id, accion); });
}

void WorkspaceView::alCambiarSeleccion() {
    if (!barraDeSeleccion_ || !feed_) return;
    const WorkspaceController& c = *_controller;
    const QSet<QString> ids(c.seleccion.ids().begin(), c.seleccion.ids().end());
    feed_->setSeleccionados(ids);
    // Passed on even when it is nullopt, so going from one selected message to two replaces the
    // islands of the first.
    feed_->setIslas(_islasDelMensaje());
    const bool activa = c.seleccion.activa();
    // Configured before it is shown. When the selection empties, the hidden bar keeps its last
    // configuration.
    if (activa) barraDeSeleccion_->setConfiguracion(_buildSelectionBar(disposicion_ == Disposicion::ancha));
    barraDeSeleccion_->setVisible(activa);
    if (cabeceraDelChat_) cabeceraDelChat_->setVisible(!activa);
}

bool WorkspaceView::_eliminadoTieneMas(const QString& messageId) const {
    return chatActivoLlevaTareas(*_controller) && mensajeDelChatActivoEsTarea(*_controller, messageId);
}

// Builds the bar in two shapes, for one message and for several. n is the controller's count and s
// the messages actually returned, and the two may differ: with n 1 and s empty the code takes the
// second shape, with a count of 1 and forward, star and copy off.
BarraDeSeleccion::Configuracion WorkspaceView::_buildSelectionBar(bool desktop) const {
    const WorkspaceController& c = *_controller;
    const auto s = mensajesSeleccionados(c);
    const int n = c.selectedMessageCount();
    // Actions whose screens live in other parts of the screen are offered once they listen.
    const auto atendida = [this](auto senal) { return isSignalConnected(QMetaMethod::fromSignal(senal)); };
    BarraDeSeleccion::Configuracion b;
    b.enTelefono = !desktop;
    const auto todos = [&s](auto&& condicion) { return std::all_of(s.begin(), s.end(), condicion); };
    // One unsent message, or one with blank text and no media, turns forwarding off for the whole
    // selection.
    b.reenviar =
        !s.empty() && atendida(&WorkspaceView::reenvioDeSeleccionPedido) &&
        todos([](const MensajeSeleccionado& m) { return !m.noEnviado; }) &&
        todos([](const MensajeSeleccionado& m) { return !m.text.trimmed().isEmpty() || !m.mediaUrl.isEmpty(); });
    if (n == 1 && s.size() == 1) {
        const MensajeSeleccionado& m = s.front();
        b.cantidad = 1;
        b.responder = !m.noEnviado && !m.deleted;
        b.editar = m.editable && atendida(&WorkspaceView::edicionPedida);
        b.mas = (!m.deleted || _eliminadoTieneMas(m.id)) && atendida(&WorkspaceView::menuRestantePedido);
        return b;
    }
    b.cantidad = n;
    b.destacar = !s.empty() && todos([](const MensajeSeleccionado& m) { return m.fijable || m.starred; });
    b.todosDestacados = b.destacar && todos([](const MensajeSeleccionado& m) { return m.starred; });
    b.copiar = !s.empty() && todos([](const MensajeSeleccionado& m) { return m.copiable; });
    return b;
}

void WorkspaceView::_copiarSeleccionados(const std::vector<MensajeSeleccionado>& seleccionados) {
    std::vector<MensajeParaCopiar> mensajes;
    for (const MensajeSeleccionado& m : seleccionados) mensajes.push_back({m.time, m.sender, m.text});
    QGuiApplication::clipboard()->setText(textoParaCopiar(mensajes));
    _controller->clearMessageSelection();
    OpcionesDeToast o;
    o.icono = icono("content_copy", RanuraDeColor::texto, this);
    if (auto t = Toaster::maybeOf(this))
        t->mostrar(mensajes.size() == 1 ? QStringLiteral("Mensaje copiado") : QStringLiteral("Mensajes copiados"), o);
}

QCoro::Task<void> WorkspaceView::_destacarSeleccionados(bool todosDestacados) {
    QPointer<WorkspaceView> yo(this);
    WorkspaceController& c = *_controller;
    const QString chatId = c.activeChatId();
    QStringList cambiar;
    // Messages already in the wanted state are left out, since alternarDestacado is not told which
    // state to reach. One starred and two unstarred messages with false give two ids, and the
    // toasts then speak of two.
    for (const MensajeSeleccionado& m : mensajesSeleccionados(c))
        if (m.starred == todosDestacados) cambiar << m.id;
    c.clearMessageSelection();
    // All at once, then wait for each.
    std::vector<QCoro::Task<std::optional<QString>>> tareas;
    for (const QString& id : cambiar) tareas.push_back(alternarDestacado(c, chatId, id));
    std::vector<QString> errores;
    // The remaining tasks are awaited even after a failure, so the error count is complete before
    // a toast is shown.
    for (auto& t : tareas) {
        std::optional<QString> error = co_await t;
        if (error) errores.push_back(*error);
    }
    if (!yo) co_return;
    auto toaster = Toaster::maybeOf(yo);
    if (!toaster) co_return;
    const int total = static_cast<int>(cambiar.size());
    OpcionesDeToast o;
    if (!errores.empty()) {
        o.error = true;
        toaster->mostrar(total == 1
                             ? errores.front()
                             : QStringLiteral("No se pudo con %1 de los %2 mensajes").arg(errores.size()).arg(total),
                         o);
        co_return;
    }
    o.icono = icono("star", RanuraDeColor::texto, yo);
    QString texto;
    if (todosDestacados)
        texto = total == 1 ? QStringLiteral("Se quitó el destacado")
                           : QStringLiteral("Se quitó el destacado a %1 mensajes").arg(total);
    else
        texto = total == 1 ? QStringLiteral("Mensaje destacado") : QStringLiteral("%1 mensajes destacados").arg(total);
    toaster->mostrar(texto, o);
}

// Picks the question by what is selected: if all the messages are unsent they are discarded after
// a plain yes or no, otherwise the answer also settles whether the deletion is for everyone.
QCoro::Task<void> WorkspaceView::_confirmarEliminarSeleccion() {
    QPointer<WorkspaceView> yo(this);
    WorkspaceController& c = *_controller;
    const auto s = mensajesSeleccionados(c);
    if (s.empty()) co_return;
    const int total = static_cast<int>(s.size());
    const int noEnviados =
        static_cast<int>(std::count_if(s.begin(), s.end(), [](const MensajeSeleccionado& m) { return m.noEnviado; }));
    bool paraTodos = false;
    if (noEnviados == total) {
        auto pregunta = confirmarDescartarNoEnviados(this, total);
        if (!co_await pregunta) co_return;
    } else {
        auto pregunta = mostrarEliminarVarios(this, total, noEnviados, c.puedoBorrarSeleccionParaTodos());
        const std::optional<QString> eleccion = co_await pregunta;
        // No answer means the question was dismissed, and this method leaves the selection
        // untouched.
        if (!eleccion) co_return;
        paraTodos = *eleccion == QLatin1String("all");
    }
    if (!yo) co_return;
    // No ids are passed: the controller works from its own selection, so this method does not
    // clear it first as the star action does.
    auto borrado = c.eliminarVarios(paraTodos);
    const ResultadoDeBorrado r = co_await borrado;
    if (!yo) co_return;
    auto toaster = Toaster::maybeOf(yo);
    if (!toaster) co_return;
    OpcionesDeToast o;
    if (const auto aviso = r.aviso()) {
        o.error = true;
        toaster->mostrar(*aviso, o);
        co_return;
    }
    o.icono = icono("delete", RanuraDeColor::texto, yo);
    toaster->mostrar(r.seleccionados == 1 ? QStringLiteral("Mensaje eliminado")
                                          : QStringLiteral("%1 mensajes eliminados").arg(r.seleccionados),
                     o);
}

std::optional<QString> WorkspaceView::_ultimoMensajeSeleccionable() const {
    return ultimoMensajeSeleccionable(*_controller);
}

// Gives islands for exactly one selected message outside the wide layout, and nullopt when there
// is neither a reaction nor a task to offer.
std::optional<OpcionesDeIslas> WorkspaceView::_islasDelMensaje() const {
    const WorkspaceController& c = *_controller;
    if (disposicion_ == Disposicion::ancha || c.selectedMessageCount() != 1) return std::nullopt;
    const auto s = mensajesSeleccionados(c);
    if (s.size() != 1) return std::nullopt;
    const MensajeSeleccionado& m = s.front();
    OpcionesDeIslas o;
    o.id = m.id;
    o.esMio = m.isMe;
    o.reacciones = !o.id.isEmpty() && !m.noEnviado && !m.deleted && chatActivoAdmiteReacciones(c);
    o.miReaccion = m.myReaction;
    // "Abrir tarea" for a message that is a task already, else "Crear tarea".
    o.tarea = !o.id.isEmpty() && m.llevaIslaDeTarea;
    o.yaEsTarea = o.tarea && m.yaEsTarea;
    if (!o.reacciones && !o.tarea) return std::nullopt;
    return o;
}

}  // namespace tolvan
