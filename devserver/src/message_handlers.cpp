// Messages changed over REST: edits, deletion, reports, reactions, stars, pins, receipts,
// poll votes and event answers.

#include "acuses.h"
#include "contenido_handlers.h"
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

// What most handlers here work on. `chat` and `message` point into the stored workspace, so
// writing through them is what saves a change. When `failure` is set, `message` is null and the
// handler must return the failure before touching anything else.
struct Target {
    WorkspaceState::ChatRecord* chat = nullptr;
    Json* message = nullptr;
    std::optional<Reply> failure;
};

// The chat is looked up first, so someone for whom memberChat finds no chat gets the same answer
// whether or not the message exists.
Target target(ServerContext& ctx, const Request& request) {
    Target t;
    t.chat = memberChat(ctx, request, request.param("chatId"));
    if (!t.chat) {
        t.failure = noChat();
        return t;
    }
    t.message = findMessage(*t.chat, request.param("messageId"));
    if (!t.message) t.failure = Reply::error(404, QStringLiteral("Ese mensaje no existe."));
    return t;
}

bool isMine(const Json& message, const Request& request) {
    return message.value("senderId", std::string()) == request.userId;
}

// The entry kept for a person in a reaction group or an event's attendance; `at` is the time of
// that act.
Json personOf(ServerContext& ctx, const std::string& userId, int64_t at) {
    return Json{{"userId", userId}, {"name", userName(ctx, userId)}, {"avatarUrl", nullptr}, {"atMs", at}};
}

// The stored message as one member sees it, and its push to the other members (defined
// with the poll and event handlers).
Json messageSeenBy(const Json& stored, const std::string& viewerId);
void pushUpdated(ServerContext& ctx, const WorkspaceState::ChatRecord& chat, const std::string& chatId,
                 const Json& stored, const std::string& actorId);

// Poll and event handlers answer with the message itself because pushUpdated leaves out the person
// who acted; this reply is how that device gets the new state.
Reply messageReply(const Json& message, const Request& request) {
    return Reply::json(200, messageSeenBy(message, request.userId));
}

// Tells the members of the chat (each as themselves) that a message's content changed, as
// "message.updated" with the whole message; `authorToo` includes the author, whose other
// devices then follow the change. The chat is marked for a reload from the oldest message
// ever changed in it (`recargaAt` changes with every change), so that a device that was
// closed meanwhile fetches the changed messages again at its next start.
void pushContentChange(ServerContext& ctx, WorkspaceState::ChatRecord& chat, const std::string& chatId,
                       const Json& message, const std::string& authorId, bool authorToo) {
    Json& map = *chat.map;
    const int64_t previous = map.value("recargaAt", int64_t(0));
    // Strictly increasing even when two changes share a millisecond or the clock steps back: with
    // 5000 stored and a clock at 5000, it becomes 5001. Otherwise a device could miss the second
    // change.
    map["recargaAt"] = std::max(now(ctx), previous + 1);
    const int64_t at = message.value("createdAtMs", int64_t(0));
    const auto desde = map.find("recargaDesde");
    // Only ever moves back in time. Changes to messages created at 300, 100 and 200 leave it at
    // 100, so one reload from there covers all three.
    if (desde == map.end() || !desde->is_number() || at < desde->get<int64_t>()) map["recargaDesde"] = at;
    for (const auto& member : chat.memberIds) {
        if (member == authorId && !authorToo) continue;
        ctx.sockets.push(Json{{"type", "message.updated"},
                              {"chatId", chatId},
                              {"payload", WorkspaceState::messageFor(message, member)}},
                         member);
    }
}

}  // namespace

// The text must have something besides spaces, but it is stored as sent, untrimmed. The author is
// included in the push, so their other devices show the edit as well.
static Reply editMessage(ServerContext& ctx, const Request& request) {
    auto t = target(ctx, request);
    if (t.failure) return *t.failure;
    const auto b = body(request);
    const auto text = b ? support::text(*b, "text") : std::nullopt;
    if (!text || QString::fromStdString(*text).trimmed().isEmpty())
        return badRequest(QStringLiteral("El texto no puede quedar vacío."));
    if (!isMine(*t.message, request)) return Reply::error(403, QStringLiteral("Solo podés editar tus mensajes."));
    if (t.message->value("deleted", false)) return Reply::error(409, QStringLiteral("El mensaje fue eliminado."));
    (*t.message)["text"] = *text;
    (*t.message)["edited"] = true;
    pushContentChange(ctx, *t.chat, request.param("chatId"), *t.message, request.userId, true);
    return ok();
}

