/*
 * Works out how a task's status and column follow its workflow state, and sends board changes to a
 * chat's members through the socket hub. The two state functions alter only the task passed in,
 * and do nothing when the body has no string `workflowState` or sets the dependent field itself;
 * storing and pushing are left to the caller.
 */
#include "tablero_handlers.h"

#include "columnas_por_estado.h"
#include "server_context.h"
#include "socket_hub.h"

#include <nlohmann/json.hpp>

namespace tolvan::devserver::tablero {

void statusConElEstado(Json& task, const Json& body) {
    const auto w = body.find("workflowState");
    if (w == body.end() || !w->is_string() || body.contains("status")) return;
    // A "critical" task that is completed and later reopened comes back as "active", because
    // completing it overwrote the old status.
    if (*w == "completed")
        task["status"] = "completed";
    else
        task["status"] = task.value("status", "") == "critical" ? "critical" : "active";
}

void entradaDelEstado(Json& task, const Json& body, const Json& tablero) {
    const auto w = body.find("workflowState");
    if (w == body.end() || !w->is_string() || body.contains("labelId")) return;
    const Json& entrada = entradaDe(tablero, w->get<std::string>());
    task["labelId"] = entrada.value("base", false) ? Json() : entrada["id"];
}

void avisarALosDemas(ServerContext& ctx, const WorkspaceState::ChatRecord& chat, const std::string& fromUserId,
                     const Json& frame) {
    // An empty member id would make push send to everyone, so the list must hold real ids.
    for (const auto& member : chat.memberIds)
        if (member != fromUserId) ctx.sockets.push(frame, member);
}

void avisarTarea(ServerContext& ctx, const WorkspaceState::ChatRecord& chat, const std::string& fromUserId,
                 const Json& task) {
    avisarALosDemas(ctx, chat, fromUserId,
                    Json{{"type", "milestone.updated"}, {"chatId", (*chat.map)["id"]}, {"payload", task}});
}

WorkspaceState::ChatRecord* chatDeEtiqueta(ServerContext& ctx, const std::string& userId, const std::string& labelId) {
    for (auto* chat : ctx.state.chatsOf(userId)) {
        const auto labels = chat->map->find("labels");
        if (labels == chat->map->end() || !labels->is_array()) continue;
        for (const auto& l : *labels)
            if (l.is_object() && l.value("id", "") == labelId) return chat;
    }
    return nullptr;
}

}  // namespace tolvan::devserver::tablero
