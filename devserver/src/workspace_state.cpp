/*
 * Holds the workspace in plain containers, changes it, and renders it for one viewer or as a JSON
 * document. The operations that add users, tokens, invitations, chats or messages call touch(),
 * which runs the change listener; lookups, the id and time generators and fromJson do not.
 * Messages and chat maps are stored without anything that depends on who looks, and messageFor and
 * chatFor add those keys to a copy. toJson and fromJson mirror each other, so a field added to one
 * needs its counterpart in the other.
 */
#include "workspace_state.h"

#include "core/clock.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QRandomGenerator>
#include <QString>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <stdexcept>

namespace tolvan::devserver {
namespace {

// Written by toJson and compared for equality by fromJson, so raising it makes every document
// saved under the old number unreadable unless fromJson learns to convert it.
constexpr int kStateVersion = 1;

// Tokens are held and written only as digests, so that the state file gives no sessions away.
std::string tokenDigest(const std::string& token) {
    // Issuing, looking up and revoking all go through this one form (64 lowercase hex digits).
    // Another hash or encoding would leave the digests already saved without a match, signing
    // every device out.
    return QCryptographicHash::hash(QByteArray::fromStdString(token), QCryptographicHash::Sha256).toHex().toStdString();
}

// An element that is not a string throws, which fromJson relies on to refuse the document before
// it replaces anything.
std::vector<std::string> textList(const Json& list) {
    std::vector<std::string> out;
    for (const Json& v : list) out.push_back(v.get<std::string>());
    return out;
}

// A value that is not a string, including the null that callers pass for a missing key, gives an
// empty text, so callers need to test only for emptiness.
std::string trimmedText(const Json& v) {
    if (!v.is_string()) return {};
    const QString t = QString::fromStdString(v.get<std::string>()).trimmed();
    return t.toStdString();
}

// Takes seconds and gives m:ss, or h:mm:ss from one hour up: 65 becomes "1:05" and 3725 becomes
// "1:02:05". A fraction is cut off, and a missing, zero or negative duration gives an empty text,
// which previewLabel takes as "show no duration".
std::string audioDuration(const Json& v) {
    if (!v.is_number()) return {};
    const int64_t s = v.get<int64_t>();
    if (s <= 0) return {};
    char buf[32];
    if (s >= 3600) {
        std::snprintf(buf, sizeof buf, "%lld:%02lld:%02lld", static_cast<long long>(s / 3600),
                      static_cast<long long>((s / 60) % 60), static_cast<long long>(s % 60));
    } else {
        std::snprintf(buf, sizeof buf, "%lld:%02lld", static_cast<long long>(s / 60), static_cast<long long>(s % 60));
    }
    return buf;
}

using Acuses = std::map<std::string, std::map<std::string, WorkspaceState::Acuse>>;

// A receipt time that is not set is left out rather than written as null, because acusesFromJson
// converts whatever it finds under the key to a number and would throw on null.
Json acusesToJson(const Acuses& acuses) {
    Json out = Json::object();
    for (const auto& [messageId, porPersona] : acuses) {
        Json personas = Json::object();
        for (const auto& [userId, a] : porPersona) {
            Json acuse = Json::object();
            if (a.deliveredAt) acuse["deliveredAt"] = *a.deliveredAt;
            if (a.readAt) acuse["readAt"] = *a.readAt;
            personas[userId] = std::move(acuse);
        }
        out[messageId] = std::move(personas);
    }
    return out;
}

// The inverse of acusesToJson: a missing key leaves that time unset, while a time that is not a
// number throws and so makes fromJson refuse the whole document.
Acuses acusesFromJson(const Json& document) {
    Acuses out;
    if (!document.is_object()) throw std::runtime_error("acuses que no son un objeto");
    for (const auto& [messageId, personas] : document.items()) {
        auto& porPersona = out[messageId];
        for (const auto& [userId, a] : personas.items()) {
            WorkspaceState::Acuse acuse;
            if (a.contains("deliveredAt")) acuse.deliveredAt = a.at("deliveredAt").get<int64_t>();
            if (a.contains("readAt")) acuse.readAt = a.at("readAt").get<int64_t>();
            porPersona[userId] = acuse;
        }
    }
    return out;
}

}  // namespace

WorkspaceState::WorkspaceState(Clock& clock) : clock_(clock) {}
WorkspaceState::~WorkspaceState() = default;

// The reference points into a vector, so it holds only until the next addUser or fromJson; keep
// the user's id rather than the reference.
WorkspaceState::User& WorkspaceState::addUser(User user) {
    users_.push_back(std::move(user));
    touch();
    return users_.back();
}

const WorkspaceState::User* WorkspaceState::user(const std::string& id) const {
    for (const auto& u : users_) {
        if (u.id == id) return &u;
    }
    return nullptr;
}

WorkspaceState::User* WorkspaceState::user(const std::string& id) {
    for (auto& u : users_) {
        if (u.id == id) return &u;
    }
    return nullptr;
}

// The plain token exists only in the return value; the state keeps its digest, so a lost token
// cannot be read back, only replaced. Tokens are keyed by digest, so one user can hold several at
// once, one per device.
std::string WorkspaceState::issueToken(const std::string& userId) {
    quint32 words[8];  // 256 bits
    QRandomGenerator::system()->fillRange(words);
    std::string token;
    token.reserve(64);
    static const char* hex = "0123456789abcdef";
    for (quint32 w : words) {
        // Takes each word four bits at a time from the top, so 0x1A2B3C4D gives "1a2b3c4d" with
        // leading zeros kept; eight words give the 64 characters reserved above.
        for (int shift = 28; shift >= 0; shift -= 4) token.push_back(hex[(w >> shift) & 0xF]);
    }
    tokens_[tokenDigest(token)] = userId;
    touch();
    return token;
}

std::optional<std::string> WorkspaceState::userForToken(const std::string& token) const {
    if (token.empty()) return std::nullopt;
    const auto it = tokens_.find(tokenDigest(token));
    if (it == tokens_.end()) return std::nullopt;
    return it->second;
}

// True only when the token was held. The listener runs only then, so an unknown or empty token
// causes no needless save.
bool WorkspaceState::revokeToken(const std::string& token) {
    const bool known = !token.empty() && tokens_.erase(tokenDigest(token)) > 0;
    if (known) touch();
    return known;
}

// An invitation whose code is already held replaces the earlier one.
void WorkspaceState::addInvitation(Invitation invitation) {
    const std::string code = invitation.code;
    invitations_[code] = std::move(invitation);
    touch();
}

const WorkspaceState::Invitation* WorkspaceState::invitation(const std::string& code) const {
    const auto it = invitations_.find(code);
    return it == invitations_.end() ? nullptr : &it->second;
}

// Each record has its own allocation, so the pointers that chat() and chatsOf() return stay valid
// while more chats are added. They end when fromJson replaces the list.
WorkspaceState::ChatRecord& WorkspaceState::addChat(Json map, std::vector<std::string> memberIds,
                                                    std::vector<std::string> adminIds) {
    auto chat = std::make_unique<ChatRecord>();
    chat->map = std::make_shared<Json>(std::move(map));
    chat->memberIds = std::move(memberIds);
    chat->adminIds = std::move(adminIds);
    chats_.push_back(std::move(chat));
    touch();
    return *chats_.back();
}

WorkspaceState::ChatRecord* WorkspaceState::chat(const std::string& id) {
    for (auto& c : chats_) {
        if (c->map->value("id", std::string()) == id) return c.get();
    }
    return nullptr;
}

std::vector<WorkspaceState::ChatRecord*> WorkspaceState::chatsOf(const std::string& userId) {
    std::vector<ChatRecord*> out;
    for (auto& c : chats_) {
        if (isMember(*c, userId)) out.push_back(c.get());
    }
    return out;
}

bool WorkspaceState::isMember(const ChatRecord& chat, const std::string& userId) {
    return std::find(chat.memberIds.begin(), chat.memberIds.end(), userId) != chat.memberIds.end();
}

// One counter serves all prefixes, so the number alone is unique: after 41, newId("m") gives "m42"
// and the next id of any prefix ends in 43. The counter is saved with the state, which keeps ids
// from repeating after a restart.
std::string WorkspaceState::newId(const char* prefix) { return prefix + std::to_string(++counter_); }

// Strictly increasing even when the clock stands still or goes back: with the last stamp at 1000,
// a clock at 1000 or at 900 both give 1001. Message order can therefore rest on the time alone for
// stamps generated here.
int64_t WorkspaceState::nextTimestamp() {
    const int64_t now = clock_.now();
    lastTimestamp_ = std::max(now, lastTimestamp_ + 1);
    return lastTimestamp_;
}

// Formats in the local time zone of the server process, not in the timezone stored for a user.
std::string WorkspaceState::timeLabel(int64_t ms) {
    return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("HH:mm")).toStdString();
}

