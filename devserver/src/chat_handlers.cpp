// The signed-in user, chats and their messages.

#include "acuses.h"
#include "handlers.h"
#include "server_context.h"
#include "workspace_extras.h"
#include "workspace_state.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <set>
#include <string>

namespace tolvan::devserver::handlers {
namespace {

std::optional<int64_t> queryNumber(const Request& request, const char* key, bool& bad) {
    if (!request.query.hasQueryItem(QLatin1String(key))) return std::nullopt;
    bool ok = false;
    const qint64 value = request.query.queryItemValue(QLatin1String(key)).toLongLong(&ok);
    if (!ok) bad = true;
    return value;
}

}  // namespace

static Reply me(ServerContext& ctx, const Request& request) {
    const auto* user = ctx.state.user(request.userId);
    if (!user) return Reply::error(404, QStringLiteral("El usuario ya no existe."));
    Json u = {{"id", user->id}, {"name", user->name}, {"username", user->username}, {"phone", user->phone}};
    return Reply::json(
        200, Json{{"user", u},
                  {"policies", {{"maxUploadBytes", ctx.maxUploadBytes}}},
                  {"capacidades",
                   {{"columnasPorEstado", ctx.columnasPorEstado}, {"registrarTrabajo", ctx.registrarTrabajo}}}});
}

static Reply chats(ServerContext& ctx, const Request& request) {
    Json list = Json::array();
    for (const auto* chat : ctx.state.chatsOf(request.userId)) {
        Json map = ctx.state.chatFor(*chat, request.userId);
        if (withUserFlags(ctx, request.userId, map)) list.push_back(std::move(map));
    }
    return Reply::json(200, list);
}

static Reply chatMessages(ServerContext& ctx, const Request& request) {
    auto* chat = ctx.state.chat(request.param("chatId"));
    if (!chat || !WorkspaceState::isMember(*chat, request.userId)) {
        return Reply::error(404, QStringLiteral("No existe ese chat o no sos miembro."));
    }
    bool bad = false;
    const int64_t limit = queryNumber(request, "limit", bad).value_or(50);
    const auto before = queryNumber(request, "before", bad);
    const auto after = queryNumber(request, "after", bad);
    if (bad || limit <= 0) return Reply::error(400, QStringLiteral("Los parámetros de la página no son válidos."));

    // `limit` messages strictly between the bounds, oldest first: the newest of them, but
    // with only `after` the oldest ones after it, so that a client catching up page by page
    // (each page from the newest time of the one before) misses none. Those the user deleted
    // for themselves are left out and take no place in the page.
    const auto hiddenIt = extras(ctx).hiddenMessages.find(request.userId);
    const std::set<std::string>* hidden = hiddenIt == extras(ctx).hiddenMessages.end() ? nullptr : &hiddenIt->second;
    const std::string hiddenPrefix = request.param("chatId") + "\n";
    std::vector<const Json*> picked;
    auto take = [&](const Json& m) {
        const int64_t at = m.value("createdAtMs", int64_t(0));
        if (before && at >= *before) return;
        if (after && at <= *after) return;
        if (hidden && hidden->count(hiddenPrefix + m.value("id", std::string()))) return;
        picked.push_back(&m);
    };
    if (after && !before) {
        for (auto it = chat->messages.begin(); it != chat->messages.end() && int64_t(picked.size()) < limit; ++it)
            take(*it);
    } else {
        for (auto it = chat->messages.rbegin(); it != chat->messages.rend() && int64_t(picked.size()) < limit; ++it)
            take(*it);
        std::reverse(picked.begin(), picked.end());
    }
    Json list = Json::array();
    for (const Json* m : picked) list.push_back(WorkspaceState::messageFor(*m, request.userId));
    // The page reached one of the caller's devices.
    const int64_t at = support::now(ctx);
    acuses::avisar(ctx.sockets, *chat, request.param("chatId"),
                   acuses::anotarEntrega(*chat, picked, request.userId, at), request.userId, "delivered", at);
    return Reply::json(200, list);
}

// The profile, the chat list and message pages.
const Route kRutasDeChats[] = {
    {"GET", "/api/me", Access::Device, &me},
    {"GET", "/api/chats", Access::Device, &chats},
    {"GET", "/api/chats/<chatId>/messages", Access::Device, &chatMessages},
};

std::span<const Route> rutasDeChats() { return kRutasDeChats; }

}  // namespace tolvan::devserver::handlers
