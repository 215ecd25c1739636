/*
 * Runs the connection's life as a small state machine: connect() opens a channel, onReady marks it
 * live, and failures go to alCaerse, which closes the channel and schedules the next attempt. Each
 * attempt carries the generation_ it was born with, and cerrarCanal raises that number, so late
 * callbacks of an old channel are ignored. A periodic watch looks for sleep gaps and silence and
 * calls forceReconnect. disconnect() sets stopped_, which ends the retries until connect() is
 * called again. Owner callbacks may call back into the client, so state is updated before they run
 * and checked again after some of them.
 */
#include "core/net/websocket_client.h"

#include "core/log.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <random>

namespace tolvan {
namespace {

WebSocketClient::RandomSource defaultRandom() {
    // The engine is shared so that copies of the function go on with one sequence instead of each
    // repeating it.
    auto engine = std::make_shared<std::mt19937_64>(std::random_device{}());
    return [engine](int64_t lo, int64_t hi) { return std::uniform_int_distribution<int64_t>(lo, hi)(*engine); };
}

}  // namespace

WebSocketClient::WebSocketClient(QString address)
    : WebSocketClient(std::move(address), Clock::system(), openQtWebSocket) {}

WebSocketClient::WebSocketClient(QString address, Clock& clock, ChannelFactory connectChannel, RandomSource random)
    : address_(std::move(address)),
      clock_(clock),
      connectChannel_(std::move(connectChannel)),
      random_(random ? std::move(random) : defaultRandom()),
      lastTick_(clock.now()),
      lastReceived_(clock.now()) {}

WebSocketClient::~WebSocketClient() {
    // Going away tells no one.
    onConnectionChanged = nullptr;
    onReconnected = nullptr;
    onSessionRevoked = nullptr;
    alAbrirse = nullptr;
    alDetenerse = nullptr;
    // Also cancels the timers and detaches the channel, whose callbacks hold this object.
    disconnect();
}

int64_t WebSocketClient::esperaParaIntento(int n) {
    // The clamp bounds the shift. Attempt 0 waits 500 to 1000 ms, attempt 3 waits 4000 to 8000 ms,
    // and from attempt 5 on (32000 cut to 30000) it is 15 to 30 s.
    const int exponent = std::clamp(n, 0, 20);
    const int64_t cap = std::min<int64_t>(kBackoffBaseMs << exponent, kBackoffCapMs);
    const int64_t half = cap / 2;
    return half + random_(0, cap - half);
}

void WebSocketClient::connect() {
    if (connected_ || connecting_) return;
    stopped_ = false;
    startSuspendWatch();
    reconnectTimer_.cancel();
    const uint64_t g = ++generation_;

    std::shared_ptr<WsChannel> channel;
    try {
        channel = connectChannel_(address_);
        if (!channel) throw std::runtime_error("sin canal");
    } catch (const std::exception& e) {
        // No channel is stored yet, so the guard in alCaerse would drop this failure and no retry
        // would follow; hence the forced call.
        alCaerse(g, QStringLiteral("Connection failure: ") + QString::fromUtf8(e.what()), true);
        return;
    }
    channel_ = channel;
    connecting_ = true;

    WsChannel::Handlers handlers;
    handlers.ready = [this, g] { onReady(g); };
    handlers.readyFailed = [this, g](const QString& error) {
        alCaerse(g, QStringLiteral("Connection failure: ") + error);
    };
    handlers.frame = [this, g](const QString& text) {
        if (g == generation_) alRecibir(text);
    };
    handlers.error = [this, g](const QString& error) { alCaerse(g, QStringLiteral("WebSocket error: ") + error); };
    handlers.done = [this, g] { onStreamEnd(g); };
    // The channel stays alive through this call even if a handler drops it.
    channel->listen(std::move(handlers));
    // A handler may already have ended this attempt inside listen. Arming the timer now could
    // overwrite that of a newer attempt.
    if (g != generation_) return;

    handshakeTimer_ = clock_.singleShot(
        kHandshakeLimitMs, [this, g] { alCaerse(g, QStringLiteral("Connection failure: sin respuesta en 15 s")); });
}

void WebSocketClient::onReady(uint64_t g) {
    if (g != generation_ || !channel_) return;
    handshakeTimer_.cancel();
    connecting_ = false;
    attempts_ = 0;
    lastReceived_ = clock_.now();
    awaitingReplySince_.reset();
    probeSentAt_.reset();
    ponerConectado(true);
    if (g != generation_) return;  // the owner reacted by closing
    if (alAbrirse) alAbrirse();
    // Set by any earlier failure, so a first connection that succeeds only on its second attempt
    // is also announced as a reconnection.
    if (reconnectNotice_) {
        reconnectNotice_ = false;
        if (onReconnected) onReconnected();
    }
}

void WebSocketClient::onStreamEnd(uint64_t g) {
    if (g != generation_) return;
    // The code must be read now, because closing drops the channel that knows it.
    const std::optional<int> code = channel_ ? channel_->closeCode() : std::nullopt;
    if (code == kRevokedCloseCode) {
        // Stopping comes before the notice, so no retry with the revoked session is pending when
        // the owner hears of it.
        disconnect();
        if (onSessionRevoked) onSessionRevoked();
        return;
    }
    alCaerse(g, QStringLiteral("WebSocket connection closed by server"));
}

void WebSocketClient::alCaerse(uint64_t g, const QString& reason, bool forzar) {
    // One failure can arrive as an error and then as an end of stream. The first report raises the
    // generation, so the second stops here and only one retry is scheduled.
    if (!forzar && (g != generation_ || !channel_)) return;
    logLine("ws", reason);
    cerrarCanal();
    reconnectNotice_ = true;
    ponerConectado(false);
    // The owner may have called disconnect() from the notice just above; a retry would undo that.
    if (stopped_) return;
    reconnectTimer_.cancel();
    const int64_t delay = esperaParaIntento(attempts_);
    ++attempts_;
    reconnectTimer_ = clock_.singleShot(delay, [this] { connect(); });
}

void WebSocketClient::cerrarCanal() {
    // Raised before close(), so anything the channel reports while closing is already stale.
    ++generation_;
    handshakeTimer_.cancel();
    // Moved to a local, so the channel lives until the end of this function while channel_ already
    // reads as empty.
    std::shared_ptr<WsChannel> channel = std::move(channel_);
    channel_.reset();
    connecting_ = false;
    awaitingReplySince_.reset();
    probeSentAt_.reset();
    if (channel) {
        try {
            channel->close(kOwnCloseCode);
        } catch (const std::exception& e) {
            logLine("ws", std::string("error al cerrar: ") + e.what());
        }
        channel->cancelListen();
    }
}

void WebSocketClient::ponerConectado(bool value) {
    if (value == connected_) return;
    connected_ = value;
    if (onConnectionChanged) onConnectionChanged(value);
}

void WebSocketClient::disconnect() {
    // Set before anything else, so that no step below can lead to a retry.
    stopped_ = true;
    reconnectTimer_.cancel();
    watchTimer_.cancel();
    cerrarCanal();
    ponerConectado(false);
    if (alDetenerse) alDetenerse();
}

void WebSocketClient::forceReconnect() {
    if (stopped_) return;
    cerrarCanal();
    reconnectNotice_ = true;
    attempts_ = 0;
    reconnectTimer_.cancel();
    // Must come before connect(), which returns at once while connected_ is true.
    ponerConectado(false);
    connect();
}

void WebSocketClient::startSuspendWatch() {
    // The watch goes on through reconnections and only disconnect() stops it. On a fresh start the
    // tick time is renewed, or the time spent stopped would look like sleep.
    if (watchTimer_.isActive()) return;
    lastTick_ = clock_.now();
    watchTimer_ = clock_.repeating(kWatchPeriodMs, [this] { onWatchTick(); });
}

void WebSocketClient::onWatchTick() {
    const int64_t now = clock_.now();
    const int64_t gap = now - lastTick_;
    lastTick_ = now;
    // Ticks come every 5 s, so a gap above 45 s means the machine slept or the loop stood still,
    // and the socket is replaced without waiting for it to fail.
    if (gap > kSleepGapMs) {
        forceReconnect();
        return;
    }
    vigilarSilencio(now);
}

void WebSocketClient::vigilarSilencio(int64_t now) {
    if (!connected_) return;
    // Checked on the 5 s tick, so an unanswered frame is noticed some 8 to 13 s after it was sent.
    if (awaitingReplySince_ && now - *awaitingReplySince_ >= kReplyLimitMs) {
        logLine("ws", "sin respuesta a un envío en 8 s: reconecto");
        forceReconnect();
        return;
    }
    // Counts only once the server has answered a probe; a server that never does is not dropped
    // for it. The flag outlives reconnections.
    if (probeSentAt_ && serverAnswersProbes_ && now - *probeSentAt_ >= kReplyLimitMs) {
        logLine("ws", "la sonda no volvió: reconecto");
        forceReconnect();
        return;
    }
    // While a probe is pending no other is sent; any incoming frame clears it.
    if (!probeSentAt_ && now - lastReceived_ >= kIdleBeforeProbeMs) sondear();
}

void WebSocketClient::sondear() {
    probeSentAt_ = clock_.now();
    escribir(QStringLiteral("{\"type\":\"ping\"}"));
}

void WebSocketClient::alRecibir(const QString& text) {
    // Any frame proves the connection alive, so both waits end, whatever the frame answers.
    lastReceived_ = clock_.now();
    awaitingReplySince_.reset();
    probeSentAt_.reset();
    // A cheap filter that spares parsing ordinary traffic: {"type":"pong"} has 15 characters. A
    // short frame that passes it but has another type still goes to the stream.
    if (text.size() < kProbeAnswerMaxLength && text.contains(QLatin1String("\"pong\""))) {
        const QByteArray utf8 = text.toUtf8();
        const auto decoded = tryParseJson(std::string_view(utf8.constData(), utf8.size()));
        if (decoded && decoded->is_object()) {
            const auto type = decoded->find("type");
            if (type != decoded->end() && type->is_string() && *type == "pong") {
                serverAnswersProbes_ = true;
                return;
            }
        }
    }
    incoming_.add(text);
}

bool WebSocketClient::sendJson(const Json& frame, Respuesta respuesta) {
    if (!channel_ || !connected_) return false;
    return escribirTexto(QString::fromStdString(encodeJson(frame)), respuesta);
}

bool WebSocketClient::escribirTexto(const QString& text, Respuesta respuesta) {
    if (!channel_ || !connected_) return false;
    escribir(text);
    // The oldest wait is kept: with frames at 0 and 5 s the limit still falls at 8 s, so steady
    // sending cannot put it off.
    if (respuesta == Respuesta::esperada && !awaitingReplySince_) awaitingReplySince_ = clock_.now();
    return true;
}

void WebSocketClient::send(const QString& text) {
    if (!channel_ || !connected_) throw WebSocketNotConnected();
    escribir(text);
}

void WebSocketClient::escribir(const QString& text) {
    // The copy keeps the channel alive if sending makes a handler drop it.
    std::shared_ptr<WsChannel> channel = channel_;
    if (!channel) return;
    try {
        channel->sendText(text);
    } catch (const std::exception& e) {
        logLine("ws", std::string("no pude escribir: ") + e.what());
    }
}

}  // namespace tolvan
