#pragma once

// A WebSocket client for tests that plays a person on the dev server's /ws: it sends
// frames and keeps every frame it receives, in order.

#include "core/json.h"

#include <QUrl>

#include <deque>
#include <memory>
#include <string>

class QWebSocket;

namespace tolvan::test {

class DevServerPeer {
public:
    DevServerPeer();
    ~DevServerPeer();
    DevServerPeer(const DevServerPeer&) = delete;
    DevServerPeer& operator=(const DevServerPeer&) = delete;

    // Opens the socket (DevServer::wsUrl(token)); true once the handshake completed.
    bool open(const QUrl& url, int timeoutMs = 5000);
    void send(const Json& frame);
    void close();

    // The next frame received, or null when none came in time.
    Json next(int timeoutMs = 5000);
    // The next frame of a type, dropping the others before it; null when none came.
    Json nextOfType(const std::string& type, int timeoutMs = 5000);

    bool waitClosed(int timeoutMs = 5000);
    bool isConnected() const { return connected_ && !disconnected_; }
    int closeCode() const;
    // A close frame came from the server (false when the connection was simply cut).
    bool gotCloseFrame() const { return closeFrame_; }

private:
    std::unique_ptr<QWebSocket> socket_;
    std::deque<Json> frames_;
    bool connected_ = false;
    bool disconnected_ = false;
    bool closeFrame_ = false;
};

}  // namespace tolvan::test
