/*
 * Puts a QWebSocket behind the WsChannel interface, turning its signals into the handlers given to
 * listen(). The flag connectedOnce_ decides how a failure is told: as readyFailed before the
 * handshake succeeds, and as error or done afterwards. The close code is stored before done runs,
 * so the receiver can ask for it there. The channel and its socket have separate lifetimes: the
 * destructor cuts the signals and leaves the socket to delete itself.
 */
#include "core/net/ws_channel.h"

#include "core/log.h"
#include "core/net/input_limits.h"

#include <QAbstractSocket>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QWebSocket>

#include <stdexcept>

namespace tolvan {
namespace {

class QtWsChannel final : public WsChannel {
public:
    explicit QtWsChannel(const QUrl& url) : url_(url), socket_(new QWebSocket()) {
        // No honest message comes near this size. Qt closes the connection (code 1009) as soon
        // as a frame header or the fragments received so far pass it, before buffering more.
        socket_->setMaxAllowedIncomingFrameSize(kMaxJsonTextBytes);
        socket_->setMaxAllowedIncomingMessageSize(kMaxJsonTextBytes);
    }

    ~QtWsChannel() override {
        QWebSocket* socket = socket_;
        // These lambdas hold the channel but are tied to the socket, which may live longer, so
        // they must be cut by hand.
        for (const auto& c : connections_) QObject::disconnect(c);
        // The socket outlives the channel until its close handshake ends, so that the close
        // frame goes out; a later failure is only logged.
        if (socket->state() == QAbstractSocket::UnconnectedState) {
            // Deletion is deferred because the channel may be dropped from inside one of the
            // socket's own signals.
            socket->deleteLater();
            return;
        }
        QObject::connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), socket,
                         [socket](QAbstractSocket::SocketError) {
                             logLine("ws", QStringLiteral("error al cerrar: ") + socket->errorString());
                         });
        // Bounds the wait when the other side never finishes the close. The socket is the timer's
        // context, so an earlier deletion also ends the timer.
        QTimer::singleShot(5000, socket, &QObject::deleteLater);
    }

    void listen(Handlers handlers) override {
        // Handlers and signals are in place before open() at the end, so no event can be missed.
        handlers_ = std::move(handlers);
        QWebSocket* socket = socket_;
        connections_ << QObject::connect(socket, &QWebSocket::connected, socket, [this] {
            connectedOnce_ = true;
            // The handler is copied before the call, here and below, because it may clear
            // handlers_ or destroy the channel while it runs; nothing touches the channel after
            // it.
            if (auto h = handlers_.ready) h();
        });
        connections_ << QObject::connect(socket, &QWebSocket::textMessageReceived, socket, [this](const QString& text) {
            if (auto h = handlers_.frame) h(text);
        });
        connections_ << QObject::connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), socket,
                                         [this, socket](QAbstractSocket::SocketError) {
                                             const QString message = socket->errorString();
                                             // A failed attempt can also pass through
                                             // disconnected, which reports readyFailed too, so a
                                             // receiver must bear a second call or cancel
                                             // listening after the first.
                                             if (!connectedOnce_) {
                                                 if (auto h = handlers_.readyFailed) h(message);
                                             } else if (auto h = handlers_.error) {
                                                 h(message);
                                             }
                                         });
        connections_ << QObject::connect(socket, &QWebSocket::disconnected, socket, [this, socket] {
            // Both values are set before any handler runs, because WebSocketClient reads
            // closeCode() from within done.
            ended_ = true;
            code_ = static_cast<int>(socket->closeCode());
            if (code_ == QWebSocketProtocol::CloseCodeTooMuchData)
                logLine("ws", QStringLiteral("conexión cerrada por un mensaje demasiado grande (el máximo es %1 MiB): ")
                                      .arg(kMaxJsonTextBytes / (1024 * 1024)) +
                                  socket->closeReason());
            if (!connectedOnce_) {
                if (auto h = handlers_.readyFailed) h(QStringLiteral("conexión cerrada"));
            } else if (auto h = handlers_.done) {
                h();
            }
        });
        socket->open(url_);
    }

    // Only the handlers go; the signals stay connected and still record the end and its code.
    void cancelListen() override { handlers_ = {}; }

    // Gives nothing while the connection has not ended, so the initial 0 is not taken for a code.
    std::optional<int> closeCode() const override { return ended_ ? std::optional<int>(code_) : std::nullopt; }

    void sendText(const QString& text) override {
        // Refused text is thrown and not dropped silently; WebSocketClient::escribir catches and
        // logs it.
        if (socket_->state() != QAbstractSocket::ConnectedState) throw std::runtime_error("socket no conectado");
        if (socket_->sendTextMessage(text) < 0) throw std::runtime_error(socket_->errorString().toStdString());
    }

    void close(int code) override { socket_->close(static_cast<QWebSocketProtocol::CloseCode>(code)); }

private:
    QUrl url_;
    // Has no parent; the destructor arranges its deletion.
    QWebSocket* socket_;
    Handlers handlers_;
    QList<QMetaObject::Connection> connections_;
    bool connectedOnce_ = false;
    bool ended_ = false;
    int code_ = 0;
};

}  // namespace

std::shared_ptr<WsChannel> openQtWebSocket(const QString& address) {
    // Strict parsing refuses a malformed address instead of repairing it. An http address is
    // refused as well, before any socket exists, and WebSocketClient::connect treats the exception
    // as a failed attempt.
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != QLatin1String("ws") && url.scheme() != QLatin1String("wss")))
        throw std::invalid_argument("dirección de WebSocket no válida");
    return std::make_shared<QtWsChannel>(url);
}

}  // namespace tolvan
