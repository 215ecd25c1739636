#pragma once

#include "core/clock.h"
#include "core/json.h"

#include <QString>

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>

namespace tolvan {

class WebSocketClient;

// The send envelopes on their way to the live socket. An envelope written while the
// socket is connected leaves at once, as a frame that expects an answer; while the socket
// is down it is held (one per temporary id, the newest in the place of the last write)
// and written when the socket opens again, unless it waited more than 11 s: the
// confirmation timer of the send queue has failed such a message by then, and the user
// decides about it. A stopped socket holds nothing. This is the only place where unsent
// frames wait.
class BandejaDeSalida {
public:
    static constexpr int64_t kFrescuraMs = 11'000;

    // `socket` gives the current socket (nullptr when there is none).
    BandejaDeSalida(Clock& clock, std::function<WebSocketClient*()> socket);
    BandejaDeSalida(const BandejaDeSalida&) = delete;
    BandejaDeSalida& operator=(const BandejaDeSalida&) = delete;

    // Hooks the socket's opening (the held frames go out) and stopping (they are dropped).
    void enlazar(WebSocketClient& socket);

    // Writes the envelope now; true when written, false when held or dropped (no socket,
    // or a stopped one).
    bool enviar(const Json& sobre);
    // Drops the held frame of that temporary id: it will never be written.
    void descartar(const QString& tempId);
    // The socket opened: writes the fresh held frames in order.
    void alAbrirse();
    // Forgets every held frame.
    void vaciar();

    size_t retenidos() const { return retenidos_.size(); }

private:
    struct Retenido {
        int64_t cuando;
        std::optional<QString> tempId;
        QString texto;
    };

    Clock& clock_;
    std::function<WebSocketClient*()> socket_;
    std::deque<Retenido> retenidos_;
};

}  // namespace tolvan
