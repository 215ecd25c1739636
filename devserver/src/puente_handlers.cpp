// The companion programs' link endpoints: a link posts typing signals and messages into its
// chat and acknowledges what it read, with the link's own bearer credential instead of a
// device token.

#include "handlers.h"

#include "server_context.h"
#include "socket_hub.h"
#include "workspace_extras.h"
#include "workspace_state.h"
#include "core/clock.h"

#include <QUuid>
#include <nlohmann/json.hpp>

namespace tolvan::devserver::handlers {

using namespace support;

namespace {

// The active link whose credential the request carries, or none.
Json* linkOf(ServerContext& ctx, const Request& request) {
    // Without this check an empty token would equal the empty default of an active link that has
    // no "credencial", and the request would pass as that link.
    if (request.token.empty()) return nullptr;
    // The result points into the stored list, so what a handler writes through it, as linkRead
    // does, changes the link itself.
    for (auto& link : extras(ctx).links) {
        if (link.value("credencial", std::string()) == request.token && link.value("status", std::string()) == "active")
            return &link;
    }
    return nullptr;
}

// Shared 401 for the three link endpoints. Their routes are Public, so the linkOf lookup at the
// start of each handler is where the credential is checked.
Reply sinEnlace() { return Reply::error(401, QStringLiteral("La credencial del enlace no es válida.")); }

// Gives null both when the link has no string "chatId" and when that id names no chat; the callers
// answer 409 in either case.
WorkspaceState::ChatRecord* chatOf(ServerContext& ctx, const Json& link) {
    const Json chatId = link.value("chatId", Json());
    return chatId.is_string() ? ctx.state.chat(chatId.get<std::string>()) : nullptr;
}

// The prefix sets a link's author id apart from a plain user id: a link with id "7" writes as
// "link:7".
std::string autorDe(const Json& link) { return "link:" + link.value("id", std::string()); }

}  // namespace

static Reply linkTyping(ServerContext& ctx, const Request& request) {
    Json* link = linkOf(ctx, request);
    if (!link) return sinEnlace();
    auto* chat = chatOf(ctx, *link);
    if (!chat) return Reply::error(409, QStringLiteral("El enlace no tiene chat."));
    const auto b = request.jsonObject();
    // Only the JSON value true counts as typing. A missing body, a missing key, 1 or "true" all
    // send isTyping false instead of an error.
    const bool escribiendo = b && b->value("isTyping", Json()) == Json(true);
    const Json frame = {
        {"type", "typing"},
        {"chatId", (*chat->map)["id"]},
        {"payload", {{"isTyping", escribiendo}, {"userId", autorDe(*link)}, {"name", link->value("label", "")}}}};
    // Goes through all users and keeps the chat's members, so the signal reaches each of them. It
    // is only pushed, not stored.
    for (const auto& miembro : ctx.state.users())
        if (WorkspaceState::isMember(*chat, miembro.id)) ctx.sockets.push(frame, miembro.id);
    return ok();
}

// Credential, chat and text are checked in that order, giving 401, 409 and 400, before anything is
// stored. The sender fields come from the link and not from the body, so a companion cannot post
// under another name.
static Reply linkSendMessage(ServerContext& ctx, const Request& request) {
    Json* link = linkOf(ctx, request);
    if (!link) return sinEnlace();
    auto* chat = chatOf(ctx, *link);
    if (!chat) return Reply::error(409, QStringLiteral("El enlace no tiene chat."));
    const auto b = request.jsonObject();
    const auto texto = b ? text(*b, "text") : std::nullopt;
    if (!texto || texto->empty()) return badRequest(QStringLiteral("Falta el texto del mensaje."));
    Json message = Json::object();
    message["sender"] = link->value("label", std::string("Enlace"));
    message["senderId"] = autorDe(*link);
    message["text"] = *texto;
    message["type"] = "user";
    message["status"] = "sent";
    message["isExternal"] = true;
    message["linkId"] = (*link)["id"];
    // A null "replyToId" is treated like an absent one, so the stored message has the key only
    // when it answers something. The id is not looked up here.
    if (b->contains("replyToId") && !(*b)["replyToId"].is_null()) message["replyToId"] = (*b)["replyToId"];
    const std::string chatId = (*chat->map)["id"].get<std::string>();
    // The message is stored first, and the stored form is what gets delivered and returned, so the
    // members and the companion see the same object.
    const Json& guardado = ctx.state.appendMessage(*chat, std::move(message));
    ctx.sockets.entregarMensajeNuevo(chatId, guardado);
    return Reply::json(200, guardado);
}

// Needs no chat and reads no body: the mark is the server clock's current time, written on the
// link, so a later call overwrites the earlier mark.
static Reply linkRead(ServerContext& ctx, const Request& request) {
    Json* link = linkOf(ctx, request);
    if (!link) return sinEnlace();
    (*link)["leidoHasta"] = ctx.state.clock().now();
    return ok();
}

// Test control: {"linkId"} → {"credential"}: issues a new credential for a link (what the
// companion would get when it claims the link).
static Reply controlLinkCredential(ServerContext& ctx, const Request& request) {
    const auto b = request.jsonObject();
    const auto linkId = b ? text(*b, "linkId") : std::nullopt;
    if (!linkId) return badRequest(QStringLiteral("Falta \"linkId\"."));
    for (auto& link : extras(ctx).links) {
        if (link.value("id", std::string()) != *linkId) continue;
        // Id128 gives 32 hex digits without braces or hyphens. Storing the new value replaces the
        // old one, so linkOf stops accepting the previous credential at once. The link's status is
        // not changed, and one that is not "active" is still refused.
        const std::string credencial = QUuid::createUuid().toString(QUuid::Id128).toStdString();
        link["credencial"] = credencial;
        return Reply::json(200, Json{{"credential", credencial}});
    }
    return Reply::error(404, QStringLiteral("Ese enlace no existe."));
}

// A companion program's link: typing, messages and read marks with the link's own credential.
const Route kRutasDelPuente[] = {
    {"POST", "/api/links/typing", Access::Public, &linkTyping},
    {"POST", "/api/links/messages", Access::Public, &linkSendMessage},
    {"POST", "/api/links/read", Access::Public, &linkRead},
    {"POST", "/__control/links/credencial", Access::Control, &controlLinkCredential},
};

// The span refers to the constant table above and copies no rows.
std::span<const Route> rutasDelPuente() { return kRutasDelPuente; }

}  // namespace tolvan::devserver::handlers