// With scope "me" the message is hidden for this user alone, whoever wrote it, and the stored
// message stays as it was. With "all" only its sender may go on, and everyone is left with a
// tombstone.
static Reply deleteMessage(ServerContext& ctx, const Request& request) {
    auto t = target(ctx, request);
    if (t.failure) return *t.failure;
    const QString scope = request.query.queryItemValue(QStringLiteral("scope"));
    if (scope == QLatin1String("me")) {
        // Chat and message ids are joined by a newline into one key, the same form the stars use;
        // the two must stay alike if code is to compare them.
        extras(ctx).hiddenMessages[request.userId].insert(request.param("chatId") + "\n" + request.param("messageId"));
        return ok();
    }
    if (scope != QLatin1String("all")) return badRequest(QStringLiteral("\"scope\" es \"all\" o \"me\"."));
    if (!isMine(*t.message, request))
        return Reply::error(403, QStringLiteral("Solo podés eliminar tus mensajes para todos."));
    // The tombstone: the same message without its content.
    (*t.message)["deleted"] = true;
    (*t.message)["text"] = "";
    (*t.message)["type"] = "user";
    (*t.message)["mediaUrl"] = nullptr;
    // Erasing an absent key does nothing, so the kind of message need not be checked. Id, sender
    // and creation time remain, and the "deleted" mark makes later edits and pins answer 409.
    for (const char* key : {"poll", "event", "location", "contact"}) t.message->erase(key);
    // A deleted message is pinned no more: members who come later must not see it in the
    // pin bar (the others unpin it when they see the deletion).
    if (const auto pin = t.chat->map->find("pinnedMessage");
        pin != t.chat->map->end() && pin->is_object() &&
        pin->value("messageId", std::string()) == request.param("messageId"))
        t.chat->map->erase(pin);
    // Not to the author: the deleting device lets the message go from its cache.
    pushContentChange(ctx, *t.chat, request.param("chatId"), *t.message, request.userId, false);
    return ok();
}

// The address names no chat, so the message is searched for in all of the user's chats. A message
// from a chat they are not in is answered as nonexistent.
static Reply reportMessage(ServerContext& ctx, const Request& request) {
    const auto b = body(request);
    const auto reason = b ? text(*b, "reason") : std::nullopt;
    static const char* const reasons[] = {"spam", "acoso", "inapropiado", "otro"};
    if (!reason || std::none_of(std::begin(reasons), std::end(reasons), [&](const char* r) { return *reason == r; }))
        return badRequest(QStringLiteral("El motivo de la denuncia no es válido."));
    bool found = false;
    for (auto* chat : ctx.state.chatsOf(request.userId))
        if (findMessage(*chat, request.param("messageId"))) found = true;
    if (!found) return Reply::error(404, QStringLiteral("Ese mensaje no existe."));
    // `b` can be read here because `reason` came from it. "details" is kept as whatever JSON was
    // sent, or null when left out.
    extras(ctx).reports.push_back(Json{{"messageId", request.param("messageId")},
                                       {"userId", request.userId},
                                       {"reason", *reason},
                                       {"details", b->value("details", Json())}});
    return ok();
}

