#pragma once

// Per-person receipts of the messages that go out live: whom each message was for, when it
// reached one of their devices (pushed to an open socket, or fetched with the chat's
// messages) and when they read the chat. Each step is told to the sender's sockets as
// "message.receipt" with the ids it concerns, and GET .../receipts answers from them. Once
// every member a message was for got it (read it), the message's own status becomes
// "delivered" ("read") and the sender hears "message.delivered" ("message.read").
// Messages that were stored without going out live (the seed) have no record: everyone
// shows without data for them.

#include "core/json.h"
#include "workspace_state.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace tolvan::devserver {

class ServerContext;
class SocketHub;

namespace acuses {

// Message ids by the sender they belong to.
using PorRemitente = std::map<std::string, std::vector<std::string>>;

// A message that goes out now is for every member of the chat but its sender; it has
// reached none of them yet. System messages and messages without a sender have no record.
void anotarDestinatarios(WorkspaceState::ChatRecord& chat, const Json& stored);

// One of `userId`'s devices got these messages at `at`: the ones that reach that person for
// the first time, by sender.
PorRemitente anotarEntrega(WorkspaceState::ChatRecord& chat, const std::vector<const Json*>& mensajes,
                           const std::string& userId, int64_t at);

// `userId` read the chat at `at`: every message meant for them that they had not read yet
// (reached now too when it had not), by sender.
PorRemitente anotarLectura(WorkspaceState::ChatRecord& chat, const std::string& userId, int64_t at);

// Tells each sender's sockets which of their messages `userId` got ("delivered") or read
// ("read") at `at` ("message.receipt"). The messages that every member they were for has now
// got (or read) take that status, and their senders are told so too ("message.delivered",
// "message.read"): their ticks rise.
void avisar(SocketHub& sockets, WorkspaceState::ChatRecord& chat, const std::string& chatId,
            const PorRemitente& porRemitente, const std::string& userId, const char* status, int64_t at);

// The receipts answer of one message: "messageId", "sentAt" and one recipient per member but
// the sender (in member order), then the people who left the chat since it was sent.
Json respuesta(ServerContext& ctx, const WorkspaceState::ChatRecord& chat, const Json& message);

}  // namespace acuses
}  // namespace tolvan::devserver
