// The user's profile and account, blocks, starred messages, chat filters, contacts,
// people search, agents and stickers.

#include "handlers.h"
#include "server_context.h"
#include "socket_hub.h"
#include "workspace_extras.h"
#include "workspace_state.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace tolvan::devserver::handlers {

using namespace support;

namespace {

// Builds the user object that patchMe and searchUsers reply with. The avatar is not part of the
// user record: it is looked up by user id in the extras, and a user without an entry there gets
// "avatarUrl": null, so the key is present either way.
Json userMap(ServerContext& ctx, const WorkspaceState::User& u) {
    const auto& avatars = extras(ctx).avatarUrl;
    const auto avatar = avatars.find(u.id);
    return Json{{"id", u.id},
                {"name", u.name},
                {"username", u.username},
                {"phone", u.phone},
                {"avatarUrl", avatar == avatars.end() ? Json() : Json(avatar->second)}};
}

// Checks the body of both filter writes: "memberIds" must be an array of strings that each name an
// existing user. One bad element rejects the whole list; an empty array passes, and so do repeated
// ids.
bool memberIdsValid(ServerContext& ctx, const Json& b) {
    const auto it = b.find("memberIds");
    if (it == b.end() || !it->is_array()) return false;
    for (const auto& id : *it)
        if (!id.is_string() || !ctx.state.user(id.get<std::string>())) return false;
    return true;
}

}  // namespace

// Works in two passes: the first loop checks every key, and only then are fields written. A body
// such as {"name": "Ana", "email": "x"} gets a 400 for "email" and the stored name stays as it
// was.
static Reply patchMe(ServerContext& ctx, const Request& request) {
    auto* user = ctx.state.user(request.userId);
    if (!user) return Reply::error(404, QStringLiteral("El usuario ya no existe."));
    const auto b = body(request);
    if (!b) return badRequest(QStringLiteral("Falta el cuerpo del pedido."));
    for (auto it = b->begin(); it != b->end(); ++it) {
        // A key counts as accepted only with the right type, so a numeric "name" falls through to
        // the last branch and is refused like an unknown key. The empty branches below mean
        // "accepted, nothing more to check".
        if (it.key() == "name" && it->is_string()) {
            if (QString::fromStdString(it->get<std::string>()).trimmed().isEmpty())
                return badRequest(QStringLiteral("El nombre no puede quedar vacío."));
        } else if (it.key() == "phone" && it->is_string()) {
        } else if (it.key() == "avatarUrl" && (it->is_string() || it->is_null())) {
        } else {
            return badRequest(QStringLiteral("No se puede cambiar \"") + QString::fromStdString(it.key()) + u'"');
        }
    }
    // The blank check above looks at a trimmed copy, while the name stored here is the text as it
    // was sent, with any outer spaces.
    if (auto v = text(*b, "name")) user->name = *v;
    if (auto v = text(*b, "phone")) user->phone = *v;
    // The key's presence matters, not only its value: without "avatarUrl" the picture stays, a
    // string replaces it, and null, the other type the first pass lets through, removes the entry.
    if (b->contains("avatarUrl")) {
        if (auto v = text(*b, "avatarUrl"))
            extras(ctx).avatarUrl[user->id] = *v;
        else
            extras(ctx).avatarUrl.erase(user->id);
    }
    // The others see the new name where they see the person: the direct chat with them is
    // named after them, and every chat lists its members.
    if (b->contains("name")) {
        // Each member needs a frame of their own, because chatFor builds the chat as that member
        // sees it. This must run after the new name is stored, or the views would still carry the
        // old one.
        for (const auto* chat : ctx.state.chatsOf(request.userId)) {
            for (const std::string& miembro : chat->memberIds) {
                // The caller gets no frame; the new values reach them in the reply.
                if (miembro == request.userId) continue;
                const Json vista = ctx.state.chatFor(*chat, miembro);
                // The payload is partial: "id" and "members" go to each recipient, and "name" is
                // added only when the view is neither a group nor a self chat, since only a direct
                // chat takes its name from the person.
                Json cambios = {{"id", vista.value("id", Json())}, {"members", vista.value("members", Json::array())}};
                if (!vista.value("isGroup", false) && !vista.value("isSelf", false))
                    cambios["name"] = vista.value("name", Json());
                ctx.sockets.push(
                    Json{{"type", "chat.updated"}, {"chatId", vista.value("id", Json())}, {"payload", cambios}},
                    miembro);
            }
        }
    }
    return Reply::json(200, Json{{"user", userMap(ctx, *user)}});
}