// Keeps each user to one reaction per message. Someone with a thumbs-up who sends a heart moves to
// the heart group; sending the heart again takes it away and leaves them with none.
static Reply reactToMessage(ServerContext& ctx, const Request& request) {
    auto t = target(ctx, request);
    if (t.failure) return *t.failure;
    const auto b = body(request);
    const auto emoji = b ? text(*b, "emoji") : std::nullopt;
    if (!emoji || emoji->empty()) return badRequest(QStringLiteral("Falta \"emoji\"."));
    // operator[] creates the key as null when the message has no reactions yet, which is why it is
    // turned into an array here and erased at the end if still empty.
    Json& reactions = (*t.message)["reactions"];
    if (!reactions.is_array()) reactions = Json::array();
    // The user's earlier reaction goes; the same emoji again only removes it.
    bool hadSame = false;
    for (auto& r : reactions) {
        auto& users = r["users"];
        // The size before and after shows whether the user was in this group. It has to be noticed
        // during the removal, because afterwards nothing tells a repeated emoji from a new one.
        const auto before = users.size();
        std::erase_if(users.get_ref<Json::array_t&>(), [&](const Json& u) { return u["userId"] == request.userId; });
        if (users.size() != before && r["emoji"] == *emoji) hadSame = true;
    }
    if (!hadSame) {
        Json* group = nullptr;
        for (auto& r : reactions)
            if (r["emoji"] == *emoji) group = &r;
        if (!group) {
            // `group` is taken after the push_back, which may move the array's elements; nothing
            // is added to or erased from the groups until it has been used.
            reactions.push_back(Json{{"emoji", *emoji}, {"users", Json::array()}, {"firstAtMs", now(ctx)}});
            group = &reactions.back();
        }
        (*group)["users"].push_back(personOf(ctx, request.userId, now(ctx)));
    }
    // Groups that lost their last user go, together with their `firstAtMs`; if the emoji comes
    // back later it starts a new group at the end.
    std::erase_if(reactions.get_ref<Json::array_t&>(), [](const Json& r) { return r["users"].empty(); });
    // Each group as the client reads it: its count and the ids beside the people.
    for (auto& r : reactions) {
        // Both fields are rebuilt from "users" each time, so "users" is the list to change and
        // these two just follow it.
        Json ids = Json::array();
        for (const auto& u : r["users"]) ids.push_back(u["userId"]);
        r["count"] = ids.size();
        r["userIds"] = std::move(ids);
    }
    if (reactions.empty()) t.message->erase("reactions");
    // A reaction goes to the other members as an update, but unlike an edit it does not mark the
    // chat for a reload.
    pushUpdated(ctx, *t.chat, request.param("chatId"), *t.message, request.userId);
    return ok();
}

namespace {

// Pins and stars tell the others at once: a pin goes to the other members of the chat, a
// star (the user's own) to the user's sockets, so that other devices follow.
void pushToOtherMembers(ServerContext& ctx, const WorkspaceState::ChatRecord& chat, const std::string& fromUserId,
                        const Json& frame) {
    // The person who acted gets no frame: their device learns the result from the reply to its own
    // request.
    for (const auto& member : chat.memberIds)
        if (member != fromUserId) ctx.sockets.push(frame, member);
}

void pushStar(ServerContext& ctx, const Request& request, bool starred, std::optional<int64_t> at) {
    Json payload = {
        {"chatId", request.param("chatId")}, {"messageId", request.param("messageId")}, {"starred", starred}};
    // The time is sent only with a new star; a removed one carries just "starred": false.
    if (at) payload["starredAt"] = *at;
    ctx.sockets.push(Json{{"type", "message.starred"}, {"chatId", request.param("chatId")}, {"payload", payload}},
                     request.userId);
}

// The rule the client applies before offering to pin: nobody in a broadcast list; in a group
// whose "adminsOnlyManage" is not false, only its owner and admins.
bool mayPin(const WorkspaceState::ChatRecord& chat, const std::string& userId) {
    const Json& map = *chat.map;
    if (map.value("isBroadcast", false)) return false;
    // A chat that is neither a broadcast list nor a group has no admins to ask, so any of its
    // members may pin.
    if (!map.value("isGroup", false)) return true;
    const auto openToAll = map.find("adminsOnlyManage");
    // Only an explicit false opens pinning to the whole group. A missing value, or one that is not
    // a boolean, counts as restricted.
    if (openToAll != map.end() && openToAll->is_boolean() && !openToAll->get<bool>()) return true;
    if (map.value("ownerId", std::string()) == userId) return true;
    return std::find(chat.adminIds.begin(), chat.adminIds.end(), userId) != chat.adminIds.end();
}

Reply pinRefused() { return Reply::error(403, QStringLiteral("Solo los administradores pueden fijar mensajes aquí.")); }

// The pin's preview, as the client writes it: "Sticker", else the text, else the kind.
std::string pinPreview(const Json& message) {
    // A type that is missing or not a string is read as "user", so such a message without text
    // ends up as "Mensaje". Text comes before the kind: a photo with a caption shows its caption,
    // and one whose text is only spaces shows "Foto".
    const auto typeIt = message.find("type");
    const std::string type = typeIt != message.end() && typeIt->is_string() ? typeIt->get<std::string>() : "user";
    if (type == "sticker") return "Sticker";
    const auto textIt = message.find("text");
    const QString text = textIt != message.end() && textIt->is_string()
                             ? QString::fromStdString(textIt->get<std::string>()).trimmed()
                             : QString();
    if (!text.isEmpty()) return text.toStdString();
    if (type == "image") return "Foto";
    if (type == "video") return "Video";
    if (type == "audio") return "Audio";
    if (type == "file") return "Archivo";
    return "Mensaje";
}

}  // namespace

