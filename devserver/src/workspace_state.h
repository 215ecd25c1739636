#pragma once

#include "core/json.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tolvan {
class Clock;
}

namespace tolvan::devserver {

// The in-memory workspace of the dev server: users, device tokens, invitations, chats
// with their members, messages and tasks. It can be written to and read back from a JSON
// document (see StateFile); device tokens are kept only as SHA-256 digests.
class WorkspaceState {
public:
    struct User {
        std::string id;
        std::string name;
        std::string username;
        std::string phone;
        std::string info;
        std::string timezone;
    };

    struct Invitation {
        std::string code;
        std::string userId;  // the member it signs in
        bool reaccess = true;
    };

    struct Acuse {
        std::optional<int64_t> deliveredAt;
        std::optional<int64_t> readAt;
    };

    struct ChatRecord {
        std::shared_ptr<Json> map;  // chat-map keys (no "messages"; "members" are written per view)
        std::vector<std::string> memberIds;
        std::vector<std::string> adminIds;
        std::vector<Json> messages;         // oldest first, stored without viewer-dependent keys
        std::map<std::string, int> unread;  // per user
        // Per-person receipts of the messages sent live (acuses.h): message id -> recipient
        // -> when it reached one of their devices and when they read it.
        std::map<std::string, std::map<std::string, Acuse>> acuses;
    };

    explicit WorkspaceState(Clock& clock);
    ~WorkspaceState();

    Clock& clock() { return clock_; }

    // Users.
    User& addUser(User user);
    const User* user(const std::string& id) const;
    User* user(const std::string& id);
    const std::vector<User>& users() const { return users_; }

    // Device tokens: random, at least 128 bits, never logged; only their digests are held.
    std::string issueToken(const std::string& userId);
    std::optional<std::string> userForToken(const std::string& token) const;
    bool revokeToken(const std::string& token);

    // Invitations.
    void addInvitation(Invitation invitation);
    const Invitation* invitation(const std::string& code) const;

    // Chats.
    ChatRecord& addChat(Json map, std::vector<std::string> memberIds, std::vector<std::string> adminIds = {});
    ChatRecord* chat(const std::string& id);
    std::vector<ChatRecord*> chatsOf(const std::string& userId);
    static bool isMember(const ChatRecord& chat, const std::string& userId);

    // Stores a message in a chat: gives it a server id (when it has none), a creation time
    // later than every earlier one (when it has none), the time label and status, and
    // updates the chat's preview and the other members' unread counts. Returns the stored map.
    const Json& appendMessage(ChatRecord& chat, Json message);
    // The message as `viewerId` sees it ("isMe" filled in after "createdAtMs").
    static Json messageFor(const Json& message, const std::string& viewerId);
    // The chat map as `viewerId` sees it (direct chats named after the other member).
    Json chatFor(const ChatRecord& chat, const std::string& viewerId) const;

    std::string newId(const char* prefix);
    int64_t nextTimestamp();
    static std::string timeLabel(int64_t ms);
    static std::string previewLabel(const Json& message);

    // Called after a change that should outlive the process (see touch()).
    void setChangeListener(std::function<void()> listener) { changed_ = std::move(listener); }
    // Tells the listener that the state changed. The state's own operations call it;
    // handlers that change chat maps in place are covered by the server, which calls it
    // after every request that may change something.
    void touch();

    // The whole state as one JSON document, and back. fromJson replaces everything held
    // and throws std::exception on a document it cannot read (the state is then unchanged).
    Json toJson() const;
    void fromJson(const Json& document);

private:
    Clock& clock_;
    std::vector<User> users_;
    std::map<std::string, std::string> tokens_;  // SHA-256 of the token (hex) -> user id
    std::map<std::string, Invitation> invitations_;
    std::vector<std::unique_ptr<ChatRecord>> chats_;
    int64_t lastTimestamp_ = 0;
    uint64_t counter_ = 0;
    std::function<void()> changed_;
};

}  // namespace tolvan::devserver