// The one-line text of a message for the chat list. Captions and titles are used trimmed, while
// file names and plain messages keep their text as it is.
std::string WorkspaceState::previewLabel(const Json& m) {
    const std::string type = m.value("type", std::string("user"));
    const std::string text = m.contains("text") && m["text"].is_string() ? m["text"].get<std::string>() : std::string();
    const std::string trimmed = trimmedText(m.value("text", Json()));
    // The bare word "Foto" counts as no caption, so it gives "[Imagen]", whereas " playa " gives
    // "[Imagen] playa". Videos treat "Video" the same way.
    if (type == "image") return trimmed.empty() || trimmed == "Foto" ? "[Imagen]" : "[Imagen] " + trimmed;
    if (type == "video") return trimmed.empty() || trimmed == "Video" ? "[Video]" : "[Video] " + trimmed;
    if (type == "audio") {
        const std::string d = audioDuration(m.value("duration", Json()));
        return d.empty() ? "🎤 Nota de voz" : "🎤 Nota de voz (" + d + ")";
    }
    if (type == "file") return "[Archivo: " + text + "]";
    if (type == "sticker") return "[Sticker]";
    if (type == "poll") {
        // The message text stands in for the question only when the poll map has no question key.
        std::string q = trimmed;
        if (m.contains("poll") && m["poll"].is_object() && m["poll"].contains("question"))
            q = trimmedText(m["poll"]["question"]);
        return "📊 Encuesta: " + q;
    }
    if (type == "contact") {
        std::string name;
        if (m.contains("contact") && m["contact"].is_object()) name = trimmedText(m["contact"].value("name", Json()));
        return name.empty() ? "👤 Contacto" : "👤 Contacto: " + name;
    }
    if (type == "event") {
        std::string title;
        bool cancelled = false;
        if (m.contains("event") && m["event"].is_object()) {
            title = trimmedText(m["event"].value("title", Json()));
            // Comparing with a JSON true instead of converting to bool means that a missing key or
            // a value of another type reads as not cancelled and does not throw.
            cancelled = m["event"].value("cancelled", Json()) == Json(true);
        }
        if (cancelled) return "📅 Evento cancelado: " + title;
        return title.empty() ? "📅 Evento" : "📅 Evento: " + title;
    }
    if (type == "location") {
        std::string address;
        if (m.contains("location") && m["location"].is_object())
            address = trimmedText(m["location"].value("address", Json()));
        return address.empty() ? "📍 Ubicación" : "📍 Ubicación: " + address;
    }
    // Reached by ordinary messages, which default to the type "user", and by any type not handled
    // above.
    return text;
}