// Starring a message again replaces the earlier time. The same `at` is stored, pushed and
// returned, so all the user's devices hold one value.
static Reply starMessage(ServerContext& ctx, const Request& request) {
    auto t = target(ctx, request);
    if (t.failure) return *t.failure;
    const int64_t at = now(ctx);
    extras(ctx).starredAt[request.userId][request.param("chatId") + "\n" + request.param("messageId")] = at;
    pushStar(ctx, request, true, at);
    return Reply::json(200, Json{{"starredAt", at}});
}

// The message must still be found, but it need not be starred: removing a star that isn't there
// also answers ok and sends the push.
static Reply unstarMessage(ServerContext& ctx, const Request& request) {
    auto t = target(ctx, request);
    if (t.failure) return *t.failure;
    extras(ctx).starredAt[request.userId].erase(request.param("chatId") + "\n" + request.param("messageId"));
    pushStar(ctx, request, false, std::nullopt);
    return ok();
}

// The message id comes in the body rather than the address, so target() does not serve here and
// the chat and message are looked up in separate steps. The right to pin is checked before the
// body is read.
static Reply pinMessage(ServerContext& ctx, const Request& request) {
    auto* chat = memberChat(ctx, request, request.param("chatId"));
    if (!chat) return noChat();
    if (!mayPin(*chat, request.userId)) return pinRefused();
    const auto b = body(request);
    const auto messageId = b ? text(*b, "messageId") : std::nullopt;
    const auto duration = b ? text(*b, "duration") : std::nullopt;
    if (!messageId) return badRequest(QStringLiteral("Falta \"messageId\"."));
    // Milliseconds, in 64 bits: 30 days are 2592000000, more than a 32-bit int holds. A missing
    // "duration" equals none of the texts and ends in the error.
    int64_t span = 0;
    if (duration == "24h")
        span = 24LL * 3600 * 1000;
    else if (duration == "7d")
        span = 7LL * 24 * 3600 * 1000;
    else if (duration == "30d")
        span = 30LL * 24 * 3600 * 1000;
    else
        return badRequest(QStringLiteral("El plazo es \"24h\", \"7d\" o \"30d\"."));
    const Json* message = findMessage(*chat, *messageId);
    if (!message) return Reply::error(404, QStringLiteral("Ese mensaje no existe."));
    // Deleted messages are refused here, just as deleting a pinned message removes its pin;
    // together they keep tombstones out of the pin bar.
    if (message->value("deleted", false) || message->value("type", "") == "system")
        return Reply::error(409, QStringLiteral("Ese mensaje no se puede fijar."));
    const int64_t at = now(ctx);
    // A snapshot taken now: editMessage does not touch it, so a later edit leaves the old preview
    // in the pin. A chat holds a single pin, and a new one replaces it whatever time it had left.
    Json pinned = {{"messageId", *messageId},
                   {"text", pinPreview(*message)},
                   {"expiresAt", at + span},
                   {"type", message->value("type", "user")},
                   {"sender", message->value("sender", "")},
                   {"pinnedBy", request.userId},
                   {"pinnedAt", at}};
    (*chat->map)["pinnedMessage"] = pinned;
    pushToOtherMembers(ctx, *chat, request.userId,
                       Json{{"type", "chat.pinned_message"},
                            {"chatId", request.param("chatId")},
                            {"payload", {{"pinnedMessage", pinned}}}});
    return Reply::json(200, Json{{"pinnedMessage", pinned}});
}

// Needs no message id because there is at most one pin. With nothing pinned it still answers ok,
// and the null in the push tells the others to clear theirs.
static Reply unpinMessage(ServerContext& ctx, const Request& request) {
    auto* chat = memberChat(ctx, request, request.param("chatId"));
    if (!chat) return noChat();
    if (!mayPin(*chat, request.userId)) return pinRefused();
    chat->map->erase("pinnedMessage");
    pushToOtherMembers(ctx, *chat, request.userId,
                       Json{{"type", "chat.pinned_message"},
                            {"chatId", request.param("chatId")},
                            {"payload", {{"pinnedMessage", nullptr}}}});
    return ok();
}

// Open to any member of the chat, not just the sender, and changes nothing.
static Reply messageReceipts(ServerContext& ctx, const Request& request) {
    auto t = target(ctx, request);
    if (t.failure) return *t.failure;
    return Reply::json(200, acuses::respuesta(ctx, *t.chat, *t.message));
}

