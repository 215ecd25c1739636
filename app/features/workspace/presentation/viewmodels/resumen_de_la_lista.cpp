/*
 * Answers the chat list panel's small questions by scanning the controller's chats or passing on
 * its own answers; nothing is stored here.
 */
#include "features/workspace/presentation/viewmodels/resumen_de_la_lista.h"

#include "core/lectura_de_mapas.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace tolvan {

bool hayChats(const WorkspaceController& controller) { return !controller.chats().empty(); }

bool chatEnLaLista(const WorkspaceController& controller, const QString& chatId) {
    const JsonList& chats = controller.chats();
    // A chat without a readable id has no value to compare, so it doesn't match even an empty
    // chatId.
    return std::any_of(chats.begin(), chats.end(), [&](const Json& chat) { return textoDe(chat, "id") == chatId; });
}

bool hayArchivadosSinLeer(const WorkspaceController& controller) {
    const JsonList& chats = controller.chats();
    return std::any_of(chats.begin(), chats.end(), [](const Json& chat) {
        // Both conditions must hold for the same chat; an unread chat outside the archive doesn't
        // count.
        return WorkspaceController::esArchivado(chat) && WorkspaceController::tieneNoLeidos(chat);
    });
}

std::optional<QString> nombreDelFiltroPropio(const WorkspaceController& controller) {
    return controller.nombreDelFiltroPropio();
}

QStringList idsDeChatsVisibles(const WorkspaceController& controller) { return controller.idsDeChatsVisibles(); }

}  // namespace tolvan
