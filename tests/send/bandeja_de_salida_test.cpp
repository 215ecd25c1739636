// The outbox over the real WebSocket client and a fake channel on a manual clock: what is
// held while the socket is down, what goes out when it opens, and what is dropped.
#include "core/clock.h"
#include "core/net/websocket_client.h"
#include "features/workspace/presentation/controllers/send/bandeja_de_salida.h"
#include "net/support/fake_channel.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tolvan {
namespace {

using ::testing::HasSubstr;

// The id appears both in clientTempId and inside the text. Tests search for it with its quotes, as
// in "t2", which matches the id field and not a text such as "hola t2".
Json sendFrame(const std::string& tempId) {
    Json frame = Json::object();
    frame["type"] = "message.send";
    frame["chatId"] = "c1";
    frame["clientTempId"] = tempId;
    frame["payload"] = Json::object();
    frame["payload"]["text"] = "hola " + tempId;
    return frame;
}

class BandejaDeSalidaTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The last argument picks from a range and always gives its low end here, which makes the
        // reconnection waits exact.
        client = std::make_unique<WebSocketClient>(QStringLiteral("wss://x/ws?token=t"), clock, channels.factory(),
                                                   [](int64_t lo, int64_t) { return lo; });
        // The outbox has to be linked to each client object; a test that replaces the client must
        // link it again.
        bandeja.enlazar(*client);
    }

    // The ASSERT only leaves this helper, not the test that called it.
    void connectOk() {
        client->connect();
        channels.last().handshakeDone();
        ASSERT_TRUE(client->isConnected());
    }

    int64_t msUntilNewChannel(int64_t limitMs) { return test::msUntilNewChannel(clock, channels, limitMs); }

    ManualClock clock;
    test::FakeChannelFactory channels;
    std::unique_ptr<WebSocketClient> client;
    // The outbox asks for the client through this function, so it sees a client that was replaced
    // or reset after construction.
    BandejaDeSalida bandeja{clock, [this] { return client.get(); }};
};

TEST_F(BandejaDeSalidaTest, WhileDownSendsAreHeldOncePerTempIdInOrder) {
    client->connect();  // handshake pending
    EXPECT_FALSE(bandeja.enviar(sendFrame("t1")));
    EXPECT_FALSE(bandeja.enviar(sendFrame("t2")));
    // Sending an id that is already held replaces the older frame and moves it to the end: t1, t2,
    // t1 leaves t2 and then the second t1.
    Json again = sendFrame("t1");
    again["payload"]["text"] = "segunda";
    EXPECT_FALSE(bandeja.enviar(again));
    EXPECT_EQ(bandeja.retenidos(), 2u);
    channels.last().handshakeDone();
    ASSERT_EQ(channels.last().written.size(), 2);
    EXPECT_THAT(channels.last().written[0].toStdString(), HasSubstr("\"t2\""));
    EXPECT_THAT(channels.last().written[1].toStdString(), HasSubstr("segunda"));
    EXPECT_EQ(bandeja.retenidos(), 0u);
}

TEST_F(BandejaDeSalidaTest, DiscardedSendIsNotWritten) {
    client->connect();
    bandeja.enviar(sendFrame("t1"));
    bandeja.enviar(sendFrame("t2"));
    // Works by clientTempId and takes out only that frame; t2 is still written on opening.
    bandeja.descartar(QStringLiteral("t1"));
    channels.last().handshakeDone();
    ASSERT_EQ(channels.last().written.size(), 1);
    EXPECT_THAT(channels.last().written[0].toStdString(), HasSubstr("\"t2\""));
}

struct FreshnessCase {
    int64_t ageMs;
    bool sent;
};

class BandejaDeSalidaFreshnessTest : public BandejaDeSalidaTest, public ::testing::WithParamInterface<FreshnessCase> {};

// The frame ages while the first handshake is still pending. The check that the client is
// connecting makes sure that the age, and not a reconnection, decides the result.
TEST_P(BandejaDeSalidaFreshnessTest, HeldFrameIsSentOnlyWhileFresh) {
    client->connect();
    bandeja.enviar(sendFrame("old"));
    clock.advance(GetParam().ageMs);
    ASSERT_TRUE(client->isConnecting());
    channels.last().handshakeDone();
    EXPECT_EQ(channels.last().written.size(), GetParam().sent ? 1 : 0);
}

