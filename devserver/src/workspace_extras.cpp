#include "workspace_extras.h"

#include "core/clock.h"
#include "server_context.h"

#include <nlohmann/json.hpp>

#include <memory>

namespace tolvan::devserver {
namespace {

void seed(ServerContext& ctx, WorkspaceExtras& x) {
    x.teams = {
        Json{{"id", "eq-producto"}, {"nombre", "Producto"}, {"color", "#3F51B5"}, {"descripcion", "Diseño y prioridades"},
             {"chatId", "1"}, {"responsableId", "u-contacto-h"}, {"responsableIds", {"u-contacto-h"}},
             {"miembros", {{{"userId", "u-demo"}, {"rol", "miembro"}}, {{"userId", "u-contacto-h"}, {"rol", "responsable"}}}},
             {"cantidadMiembros", 2}},
        Json{{"id", "eq-infra"}, {"nombre", "Infra"}, {"color", "#00897B"}, {"descripcion", "Servidores y despliegues"},
             {"chatId", "infra"}, {"responsableId", "u-contacto-e"}, {"responsableIds", {"u-contacto-e"}},
             {"miembros", {{{"userId", "u-contacto-e"}, {"rol", "responsable"}}, {{"userId", "u-contacto-a"}, {"rol", "miembro"}}}},
             {"cantidadMiembros", 2}},
    };
    (void)ctx;
    x.seeded = true;
}

}  // namespace

WorkspaceExtras& extras(ServerContext& ctx) {
    // One server context per server; the extras live as long as the process.
    static std::map<const ServerContext*, std::unique_ptr<WorkspaceExtras>> all;
    auto& slot = all[&ctx];
    if (!slot) slot = std::make_unique<WorkspaceExtras>();
    if (!slot->seeded) seed(ctx, *slot);
    return *slot;
}

namespace support {

std::optional<Json> body(const Request& request) { return request.jsonObject(); }

Reply badRequest(const QString& text) { return Reply::error(400, text); }

Reply ok() { return Reply::json(200, Json{{"ok", true}}); }

std::optional<std::string> text(const Json& body, const char* key) {
    const auto it = body.find(key);
    if (it == body.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

std::optional<bool> flag(const Json& body, const char* key) {
    const auto it = body.find(key);
    if (it == body.end() || !it->is_boolean()) return std::nullopt;
    return it->get<bool>();
}

WorkspaceState::ChatRecord* memberChat(ServerContext& ctx, const Request& request, const std::string& chatId) {
    auto* chat = ctx.state.chat(chatId);
    if (!chat || !WorkspaceState::isMember(*chat, request.userId)) return nullptr;
    return chat;
}

Reply noChat() { return Reply::error(404, QStringLiteral("No existe ese chat o no sos miembro.")); }

Json* findTask(ServerContext& ctx, const Request& request, const std::string& taskId,
               WorkspaceState::ChatRecord** found) {
    for (auto* chat : ctx.state.chatsOf(request.userId)) {
        auto& map = *chat->map;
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

Json* listIn(Json& map, const char* key) {
    const auto it = map.find(key);
    return it != map.end() && it->is_array() ? &*it : nullptr;
}

Json* findMessage(WorkspaceState::ChatRecord& chat, const std::string& messageId) {
    for (auto& m : chat.messages)
        if (m.value("id", std::string()) == messageId) return &m;
    return nullptr;
}

std::string userName(ServerContext& ctx, const std::string& userId) {
    const auto* user = ctx.state.user(userId);
    return user ? user->name : std::string();
}

int64_t now(ServerContext& ctx) { return ctx.state.clock().now(); }

}  // namespace support
}  // namespace tolvan::devserver
