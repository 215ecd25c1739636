#include "workspace_state.h"

#include "core/clock.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QString>
#include <nlohmann/json.hpp>

#include <algorithm>

namespace tolvan::devserver {
namespace {

std::string trimmedText(const Json& v) {
    if (!v.is_string()) return {};
    const QString t = QString::fromStdString(v.get<std::string>()).trimmed();
    return t.toStdString();
}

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

}  // namespace

WorkspaceState::WorkspaceState(Clock& clock) : clock_(clock) {}
WorkspaceState::~WorkspaceState() = default;

WorkspaceState::User& WorkspaceState::addUser(User user) {
    users_.push_back(std::move(user));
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

std::string WorkspaceState::issueToken(const std::string& userId) {
    quint32 words[8];  // 256 bits
    QRandomGenerator::system()->fillRange(words);
    std::string token;
    token.reserve(64);
    static const char* hex = "0123456789abcdef";
    for (quint32 w : words) {
        for (int shift = 28; shift >= 0; shift -= 4) token.push_back(hex[(w >> shift) & 0xF]);
    }
    tokens_[token] = userId;
    return token;
}

std::optional<std::string> WorkspaceState::userForToken(const std::string& token) const {
    if (token.empty()) return std::nullopt;
    const auto it = tokens_.find(token);
    if (it == tokens_.end()) return std::nullopt;
    return it->second;
}

bool WorkspaceState::revokeToken(const std::string& token) { return tokens_.erase(token) > 0; }

void WorkspaceState::addInvitation(Invitation invitation) {
    const std::string code = invitation.code;
    invitations_[code] = std::move(invitation);
}

const WorkspaceState::Invitation* WorkspaceState::invitation(const std::string& code) const {
    const auto it = invitations_.find(code);
    return it == invitations_.end() ? nullptr : &it->second;
}

WorkspaceState::ChatRecord& WorkspaceState::addChat(Json map, std::vector<std::string> memberIds,
                                                    std::vector<std::string> adminIds) {
    auto chat = std::make_unique<ChatRecord>();
    chat->map = std::make_shared<Json>(std::move(map));
    chat->memberIds = std::move(memberIds);
    chat->adminIds = std::move(adminIds);
    chats_.push_back(std::move(chat));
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

std::string WorkspaceState::newId(const char* prefix) { return prefix + std::to_string(++counter_); }

int64_t WorkspaceState::nextTimestamp() {
    const int64_t now = clock_.now();
    lastTimestamp_ = std::max(now, lastTimestamp_ + 1);
    return lastTimestamp_;
}

std::string WorkspaceState::timeLabel(int64_t ms) {
    return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("HH:mm")).toStdString();
}

std::string WorkspaceState::previewLabel(const Json& m) {
    const std::string type = m.value("type", std::string("user"));
    const std::string text = m.contains("text") && m["text"].is_string() ? m["text"].get<std::string>() : std::string();
    const std::string trimmed = trimmedText(m.value("text", Json()));
    if (type == "image") return trimmed.empty() || trimmed == "Foto" ? "[Imagen]" : "[Imagen] " + trimmed;
    if (type == "video") return trimmed.empty() || trimmed == "Video" ? "[Video]" : "[Video] " + trimmed;
    if (type == "audio") {
        const std::string d = audioDuration(m.value("duration", Json()));
        return d.empty() ? "🎤 Nota de voz" : "🎤 Nota de voz (" + d + ")";
    }
    if (type == "file") return "[Archivo: " + text + "]";
    if (type == "sticker") return "[Sticker]";
    if (type == "poll") {
        std::string q = trimmed;
        if (m.contains("poll") && m["poll"].is_object() && m["poll"].contains("question")) q = trimmedText(m["poll"]["question"]);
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
            cancelled = m["event"].value("cancelled", Json()) == Json(true);
        }
        if (cancelled) return "📅 Evento cancelado: " + title;
        return title.empty() ? "📅 Evento" : "📅 Evento: " + title;
    }
    if (type == "location") {
        std::string address;
        if (m.contains("location") && m["location"].is_object()) address = trimmedText(m["location"].value("address", Json()));
        return address.empty() ? "📍 Ubicación" : "📍 Ubicación: " + address;
    }
    return text;
}

const Json& WorkspaceState::appendMessage(ChatRecord& chat, Json message) {
    if (!message.contains("id")) message["id"] = newId("m");
    if (!message.contains("createdAtMs")) {
        message["createdAtMs"] = nextTimestamp();
    } else {
        lastTimestamp_ = std::max(lastTimestamp_, message["createdAtMs"].get<int64_t>());
    }
    const int64_t at = message["createdAtMs"].get<int64_t>();
    if (!message.contains("time")) message["time"] = timeLabel(at);
    if (!message.contains("status")) message["status"] = "sent";

    // The message map's key order as the client writes it; other keys follow.
    static const char* order[] = {"id",        "sender",      "text",        "type",           "time",
                                  "createdAtMs", "senderId",  "senderUsername", "isExternal", "mediaUrl",
                                  "duration",  "size",        "width",       "height",         "deleted",
                                  "edited",    "forwarded",   "status",      "reactions",      "replyTo",
                                  "mentions",  "poll",        "contact",     "event",          "location"};
    Json ordered = Json::object();
    for (const char* key : order) {
        if (message.contains(key)) ordered[key] = message[key];
    }
    for (auto it = message.begin(); it != message.end(); ++it) {
        if (!ordered.contains(it.key())) ordered[it.key()] = it.value();
    }

    const std::string sender = ordered.value("senderId", std::string());
    const bool system = ordered.value("type", std::string()) == "system";
    chat.messages.push_back(std::move(ordered));
    const Json& stored = chat.messages.back();

    if (!system) {
        (*chat.map)["lastMessage"] = previewLabel(stored);
        (*chat.map)["lastMessageTime"] = stored["time"];
        (*chat.map)["lastMessageAtMs"] = at;
        (*chat.map)["lastMessageId"] = stored["id"];
        for (const auto& member : chat.memberIds) {
            if (member != sender) ++chat.unread[member];
        }
    }
    return stored;
}

Json WorkspaceState::messageFor(const Json& message, const std::string& viewerId) {
    Json out = Json::object();
    const bool mine = !viewerId.empty() && message.value("senderId", std::string()) == viewerId;
    bool placed = false;
    for (auto it = message.begin(); it != message.end(); ++it) {
        out[it.key()] = it.value();
        if (it.key() == "createdAtMs") {
            out["isMe"] = mine;
            placed = true;
        }
    }
    if (!placed) out["isMe"] = mine;
    return out;
}

Json WorkspaceState::chatFor(const ChatRecord& chat, const std::string& viewerId) const {
    Json out = *chat.map;
    const bool isGroup = out.value("isGroup", false);
    const bool isSelf = out.value("isSelf", false);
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
    // The tick of an own last message.
    out["lastMessageIsMine"] = false;
    out.erase("lastMessageStatus");
    for (auto it = chat.messages.rbegin(); it != chat.messages.rend(); ++it) {
        if (it->value("type", std::string()) == "system") continue;
        if (it->value("senderId", std::string()) == viewerId) {
            out["lastMessageIsMine"] = true;
            out["lastMessageStatus"] = it->value("status", std::string("sent"));
        }
        break;
    }
    Json members = Json::array();
    for (const auto& id : chat.memberIds) {
        const User* u = user(id);
        if (!u) continue;
        const bool admin = std::find(chat.adminIds.begin(), chat.adminIds.end(), id) != chat.adminIds.end();
        members.push_back(Json{{"id", u->id}, {"name", u->name}, {"username", u->username}, {"isAdmin", admin}});
    }
    out["members"] = std::move(members);
    return out;
}

}  // namespace tolvan::devserver