const Json& WorkspaceState::appendMessage(ChatRecord& chat, Json message) {
    if (!message.contains("id")) message["id"] = newId("m");
    if (!message.contains("createdAtMs")) {
        message["createdAtMs"] = nextTimestamp();
    } else {
        // A time brought by the caller is kept as it is, but it lifts the floor for generated
        // ones: after a message at 5000, nextTimestamp gives at least 5001.
        lastTimestamp_ = std::max(lastTimestamp_, message["createdAtMs"].get<int64_t>());
    }
    const int64_t at = message["createdAtMs"].get<int64_t>();
    if (!message.contains("time")) message["time"] = timeLabel(at);
    if (!message.contains("status")) message["status"] = "sent";

    // The message map's key order as the client writes it; other keys follow.
    static const char* order[] = {"id",          "sender",    "text",           "type",       "time",
                                  "createdAtMs", "senderId",  "senderUsername", "isExternal", "mediaUrl",
                                  "duration",    "size",      "width",          "height",     "deleted",
                                  "edited",      "forwarded", "status",         "reactions",  "replyTo",
                                  "mentions",    "poll",      "contact",        "event",      "location"};
    Json ordered = Json::object();
    for (const char* key : order) {
        if (message.contains(key)) ordered[key] = message[key];
    }
    // Second pass for the keys outside the fixed list, so that an unfamiliar key is moved to the
    // end and not lost.
    for (auto it = message.begin(); it != message.end(); ++it) {
        if (!ordered.contains(it.key())) ordered[it.key()] = it.value();
    }

    // Both values are read here because the next step moves the map away.
    const std::string sender = ordered.value("senderId", std::string());
    const bool system = ordered.value("type", std::string()) == "system";
    chat.messages.push_back(std::move(ordered));
    const Json& stored = chat.messages.back();
    touch();

    // System messages are stored but leave the preview and the unread counts alone; chatFor skips
    // them in the same way when it looks for the last message.
    if (!system) {
        (*chat.map)["lastMessage"] = previewLabel(stored);
        (*chat.map)["lastMessageTime"] = stored["time"];
        (*chat.map)["lastMessageAtMs"] = at;
        (*chat.map)["lastMessageId"] = stored["id"];
        // A member without a count yet starts from 0. A message without a senderId counts as
        // unread for everyone whose id is not empty.
        for (const auto& member : chat.memberIds) {
            if (member != sender) ++chat.unread[member];
        }
    }
    // This reference points into the chat's message vector, so the next message appended to the
    // chat can invalidate it.
    return stored;
}

