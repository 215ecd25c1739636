// Opening a chat, the unread divider, read marks and the active chat's access links.

#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/controllers/pantalla_del_workspace.h"
#include "core/lectura_de_mapas.h"
#include "core/texto_de_error.h"

#include "core/log.h"
#include "core/net/websocket_client.h"
#include "features/workspace/data/acceso_al_servidor.h"

#include <nlohmann/json.hpp>

#include <exception>

namespace tolvan {

namespace {

// Opens a chat and keeps what depends on the open one in step: unread divider, read marks, typing
// notices and access links. openChat first changes the local state inside one agrupar block, then
// starts three coroutines that load messages, tell the server the chat was read and fetch its
// links. Those coroutines outlive the call, so after each wait they check vida_ and disposed_
// before touching the controller, and compare the chat id with activeChatId_ before changing the
// open chat. The helper here reads a count that may arrive as a number or as text: " 7 " gives 7,
// 3.9 gives 3, and null or "abc" gives 0.
int enteroDe(const Json* v) {
    if (!v) return 0;
    if (v->is_number_integer()) return static_cast<int>(v->get<int64_t>());
    if (v->is_number_float()) return static_cast<int>(v->get<double>());
    if (v->is_string()) return QString::fromStdString(v->get<std::string>()).trimmed().toInt();
    return 0;
}

// Takes the server pointer and the id by value so both live in the coroutine frame while the
// request is pending. Callers drop the returned task, so a failure ends here in the log instead of
// in a task nobody awaits.
QCoro::Task<void> marcarLeidoEnServidor(std::shared_ptr<AccesoAlServidor> servidor, QString chatId) {
    try {
        co_await servidor->markRead(chatId);
    } catch (...) {
        logLine("chat",
                QStringLiteral("falló marcar leído %1: %2").arg(chatId, textoDeError(std::current_exception())));
    }
}

}  // namespace

void WorkspaceController::openChat(const QString& chatId) {
    // The order inside the block matters: typing is stopped before activeChatId_ changes, and the
    // selection is compared with the old id, so reopening the same chat keeps what was selected.
    agrupar([&] {
        stopTyping();
        notasDeVoz().abrirChat(chatId);
        if (chatId != activeChatId_) seleccion.limpiar();
        activeChatId_ = chatId;
        chatElegido_ = true;
        chatCerrado_ = false;
        Json* chat = _chatPorId(chatId);
        // Read before the count is set to 0 below, because the divider needs the number of
        // messages that were unread on entry. A chat that is not in the list counts as 0.
        int noLeidos = chat ? enteroDe(campo(*chat, "unreadCount")) : 0;
        // Without synchronisation no more messages will be loaded than those held.
        if (!conducta_.sincroniza && chat)
            noLeidos = std::min(noLeidos, MarcasDelChatAbierto::ajenosCargados(*mensajesDe(chatId)));
        // The count alone does not place the divider; _fijarPrimerNoLeido picks the message once
        // the timeline has been loaded.
        chatAbierto_.abrir(noLeidos);
        if (chat) {
            (*chat)["unreadCount"] = 0;
            chat->erase("markedUnread");
            _persistChat(chatId);
        }
        if (pantalla_) pantalla_->chatAbierto();
        // The previous chat's links go away at once, so they are not shown under the new chat
        // while loadChatLinks waits for its answer.
        chatAbierto_.quitarEnlaces();
        notifyListeners();
    });
    // Emitted after the grouped block, so a slot that reads the controller finds the new active
    // chat already in place.
    Q_EMIT alAbrirChat(chatId);
    if (!conducta_.sincroniza) return;

    std::weak_ptr<int> vivo = vida_;
    // The lambda captures nothing and receives all it needs as parameters. Parameters are copied
    // into the coroutine frame, while captures would die with the lambda when openChat returns.
    // The weak pointer is tested before self is dereferenced, since the controller may be gone
    // after the wait.
    auto cargar = [](WorkspaceController* self, std::weak_ptr<int> vivo, QString id) -> QCoro::Task<void> {
        co_await self->loadMessages(id);
        if (!vivo.expired() && !self->disposed_) self->_fijarPrimerNoLeido(id);
    };
    auto a = cargar(this, vivo, chatId);
    auto b = marcarLeidoEnServidor(servidor_, chatId);
    auto c = loadChatLinks();
}

void WorkspaceController::_fijarPrimerNoLeido(const QString& chatId) {
    // The user may have moved to another chat during the load; its divider must not be computed
    // from this chat's messages.
    if (chatId != activeChatId_) return;
    const CronologiaDelChat* mensajes = mensajesDe(chatId);
    if (mensajes && chatAbierto_.fijarPrimerNoLeido(*mensajes)) notifyListeners();
}

void WorkspaceController::_marcarLeidoAgrupado(const QString& chatId) { leidos_.marcar(chatId); }

void WorkspaceController::_enviarLeido(const QString& chatId) { auto t = marcarLeidoEnServidor(servidor_, chatId); }

void WorkspaceController::mandarLeidosPendientes() { leidos_.mandarPendientes(); }

void WorkspaceController::appEnPrimerPlano(bool enPrimerPlano) {
    enPrimerPlano_ = enPrimerPlano;
    if (alCambiarPrimerPlano_) alCambiarPrimerPlano_(enPrimerPlano);
}

QCoro::Task<void> WorkspaceController::loadChatLinks() {
    std::weak_ptr<int> vivo = vida_;
    auto servidor = servidor_;
    // The id is fixed before the wait, so the answer can be matched against whichever chat is
    // active when it arrives.
    const QString chatId = activeChatId_;
    try {
        JsonList enlaces = co_await servidor->fetchChatLinks(chatId);
        // An answer for a chat left meanwhile is not the open chat's list.
        if (vivo.expired() || disposed_ || chatId != activeChatId_) co_return;
        // An unchanged list stops here, so listeners are not woken for nothing. On a failed
        // request the list also stays as it was.
        if (_igualProfundo(Json(enlaces), Json(chatAbierto_.enlaces()))) co_return;
        chatAbierto_.ponerEnlaces(std::move(enlaces));
        notifyListeners();
    } catch (...) {}
}

void WorkspaceController::notifyTyping() {
    if (!conducta_.enviaAlServidor || activeChatId_.isEmpty()) return;
    escrituraPropia_.teclear(activeChatId_);
}

void WorkspaceController::stopTyping() { escrituraPropia_.parar(); }

void WorkspaceController::_sendTyping(const QString& chatId, bool isTyping) {
    if (!socket_) return;
    socket_->sendJson(
        Json{{"type", "typing"}, {"chatId", chatId.toStdString()}, {"payload", {{"isTyping", isTyping}}}});
}

// Gives no value when the chat is not held, its name is not text, or the name is blank. Trimming
// serves the test alone: " Ana " comes back with its spaces, while "   " gives no value.
std::optional<QString> WorkspaceController::chatNameById(const QString& chatId) const {
    const Json* chat = _chatPorId(chatId);
    if (!chat) return std::nullopt;
    const Json* name = campo(*chat, "name");
    if (!name || !name->is_string()) return std::nullopt;
    const QString texto = QString::fromStdString(name->get<std::string>());
    if (texto.trimmed().isEmpty()) return std::nullopt;
    return texto;
}

}  // namespace tolvan
