// Chats as the repositories change them: creation, changes, per-user flags, access links
// and members.

#include "acuses.h"
#include "handlers.h"
#include "server_context.h"
#include "socket_hub.h"
#include "workspace_extras.h"
#include "workspace_state.h"

#include <QRandomGenerator>
#include <nlohmann/json.hpp>

#include <algorithm>

namespace tolvan::devserver::handlers {

using namespace support;

namespace {

// Answers with the chat as chatFor builds it for the caller, because a view depends on who asks.
// Handlers that create or change a chat call it after their edits, so the reply carries the new
// state.
Reply chatReply(ServerContext& ctx, const WorkspaceState::ChatRecord& chat, const Request& request) {
    return Reply::json(200, ctx.state.chatFor(chat, request.userId));
}

// The owner counts as an administrator even when absent from adminIds, so taking an id out of that
// list does not demote an owner. A chat without "ownerId" falls back to an empty string and then
// to the list alone.
bool isAdmin(const WorkspaceState::ChatRecord& chat, const std::string& userId) {
    if ((*chat.map).value("ownerId", std::string()) == userId) return true;
    return std::find(chat.adminIds.begin(), chat.adminIds.end(), userId) != chat.adminIds.end();
}

// Who may change a group's settings: everyone only when `adminsOnlyManage` is exactly false
// (absent counts as administrators only, as the client reads it).
bool mayManage(const WorkspaceState::ChatRecord& chat, const std::string& userId) {
    const auto it = chat.map->find("adminsOnlyManage");
    if (it != chat.map->end() && it->is_boolean() && !it->get<bool>()) return true;
    return isAdmin(chat, userId);
}

// The group keys a change may touch, as "chat.updated" carries them to the other members.
void pushGroupChange(ServerContext& ctx, const WorkspaceState::ChatRecord& chat, const std::string& fromUserId) {
    // The author of the change is skipped here, and the view is built anew for each member because
    // chatFor takes the viewer's id. Handlers edit the member list before calling this, so a
    // person just added is told and one just removed is not.
    for (const auto& member : chat.memberIds) {
        if (member == fromUserId) continue;
        const Json view = ctx.state.chatFor(chat, member);
        Json payload = Json::object();
        // Keys missing from the view are left out rather than sent as null, so a receiver can tell
        // "not given" from "cleared". Values outside this list, such as an unread count, do not
        // travel with a group change.
        for (const char* key :
             {"id", "name", "avatarUrl", "members", "ownerId", "adminsOnlyManage", "agentesPermitidos"})
            if (const auto it = view.find(key); it != view.end()) payload[key] = *it;
        ctx.sockets.push(Json{{"type", "chat.updated"}, {"chatId", view.value("id", Json())}, {"payload", payload}},
                         member);
    }
}

// Each word adds exactly eight digits, since %08x pads with zeros: 255 becomes "000000ff". So
// randomHex(4) gives 32 characters, and buf needs nine bytes for eight digits and the terminator.
// The numbers come from the system generator, not from a seeded sequence that would repeat.
std::string randomHex(int words) {
    std::string out;
    for (int i = 0; i < words; ++i) {
        char buf[9];
        std::snprintf(buf, sizeof buf, "%08x", QRandomGenerator::system()->generate());
        out += buf;
    }
    return out;
}

// Builds a link without storing it; the caller must add it to extras(ctx).links. Pass null as
// chatId for a link not yet placed in a chat.
Json newLink(ServerContext& ctx, const Request& request, const std::string& label, const Json& chatId,
             const Json& chatName) {
    const std::string id = ctx.state.newId("lnk-");
    // "mine" and "puedoSacar" are true because this object goes back to its creator. For later
    // readers vistaDeEnlace works both out again, so the stored values must not be taken as true
    // for everyone.
    return Json{{"id", id},
                {"label", label},
                {"status", "active"},
                {"online", false},
                {"lastSeenAt", nullptr},
                {"closedReason", nullptr},
                {"huerfano", false},
                {"movimientos", 0},
                {"chatId", chatId},
                {"chatName", chatName},
                {"tipo", "externo"},
                {"owner", {{"name", userName(ctx, request.userId)}}},
                {"ownerId", request.userId},
                {"mine", true},
                {"puedoSacar", true},
                {"claimUrl", "tolvan://reclamar/" + id + "/" + randomHex(4)}};
}

}  // namespace

// Adds one user's own marks to a chat view and returns false when that user has hidden the chat;
// the chat list then leaves it out. The hidden check comes first, so on false the view has not
// been touched.
bool withUserFlags(ServerContext& ctx, const std::string& userId, Json& chat) {
    auto& x = extras(ctx);
    const std::string id = chat.value("id", std::string());
    if (const auto h = x.hidden.find(userId); h != x.hidden.end() && h->second.count(id)) return false;
    // Both maps go user id, then chat id, then time, so one loop serves them and the address of
    // the map picks the key. The key is written only when there is a mark: a chat that is not
    // pinned gains no "pinnedAt" here.
    for (auto* flags : {&x.pinnedAt, &x.archivedAt}) {
        const char* key = flags == &x.pinnedAt ? "pinnedAt" : "archivedAt";
        const auto u = flags->find(userId);
        if (u == flags->end()) continue;
        if (const auto at = u->second.find(id); at != u->second.end()) chat[key] = at->second;
    }
    // Set only when muted; otherwise whatever the view already had under "isMuted" stays as it
    // was.
    if (const auto m = x.muted.find(userId); m != x.muted.end() && m->second.count(id)) chat["isMuted"] = true;
    // The members' photos, for the faces beside their voice notes.
    if (auto members = chat.find("members"); members != chat.end() && members->is_array()) {
        for (Json& member : *members) {
            if (!member.is_object()) continue;
            const auto foto = x.avatarUrl.find(member.value("id", std::string()));
            // A photo already present in the member entry wins over the one kept in the extras.
            if (foto != x.avatarUrl.end() && !member.contains("avatarUrl")) member["avatarUrl"] = foto->second;
        }
    }
    withTeamKeys(ctx, userId, chat);
    return true;
}

// Creates a group or a direct chat with the caller as first member, owner and administrator. With
// "reusarDirecto", a direct chat that both people already share is returned instead of making a
// second one.
static Reply createChat(ServerContext& ctx, const Request& request) {
    const auto b = body(request);
    if (!b) return badRequest(QStringLiteral("Falta el cuerpo del pedido."));
    const auto isGroup = flag(*b, "isGroup");
    const auto it = b->find("memberIds");
    if (!isGroup || it == b->end() || !it->is_array())
        return badRequest(QStringLiteral("Faltan los miembros del chat."));
    // The caller goes in first and repeated ids are dropped, so a client may list the caller or
    // not. If A sends [A, B, B], the result is [A, B], which passes the two-person test for a
    // direct chat below.
    std::vector<std::string> members{request.userId};
    for (const auto& id : *it) {
        // The type test must stay ahead of get<std::string>(), which throws on a value that is not
        // a string. One bad id refuses the whole request before anything is created.
        if (!id.is_string() || !ctx.state.user(id.get<std::string>()))
            return Reply::error(404, QStringLiteral("Uno de los miembros no existe."));
        if (std::find(members.begin(), members.end(), id.get<std::string>()) == members.end())
            members.push_back(id.get<std::string>());
    }
    const std::string name = text(*b, "name").value_or("");
    // The name is trimmed for this test only; it is stored as it was sent. A direct chat may have
    // an empty name.
    if (*isGroup && QString::fromStdString(name).trimmed().isEmpty())
        return badRequest(QStringLiteral("El grupo necesita un nombre."));
    if (!*isGroup && members.size() != 2) return badRequest(QStringLiteral("Un chat directo es con una sola persona."));
    if (!*isGroup && flag(*b, "reusarDirecto").value_or(false)) {
        // members[1] is the other person, and it exists because the test above let through exactly
        // two members. Groups and the personal notes chat are skipped, since a group may contain
        // the same two people without being their direct chat.
        for (auto* chat : ctx.state.chatsOf(request.userId)) {
            if (!chat->map->value("isGroup", false) && !chat->map->value("isSelf", false) &&
                WorkspaceState::isMember(*chat, members[1]))
                return chatReply(ctx, *chat, request);
        }
    }
    // A new chat's last activity is its creation: it sorts first in its members' lists until
    // another chat has a newer message.
    const int64_t creado = ctx.state.nextTimestamp();
    Json map = {
        {"id", ctx.state.newId("c-")}, {"name", name},          {"isGroup", *isGroup},       {"unreadCount", 0},
        {"lastMessage", ""},           {"lastMessageTime", ""}, {"lastMessageAtMs", creado}, {"createdAtMs", creado},
        {"ownerId", request.userId}};
    // Groups start with empty lists for these two keys; a direct chat does not get them.
    if (*isGroup) {
        map["milestones"] = Json::array();
        map["labels"] = Json::array();
    }
    auto& chat = ctx.state.addChat(std::move(map), members, {request.userId});
    return chatReply(ctx, chat, request);
}

// Changes the name, photo or management rule of a chat. The administrators' rule applies to
// groups; in a direct chat either member may make these changes.
static Reply patchChat(ServerContext& ctx, const Request& request) {
    auto* chat = memberChat(ctx, request, request.param("chatId"));
    if (!chat) return noChat();
    const auto b = body(request);
    if (!b) return badRequest(QStringLiteral("Falta el cuerpo del pedido."));
    if ((*chat->map).value("isGroup", false) && !mayManage(*chat, request.userId))
        return Reply::error(403, QStringLiteral("Solo los administradores pueden cambiar este grupo."));
    // Each key must be known and have the right type: "avatarUrl" also takes null, which clears
    // the photo, while "name" must be a string. An unknown key gives a 400 that names it.
    for (auto it = b->begin(); it != b->end(); ++it) {
        const std::string& key = it.key();
        const bool okName = key == "name" && it->is_string();
        const bool okAvatar = key == "avatarUrl" && (it->is_string() || it->is_null());
        const bool okAdmins = key == "adminsOnlyManage" && it->is_boolean();
        if (!okName && !okAvatar && !okAdmins)
            return badRequest(QStringLiteral("No se puede cambiar \"") + QString::fromStdString(key) + u'"');
        (*chat->map)[key] = *it;
    }
    pushGroupChange(ctx, *chat, request.userId);
    return chatReply(ctx, *chat, request);
}

static Reply deleteChat(ServerContext& ctx, const Request& request) {
    auto* chat = memberChat(ctx, request, request.param("chatId"));
    if (!chat) return noChat();
    // The chat leaves the caller's list; the other members keep it.
    std::erase(chat->memberIds, request.userId);
    // Both lists must change together: isAdmin looks at adminIds without checking membership, so
    // an id left there would keep its rights after leaving.
    std::erase(chat->adminIds, request.userId);
    return ok();
}

// Opens the caller's personal notes chat, creating it on first use. The id is derived from the
// user's id, so user "u1" always gets "self-u1" and a repeated call finds the same chat instead of
// adding another.
static Reply openSelfChat(ServerContext& ctx, const Request& request) {
    const std::string id = "self-" + request.userId;
    auto* chat = ctx.state.chat(id);
    if (!chat) {
        // "isSelf" is what keeps this chat from being taken for a direct one when createChat looks
        // for a chat to reuse. A last activity of 0 marks it as having had none, unlike a new
        // ordinary chat, which starts at its creation time.
        Json map = {{"id", id},         {"name", "Mis notas"}, {"isGroup", false},      {"isSelf", true},
                    {"unreadCount", 0}, {"lastMessage", ""},   {"lastMessageTime", ""}, {"lastMessageAtMs", 0}};
        chat = &ctx.state.addChat(std::move(map), {request.userId});
    }
    return chatReply(ctx, *chat, request);
}

static Reply markRead(ServerContext& ctx, const Request& request) {
    auto* chat = memberChat(ctx, request, request.param("chatId"));
    if (!chat) return noChat();
    // The counter is kept per user, so reading here leaves the other members' counts alone.
    chat->unread[request.userId] = 0;
    // One time is taken and used both for the record of the reading and for the notice about it,
    // so the two cannot differ.
    const int64_t at = now(ctx);
    acuses::avisar(ctx.sockets, *chat, request.param("chatId"), acuses::anotarLectura(*chat, request.userId, at),
                   request.userId, "read", at);
    return ok();
}

static Reply markUnread(ServerContext& ctx, const Request& request) {
    auto* chat = memberChat(ctx, request, request.param("chatId"));
    if (!chat) return noChat();
    const auto b = body(request);
    if (!b || !flag(*b, "unread")) return badRequest(QStringLiteral("Falta \"unread\"."));
    // Marking as unread guarantees at least one without losing a real count: 0 becomes 1, but 5
    // stays 5. Clearing the mark sets the count to 0.
    if (*flag(*b, "unread"))
        chat->unread[request.userId] = std::max(chat->unread[request.userId], 1);
    else
        chat->unread[request.userId] = 0;
    return ok();
}

// Muting belongs to the caller and is kept in the extras, not in the chat, so other members are
// unaffected. Repeating the same request changes nothing more.
static Reply muteChat(ServerContext& ctx, const Request& request) {
    auto* chat = memberChat(ctx, request, request.param("chatId"));
    if (!chat) return noChat();
    const auto b = body(request);
    if (!b || !flag(*b, "muted")) return badRequest(QStringLiteral("Falta \"muted\"."));
    auto& set = extras(ctx).muted[request.userId];
    if (*flag(*b, "muted"))
        set.insert(request.param("chatId"));
    else
        set.erase(request.param("chatId"));
    return ok();
}

// Hiding keeps the caller a member and leaves the chat's data alone; withUserFlags then drops it
// from the chat list. This differs from deleteChat, which takes the caller out of the member list.
// showChat undoes it.
static Reply hideChat(ServerContext& ctx, const Request& request) {
    if (!memberChat(ctx, request, request.param("chatId"))) return noChat();
    extras(ctx).hidden[request.userId].insert(request.param("chatId"));
    return ok();
}

// Works for a chat that was not hidden too: erasing an absent id does nothing and the answer is
// the same.
static Reply showChat(ServerContext& ctx, const Request& request) {
    if (!memberChat(ctx, request, request.param("chatId"))) return noChat();
    extras(ctx).hidden[request.userId].erase(request.param("chatId"));
    return ok();
}

// Pins are times rather than plain flags, and the same time is stored and returned. Pinning again
// replaces the earlier time; unpinning removes the entry and answers null.
static Reply pinChat(ServerContext& ctx, const Request& request) {
    if (!memberChat(ctx, request, request.param("chatId"))) return noChat();
    const auto b = body(request);
    if (!b || !flag(*b, "pinned")) return badRequest(QStringLiteral("Falta \"pinned\"."));
    auto& pins = extras(ctx).pinnedAt[request.userId];
    if (!*flag(*b, "pinned")) {
        pins.erase(request.param("chatId"));
        return Reply::json(200, Json{{"pinnedAt", nullptr}});
    }
    const int64_t at = now(ctx);
    pins[request.param("chatId")] = at;
    return Reply::json(200, Json{{"pinnedAt", at}});
}

// Archiving stores its time and also removes the pin. Taking the chat out of the archive does not
// bring the pin back, since its time is gone.
static Reply archiveChat(ServerContext& ctx, const Request& request) {
    if (!memberChat(ctx, request, request.param("chatId"))) return noChat();
    const auto b = body(request);
    if (!b || !flag(*b, "archived")) return badRequest(QStringLiteral("Falta \"archived\"."));
    auto& archived = extras(ctx).archivedAt[request.userId];
    if (!*flag(*b, "archived")) {
        archived.erase(request.param("chatId"));
        return Reply::json(200, Json{{"archivedAt", nullptr}});
    }
    const int64_t at = now(ctx);
    archived[request.param("chatId")] = at;
    extras(ctx).pinnedAt[request.userId].erase(request.param("chatId"));  // an archived chat is never pinned
    return Reply::json(200, Json{{"archivedAt", at}});
}

static Reply allowAssistants(ServerContext& ctx, const Request& request) {
    auto* chat = memberChat(ctx, request, request.param("chatId"));
    if (!chat) return noChat();
    const auto b = body(request);
    if (!b || !flag(*b, "permitidos")) return badRequest(QStringLiteral("Falta \"permitidos\"."));
    if (!mayManage(*chat, request.userId))
        return Reply::error(403, QStringLiteral("Solo los administradores pueden cambiar este grupo."));
    (*chat->map)["agentesPermitidos"] = *flag(*b, "permitidos");
    // Sent after the new value is stored, because the members' views are built from the chat
    // itself.
    pushGroupChange(ctx, *chat, request.userId);
    return ok();
}

// ---- Access links of a chat ----

namespace {

// A link as one person sees it: whether it is theirs and whether they may take it out of its
// chat (their own, or any while they may manage the group); the endpoint's credential stays
// on the server.
Json vistaDeEnlace(const Json& link, const std::string& userId, const WorkspaceState::ChatRecord* chat) {
    // Works on a copy, so removing the credential and setting the viewer's flags never alter the
    // stored link.
    Json view = link;
    view.erase("credencial");
    const bool mine = link.value("ownerId", std::string()) == userId;
    view["mine"] = mine;
    // The chat may be null, for a link that is not placed in one; then only the owner may take it
    // out.
    view["puedoSacar"] = mine || (chat && mayManage(*chat, userId));
    return view;
}

// Marks the ids of entries that stand for assistants, so that revokeChatLink can tell them from
// stored links, whose ids start with "lnk-".
const std::string kPrefijoDeAsistente = "asis-";

// Whether an active grant reads the chat: chosen for it, or all chats (one-to-one ones only
// with chatsDirectos), unless the chat was taken from it or the group does not allow them.
bool asistenteLee(const Json& acceso, const WorkspaceState::ChatRecord& chat) {
    if (acceso.value("estado", std::string()) != "activo") return false;
    const Json& map = *chat.map;
    const std::string id = map.value("id", std::string());
    // An absent key allows assistants; only an exact false shuts them out. contains() must come
    // first because reading a missing key from a const object is not allowed.
    if (map.contains("agentesPermitidos") && map["agentesPermitidos"] == false) return false;
    const Json fuera = acceso.value("chatsFuera", Json::array());
    // The removal list is checked before the chosen one, so a chat in both is not read. A chosen
    // direct chat, in turn, is read even without "chatsDirectos", which matters only for grants
    // that cover all chats.
    if (std::find(fuera.begin(), fuera.end(), Json(id)) != fuera.end()) return false;
    const Json elegidos = acceso.value("chatIds", Json::array());
    if (std::find(elegidos.begin(), elegidos.end(), Json(id)) != elegidos.end()) return true;
    if (!acceso.value("chatsTodos", false)) return false;
    return map.value("isGroup", false) || acceso.value("chatsDirectos", false);
}

// The entry that stands for a member's assistant reading the chat.
Json entradaDeAsistenteDelChat(ServerContext& ctx, const Json& acceso, const std::string& chatId) {
    // The entry is made on request in the shape of a link and is not kept in links. It carries the
    // grant's owner, so vistaDeEnlace can apply the same ownership rule to it.
    const std::string owner = acceso.value("owner", std::string());
    return Json{{"id", kPrefijoDeAsistente + acceso.value("id", std::string())},
                {"label", acceso.value("etiqueta", std::string())},
                {"status", "active"},
                {"online", false},
                {"tipo", "asistente"},
                {"chatId", chatId},
                {"owner", {{"name", userName(ctx, owner)}}},
                {"ownerId", owner}};
}

// Tells every member of the link's chat that it closed, each with their own view of it.
void avisarEnlaceCerrado(ServerContext& ctx, const Json& link) {
    // A link without a chat has nobody to tell. The value is read as Json because it may be null,
    // and asking for a string would throw on null.
    const auto chatId = link.value("chatId", Json());
    if (!chatId.is_string()) return;
    auto* chat = ctx.state.chat(chatId.get<std::string>());
    if (!chat) return;
    for (const auto& member : chat->memberIds)
        ctx.sockets.push(
            Json{{"type", "link.closed"}, {"chatId", chatId}, {"payload", vistaDeEnlace(link, member, chat)}}, member);
}

// Closes a link and tells its chat. The fields must be set before the notice, since each member's
// view is copied from the link as it then stands. The link is not removed from its list, so later
// listings show it as closed with its reason.
void cerrarEnlace(ServerContext& ctx, Json& link, const char* motivo) {
    link["status"] = "closed";
    link["closedReason"] = motivo;
    link["online"] = false;
    avisarEnlaceCerrado(ctx, link);
}

}  // namespace

// Lists the links of a chat, closed ones included, as the caller may see them. Assistants that can
// read the chat are added after them only when the query has "asistentes=1".
static Reply chatLinks(ServerContext& ctx, const Request& request) {
    auto* chat = memberChat(ctx, request, request.param("chatId"));
    if (!chat) return noChat();
    Json list = Json::array();
    for (const auto& link : extras(ctx).links) {
        // Compared as Json values so that a link with a null chat simply does not match.
        if (link.value("chatId", Json()) != Json(request.param("chatId"))) continue;
        list.push_back(vistaDeEnlace(link, request.userId, chat));
    }
    if (request.query.queryItemValue(QStringLiteral("asistentes")) == QLatin1String("1")) {
        for (const auto& acceso : extras(ctx).agentes)
            if (asistenteLee(acceso, *chat))
                list.push_back(vistaDeEnlace(entradaDeAsistenteDelChat(ctx, acceso, request.param("chatId")),
                                             request.userId, chat));
    }
    return Reply::json(200, list);
}

// Creates a link already placed in this chat. The label may not be blank, but it is kept as sent,
// with its spaces.
static Reply createChatLink(ServerContext& ctx, const Request& request) {
    auto* chat = memberChat(ctx, request, request.param("chatId"));
    if (!chat) return noChat();
    const auto b = body(request);
    const auto label = b ? text(*b, "label") : std::nullopt;
    if (!label || QString::fromStdString(*label).trimmed().isEmpty())
        return badRequest(QStringLiteral("El enlace necesita un nombre."));
    Json link = newLink(ctx, request, *label, request.param("chatId"), (*chat->map).value("name", Json()));
    extras(ctx).links.push_back(link);
    return Reply::json(200, link);
}

// Takes a link or an assistant out of a chat; the id's prefix decides which. In both cases the
// caller must own it or be able to manage the chat, as vistaDeEnlace works out.
static Reply revokeChatLink(ServerContext& ctx, const Request& request) {
    auto* chat = memberChat(ctx, request, request.param("chatId"));
    if (!chat) return noChat();
    const std::string linkId = request.param("linkId");
    const Reply sinPermiso = Reply::error(403, QStringLiteral("Solo quien lo creó o un administrador puede sacarlo."));
    if (linkId.rfind(kPrefijoDeAsistente, 0) == 0) {
        // An assistant leaves this chat and keeps its grant.
        for (auto& acceso : extras(ctx).agentes) {
            // A grant that does not read this chat counts as not found, so taking the same
            // assistant out twice ends in a 404.
            if (kPrefijoDeAsistente + acceso.value("id", std::string()) != linkId || !asistenteLee(acceso, *chat))
                continue;
            // Built before the grant is changed and used twice: for the permission check and for
            // the closing notice.
            Json entrada = entradaDeAsistenteDelChat(ctx, acceso, request.param("chatId"));
            if (!vistaDeEnlace(entrada, request.userId, chat)["puedoSacar"].get<bool>()) return sinPermiso;
            Json& elegidos = acceso["chatIds"];
            elegidos.erase(std::remove(elegidos.begin(), elegidos.end(), Json(request.param("chatId"))),
                           elegidos.end());
            // Keeps the stored count equal to the number of chosen chats after the removal.
            acceso["chats"] = elegidos.size();
            if (!acceso.contains("chatsFuera") || !acceso["chatsFuera"].is_array())
                acceso["chatsFuera"] = Json::array();
            // Removing the chat from the chosen ones is not enough for a grant with "chatsTodos",
            // which would go on reading it. Listing it here makes asistenteLee refuse it.
            acceso["chatsFuera"].push_back(request.param("chatId"));
            // This closes the temporary entry, so members get "link.closed" while the grant itself
            // stays "activo" for its other chats.
            cerrarEnlace(ctx, entrada, "expelled");
            return ok();
        }
        return Reply::error(404, QStringLiteral("Ese enlace no existe."));
    }
    for (auto& link : extras(ctx).links) {
        // Both ids must match, so a link cannot be closed through the address of a different chat.
        if (link["id"] == linkId && link["chatId"] == request.param("chatId")) {
            if (!vistaDeEnlace(link, request.userId, chat)["puedoSacar"].get<bool>()) return sinPermiso;
            // The reason tells who acted: "revoked" when the owner closed it, "expelled" when
            // someone else who manages the chat did.
            cerrarEnlace(ctx, link, link.value("ownerId", std::string()) == request.userId ? "revoked" : "expelled");
            return ok();
        }
    }
    return Reply::error(404, QStringLiteral("Ese enlace no existe."));
}

// Tests: an outside endpoint connects or leaves; its chat's members get "link.presence".
static Reply controlLinkPresence(ServerContext& ctx, const Request& request) {
    const auto b = request.jsonObject();
    const auto linkId = b ? text(*b, "linkId") : std::nullopt;
    const auto online = b ? flag(*b, "online") : std::nullopt;
    if (!linkId || !online) return badRequest(QStringLiteral("Faltan \"linkId\" y \"online\"."));
    for (auto& link : extras(ctx).links) {
        if (link.value("id", std::string()) != *linkId) continue;
        // The link is updated whether or not it has a chat; the time is set on leaving as well as
        // on connecting.
        link["online"] = *online;
        link["lastSeenAt"] = now(ctx);
        const auto chatId = link.value("chatId", Json());
        if (auto* chat = chatId.is_string() ? ctx.state.chat(chatId.get<std::string>()) : nullptr) {
            // One payload serves all members, because nothing in it depends on who looks.
            const Json payload{{"linkId", *linkId}, {"online", *online}, {"lastSeenAt", link["lastSeenAt"]}};
            for (const auto& member : chat->memberIds)
                ctx.sockets.push(Json{{"type", "link.presence"}, {"chatId", chatId}, {"payload", payload}}, member);
        }
        return ok();
    }
    return Reply::error(404, QStringLiteral("Ese enlace no existe."));
}

// ---- Members ----

static Reply addMember(ServerContext& ctx, const Request& request) {
    auto* chat = memberChat(ctx, request, request.param("chatId"));
    if (!chat) return noChat();
    const auto b = body(request);
    const auto userId = b ? text(*b, "userId") : std::nullopt;
    if (!userId) return badRequest(QStringLiteral("Falta \"userId\"."));
    if (!ctx.state.user(*userId)) return Reply::error(404, QStringLiteral("Esa persona no existe."));
    if (!(*chat->map).value("isGroup", false)) return badRequest(QStringLiteral("Solo se suman personas a un grupo."));
    if (WorkspaceState::isMember(*chat, *userId)) return Reply::error(409, QStringLiteral("Ya es miembro del grupo."));
    if (!mayManage(*chat, request.userId))
        return Reply::error(403, QStringLiteral("Solo los administradores pueden cambiar este grupo."));
    chat->memberIds.push_back(*userId);
    // The new member is already in the list, so this same event is what tells them about the
    // group.
    pushGroupChange(ctx, *chat, request.userId);
    return chatReply(ctx, *chat, request);
}

// Asks for isAdmin rather than mayManage: a group that lets everyone change its settings still
// leaves the naming of administrators to its administrators.
static Reply setMemberAdmin(ServerContext& ctx, const Request& request) {
    auto* chat = memberChat(ctx, request, request.param("chatId"));
    if (!chat) return noChat();
    const auto b = body(request);
    if (!b || !flag(*b, "isAdmin")) return badRequest(QStringLiteral("Falta \"isAdmin\"."));
    const std::string userId = request.param("userId");
    if (!WorkspaceState::isMember(*chat, userId)) return Reply::error(404, QStringLiteral("No es miembro del grupo."));
    if (!isAdmin(*chat, request.userId))
        return Reply::error(403, QStringLiteral("Solo un administrador puede hacerlo."));
    // Erasing first in both cases keeps the id from appearing twice when someone who is already an
    // administrator is named again.
    std::erase(chat->adminIds, userId);
    if (*flag(*b, "isAdmin")) chat->adminIds.push_back(userId);
    pushGroupChange(ctx, *chat, request.userId);
    return chatReply(ctx, *chat, request);
}

// Lets anyone leave by themselves, while removing another person takes an administrator, whatever
// "adminsOnlyManage" says.
static Reply removeMember(ServerContext& ctx, const Request& request) {
    auto* chat = memberChat(ctx, request, request.param("chatId"));
    if (!chat) return noChat();
    const std::string userId = request.param("userId");
    if (!WorkspaceState::isMember(*chat, userId)) return Reply::error(404, QStringLiteral("No es miembro del grupo."));
    if (userId != request.userId && !isAdmin(*chat, request.userId))
        return Reply::error(403, QStringLiteral("Solo un administrador puede hacerlo."));
    // Must come before pushGroupChange, so that the views show the new member list. The person who
    // left is no longer in it and gets "chat.removed" by a direct push instead.
    std::erase(chat->memberIds, userId);
    std::erase(chat->adminIds, userId);
    // The one who left (or was removed) loses the chat; the others see the new members.
    ctx.sockets.push(Json{{"type", "chat.removed"}, {"chatId", request.param("chatId")}, {"payload", Json::object()}},
                     userId);
    pushGroupChange(ctx, *chat, request.userId);
    return ok();
}

// ---- Own access links ----

static Reply createOwnLink(ServerContext& ctx, const Request& request) {
    const auto b = body(request);
    const auto label = b ? text(*b, "label") : std::nullopt;
    if (!label || QString::fromStdString(*label).trimmed().isEmpty())
        return badRequest(QStringLiteral("El enlace necesita un nombre."));
    // The body is known to exist here: without one there would be no label and the request would
    // have ended above.
    const auto chatName = text(*b, "chatName");
    Json link = newLink(ctx, request, *label, nullptr, chatName ? Json(*chatName) : Json());
    extras(ctx).links.push_back(link);
    // The claim points to the link by id. Its token is drawn separately, so it is not the random
    // part found in the link's "claimUrl".
    extras(ctx).claims.push_back(Json{{"id", ctx.state.newId("reclamo-")},
                                      {"linkId", link["id"]},
                                      {"ownerId", request.userId},
                                      {"label", *label},
                                      {"chatName", link["chatName"]},
                                      {"token", randomHex(4)}});
    return Reply::json(200, link);
}

// Returns the caller's links from all chats, those without a chat included, and apart from them
// the claims still pending.
static Reply myLinks(ServerContext& ctx, const Request& request) {
    Json links = Json::array(), pending = Json::array();
    for (const auto& link : extras(ctx).links) {
        if (link.value("ownerId", std::string()) != request.userId) continue;
        const auto chatId = link.value("chatId", Json());
        links.push_back(vistaDeEnlace(link, request.userId,
                                      chatId.is_string() ? ctx.state.chat(chatId.get<std::string>()) : nullptr));
    }
    for (const auto& claim : extras(ctx).claims)
        if (claim.value("ownerId", std::string()) == request.userId)
            pending.push_back(Json{{"id", claim["id"]},
                                   {"label", claim["label"]},
                                   {"chatName", claim["chatName"]},
                                   {"token", claim["token"]}});
    return Reply::json(200, Json{{"links", links}, {"pendientes", pending}});
}

namespace {
// Returns a pointer into the stored list, so changes made through it are kept. Someone else's link
// gives null just as a missing one does, and the callers answer both with the same 404.
Json* ownLink(ServerContext& ctx, const Request& request) {
    for (auto& link : extras(ctx).links)
        if (link["id"] == request.param("linkId") && link.value("ownerId", std::string()) == request.userId)
            return &link;
    return nullptr;
}
}  // namespace

// Needs no chat in the address, so it also closes a link that was never placed; in that case
// nobody is notified.
static Reply revokeOwnLink(ServerContext& ctx, const Request& request) {
    Json* link = ownLink(ctx, request);
    if (!link) return Reply::error(404, QStringLiteral("Ese enlace no existe."));
    cerrarEnlace(ctx, *link, "revoked");
    return ok();
}

static Reply reassignOwnLink(ServerContext& ctx, const Request& request) {
    Json* link = ownLink(ctx, request);
    if (!link) return Reply::error(404, QStringLiteral("Ese enlace no existe."));
    const auto b = body(request);
    const auto chatId = b ? text(*b, "chatId") : std::nullopt;
    if (!chatId) return badRequest(QStringLiteral("Falta \"chatId\"."));
    // The target chat is looked up for the caller too, so owning the link is not enough to place
    // it in a chat the caller cannot reach.
    auto* chat = memberChat(ctx, request, *chatId);
    if (!chat) return noChat();
    (*link)["chatId"] = *chatId;
    (*link)["chatName"] = (*chat->map).value("name", Json());
    (*link)["movimientos"] = link->value("movimientos", 0) + 1;
    return ok();
}

static Reply rotateOwnLink(ServerContext& ctx, const Request& request) {
    Json* link = ownLink(ctx, request);
    if (!link) return Reply::error(404, QStringLiteral("Ese enlace no existe."));
    // The credential is "cred-" followed by 32 hex digits, 37 characters in all.
    return Reply::json(200, Json{{"credential", "cred-" + randomHex(4)}});
}

static Reply cancelClaim(ServerContext& ctx, const Request& request) {
    auto& claims = extras(ctx).claims;
    // The size before and after tells whether a claim went away. No match, or a match owned by
    // someone else, leaves it equal and gives a 404.
    const auto before = claims.size();
    std::erase_if(claims, [&](const Json& c) {
        // The client names a claim by its token; its id is accepted too.
        const bool este = c["token"] == request.param("claimId") || c["id"] == request.param("claimId");
        return este && c.value("ownerId", std::string()) == request.userId;
    });
    if (claims.size() == before) return Reply::error(404, QStringLiteral("Ese acceso no existe."));
    return ok();
}

// Chats, members, access links and the user's own links.
const Route kRutasDeAdministracionDeChats[] = {
    {"POST", "/api/chats", Access::Device, &createChat},
    {"POST", "/api/chats/self", Access::Device, &openSelfChat},
    {"PATCH", "/api/chats/<chatId>", Access::Device, &patchChat},
    {"DELETE", "/api/chats/<chatId>", Access::Device, &deleteChat},
    {"POST", "/api/chats/<chatId>/read", Access::Device, &markRead},
    {"POST", "/api/chats/<chatId>/unread", Access::Device, &markUnread},
    {"POST", "/api/chats/<chatId>/mute", Access::Device, &muteChat},
    {"POST", "/api/chats/<chatId>/hide", Access::Device, &hideChat},
    {"POST", "/api/chats/<chatId>/mostrar", Access::Device, &showChat},
    {"POST", "/api/chats/<chatId>/pin", Access::Device, &pinChat},
    {"POST", "/api/chats/<chatId>/archive", Access::Device, &archiveChat},
    {"PATCH", "/api/chats/<chatId>/agentes", Access::Device, &allowAssistants},
    {"GET", "/api/chats/<chatId>/links", Access::Device, &chatLinks},
    {"POST", "/api/chats/<chatId>/links", Access::Device, &createChatLink},
    {"DELETE", "/api/chats/<chatId>/links/<linkId>", Access::Device, &revokeChatLink},
    {"POST", "/api/chats/<chatId>/members", Access::Device, &addMember},
    {"PATCH", "/api/chats/<chatId>/members/<userId>", Access::Device, &setMemberAdmin},
    {"DELETE", "/api/chats/<chatId>/members/<userId>", Access::Device, &removeMember},
    {"POST", "/api/links", Access::Device, &createOwnLink},
    {"GET", "/api/links/mine", Access::Device, &myLinks},
    {"DELETE", "/api/links/claims/<claimId>", Access::Device, &cancelClaim},
    {"DELETE", "/api/links/<linkId>", Access::Device, &revokeOwnLink},
    {"POST", "/api/links/<linkId>/reasignar", Access::Device, &reassignOwnLink},
    {"POST", "/api/links/<linkId>/rotate", Access::Device, &rotateOwnLink},
    {"POST", "/__control/links/presencia", Access::Control, &controlLinkPresence},
};

// The span points at an array that lives as long as the program, so the caller may keep it without
// copying.
std::span<const Route> rutasDeAdministracionDeChats() { return kRutasDeAdministracionDeChats; }

}  // namespace tolvan::devserver::handlers