void WorkspaceState::touch() {
    if (changed_) changed_();
}

Json WorkspaceState::toJson() const {
    Json users = Json::array();
    for (const User& u : users_) {
        users.push_back(Json{{"id", u.id},
                             {"name", u.name},
                             {"username", u.username},
                             {"phone", u.phone},
                             {"info", u.info},
                             {"timezone", u.timezone}});
    }
    Json tokens = Json::object();
    for (const auto& [digest, userId] : tokens_) tokens[digest] = userId;
    Json invitations = Json::array();
    for (const auto& [code, inv] : invitations_) {
        invitations.push_back(Json{{"code", inv.code}, {"userId", inv.userId}, {"reaccess", inv.reaccess}});
    }
    Json chats = Json::array();
    for (const auto& c : chats_) {
        Json unread = Json::object();
        for (const auto& [userId, n] : c->unread) unread[userId] = n;
        chats.push_back(Json{{"map", *c->map},
                             {"memberIds", c->memberIds},
                             {"adminIds", c->adminIds},
                             {"messages", c->messages},
                             {"unread", std::move(unread)},
                             {"acuses", acusesToJson(c->acuses)}});
    }
    return Json{{"version", kStateVersion},
                {"users", std::move(users)},
                {"tokenDigests", std::move(tokens)},
                {"invitations", std::move(invitations)},
                {"chats", std::move(chats)},
                {"lastTimestamp", lastTimestamp_},
                {"counter", counter_}};
}

