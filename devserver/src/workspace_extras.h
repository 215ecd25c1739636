#pragma once

// The parts of the dev server's workspace that the REST repositories change beyond chats
// and messages: per-user chat flags, blocks, stars, filters, stickers, access links,
// availability, teams, the personal board and work logs. Kept per server context, in
// memory only.

#include "core/json.h"
#include "route_table.h"
#include "workspace_state.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tolvan::devserver {

class ServerContext;

struct WorkspaceExtras {
    // Per user.
    std::map<std::string, std::set<std::string>> muted, hidden, blocked;
    std::map<std::string, std::map<std::string, int64_t>> pinnedAt, archivedAt;  // user -> chat -> ms
    std::map<std::string, std::map<std::string, int64_t>> starredAt;             // user -> "chat\nmessage" -> ms
    std::map<std::string, std::set<std::string>> hiddenMessages;                 // user -> "chat\nmessage"
    std::map<std::string, std::vector<Json>> filters;                            // user -> filter maps
    std::map<std::string, std::optional<Json>> filterOrder;                      // user -> list
    std::map<std::string, std::vector<Json>> stickers;                           // user -> sticker maps
    std::map<std::string, std::string> avatarUrl;                                // user -> address
    std::vector<Json> reports;
    // Access links: chat links and the users' own links, by id.
    std::vector<Json> links;
    std::vector<Json> claims;  // pending claims of own links
    // Availability.
    std::map<std::string, std::vector<Json>> customOptions;  // user -> own options
    std::map<std::string, std::string> chosenOption;         // user -> option id
    std::map<std::string, int64_t> chosenAt;
    // Teams.
    std::vector<Json> teams;
    std::map<std::string, std::vector<Json>> teamRequests;  // team id -> asked tasks (MobileTask maps)
    // Personal board, created on its first column.
    std::map<std::string, Json> personalBoard;  // user -> {columnas, ubicaciones, colocacion}
    // Work logs: task id -> entries, newest last.
    std::map<std::string, std::vector<Json>> workLog;
    bool seeded = false;
    // AI agents: delegated access grants (each with its owner, key, code and link) and the
    // connection requests assistants started, by code.
    std::vector<Json> agentes;
    std::vector<Json> solicitudesDeAgente;
    bool agentesSembrados = false;
};

// The extras of this server, seeded on first use.
WorkspaceExtras& extras(ServerContext& ctx);

// The extras as one JSON document (for the state file), and back. extrasFromJson replaces
// them all and throws std::exception on a document it cannot read (nothing changes then).
Json extrasToJson(ServerContext& ctx);
void extrasFromJson(ServerContext& ctx, const Json& document);

namespace support {

// The request body as an object; nothing when it is empty or not an object.
std::optional<Json> body(const Request& request);
Reply badRequest(const QString& text);
Reply ok();
// A text value of a body, or nothing.
std::optional<std::string> text(const Json& body, const char* key);
std::optional<bool> flag(const Json& body, const char* key);
// A chat that the caller belongs to, or nullptr.
WorkspaceState::ChatRecord* memberChat(ServerContext& ctx, const Request& request, const std::string& chatId);
Reply noChat();
// A task of any chat the caller belongs to, with its chat.
Json* findTask(ServerContext& ctx, const Request& request, const std::string& taskId,
               WorkspaceState::ChatRecord** chat = nullptr);
// The list under `key` of a chat map, or nullptr when there is none (never adds the key).
Json* listIn(Json& map, const char* key);
// A message of a chat.
Json* findMessage(WorkspaceState::ChatRecord& chat, const std::string& messageId);
std::string userName(ServerContext& ctx, const std::string& userId);
int64_t now(ServerContext& ctx);

}  // namespace support
}  // namespace tolvan::devserver
