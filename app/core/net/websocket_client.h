#pragma once

#include "core/clock.h"
#include "core/json.h"
#include "core/net/broadcast.h"
#include "core/net/ws_channel.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace tolvan {

// WebSocketClient::send while the client is not connected.
class WebSocketNotConnected : public std::runtime_error {
public:
    WebSocketNotConnected() : std::runtime_error("Cannot send message: WebSocket is not connected") {}
};

// Keeps the session's real-time WebSocket open: reconnects with jittered exponential
// back-off, notices a dead connection the system has not reported (no answer to a frame
// that expects one or to a probe, long silence, a machine that slept), swallows its own
// probe answers, and reports a revocation (close code 4401). It knows nothing of what the
// frames mean and holds none: a frame written while down is refused, and holding it is
// the caller's business. Everything runs on the UI loop.
class WebSocketClient {
public:
    static constexpr int64_t kBackoffBaseMs = 1000;
    static constexpr int64_t kBackoffCapMs = 30'000;
    static constexpr int64_t kHandshakeLimitMs = 15'000;
    static constexpr int64_t kReplyLimitMs = 8000;
    static constexpr int64_t kIdleBeforeProbeMs = 25'000;
    static constexpr int64_t kWatchPeriodMs = 5000;
    static constexpr int64_t kSleepGapMs = 45'000;
    static constexpr int kProbeAnswerMaxLength = 40;
    static constexpr int kOwnCloseCode = 1000;
    static constexpr int kRevokedCloseCode = 4401;

    // Draws a whole number uniformly from lo to hi inclusive.
    using RandomSource = std::function<int64_t(int64_t lo, int64_t hi)>;

    explicit WebSocketClient(QString address);
    WebSocketClient(QString address, Clock& clock, ChannelFactory connectChannel, RandomSource random = {});
    ~WebSocketClient();
    WebSocketClient(const WebSocketClient&) = delete;
    WebSocketClient& operator=(const WebSocketClient&) = delete;

    std::function<void(bool connected)> onConnectionChanged;
    std::function<void()> onReconnected;
    std::function<void()> onSessionRevoked;
    // Each time a connection is ready: after onConnectionChanged(true), before
    // onReconnected. Frames written here go out first on the new connection.
    std::function<void()> alAbrirse;
    // disconnect(): the socket stays down until connect() is called again.
    std::function<void()> alDetenerse;

    // Whether a written frame expects an answer from the server: until some frame comes
    // back, the connection is watched for death (kReplyLimitMs).
    enum class Respuesta { noEsperada, esperada };

    void connect();
    void disconnect();
    void forceReconnect();
    // Writes the frame as compact JSON now; false (nothing written, nothing kept) when not
    // connected.
    bool sendJson(const Json& frame, Respuesta respuesta = Respuesta::noEsperada);
    // The same for a text frame.
    bool escribirTexto(const QString& text, Respuesta respuesta = Respuesta::noEsperada);
    // Writes a raw text frame; throws WebSocketNotConnected when not connected.
    void send(const QString& text);
    // The incoming text frames, without probe answers.
    Broadcast<QString>& messageStream() { return incoming_; }
    // Reconnect delay for attempt n: uniform in [cap/2, cap] with
    // cap = min(1000 * 2^min(n, 20), 30000) ms.
    int64_t esperaParaIntento(int n);

    bool isConnected() const { return connected_; }
    bool isConnecting() const { return connecting_; }
    bool isStopped() const { return stopped_; }
    int attempts() const { return attempts_; }

private:
    void onReady(uint64_t generation);
    void onStreamEnd(uint64_t generation);
    void alCaerse(uint64_t generation, const QString& reason, bool forzar = false);
    void cerrarCanal();
    void ponerConectado(bool value);
    void startSuspendWatch();
    void onWatchTick();
    void vigilarSilencio(int64_t now);
    void sondear();
    void alRecibir(const QString& text);
    void escribir(const QString& text);

    QString address_;
    Clock& clock_;
    ChannelFactory connectChannel_;
    RandomSource random_;

    std::shared_ptr<WsChannel> channel_;
    bool connected_ = false;
    bool connecting_ = false;
    bool stopped_ = false;
    bool reconnectNotice_ = false;
    uint64_t generation_ = 0;
    int attempts_ = 0;
    Timer reconnectTimer_;
    Timer handshakeTimer_;
    Timer watchTimer_;
    int64_t lastTick_;
    int64_t lastReceived_;
    std::optional<int64_t> awaitingReplySince_;
    std::optional<int64_t> probeSentAt_;
    bool serverAnswersProbes_ = false;
    Broadcast<QString> incoming_;
};

}  // namespace tolvan