// Keys read with at() are required and throw when missing; those read with value() fall back to a
// default. A document without a version reads as 0 and is refused.
void WorkspaceState::fromJson(const Json& document) {
    if (!document.is_object() || document.value("version", 0) != kStateVersion) {
        throw std::runtime_error("versión de estado desconocida");
    }
    // Everything is read into new containers first: a document that fails half-way leaves
    // the held state as it was.
    std::vector<User> users;
    for (const Json& u : document.at("users")) {
        users.push_back(User{u.at("id").get<std::string>(), u.value("name", std::string()),
                             u.value("username", std::string()), u.value("phone", std::string()),
                             u.value("info", std::string()), u.value("timezone", std::string())});
    }
    std::map<std::string, std::string> tokens;
    for (const auto& [digest, userId] : document.at("tokenDigests").items()) tokens[digest] = userId.get<std::string>();
    std::map<std::string, Invitation> invitations;
    for (const Json& inv : document.at("invitations")) {
        Invitation i{inv.at("code").get<std::string>(), inv.at("userId").get<std::string>(),
                     inv.value("reaccess", true)};
        const std::string code = i.code;
        invitations[code] = std::move(i);
    }
    std::vector<std::unique_ptr<ChatRecord>> chats;
    for (const Json& c : document.at("chats")) {
        auto chat = std::make_unique<ChatRecord>();
        const Json& map = c.at("map");
        // chat() finds records by the id inside the map, so a chat without one could not be
        // reached.
        if (!map.is_object() || !map.contains("id")) throw std::runtime_error("chat sin id");
        chat->map = std::make_shared<Json>(map);
        chat->memberIds = textList(c.at("memberIds"));
        chat->adminIds = textList(c.at("adminIds"));
        for (const Json& m : c.at("messages")) {
            if (!m.is_object()) throw std::runtime_error("mensaje que no es un objeto");
            chat->messages.push_back(m);
        }
        for (const auto& [userId, n] : c.at("unread").items()) chat->unread[userId] = n.get<int>();
        // Files written before receipts were kept have none.
        if (const auto a = c.find("acuses"); a != c.end()) chat->acuses = acusesFromJson(*a);
        chats.push_back(std::move(chat));
    }
    // Read into locals because either line can still throw, and nothing held may have changed by
    // then.
    const int64_t lastTimestamp = document.at("lastTimestamp").get<int64_t>();
    const uint64_t counter = document.at("counter").get<uint64_t>();

    // From here on there are only moves and number assignments, which makes the replacement all or
    // nothing. Pointers and references to users, invitations and chats obtained before the call
    // are no longer valid.
    users_ = std::move(users);
    tokens_ = std::move(tokens);
    invitations_ = std::move(invitations);
    chats_ = std::move(chats);
    lastTimestamp_ = lastTimestamp;
    counter_ = counter;
}

namespace {

// Sets what is the viewer's own in a message as they see it: their votes of its poll, their
// answer to its event and their reaction.
void marcarLoPropio(Json& m, const std::string& viewerId) {
    // True when the list has an entry whose userId is the viewer's; anything that is not an array
    // holds nobody.
    auto holds = [&](const Json& people) {
        if (!people.is_array()) return false;
        return std::any_of(people.begin(), people.end(), [&](const Json& p) {
            return p.is_object() && p.value("userId", std::string()) == viewerId;
        });
    };
    if (m.contains("poll") && m["poll"].is_object()) {
        // Collects the ids of the options the viewer voted for. A poll without their vote gets an
        // empty list, not a missing key.
        Json mine = Json::array();
        for (const auto& option : m["poll"].value("options", Json::array()))
            if (option.is_object() && holds(option.value("voters", Json()))) mine.push_back(option.value("id", Json()));
        m["poll"]["myVotes"] = std::move(mine);
    }
    if (m.contains("event") && m["event"].is_object() && m["event"].contains("attendance") &&
        m["event"]["attendance"].is_object()) {
        Json& attendance = m["event"]["attendance"];
        // Stays null when the viewer has not answered. A viewer listed under "notGoing" gets "no";
        // if listed under several keys, the last one in the loop's order wins.
        Json mine;
        for (const auto& [key, answer] : {std::pair{"going", "yes"}, {"notGoing", "no"}, {"maybe", "maybe"}})
            if (holds(attendance.value(key, Json()))) mine = answer;
        attendance["mine"] = mine;
    }
    if (m.contains("reactions") && m["reactions"].is_array()) {
        Json mine;
        for (const auto& r : m["reactions"])
            if (r.is_object() && holds(r.value("users", Json()))) mine = r.value("emoji", Json());
        m["myReaction"] = mine;
    }
}

}  // namespace