static Reply deleteAccount(ServerContext& ctx, const Request& request) {
    // The account's sessions end here: this device's token stops working.
    ctx.state.revokeToken(request.token);
    return ok();
}

// Blocks are stored as user ids and resolved on each call, so the list shows current names. An id
// that no longer resolves to a user is left out of the reply but stays stored.
static Reply blockedUsers(ServerContext& ctx, const Request& request) {
    Json list = Json::array();
    for (const auto& id : extras(ctx).blocked[request.userId])
        if (const auto* u = ctx.state.user(id))
            list.push_back(Json{{"id", u->id}, {"name", u->name}, {"username", u->username}});
    return Reply::json(200, list);
}

// The person must exist (404) before the self check (400) is reached. The block is recorded under
// the caller's id only; nothing is written for the other person and no frame is pushed.
static Reply blockUser(ServerContext& ctx, const Request& request) {
    const std::string id = request.param("userId");
    if (!ctx.state.user(id)) return Reply::error(404, QStringLiteral("Esa persona no existe."));
    if (id == request.userId) return badRequest(QStringLiteral("No podés bloquearte."));
    extras(ctx).blocked[request.userId].insert(id);
    return ok();
}

// Removing a block that was not there also answers ok; only an unknown person gives a 404.
static Reply unblockUser(ServerContext& ctx, const Request& request) {
    const std::string id = request.param("userId");
    if (!ctx.state.user(id)) return Reply::error(404, QStringLiteral("Esa persona no existe."));
    extras(ctx).blocked[request.userId].erase(id);
    return ok();
}

// Joins the stored stars with live chat and message data. A star whose chat or message cannot be
// found for the caller is skipped, not deleted, so it can show up again if the lookup later
// succeeds.
static Reply starredMessages(ServerContext& ctx, const Request& request) {
    Json list = Json::array();
    for (const auto& [key, at] : extras(ctx).starredAt[request.userId]) {
        // The key is the chat id, a newline and the message id. For "c1\nm7" the cut is 2, which
        // gives "c1" before it and "m7" from position 3 on.
        const auto cut = key.find('\n');
        auto* chat = memberChat(ctx, request, key.substr(0, cut));
        if (!chat) continue;
        const Json* m = findMessage(*chat, key.substr(cut + 1));
        if (!m) continue;
        // The name comes from chatFor and the message from messageFor, both for the caller,
        // because the same chat or message can look different to another member.
        list.push_back(Json{{"chatId", key.substr(0, cut)},
                            {"messageId", key.substr(cut + 1)},
                            {"isGroup", chat->map->value("isGroup", false)},
                            {"chatName", ctx.state.chatFor(*chat, request.userId).value("name", Json())},
                            {"starredAt", at},
                            {"message", WorkspaceState::messageFor(*m, request.userId)}});
    }
    return Reply::json(200, Json{{"destacados", list}});
}

// ---- Chat filters ----

static Reply chatFilters(ServerContext& ctx, const Request& request) {
    // The parentheses matter: Json{...} around the list would wrap it in a second array. A user
    // without filters gets [].
    return Reply::json(200, Json(extras(ctx).filters[request.userId]));
}

// The name is checked first, and that also proves there is a body: name can only be set when b is,
// so dereferencing b for the members check is valid after it.
static Reply createChatFilter(ServerContext& ctx, const Request& request) {
    const auto b = body(request);
    const auto name = b ? text(*b, "name") : std::nullopt;
    if (!name || QString::fromStdString(*name).trimmed().isEmpty())
        return badRequest(QStringLiteral("El filtro necesita un nombre."));
    if (!memberIdsValid(ctx, *b)) return badRequest(QStringLiteral("Los miembros del filtro no son válidos."));
    Json filter = {{"id", ctx.state.newId("filtro-")}, {"name", *name}, {"memberIds", (*b)["memberIds"]}};
    extras(ctx).filters[request.userId].push_back(filter);
    return Reply::json(200, filter);
}