namespace {

// The stored message as one member sees it (their own votes, answer and reaction).
Json messageSeenBy(const Json& stored, const std::string& viewerId) {
    return WorkspaceState::messageFor(stored, viewerId);
}

// A changed message goes as "message.updated" to the open sockets of the chat's other
// members, each seeing it as themselves.
void pushUpdated(ServerContext& ctx, const WorkspaceState::ChatRecord& chat, const std::string& chatId,
                 const Json& stored, const std::string& actorId) {
    // Unlike pushContentChange this leaves the chat's reload marks alone and always skips the
    // person who acted. Each member gets their own copy, since votes and answers look different to
    // each reader.
    for (const auto& member : chat.memberIds) {
        if (member == actorId) continue;
        ctx.sockets.push(
            Json{{"type", "message.updated"}, {"chatId", chatId}, {"payload", messageSeenBy(stored, member)}}, member);
    }
}

}  // namespace

// "optionIds" is the user's whole new choice and replaces the earlier one; an empty array
// withdraws the vote. All ids are checked before the poll is touched, so a refused request leaves
// it as it was.
static Reply votePoll(ServerContext& ctx, const Request& request) {
    auto t = target(ctx, request);
    if (t.failure) return *t.failure;
    if (!t.message->contains("poll") || !(*t.message)["poll"].is_object())
        return badRequest(QStringLiteral("Ese mensaje no es una encuesta."));
    Json& poll = (*t.message)["poll"];
    if (poll.value("closed", false)) return Reply::error(409, QStringLiteral("La encuesta está cerrada."));
    const auto b = body(request);
    // Without a body `ids` is an empty iterator; the test of `b` comes first in the next
    // condition, so it is never compared.
    const auto ids = b ? b->find("optionIds") : Json::const_iterator();
    if (!b || ids == b->end() || !ids->is_array()) return badRequest(QStringLiteral("Falta \"optionIds\"."));
    std::vector<std::string> chosen;
    for (const auto& id : *ids) {
        if (!id.is_string()) return badRequest(QStringLiteral("Las opciones son textos."));
        bool known = false;
        for (const auto& o : poll["options"]) known = known || o["id"] == id;
        if (!known) return badRequest(QStringLiteral("Esa opción no existe."));
        chosen.push_back(id.get<std::string>());
    }
    // Counts the ids as sent, so the same id twice is refused in a single-choice poll. In a
    // multiple one a repeated id adds one vote, because the loop below goes over the options.
    if (!poll.value("multiple", false) && chosen.size() > 1)
        return badRequest(QStringLiteral("Solo se elige una opción."));
    // A set, so that somebody who picked several options counts once: if one person picks two
    // options and another picks one, the counts add up to 3 but "totalVoters" is 2.
    std::set<std::string> voters;
    for (auto& o : poll["options"]) {
        auto& list = o["voters"];
        // The old vote goes before the new one is added; otherwise voting for the same option
        // again would list the user twice. The time of a kept choice is renewed too.
        std::erase_if(list.get_ref<Json::array_t&>(), [&](const Json& v) { return v["userId"] == request.userId; });
        if (std::find(chosen.begin(), chosen.end(), o["id"].get<std::string>()) != chosen.end())
            list.push_back(Json{{"userId", request.userId},
                                {"name", userName(ctx, request.userId)},
                                {"avatarUrl", nullptr},
                                {"votedAtMs", now(ctx)}});
        o["count"] = list.size();
        for (const auto& v : list) voters.insert(v.value("userId", ""));
    }
    poll["totalVoters"] = voters.size();
    // The stored poll carries no viewer; each copy sent carries its reader's own votes.
    poll["myVotes"] = Json::array();
    pushUpdated(ctx, *t.chat, request.param("chatId"), *t.message, request.userId);
    return messageReply(*t.message, request);
}

