#pragma once

// What the task and label handlers tell the other members of a group when its board
// changes, and the status a task takes with a new workflow state.

#include "core/json.h"
#include "workspace_state.h"

#include <string>
#include <vector>

namespace tolvan::devserver {
class ServerContext;
}

namespace tolvan::devserver::tablero {

// A change of `workflowState` without a `status` in the body: the task's status follows
// ("completed" for the completed state, else "critical" kept, else "active"). Call it before
// the body is applied.
void statusConElEstado(Json& task, const Json& body);

// On a board of states (`tablero`, as tableroDeGrupo gives it): a change of `workflowState`
// without `labelId` puts the task in the new state's entry column, its first column
// (`labelId` null when that is the state's base column). Call it after the body is applied.
void entradaDelEstado(Json& task, const Json& body, const Json& tablero);

// Pushes the frame to the sockets of every member of the chat but `fromUserId`.
void avisarALosDemas(ServerContext& ctx, const WorkspaceState::ChatRecord& chat, const std::string& fromUserId,
                     const Json& frame);
// "milestone.updated" with the task as the server now has it.
void avisarTarea(ServerContext& ctx, const WorkspaceState::ChatRecord& chat, const std::string& fromUserId,
                 const Json& task);
// The chat of the user's whose "labels" hold that label id; nullptr when none.
WorkspaceState::ChatRecord* chatDeEtiqueta(ServerContext& ctx, const std::string& userId, const std::string& labelId);

}  // namespace tolvan::devserver::tablero
