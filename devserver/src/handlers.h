#pragma once

// The route families the server joins (dev_server.cpp), and what families share.

#include "route_table.h"

#include <span>

namespace tolvan::devserver::handlers {

// Each family's routes, in a table beside its handlers, which are static in that file:
// a new endpoint is one row in its family's table and its handler. The first row whose path
// and method match answers; no path may match two rows of one method.
std::span<const Route> rutasDeSesion();  // auth_handlers.cpp
std::span<const Route> rutasDeEmparejamiento();  // pairing_handlers.cpp
std::span<const Route> rutasDeSubidas();  // upload_handlers.cpp
std::span<const Route> rutasDeChats();  // chat_handlers.cpp
std::span<const Route> rutasDeAdministracionDeChats();  // chat_admin_handlers.cpp
std::span<const Route> rutasDeMensajes();  // message_handlers.cpp
std::span<const Route> rutasDeTareas();  // task_handlers.cpp
std::span<const Route> rutasDeColumnas();  // columnas_handlers.cpp
std::span<const Route> rutasDeEdiciones();  // ediciones_handlers.cpp
std::span<const Route> rutasDeSecciones();  // section_handlers.cpp
std::span<const Route> rutasDePerfil();  // profile_handlers.cpp
std::span<const Route> rutasDeControl();  // control_handlers.cpp
std::span<const Route> rutasDeAgentes();  // agentes_handlers.cpp
std::span<const Route> rutasDeMedios();  // media_handlers.cpp
std::span<const Route> rutasDeTeselas();  // teselas_handlers.cpp
std::span<const Route> rutasDelPuente();  // puente_handlers.cpp

// auth_handlers.cpp: an invitation claimed by a device (pairing_handlers.cpp's claim with a
// profile ends here).
Reply claimInvite(ServerContext& ctx, const Request& request);

// task_handlers.cpp: a group task as POST /api/chats/<id>/milestones makes it, with "creó la
// tarea" in its log, and its publication on the group's board ("milestone.updated" to every
// member of the chat, the creator's sockets included). `chatId` must name a chat.
Json newGroupTask(ServerContext& ctx, const std::string& userId, const std::string& title);
void publishGroupTask(ServerContext& ctx, const std::string& chatId, const Json& task);

// ediciones_handlers.cpp
// Pushes "milestone.updated" with the task as it stands to the other members of its chat.
void pushTaskUpdate(ServerContext& ctx, const Request& request, const std::string& taskId);

// chat_admin_handlers.cpp: the chat list's per-user flags.
// The user's own flags of a chat (pinnedAt, archivedAt, isMuted) put on its map; false when
// the user hid the chat from the list.
bool withUserFlags(ServerContext& ctx, const std::string& userId, Json& chat);

// section_handlers.cpp: a team's group as one person sees it. The team ("equipoId") and its
// colour ("equipoColor"); for a visitor (in the chat, not in the team) also "visita" and
// the visitor's own team ("visitaDesde": id, nombre, color), when they have one.
void withTeamKeys(ServerContext& ctx, const std::string& userId, Json& chat);

}  // namespace tolvan::devserver::handlers