// A null "response" withdraws the answer, whereas a body without that key is refused. That is why
// the key's presence is tested apart from its value.
static Reply answerEvent(ServerContext& ctx, const Request& request) {
    auto t = target(ctx, request);
    if (t.failure) return *t.failure;
    if (!t.message->contains("event") || !(*t.message)["event"].is_object())
        return badRequest(QStringLiteral("Ese mensaje no es un evento."));
    Json& event = (*t.message)["event"];
    const auto b = body(request);
    if (!b || !b->contains("response")) return badRequest(QStringLiteral("Falta \"response\"."));
    const Json response = (*b)["response"];
    // Stays null for a withdrawn answer and reaches responderAsistencia as an empty optional.
    const char* list = nullptr;
    if (response == "yes")
        list = "going";
    else if (response == "no")
        list = "notGoing";
    else if (response == "maybe")
        list = "maybe";
    else if (!response.is_null())
        return badRequest(QStringLiteral("La respuesta es \"yes\", \"no\" o \"maybe\"."));
    // An event that nobody has answered may have no attendance yet; operator[] then gives null and
    // the three lists are started empty.
    Json& attendance = event["attendance"];
    if (!attendance.is_object())
        attendance = Json{{"going", Json::array()}, {"notGoing", Json::array()}, {"maybe", Json::array()}};
    // [contenido] The answer moves the member between the lists, "pending" included.
    responderAsistencia(attendance, personOf(ctx, request.userId, now(ctx)),
                        list ? std::optional<std::string>(list) : std::nullopt);
    // "mine" belongs to one reader, so it must not stay in the shared message, from which every
    // member's copy is made.
    attendance.erase("mine");
    pushUpdated(ctx, *t.chat, request.param("chatId"), *t.message, request.userId);
    return messageReply(*t.message, request);
}

// Only the sender may cancel or rewrite the event. If the body asks for both, the cancellation
// wins and the new event is ignored.
static Reply changeEvent(ServerContext& ctx, const Request& request) {
    auto t = target(ctx, request);
    if (t.failure) return *t.failure;
    if (!t.message->contains("event") || !(*t.message)["event"].is_object())
        return badRequest(QStringLiteral("Ese mensaje no es un evento."));
    if (!isMine(*t.message, request))
        return Reply::error(403, QStringLiteral("Solo quien creó el evento puede cambiarlo."));
    const auto b = body(request);
    if (!b) return badRequest(QStringLiteral("Falta el cuerpo del pedido."));
    if (flag(*b, "cancelled") == true) {
        (*t.message)["event"]["cancelled"] = true;
    } else if (b->contains("event") && (*b)["event"].is_object()) {
        // The new event replaces the old one whole, so any field the client leaves out is lost,
        // "cancelled" included. Attendance is the exception: the stored lists are carried over and
        // override any that were sent, so rewriting an event does not drop or forge answers.
        Json changed = (*b)["event"];
        if (!changed.value("title", Json()).is_string())
            return badRequest(QStringLiteral("El evento necesita un título."));
        if ((*t.message)["event"].contains("attendance")) changed["attendance"] = (*t.message)["event"]["attendance"];
        (*t.message)["event"] = changed;
    } else {
        return badRequest(QStringLiteral("Hace falta \"cancelled\": true o \"event\"."));
    }
    (*t.message)["edited"] = true;
    pushUpdated(ctx, *t.chat, request.param("chatId"), *t.message, request.userId);
    return messageReply(*t.message, request);
}

// Changes to messages: edits, deletions, reports, reactions, stars, pins, polls and events.
const Route kRutasDeMensajes[] = {
    {"PATCH", "/api/chats/<chatId>/messages/<messageId>", Access::Device, &editMessage},
    {"DELETE", "/api/chats/<chatId>/messages/<messageId>", Access::Device, &deleteMessage},
    {"POST", "/api/messages/<messageId>/report", Access::Device, &reportMessage},
    {"POST", "/api/chats/<chatId>/messages/<messageId>/react", Access::Device, &reactToMessage},
    {"POST", "/api/chats/<chatId>/messages/<messageId>/star", Access::Device, &starMessage},
    {"DELETE", "/api/chats/<chatId>/messages/<messageId>/star", Access::Device, &unstarMessage},
    {"POST", "/api/chats/<chatId>/pinned-message", Access::Device, &pinMessage},
    {"DELETE", "/api/chats/<chatId>/pinned-message", Access::Device, &unpinMessage},
    {"GET", "/api/chats/<chatId>/messages/<messageId>/receipts", Access::Device, &messageReceipts},
    {"POST", "/api/chats/<chatId>/messages/<messageId>/poll/vote", Access::Device, &votePoll},
    {"POST", "/api/chats/<chatId>/messages/<messageId>/event/rsvp", Access::Device, &answerEvent},
    {"PATCH", "/api/chats/<chatId>/messages/<messageId>/event", Access::Device, &changeEvent},
};

// The span points at the table above, which lasts as long as the program, so callers may keep it.
std::span<const Route> rutasDeMensajes() { return kRutasDeMensajes; }

}  // namespace tolvan::devserver::handlers
