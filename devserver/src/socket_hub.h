#pragma once

#include "core/json.h"

#include <QObject>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QWebSocket;

namespace tolvan::devserver {

class ControlPanel;
class WorkspaceState;

// The open real-time sockets: who owns each one, what comes in on them ("ping",
// "message.send", "typing") and what the server pushes out. A person is online while one of
// their sockets is open; the first to open and the last to close are told to the others as
// "presence".
class SocketHub : public QObject {
    Q_OBJECT
public:
    static constexpr int kRevokedCloseCode = 4401;

    SocketHub(WorkspaceState& state, ControlPanel& control, QObject* parent = nullptr);
    ~SocketHub() override;

    // Takes a socket that completed its handshake; `token` comes from its query.
    void adopt(std::unique_ptr<QWebSocket> socket);

    // Sends a frame to every open socket of a user (or of everyone when userId is empty).
    // Stalled sockets get nothing. Returns how many sockets it went to.
    int push(const Json& frame, const std::string& userId = {});
    // Pushes a stored message of a chat as "message.new" to the open sockets of its members
    // (with the sender's temporary id when given). Returns how many sockets it went to.
    int entregarMensajeNuevo(const std::string& chatId, const Json& stored, const Json* clientTempId = nullptr);
    // Closes the sockets of one token with a code (4401 after a revocation).
    int closeToken(const std::string& token, int code, const QString& reason);
    int closeAll(int code, const QString& reason);
    // Aborts every connection without a close frame.
    int dropAll();
    // Stalled sockets answer nothing (not even "ping") and get no pushes until released.
    int stallAll();
    // Muted sockets are heard (their frames are handled, sends stored) but get nothing
    // back, not even their own confirmations, until released.
    int muteAll();
    void releaseAll();
    int openCount() const;
    // Whether the user has an open socket: they are online.
    bool enLinea(const std::string& userId) const;

private:
    struct Connection;
    void onText(Connection* connection, const QString& text);
    void handleSend(Connection& connection, const Json& frame);
    void handleTyping(Connection& connection, const Json& frame);
    void sendTo(Connection& connection, const Json& frame);
    void forget(Connection* connection);
    // Tells everyone else that the user came online or went offline ("presence").
    void avisarPresencia(const std::string& userId, bool online);
    std::vector<QWebSocket*> socketsWhere(const std::function<bool(const Connection&)>& pick) const;

    WorkspaceState& state_;
    ControlPanel& control_;
    std::vector<std::unique_ptr<Connection>> connections_;
};

}  // namespace tolvan::devserver
