/*
 * Keeps the workspace data that sits beside the main state, turns it into JSON and back, and gives
 * the request handlers small shared helpers. Access to the data goes through extras(), which
 * creates and seeds it on first use, so saving a fresh context already writes the sample teams.
 * Loading replaces the whole set at once. The helpers in support read request bodies and look up
 * chats, tasks and messages, reporting a miss as a null pointer or an empty optional and leaving
 * the reply to the caller.
 */
#include "workspace_extras.h"

#include "core/clock.h"
#include "server_context.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <stdexcept>

namespace tolvan::devserver {
namespace {

// The sample teams repeat some facts that have to agree: cantidadMiembros is the length of
// miembros, and responsableId appears both in responsableIds and as the member whose rol is
// "responsable".
void seed(ServerContext& ctx, WorkspaceExtras& x) {
    x.teams = {
        Json{{"id", "eq-producto"},
             {"nombre", "Producto"},
             {"color", "#3F51B5"},
             {"descripcion", "Diseño y prioridades"},
             {"chatId", "1"},
             {"responsableId", "u-contacto-h"},
             {"responsableIds", {"u-contacto-h"}},
             {"miembros",
              {{{"userId", "u-demo"}, {"rol", "miembro"}}, {{"userId", "u-contacto-h"}, {"rol", "responsable"}}}},
             {"cantidadMiembros", 2}},
        Json{{"id", "eq-infra"},
             {"nombre", "Infra"},
             {"color", "#00897B"},
             {"descripcion", "Servidores y despliegues"},
             {"chatId", "infra"},
             {"responsableId", "u-contacto-e"},
             {"responsableIds", {"u-contacto-e"}},
             {"miembros",
              {{{"userId", "u-contacto-e"}, {"rol", "responsable"}}, {{"userId", "u-contacto-a"}, {"rol", "miembro"}}}},
             {"cantidadMiembros", 2}},
    };
    (void)ctx;
    x.seeded = true;
}

}  // namespace

// The seeded flag, not an empty team list, decides whether to seed, so teams removed later do not
// come back on the next call.
WorkspaceExtras& extras(ServerContext& ctx) {
    auto& slot = ctx.workspaceExtras;
    if (!slot) slot = std::make_unique<WorkspaceExtras>();
    if (!slot->seeded) seed(ctx, *slot);
    return *slot;
}

Json extrasToJson(ServerContext& ctx) {
    const WorkspaceExtras& x = extras(ctx);
    Json filterOrder = Json::object();
    // A user whose order is empty is written as null rather than left out, so the entry itself
    // survives a save and a load.
    for (const auto& [user, order] : x.filterOrder) filterOrder[user] = order ? *order : Json();
    return Json{{"muted", x.muted},
                {"hidden", x.hidden},
                {"blocked", x.blocked},
                {"pinnedAt", x.pinnedAt},
                {"archivedAt", x.archivedAt},
                {"starredAt", x.starredAt},
                {"hiddenMessages", x.hiddenMessages},
                {"filters", x.filters},
                {"filterOrder", std::move(filterOrder)},
                {"stickers", x.stickers},
                {"avatarUrl", x.avatarUrl},
                {"reports", x.reports},
                {"links", x.links},
                {"claims", x.claims},
                {"customOptions", x.customOptions},
                {"chosenOption", x.chosenOption},
                {"chosenAt", x.chosenAt},
                {"teams", x.teams},
                {"teamRequests", x.teamRequests},
                {"personalBoard", x.personalBoard},
                {"workLog", x.workLog},
                // AI agents.
                {"agentes", x.agentes},
                {"solicitudesDeAgente", x.solicitudesDeAgente}};
}

// Everything is read into a local object first. A missing key or a wrong type throws from at() or
// get_to() before the last line, and the current extras stay as they were. A field added to
// extrasToJson needs its line here too, and at() makes it compulsory in files saved earlier.
void extrasFromJson(ServerContext& ctx, const Json& d) {
    if (!d.is_object()) throw std::runtime_error("los extras no son un objeto");
    WorkspaceExtras x;
    d.at("muted").get_to(x.muted);
    d.at("hidden").get_to(x.hidden);
    d.at("blocked").get_to(x.blocked);
    d.at("pinnedAt").get_to(x.pinnedAt);
    d.at("archivedAt").get_to(x.archivedAt);
    d.at("starredAt").get_to(x.starredAt);
    d.at("hiddenMessages").get_to(x.hiddenMessages);
    d.at("filters").get_to(x.filters);
    for (const auto& [user, order] : d.at("filterOrder").items()) {
        x.filterOrder[user] = order.is_null() ? std::nullopt : std::optional<Json>(order);
    }
    d.at("stickers").get_to(x.stickers);
    d.at("avatarUrl").get_to(x.avatarUrl);
    d.at("reports").get_to(x.reports);
    d.at("links").get_to(x.links);
    d.at("claims").get_to(x.claims);
    d.at("customOptions").get_to(x.customOptions);
    d.at("chosenOption").get_to(x.chosenOption);
    d.at("chosenAt").get_to(x.chosenAt);
    d.at("teams").get_to(x.teams);
    d.at("teamRequests").get_to(x.teamRequests);
    d.at("personalBoard").get_to(x.personalBoard);
    d.at("workLog").get_to(x.workLog);
    // Keeps extras() from putting the sample teams over the loaded ones, even when the loaded list
    // is empty.
    x.seeded = true;
    // AI agents; a file written before they were kept has none.
    if (d.contains("agentes")) {
        // The two keys go together: once "agentes" is there, a missing "solicitudesDeAgente"
        // throws.
        d.at("agentes").get_to(x.agentes);
        d.at("solicitudesDeAgente").get_to(x.solicitudesDeAgente);
        x.agentesSembrados = true;
    }
    extras(ctx) = std::move(x);
}

namespace support {

std::optional<Json> body(const Request& request) { return request.jsonObject(); }

Reply badRequest(const QString& text) { return Reply::error(400, text); }

Reply ok() { return Reply::json(200, Json{{"ok", true}}); }

// A missing key and a value of another type both give nullopt, while an empty string is returned
// as it is; callers that need content must check for it.
std::optional<std::string> text(const Json& body, const char* key) {
    const auto it = body.find(key);
    if (it == body.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

// Only a JSON true or false counts; 1 or "true" gives nullopt, which keeps "not sent" apart from
// false.
std::optional<bool> flag(const Json& body, const char* key) {
    const auto it = body.find(key);
    if (it == body.end() || !it->is_boolean()) return std::nullopt;
    return it->get<bool>();
}

// An unknown chat and one the user does not belong to give the same null, matching the single
// answer of noChat().
WorkspaceState::ChatRecord* memberChat(ServerContext& ctx, const Request& request, const std::string& chatId) {
    auto* chat = ctx.state.chat(chatId);
    if (!chat || !WorkspaceState::isMember(*chat, request.userId)) return nullptr;
    return chat;
}

Reply noChat() { return Reply::error(404, QStringLiteral("No existe ese chat o no sos miembro.")); }

// Searches only the chats of the requesting user, so a task elsewhere looks nonexistent. The first
// match wins, and found, which may be null, is written only then. The result points into the
// chat's own array: edits through it change the stored task, and adding or removing tasks can
// invalidate it.
Json* findTask(ServerContext& ctx, const Request& request, const std::string& taskId,
               WorkspaceState::ChatRecord** found) {
    for (auto* chat : ctx.state.chatsOf(request.userId)) {
        auto& map = *chat->map;
        // contains() comes first because operator[] would insert a null "milestones" into a map
        // that has none.
        if (!map.contains("milestones") || !map["milestones"].is_array()) continue;
        for (auto& task : map["milestones"]) {
            if (task.value("id", std::string()) == taskId) {
                if (found) *found = chat;
                return &task;
            }
        }
    }
    return nullptr;
}

// Returns the list inside map, not a copy, and does not create a missing one.
Json* listIn(Json& map, const char* key) {
    const auto it = map.find(key);
    return it != map.end() && it->is_array() ? &*it : nullptr;
}

Json* findMessage(WorkspaceState::ChatRecord& chat, const std::string& messageId) {
    for (auto& m : chat.messages)
        if (m.value("id", std::string()) == messageId) return &m;
    return nullptr;
}

// An unknown user gives an empty name, not an error.
std::string userName(ServerContext& ctx, const std::string& userId) {
    const auto* user = ctx.state.user(userId);
    return user ? user->name : std::string();
}

int64_t now(ServerContext& ctx) { return ctx.state.clock().now(); }

}  // namespace support
}  // namespace tolvan::devserver
