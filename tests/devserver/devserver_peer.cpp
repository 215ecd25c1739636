/*
 * Turns the socket's signals into a queue of frames and three flags, which the waiting methods
 * poll through waitUntil until a condition holds or time runs out. Frames are queued from
 * construction on, so one that arrives between two calls is still there for the next.
 */
#include "devserver/devserver_peer.h"

#include "support/run_task.h"

#include <QElapsedTimer>
#include <QNetworkProxy>
#include <QWebSocket>
#include <nlohmann/json.hpp>

namespace tolvan::test {

DevServerPeer::DevServerPeer() : socket_(std::make_unique<QWebSocket>()) {
    socket_->setProxy(QNetworkProxy::NoProxy);
    QObject::connect(socket_.get(), &QWebSocket::textMessageReceived, [this](const QString& text) {
        // Text that is not JSON is kept as a JSON string, so it still takes its place in the
        // order.
        frames_.push_back(tryParseJson(text.toStdString()).value_or(Json(text.toStdString())));
    });
    QObject::connect(socket_.get(), &QWebSocket::connected, [this] { connected_ = true; });
    QObject::connect(socket_.get(), &QWebSocket::disconnected, [this] { disconnected_ = true; });
    // Emitted when a close frame arrives, not when the connection is simply cut.
    QObject::connect(socket_.get(), &QWebSocket::aboutToClose, [this] { closeFrame_ = true; });
}

DevServerPeer::~DevServerPeer() {
    // Drops the signal handlers, which capture this, before abort() can fire them on a peer being
    // destroyed.
    socket_->disconnect();
    socket_->abort();
}

bool DevServerPeer::open(const QUrl& url, int timeoutMs) {
    socket_->open(url);
    // A refused handshake ends the wait early through disconnected_.
    return waitUntil([this] { return connected_ || disconnected_; }, timeoutMs) && connected_;
}

void DevServerPeer::send(const Json& frame) { socket_->sendTextMessage(QString::fromStdString(encodeJson(frame))); }

void DevServerPeer::close() { socket_->close(); }

Json DevServerPeer::next(int timeoutMs) {
    if (!waitUntil([this] { return !frames_.empty(); }, timeoutMs)) return nullptr;
    Json frame = std::move(frames_.front());
    frames_.pop_front();
    return frame;
}

Json DevServerPeer::nextOfType(const std::string& type, int timeoutMs) {
    QElapsedTimer elapsed;
    elapsed.start();
    while (elapsed.elapsed() < timeoutMs) {
        Json frame = next(int(timeoutMs - elapsed.elapsed()));
        if (frame.is_null()) break;
        // value() throws on anything but an object, hence the check first.
        if (frame.is_object() && frame.value("type", std::string()) == type) return frame;
    }
    return nullptr;
}

bool DevServerPeer::waitClosed(int timeoutMs) {
    return waitUntil([this] { return disconnected_; }, timeoutMs);
}

int DevServerPeer::closeCode() const { return int(socket_->closeCode()); }

}  // namespace tolvan::test
