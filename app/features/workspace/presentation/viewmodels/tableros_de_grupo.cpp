/*
 * Turns the controller's chat maps into board summaries in one pass, with the open-task count and
 * the avatar address worked out on the way.
 */
#include "features/workspace/presentation/viewmodels/tableros_de_grupo.h"

#include "core/lectura_de_mapas.h"
#include "core/net/api_config.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"

#include <nlohmann/json.hpp>

namespace tolvan {

std::vector<GroupBoardSummary> tablerosDeGrupo(const WorkspaceController& controlador) {
    std::vector<GroupBoardSummary> r;
    for (const Json& chat : controlador.chats()) {
        if (!esVerdadero(chat, "isGroup")) continue;
        const std::optional<QString> id = textoDe(chat, "id");
        // A group without an id is left out, whereas one without a name stays with an empty name.
        if (!id) continue;
        r.push_back({*id, textoDe(chat, "name").value_or(QString()), WorkspaceController::openTasksIn(chat),
                     ApiConfig::mediaUrl(textoDe(chat, "avatarUrl"))});
    }
    return r;
}

}  // namespace tolvan
