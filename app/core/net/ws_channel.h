#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace tolvan {

// One WebSocket channel as the real-time client sees it: a handshake that completes or
// fails, a stream of incoming text frames that can fail or end (after which the close code
// is known), and a sink for text frames that can be closed with a code.
class WsChannel {
public:
    struct Handlers {
        std::function<void()> ready;                      // handshake done
        std::function<void(const QString&)> readyFailed;  // handshake failed
        std::function<void(const QString&)> frame;        // a text frame arrived
        std::function<void(const QString&)> error;        // the stream failed
        std::function<void()> done;                       // the stream ended
    };

    virtual ~WsChannel() = default;

    // Starts delivering events to the handlers (and opens the connection when it is not
    // open yet). Called once.
    virtual void listen(Handlers handlers) = 0;
    // Stops delivering events.
    virtual void cancelListen() = 0;
    // The close code, once the stream ended.
    virtual std::optional<int> closeCode() const = 0;
    // Writes a text frame; throws when it cannot.
    virtual void sendText(const QString& text) = 0;
    // Closes the channel with a code; throws when it cannot.
    virtual void close(int code) = 0;
};

// Opens a channel to an address; throws when it cannot even start.
using ChannelFactory = std::function<std::shared_ptr<WsChannel>(const QString& address)>;

// Channels over QWebSocket.
std::shared_ptr<WsChannel> openQtWebSocket(const QString& address);

}  // namespace tolvan
