#pragma once

// A WebSocket channel the test drives by hand, and a factory that keeps every channel it
// opened (with the handlers the client gave it, even after the client let it go).

#include "core/clock.h"
#include "core/net/ws_channel.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace tolvan::test {

struct FakeChannelRecord {
    QString address;
    WsChannel::Handlers handlers;  // as given by the client, kept for late events
    bool listening = false;
    QStringList written;
    std::optional<int> closedWith;
    std::optional<int> serverCloseCode;
    bool failWrites = false;
    bool failClose = false;

    // Events as the server side would cause them.
    void handshakeDone() {
        if (auto h = handlers.ready) h();
    }
    void handshakeFailed(const QString& e) {
        if (auto h = handlers.readyFailed) h(e);
    }
    void frame(const QString& text) {
        if (auto h = handlers.frame) h(text);
    }
    void streamError(const QString& e) {
        if (auto h = handlers.error) h(e);
    }
    void serverClose(int code) {
        serverCloseCode = code;
        if (auto h = handlers.done) h();
    }
};

class FakeChannel final : public WsChannel {
public:
    explicit FakeChannel(std::shared_ptr<FakeChannelRecord> record) : record_(std::move(record)) {}
    void listen(Handlers handlers) override {
        record_->handlers = std::move(handlers);
        record_->listening = true;
    }
    void cancelListen() override { record_->listening = false; }
    std::optional<int> closeCode() const override { return record_->serverCloseCode; }
    void sendText(const QString& text) override {
        if (record_->failWrites) throw std::runtime_error("escritura rota");
        record_->written << text;
    }
    void close(int code) override {
        record_->closedWith = code;
        if (record_->failClose) throw std::runtime_error("cierre roto");
    }

private:
    std::shared_ptr<FakeChannelRecord> record_;
};

class FakeChannelFactory {
public:
    ChannelFactory factory();
    std::vector<std::shared_ptr<FakeChannelRecord>>& channels() { return channels_; }
    FakeChannelRecord& last() { return *channels_.back(); }
    size_t opened() const { return channels_.size(); }
    // The next opening throws.
    bool failNextOpen = false;

private:
    std::vector<std::shared_ptr<FakeChannelRecord>> channels_;
};

// Advances the clock in 1 s steps until the factory opens a new channel; the time it took,
// or -1 when none opened within the limit.
inline int64_t msUntilNewChannel(ManualClock& clock, const FakeChannelFactory& channels, int64_t limitMs) {
    const size_t before = channels.opened();
    const int64_t start = clock.now();
    while (clock.now() - start <= limitMs) {
        clock.advance(1000);
        if (channels.opened() > before) return clock.now() - start;
    }
    return -1;
}

}  // namespace tolvan::test
