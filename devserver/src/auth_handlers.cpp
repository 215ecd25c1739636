// Invitations, sign-out and what a device reports about itself.

#include "core/log.h"
#include "handlers.h"
#include "server_context.h"
#include "socket_hub.h"
#include "workspace_state.h"

#include <nlohmann/json.hpp>

namespace tolvan::devserver::handlers {
namespace {

const QString kUnknownInvitation = QStringLiteral("Esta invitación no existe o ya caducó.");

}  // namespace

// An unknown code is an ordinary answer here, a 200 with "valid" false, where claimInvite replies
// 404.
static Reply checkInvite(ServerContext& ctx, const Request& request) {
    const auto* invitation = ctx.state.invitation(request.param("code"));
    if (!invitation) return Reply::json(200, Json{{"valid", false}, {"reaccess", false}});
    const auto* user = ctx.state.user(invitation->userId);
    // An invitation whose user no longer exists is not valid either, but still tells its
    // "reaccess".
    Json answer = {{"valid", user != nullptr}, {"reaccess", invitation->reaccess}};
    if (user) answer["user"] = Json{{"displayName", user->name}, {"username", user->username}};
    return Reply::json(200, answer);
}

// The checks that can refuse the request come before any change, so an error reply leaves the
// user's time zone as it was and issues no token.
Reply claimInvite(ServerContext& ctx, const Request& request) {
    const auto* invitation = ctx.state.invitation(request.param("code"));
    const auto* user = invitation ? ctx.state.user(invitation->userId) : nullptr;
    // Covers both an unknown code and an invitation without a user; from here on neither pointer
    // is null.
    if (!user) return Reply::error(404, kUnknownInvitation);

    // The body is optional for a returning member; when present it must be an object of texts.
    Json body = Json::object();
    if (!request.body.trimmed().isEmpty()) {
        auto parsed = request.jsonObject();
        if (!parsed) return Reply::error(400, QStringLiteral("El cuerpo de la activación no es un objeto JSON."));
        body = std::move(*parsed);
    }
    const auto kind = body.find("kind");
    if (kind != body.end() && !kind->is_string()) {
        return Reply::error(400, QStringLiteral("El tipo de dispositivo no es válido."));
    }
    const auto timezone = body.find("timezone");
    // Unlike "kind", a time zone that is not text is ignored instead of refused.
    if (timezone != body.end() && timezone->is_string()) {
        // Looked up again because the pointer above is const.
        ctx.state.user(invitation->userId)->timezone = timezone->get<std::string>();
    }

    const std::string token = ctx.state.issueToken(user->id);
    logLine("auth", "invitación canjeada: nuevo dispositivo para " + user->id);
    return Reply::json(200, Json{{"token", token}, {"user", {{"id", user->id}, {"username", user->username}}}});
}

// Both calls go by the token and not by the user, so the person's other devices stay signed in.
// The token is revoked before its sockets are closed, so a client that reconnects on the close
// comes back with a token already revoked.
static Reply logout(ServerContext& ctx, const Request& request) {
    ctx.state.revokeToken(request.token);
    ctx.sockets.closeToken(request.token, SocketHub::kRevokedCloseCode, QStringLiteral("Sesión cerrada"));
    logLine("auth", "sesión cerrada de un dispositivo de " + request.userId);
    return Reply::json(200, Json{{"ok", true}});
}

// {"timezone": "America/Buenos_Aires"}
static Reply reportTimezone(ServerContext& ctx, const Request& request) {
    // A missing or malformed body becomes an empty object and ends in the 400 below.
    const Json body = request.jsonObject().value_or(Json::object());
    const Json zone = body.value("timezone", Json());
    // The type is tested first because get would throw on a value that is not text. Blank text is
    // refused too, though an accepted zone is stored untrimmed.
    if (!zone.is_string() || QString::fromStdString(zone.get<std::string>()).trimmed().isEmpty()) {
        return Reply::error(400, QStringLiteral("Falta la zona horaria (campo timezone)."));
    }
    if (auto* user = ctx.state.user(request.userId)) user->timezone = zone.get<std::string>();
    return Reply::json(200, Json{{"ok", true}});
}

// Invitations, signing out and the device's time zone.
const Route kRutasDeSesion[] = {
    {"GET", "/api/invite/<code>", Access::Public, &checkInvite},
    {"POST", "/api/auth/logout", Access::Device, &logout},
    {"POST", "/api/devices/timezone", Access::Device, &reportTimezone},
};

// Points at the static table above, so the view stays valid for the whole run.
std::span<const Route> rutasDeSesion() { return kRutasDeSesion; }

}  // namespace tolvan::devserver::handlers
