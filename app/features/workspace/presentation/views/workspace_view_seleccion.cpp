// The main screen in selection mode: the selection bar in place of the chat header, the
// actions it offers for the selected messages, the feed's selected rows, and the islands
// beside the only selected message on narrow layouts.

#include "core/lectura_de_mapas.h"
#include "core/ui/etiquetas/etiquetas_de_tiempo.h"
#include "core/ui/iconos/icono.h"
#include "core/ui/theme/tolvan_colors.h"
#include "core/ui/toast/toaster.h"
#include "features/workspace/domain/models/tipo_de_mensaje.h"
#include "features/workspace/presentation/controllers/cronologia_del_chat.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/views/workspace_view.h"
#include "features/workspace/presentation/widgets/composer/compositor_del_chat.h"
#include "features/workspace/presentation/widgets/feed/chat_feed.h"
#include "features/workspace/presentation/widgets/menu_de_mensaje/entradas_del_menu.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMetaMethod>
#include <QPointer>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

#include <algorithm>

namespace tolvan {

namespace {

// A text field of a message map; absent (or not a text) reads as empty.
QString textoODe(const Json& m, const char* clave) { return textoDe(m, clave).value_or(QString()); }

}  // namespace

void WorkspaceView::conectarFilasDelFeed(QVBoxLayout* columna, QWidget* cabecera) {
    barraDeSeleccion_ = new BarraDeSeleccion(cabecera->parentWidget());
    barraDeSeleccion_->hide();
    columna->insertWidget(columna->indexOf(cabecera) + 1, barraDeSeleccion_);
    cabeceraDelChat_ = cabecera;
    BarraDeSeleccion* b = barraDeSeleccion_;
    WorkspaceController& c = *_controller;
    connect(b, &BarraDeSeleccion::alSalir, this, [&c] { c.clearMessageSelection(); });
    connect(b, &BarraDeSeleccion::alResponder, this, [this] {
        const auto s = _controller->seleccionadosEnOrden();
        if (s.size() != 1) return;
        const Json m = s.front();
        _controller->clearMessageSelection();
        _controller->startReply(m);
        if (compositor_) compositor_->enfocar();
    });
    connect(b, &BarraDeSeleccion::alEditar, this, [this] {
        const auto s = _controller->seleccionadosEnOrden();
        if (s.size() != 1) return;
        const QString id = textoODe(s.front(), "id");
        _controller->clearMessageSelection();
        Q_EMIT edicionPedida(id);
    });
    connect(b, &BarraDeSeleccion::alDestacar, this,
            [this] { _destacarSeleccionados(barraDeSeleccion_->configuracion().todosDestacados); });
    connect(b, &BarraDeSeleccion::alCopiar, this,
            [this] { _copiarSeleccionados(_controller->seleccionadosEnOrden()); });
    connect(b, &BarraDeSeleccion::alEliminar, this, [this] { _confirmarEliminarSeleccion(); });
    connect(b, &BarraDeSeleccion::alReenviar, this, [this] { Q_EMIT reenvioDeSeleccionPedido(); });
    connect(b, &BarraDeSeleccion::alMas, this, [this](const QRect& r) {
        const auto s = _controller->seleccionadosEnOrden();
        if (s.size() == 1) Q_EMIT menuRestantePedido(textoODe(s.front(), "id"), r.bottomRight() - QPoint(40, 0));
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
        if (_controller->puedoReaccionarEn(_controller->activeChat())) _elegirReaccion(id);
    });
    connect(feed_, &ChatFeed::toqueEnContenido, this,
            [this](const QString& id, const QString& accion) { tocarEstadoDeEnvio(id, accion); });
}

void WorkspaceView::alCambiarSeleccion() {
    if (!barraDeSeleccion_ || !feed_) return;
    const WorkspaceController& c = *_controller;
    const QSet<QString> ids(c.seleccion.ids().begin(), c.seleccion.ids().end());
    feed_->setSeleccionados(ids);
    feed_->setIslas(_islasDelMensaje());
    const bool activa = c.seleccion.activa();
    if (activa) barraDeSeleccion_->setConfiguracion(_buildSelectionBar(disposicion_ == Disposicion::ancha));
    barraDeSeleccion_->setVisible(activa);
    if (cabeceraDelChat_) cabeceraDelChat_->setVisible(!activa);
}

bool WorkspaceView::_tieneTextoParaCopiar(const Json& message) {
    return !textoODe(message, "text").isEmpty() && textoCopiableDe(textoDe(message, "type"));
}

bool WorkspaceView::_eliminadoTieneMas(const Json& message) const {
    return WorkspaceController::llevaTickets(_controller->activeChat()) && _controller->mensajeYaEsHito(message);
}

BarraDeSeleccion::Configuracion WorkspaceView::_buildSelectionBar(bool desktop) const {
    const WorkspaceController& c = *_controller;
    const auto s = c.seleccionadosEnOrden();
    const int n = c.selectedMessageCount();
    // Actions whose screens live in other parts of the screen are offered once they listen.
    const auto atendida = [this](auto senal) { return isSignalConnected(QMetaMethod::fromSignal(senal)); };
    BarraDeSeleccion::Configuracion b;
    b.enTelefono = !desktop;
    const auto todos = [&s](auto&& condicion) { return std::all_of(s.begin(), s.end(), condicion); };
    b.reenviar = !s.empty() && atendida(&WorkspaceView::reenvioDeSeleccionPedido) &&
                 todos([](const Json& m) { return !WorkspaceController::esNoEnviado(m); }) && todos([](const Json& m) {
                     return !textoODe(m, "text").trimmed().isEmpty() || !textoODe(m, "mediaUrl").isEmpty();
                 });
    if (n == 1 && s.size() == 1) {
        const Json& m = s.front();
        const bool eliminado = esVerdadero(m, "deleted");
        b.cantidad = 1;
        b.responder = !WorkspaceController::esNoEnviado(m) && !eliminado;
        b.editar = c.puedoEditar(m) && atendida(&WorkspaceView::edicionPedida);
        b.mas = (!eliminado || _eliminadoTieneMas(m)) && atendida(&WorkspaceView::menuRestantePedido);
        return b;
    }
    b.cantidad = n;
    b.destacar = !s.empty() && todos([](const Json& m) {
        return WorkspaceController::sePuedeFijar(m) || WorkspaceController::esDestacado(m);
    });
    b.todosDestacados = b.destacar && todos([](const Json& m) { return WorkspaceController::esDestacado(m); });
    b.copiar = !s.empty() && todos([](const Json& m) { return _tieneTextoParaCopiar(m); });
    return b;
}

void WorkspaceView::_copiarSeleccionados(const std::vector<Json>& seleccionados) {
    std::vector<MensajeParaCopiar> mensajes;
    for (const Json& m : seleccionados)
        mensajes.push_back({textoODe(m, "time"), textoODe(m, "sender"), textoODe(m, "text")});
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
    std::vector<Json> cambiar;
    for (const Json& m : c.seleccionadosEnOrden())
        if (WorkspaceController::esDestacado(m) == todosDestacados) cambiar.push_back(m);
    c.clearMessageSelection();
    // All at once, then wait for each.
    std::vector<QCoro::Task<std::optional<QString>>> tareas;
    for (const Json& m : cambiar) tareas.push_back(c.alternarDestacado(chatId, m));
    std::vector<QString> errores;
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

QCoro::Task<void> WorkspaceView::_confirmarEliminarSeleccion() {
    QPointer<WorkspaceView> yo(this);
    WorkspaceController& c = *_controller;
    const auto s = c.seleccionadosEnOrden();
    if (s.empty()) co_return;
    const int total = static_cast<int>(s.size());
    const int noEnviados = static_cast<int>(
        std::count_if(s.begin(), s.end(), [](const Json& m) { return WorkspaceController::esNoEnviado(m); }));
    bool paraTodos = false;
    if (noEnviados == total) {
        auto pregunta = confirmarDescartarNoEnviados(this, total);
        if (!co_await pregunta) co_return;
    } else {
        auto pregunta = mostrarEliminarVarios(this, total, noEnviados, c.puedoBorrarSeleccionParaTodos());
        const std::optional<QString> eleccion = co_await pregunta;
        if (!eleccion) co_return;
        paraTodos = *eleccion == QLatin1String("all");
    }
    if (!yo) co_return;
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
    const CronologiaDelChat* mensajes = _controller->mensajesDe(_controller->activeChatId());
    if (!mensajes) return std::nullopt;
    for (auto it = mensajes->rbegin(); it != mensajes->rend(); ++it)
        if (mensajeSeleccionable(*it)) return textoODe(*it, "id");
    return std::nullopt;
}

std::optional<OpcionesDeIslas> WorkspaceView::_islasDelMensaje() const {
    const WorkspaceController& c = *_controller;
    if (disposicion_ == Disposicion::ancha || c.selectedMessageCount() != 1) return std::nullopt;
    const auto s = c.seleccionadosEnOrden();
    if (s.size() != 1) return std::nullopt;
    const Json& m = s.front();
    OpcionesDeIslas o;
    o.id = textoODe(m, "id");
    o.esMio = esVerdadero(m, "isMe");
    o.reacciones = !o.id.isEmpty() && !WorkspaceController::esNoEnviado(m) && !esVerdadero(m, "deleted") &&
                   c.puedoReaccionarEn(c.activeChat());
    const QString mia = textoODe(m, "myReaction");
    if (!mia.isEmpty()) o.miReaccion = mia;
    // "Abrir tarea" for a message that is a task already, else "Crear tarea".
    o.tarea = !o.id.isEmpty() && _llevaIslaDeTarea(c, m);
    o.yaEsTarea = o.tarea && c.mensajeYaEsHito(m);
    if (!o.reacciones && !o.tarea) return std::nullopt;
    return o;
}

}  // namespace tolvan
