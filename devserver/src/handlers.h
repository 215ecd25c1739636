#pragma once

// The handlers of the route table in dev_server.cpp, one source file per family.

#include "route_table.h"

namespace tolvan::devserver::handlers {

// auth_handlers.cpp
Reply checkInvite(ServerContext& ctx, const Request& request);
Reply claimInvite(ServerContext& ctx, const Request& request);
Reply logout(ServerContext& ctx, const Request& request);
Reply reportTimezone(ServerContext& ctx, const Request& request);

// upload_handlers.cpp
Reply upload(ServerContext& ctx, const Request& request);
Reply serveUpload(ServerContext& ctx, const Request& request);

// chat_handlers.cpp
Reply me(ServerContext& ctx, const Request& request);
Reply chats(ServerContext& ctx, const Request& request);
Reply chatMessages(ServerContext& ctx, const Request& request);

// control_handlers.cpp
Reply controlFail(ServerContext& ctx, const Request& request);
Reply controlDelay(ServerContext& ctx, const Request& request);
Reply controlDropSockets(ServerContext& ctx, const Request& request);
Reply controlRefuseSockets(ServerContext& ctx, const Request& request);
Reply controlCloseSockets(ServerContext& ctx, const Request& request);
Reply controlStallSockets(ServerContext& ctx, const Request& request);
Reply controlMuteSockets(ServerContext& ctx, const Request& request);
Reply controlReleaseSockets(ServerContext& ctx, const Request& request);
Reply controlPush(ServerContext& ctx, const Request& request);
Reply controlStartFlood(ServerContext& ctx, const Request& request);
Reply controlFloodState(ServerContext& ctx, const Request& request);
Reply controlRevoke(ServerContext& ctx, const Request& request);
Reply controlReceived(ServerContext& ctx, const Request& request);
Reply controlReset(ServerContext& ctx, const Request& request);
// {"columnasPorEstado"?, "registrarTrabajo"?}: the capabilities GET /api/me announces from now on.
Reply controlCapacidades(ServerContext& ctx, const Request& request);

// task_handlers.cpp: a group task as POST /api/chats/<id>/milestones makes it, with "creó la
// tarea" in its log, and its publication on the group's board ("milestone.updated" to every
// member of the chat, the creator's sockets included). `chatId` must name a chat.
Json newGroupTask(ServerContext& ctx, const std::string& userId, const std::string& title);
void publishGroupTask(ServerContext& ctx, const std::string& chatId, const Json& task);

// ediciones_handlers.cpp
// Pushes "milestone.updated" with the task as it stands to the other members of its chat.
void pushTaskUpdate(ServerContext& ctx, const Request& request, const std::string& taskId);
Reply deleteChecklistItem(ServerContext& ctx, const Request& request);

// chat_admin_handlers.cpp: the chat list's per-user flags.
// The user's own flags of a chat (pinnedAt, archivedAt, isMuted) put on its map; false when
// the user hid the chat from the list.
bool withUserFlags(ServerContext& ctx, const std::string& userId, Json& chat);

// section_handlers.cpp: a team's group as one person sees it. The team ("equipoId") and its
// colour ("equipoColor"); for a visitor (in the chat, not in the team) also "visita" and
// the visitor's own team ("visitaDesde": id, nombre, color), when they have one.
void withTeamKeys(ServerContext& ctx, const std::string& userId, Json& chat);

}  // namespace tolvan::devserver::handlers
