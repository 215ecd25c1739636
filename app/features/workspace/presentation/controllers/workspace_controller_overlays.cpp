// Personal overlays on the shared chats: starred messages, pinned messages, blocked users.

#include "features/workspace/presentation/controllers/workspace_controller.h"

#include "core/log.h"
#include "features/workspace/domain/models/mensaje_fijado.h"
#include "features/workspace/domain/models/reacciones_de_mensaje.h"

#include <nlohmann/json.hpp>

#include <QSet>

#include <exception>

namespace tolvan {

namespace {
bool esVerdadero(const Json& map, const char* key) {
    if (!map.is_object()) return false;
    const auto it = map.find(key);
    return it != map.end() && it->is_boolean() && it->get<bool>();
}
}  // namespace

void WorkspaceController::_ponerMensajeFijado(const QString& chatId, const Json* pinned) {
    Json* chat = _chatPorId(chatId);
    if (!chat) return;
    if (pinned && pinned->is_object())
        (*chat)["pinnedMessage"] = *pinned;
    else
        chat->erase("pinnedMessage");
    _persistChat(chatId);
}

bool WorkspaceController::_desfijarSiEsElFijado(const QString& chatId, const QString& messageId) {
    const Json* chat = _chatPorId(chatId);
    if (!chat) return false;
    const auto it = chat->find("pinnedMessage");
    if (it == chat->end()) return false;
    std::optional<MensajeFijado> fijado;
    try {
        fijado = MensajeFijado::fromMap(*it);
    } catch (const std::exception&) {
        return false;
    }
    if (!fijado || fijado->messageId != messageId) return false;
    _ponerMensajeFijado(chatId, nullptr);
    return true;
}

bool WorkspaceController::_sacarDeDestacados(const QString& messageId) {
    const size_t antes = listaDeDestacados_.size();
    std::erase_if(listaDeDestacados_, [&](const MensajeDestacado& d) { return d.messageId == messageId; });
    return listaDeDestacados_.size() != antes;
}

bool WorkspaceController::_filtraReaccionesPorBloqueo(const Json& chat) {
    return !esVerdadero(chat, "isGroup") && !esVerdadero(chat, "isBroadcast") && !esVerdadero(chat, "isSelf");
}

bool WorkspaceController::_sinReaccionesDeBloqueados(Json& message, const Json& chat) const {
    if (bloqueados_.empty() || !_filtraReaccionesPorBloqueo(chat) || !message.is_object()) return false;
    const auto it = message.find("reactions");
    if (it == message.end() || !it->is_array() || it->empty()) return false;
    QSet<QString> ids;
    for (const auto& id : bloqueados_) ids.insert(id);
    const auto sin = ReaccionesDeMensaje::sinLasDe(*it, ids);
    if (!sin) return false;
    if (sin->empty())
        message.erase("reactions");
    else
        message["reactions"] = *sin;
    return true;
}

bool WorkspaceController::estaBloqueado(const std::optional<QString>& userId) const {
    return userId && bloqueados_.count(*userId) > 0;
}

}  // namespace tolvan