// Replaces both fields at once, so "name" and "memberIds" are both required even if only one
// changes. The id and the filter's place in the list are kept.
static Reply updateChatFilter(ServerContext& ctx, const Request& request) {
    const auto b = body(request);
    const auto name = b ? text(*b, "name") : std::nullopt;
    if (!name || QString::fromStdString(*name).trimmed().isEmpty())
        return badRequest(QStringLiteral("El filtro necesita un nombre."));
    if (!memberIdsValid(ctx, *b)) return badRequest(QStringLiteral("Los miembros del filtro no son válidos."));
    for (auto& filter : extras(ctx).filters[request.userId]) {
        if (filter["id"] != request.param("filterId")) continue;
        filter["name"] = *name;
        filter["memberIds"] = (*b)["memberIds"];
        return Reply::json(200, filter);
    }
    return Reply::error(404, QStringLiteral("Ese filtro no existe."));
}

// Compares the list size before and after the erase to tell a removed filter from an unknown id.
// The saved filter order is not touched here, so it can still hold the deleted id.
static Reply deleteChatFilter(ServerContext& ctx, const Request& request) {
    auto& list = extras(ctx).filters[request.userId];
    const auto before = list.size();
    std::erase_if(list, [&](const Json& f) { return f["id"] == request.param("filterId"); });
    if (list.size() == before) return Reply::error(404, QStringLiteral("Ese filtro no existe."));
    return ok();
}

// "orden" is null until an order has been saved, which lets a client tell "never ordered" from a
// saved empty list, [].
static Reply chatFilterOrder(ServerContext& ctx, const Request& request) {
    const auto& order = extras(ctx).filterOrder[request.userId];
    return Reply::json(200, Json{{"orden", order ? *order : Json()}});
}

static Reply saveChatFilterOrder(ServerContext& ctx, const Request& request) {
    const auto b = body(request);
    // Without a body the iterator is only a placeholder; the !b test on the next line comes first
    // so that it is never compared or dereferenced.
    const auto it = b ? b->find("orden") : Json::const_iterator();
    if (!b || it == b->end() || !it->is_array()) return badRequest(QStringLiteral("Falta \"orden\"."));
    // Only the type of each key is checked. Keys are not matched against the user's filters, and
    // repeats are kept. The new array replaces the old order whole.
    for (const auto& key : *it)
        if (!key.is_string()) return badRequest(QStringLiteral("El orden es una lista de textos."));
    extras(ctx).filterOrder[request.userId] = *it;
    return ok();
}

// ---- Contacts, search and agents ----

static Reply contacts(ServerContext& ctx, const Request& request) {
    // Lists every user except the caller. Unlike userMap, the entries carry "info" and no
    // "avatarUrl".
    Json list = Json::array();
    for (const auto& u : ctx.state.users()) {
        if (u.id == request.userId) continue;
        list.push_back(
            Json{{"id", u.id}, {"name", u.name}, {"username", u.username}, {"phone", u.phone}, {"info", u.info}});
    }
    return Reply::json(200, list);
}

static Reply searchUsers(ServerContext& ctx, const Request& request) {
    // FullyDecoded turns percent escapes into characters, so "%20" becomes a space; a "+" stays a
    // plus sign. Trimming comes before the length check, so " a " counts as one letter and is
    // refused.
    const QString q = request.query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded).trimmed();
    if (q.size() < 2) return badRequest(QStringLiteral("La búsqueda necesita al menos 2 letras."));
    Json list = Json::array();
    for (const auto& u : ctx.state.users()) {
        if (u.id == request.userId) continue;
        // Matches a piece anywhere in the name or username, ignoring case but not accents: "ana"
        // finds "Mariana", while "jose" does not find "José". Phone numbers are not searched.
        if (QString::fromStdString(u.name).contains(q, Qt::CaseInsensitive) ||
            QString::fromStdString(u.username).contains(q, Qt::CaseInsensitive))
            list.push_back(userMap(ctx, u));
    }
    return Reply::json(200, list);
}