Json WorkspaceState::messageFor(const Json& message, const std::string& viewerId) {
    Json out = Json::object();
    // Without the check for an empty viewer, a message that has no senderId would count as the
    // viewer's own, since both sides would be empty.
    const bool mine = !viewerId.empty() && message.value("senderId", std::string()) == viewerId;
    bool placed = false;
    for (auto it = message.begin(); it != message.end(); ++it) {
        out[it.key()] = it.value();
        if (it.key() == "createdAtMs") {
            out["isMe"] = mine;
            placed = true;
        }
    }
    // A message without a creation time still gets the key, at the end.
    if (!placed) out["isMe"] = mine;
    marcarLoPropio(out, viewerId);
    return out;
}

Json WorkspaceState::chatFor(const ChatRecord& chat, const std::string& viewerId) const {
    Json out = *chat.map;
    const bool isGroup = out.value("isGroup", false);
    const bool isSelf = out.value("isSelf", false);
    // In a direct chat the stored name is replaced by the other member's, so each side sees the
    // other. When that member has no user record, the stored name stays.
    if (!isGroup && !isSelf) {
        for (const auto& member : chat.memberIds) {
            if (member == viewerId) continue;
            if (const User* peer = user(member)) {
                out["name"] = peer->name;
                out["peerUserId"] = peer->id;
            }
        }
    }
    const auto unread = chat.unread.find(viewerId);
    out["unreadCount"] = unread == chat.unread.end() ? 0 : unread->second;
    // The tick of an own last message; the preview of a last message edited or deleted since
    // it came, worded as the client words it.
    out["lastMessageIsMine"] = false;
    // Removed first so that a status appears only when the code below finds that the last message
    // is the viewer's own.
    out.erase("lastMessageStatus");
    // Walks back from the newest message, past system messages, and stops at the first other one.
    for (auto it = chat.messages.rbegin(); it != chat.messages.rend(); ++it) {
        if (it->value("type", std::string()) == "system") continue;
        const bool mine = it->value("senderId", std::string()) == viewerId;
        if (it->value("deleted", false)) {
            // The wording depends on the viewer, so it goes into this copy and not into the shared
            // chat map. A deleted message also ends the search without a tick, even for its
            // sender.
            out["lastMessage"] = mine ? "Eliminaste este mensaje" : "Se eliminó este mensaje";
            break;
        }
        if (it->value("edited", false)) out["lastMessage"] = previewLabel(*it);
        if (mine) {
            out["lastMessageIsMine"] = true;
            out["lastMessageStatus"] = it->value("status", std::string("sent"));
        }
        break;
    }
    Json members = Json::array();
    for (const auto& id : chat.memberIds) {
        const User* u = user(id);
        // A member id without a user record is left out of the list shown, though it stays in
        // memberIds.
        if (!u) continue;
        const bool admin = std::find(chat.adminIds.begin(), chat.adminIds.end(), id) != chat.adminIds.end();
        members.push_back(Json{{"id", u->id}, {"name", u->name}, {"username", u->username}, {"isAdmin", admin}});
    }
    out["members"] = std::move(members);
    return out;
}

}  // namespace tolvan::devserver