// The limit is inclusive: a frame held for 11,000 ms is still sent, one held for 11,001 ms is
// dropped.
INSTANTIATE_TEST_SUITE_P(Ages, BandejaDeSalidaFreshnessTest,
                         ::testing::Values(FreshnessCase{0, true}, FreshnessCase{11'000, true},
                                           FreshnessCase{11'001, false}, FreshnessCase{12'000, false}));

TEST_F(BandejaDeSalidaTest, StoppedSocketDropsEverySend) {
    connectOk();
    // A deliberate disconnect is not the same as a pending connection: with no opening to wait
    // for, the frame is refused and not held.
    client->disconnect();
    EXPECT_FALSE(bandeja.enviar(sendFrame("t1")));
    EXPECT_EQ(bandeja.retenidos(), 0u);
}

TEST_F(BandejaDeSalidaTest, DisconnectEmptiesTheOutbox) {
    client->connect();
    bandeja.enviar(sendFrame("t1"));
    client->disconnect();
    EXPECT_EQ(bandeja.retenidos(), 0u);
    // Connecting again shows that the frame is really gone, and not merely left out of the count.
    client->connect();
    channels.last().handshakeDone();
    EXPECT_TRUE(channels.last().written.isEmpty());
}

TEST_F(BandejaDeSalidaTest, WithoutASocketNothingIsHeld) {
    // The function given to the outbox now returns null.
    client.reset();
    EXPECT_FALSE(bandeja.enviar(sendFrame("t1")));
    EXPECT_EQ(bandeja.retenidos(), 0u);
}

// A send written at once, and one written when the socket opens, both wait for an
// answer: a server that never answers is left for a new socket.
TEST_F(BandejaDeSalidaTest, SendsWrittenNowOrOnOpeningExpectAnAnswer) {
    connectOk();
    // Separates the send from the opening, so the time measured below starts at the send and not
    // at the handshake.
    clock.advance(2500);
    EXPECT_TRUE(bandeja.enviar(sendFrame("t1")));
    int64_t elapsed = msUntilNewChannel(20'000);
    EXPECT_GE(elapsed, 8000);
    EXPECT_LE(elapsed, 13'000);

    EXPECT_FALSE(bandeja.enviar(sendFrame("t2")));  // the new socket is not open yet
    // This frame goes out through the flush on opening, and it must start the same wait for an
    // answer as the one written directly.
    channels.last().handshakeDone();
    ASSERT_EQ(channels.last().written.size(), 1);
    elapsed = msUntilNewChannel(20'000);
    EXPECT_GE(elapsed, 8000);
    EXPECT_LE(elapsed, 13'000);
}

// A channel whose connection breaks right after its first write.
class CanalQueSeCae final : public WsChannel {
public:
    explicit CanalQueSeCae(std::shared_ptr<test::FakeChannelRecord> registro) : registro_(std::move(registro)) {}
    void listen(Handlers handlers) override { registro_->handlers = std::move(handlers); }
    void cancelListen() override {}
    std::optional<int> closeCode() const override { return std::nullopt; }
    // The error is raised from inside the write, so the client learns of the break while the
    // outbox is still going through its frames. The frame that caused it is already recorded and
    // counts as written.
    void sendText(const QString& text) override {
        registro_->written << text;
        if (registro_->written.size() == 1) registro_->streamError(QStringLiteral("reset"));
    }
    void close(int code) override { registro_->closedWith = code; }

private:
    std::shared_ptr<test::FakeChannelRecord> registro_;
};

// The socket drops again while the held frames go out: what was not written waits for the
// next opening, still in order and ahead of what is sent meanwhile.
TEST_F(BandejaDeSalidaTest, FramesNotWrittenWhenTheSocketFallsDuringTheFlushWaitForTheNextOpening) {
    std::vector<std::shared_ptr<test::FakeChannelRecord>> registros;
    // Replaces the client made in SetUp with one whose every channel breaks after a single write;
    // `registros` keeps one record per channel, in order of creation.
    client = std::make_unique<WebSocketClient>(
        QStringLiteral("wss://x/ws?token=t"), clock,
        [&](const QString&) -> std::shared_ptr<WsChannel> {
            registros.push_back(std::make_shared<test::FakeChannelRecord>());
            return std::make_shared<CanalQueSeCae>(registros.back());
        },
        [](int64_t lo, int64_t) { return lo; });
    bandeja.enlazar(*client);
    client->connect();
    bandeja.enviar(sendFrame("t1"));
    bandeja.enviar(sendFrame("t2"));
    bandeja.enviar(sendFrame("t3"));
    registros.back()->handshakeDone();
    ASSERT_EQ(registros.back()->written.size(), 1);
    EXPECT_FALSE(client->isConnected());
    // t1 was written and does not come back; t2 and t3 wait.
    EXPECT_EQ(bandeja.retenidos(), 2u);
    // Joins behind t2 and t3, which must keep their place although they already went through one
    // flush.
    bandeja.enviar(sendFrame("t4"));
    // The waits before each new channel are 500, 1000 and 2000 ms, 3500 in all, so no held frame
    // reaches the 11,000 ms at which it would be dropped.
    clock.advance(500);
    ASSERT_EQ(registros.size(), 2u);
    // The new channel breaks after its first write too; the rest waits again.
    registros.back()->handshakeDone();
    ASSERT_EQ(registros.back()->written.size(), 1);
    EXPECT_THAT(registros.back()->written[0].toStdString(), HasSubstr("\"t2\""));
    // t2 went out, leaving t3 and t4.
    EXPECT_EQ(bandeja.retenidos(), 2u);
    clock.advance(1000);
    ASSERT_EQ(registros.size(), 3u);
    registros.back()->handshakeDone();
    EXPECT_THAT(registros.back()->written[0].toStdString(), HasSubstr("\"t3\""));
    EXPECT_EQ(bandeja.retenidos(), 1u);
    clock.advance(2000);
    ASSERT_EQ(registros.size(), 4u);
    registros.back()->handshakeDone();
    EXPECT_THAT(registros.back()->written[0].toStdString(), HasSubstr("\"t4\""));
    EXPECT_EQ(bandeja.retenidos(), 0u);
}

}  // namespace
}  // namespace tolvan