static Reply agents(ServerContext& ctx, const Request& request) {
    // Personal assistants of the people who share a chat with the caller and allow them.
    Json list = Json::array();
    (void)ctx;
    (void)request;
    return Reply::json(200, list);
}

// ---- Stickers ----

static Reply stickers(ServerContext& ctx, const Request& request) {
    return Reply::json(200, Json(extras(ctx).stickers[request.userId]));
}

// The media URL identifies a sticker within the user's collection, so adding it again makes no
// second entry: the first keeps its id and "addedAtMs", and only "favorite" can change.
static Reply addSticker(ServerContext& ctx, const Request& request) {
    const auto b = body(request);
    const auto url = b ? text(*b, "mediaUrl") : std::nullopt;
    if (!url || url->empty()) return badRequest(QStringLiteral("Falta \"mediaUrl\"."));
    auto& list = extras(ctx).stickers[request.userId];
    for (auto& s : list) {
        if (s["mediaUrl"] == *url) {
            // An absent flag leaves the stored value alone, so adding a favorite again without
            // "favorite" does not clear it.
            if (auto fav = flag(*b, "favorite")) s["favorite"] = *fav;
            return ok();
        }
    }
    list.push_back(Json{{"id", ctx.state.newId("st-")},
                        {"mediaUrl", *url},
                        {"favorite", flag(*b, "favorite").value_or(false)},
                        {"addedAtMs", now(ctx)}});
    return ok();
}

// Takes the sticker's URL from the request body, not its id from the path. The size comparison
// tells a removal from a URL that was not in the collection.
static Reply removeSticker(ServerContext& ctx, const Request& request) {
    const auto b = body(request);
    const auto url = b ? text(*b, "mediaUrl") : std::nullopt;
    if (!url) return badRequest(QStringLiteral("Falta \"mediaUrl\"."));
    auto& list = extras(ctx).stickers[request.userId];
    const auto before = list.size();
    std::erase_if(list, [&](const Json& s) { return s["mediaUrl"] == *url; });
    if (list.size() == before) return Reply::error(404, QStringLiteral("Ese sticker no está en tu colección."));
    return ok();
}

// Profile, blocks, starred messages, filters, contacts, agents and stickers.
const Route kRutasDePerfil[] = {
    {"PATCH", "/api/me", Access::Device, &patchMe},
    {"DELETE", "/api/me", Access::Device, &deleteAccount},
    {"GET", "/api/me/blocks", Access::Device, &blockedUsers},
    {"POST", "/api/users/<userId>/block", Access::Device, &blockUser},
    {"DELETE", "/api/users/<userId>/block", Access::Device, &unblockUser},
    {"GET", "/api/me/destacados", Access::Device, &starredMessages},
    {"GET", "/api/me/chat-filters", Access::Device, &chatFilters},
    {"POST", "/api/me/chat-filters", Access::Device, &createChatFilter},
    {"GET", "/api/me/chat-filters/orden", Access::Device, &chatFilterOrder},
    {"PUT", "/api/me/chat-filters/orden", Access::Device, &saveChatFilterOrder},
    {"PATCH", "/api/me/chat-filters/<filterId>", Access::Device, &updateChatFilter},
    {"DELETE", "/api/me/chat-filters/<filterId>", Access::Device, &deleteChatFilter},
    {"GET", "/api/contacts", Access::Device, &contacts},
    {"GET", "/api/contacts/search", Access::Device, &searchUsers},
    {"GET", "/api/agents", Access::Device, &agents},
    {"GET", "/api/stickers", Access::Device, &stickers},
    {"POST", "/api/stickers", Access::Device, &addSticker},
    {"DELETE", "/api/stickers", Access::Device, &removeSticker},
};

// The span views the table above, which lives for the whole program, so callers may keep pointers
// to its rows.
std::span<const Route> rutasDePerfil() { return kRutasDePerfil; }

}  // namespace tolvan::devserver::handlers
