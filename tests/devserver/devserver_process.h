#pragma once

// Starts tolvan-devserver for a test, on a free loopback port with its control interface,
// and talks to it: sign-in with the demo invitation, plain HTTP calls and the control
// helpers that make the server misbehave.

#include "core/json.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>
#include <utility>
#include <vector>

class QProcess;
class QNetworkAccessManager;

namespace tolvan::test {

class DevServer {
public:
    struct Options {
        quint16 port = 0;       // 0: any free port
        QString seed = "demo";  // "demo" or "empty"
        bool testMode = true;   // --test (control interface)
        // --state FILE: the workspace is kept in this file, so that restart() goes on with
        // the same people, device tokens, chats and messages. Empty: in memory only.
        QString stateFile;
        QStringList extraArguments;
    };

    struct Session {
        QString token;
        QString userId;
        QString username;
    };

    struct Response {
        int status = 0;  // 0: no HTTP answer (connection refused, time-out)
        QByteArray body;
        QString networkError;
        Json json() const;  // the body as JSON (throws when it is not JSON)
    };

    // The invitation code of the demo workspace and the user it signs in.
    static constexpr const char* kDemoInvitation = "DEMO-2026";
    static constexpr const char* kDemoUserId = "u-demo";
    // A second person of the demo workspace (Contacto H.), for conversations.
    static constexpr const char* kPeerInvitation = "DEMO-2026-H";
    static constexpr const char* kPeerUserId = "u-contacto-h";

    DevServer();
    explicit DevServer(Options options);
    ~DevServer();  // ends the process if it still runs (SIGTERM, then SIGKILL)
    DevServer(const DevServer&) = delete;
    DevServer& operator=(const DevServer&) = delete;

    // Starts the process and waits for its "listening" line. False when it did not come up
    // in time (see lastError()).
    bool start(int timeoutMs = 10000);
    // SIGTERM, then waits for the exit.
    void stop();
    // Stops (SIGTERM, so the server writes its state file) and starts again on the same
    // port. The workspace starts over unless Options::stateFile is set.
    bool restart();
    // SIGSTOP / SIGCONT: the server stops answering anything while paused.
    void pause();
    void resume();
    bool isRunning() const;
    // Exit code of the last run that ended normally (not by a signal it did not handle), else -1.
    int exitCode() const;
    QString lastError() const { return lastError_; }

    quint16 port() const { return port_; }
    QString baseUrl() const;                 // "http://127.0.0.1:<port>"
    QUrl wsUrl(const QString& token) const;  // "ws://127.0.0.1:<port>/ws?token=<token>"

    // Claims the demo invitation: a fresh device token for the demo user.
    Session signInDemo();
    // Claims any invitation (kPeerInvitation for the second person).
    Session signIn(const QString& invitationCode);

    // One HTTP request; waits for the answer (up to timeoutMs).
    Response request(const QByteArray& method, const QString& path, const QByteArray& body = {},
                     const QString& token = {}, const QByteArray& contentType = "application/json",
                     int timeoutMs = 10000);
    Response get(const QString& path, const QString& token = {});
    Response post(const QString& path, const Json& body, const QString& token = {});

    // Control interface (needs --test). Each returns the control call's answer.
    Response failNext(const QString& path, int status, int count = 1, const Json* body = nullptr,
                      const QString& method = {});
    Response delayNext(const QString& path, int ms, int count = 1, const QString& method = {});
    Response dropSockets();
    Response refuseSockets(bool refuse);
    Response closeSockets(int code, const QString& reason = {});
    Response stallSockets();
    Response muteSockets();  // heard, but nothing is sent back to them
    Response releaseSockets();
    Response push(const Json& frame, const QString& userId = {});  // empty userId: everyone
    Response revoke(const QString& token);
    // Starts a flood of texts from a member into a chat (see the devserver README);
    // floodState() tells how far it got.
    Response flood(const QString& chatId, const QString& senderId, int perSecond, double seconds);
    Json floodState();
    Json received();  // {"requests": [...], "frames": [...]}
    Response reset();

private:
    bool launch(quint16 port, int timeoutMs);

    Options options_;
    std::unique_ptr<QProcess> process_;
    std::unique_ptr<QNetworkAccessManager> network_;
    quint16 port_ = 0;
    QString lastError_;
};

}  // namespace tolvan::test
