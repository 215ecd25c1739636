// Suite names begin with "net" so that `ctest -R net` selects them.
#include "core/clock.h"
#include "core/log.h"
#include "core/net/websocket_client.h"
#include "support/fake_channel.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace tolvan {
namespace {

using test::FakeChannelFactory;
using test::FakeChannelRecord;
using ::testing::ElementsAre;

Json sendFrame(const std::string& tempId) {
    Json frame = Json::object();
    frame["type"] = "message.send";
    frame["chatId"] = "c1";
    frame["clientTempId"] = tempId;
    frame["payload"] = Json::object();
    frame["payload"]["text"] = "hola " + tempId;
    return frame;
}

Json typingFrame() {
    Json frame = Json::object();
    frame["type"] = "typing";
    frame["chatId"] = "c1";
    return frame;
}

// Drives a WebSocketClient over fake channels and a manual clock, and collects what it tells its
// owner: connection changes, reconnections, revocations, received text and log lines. A test plays
// the server through channels.last(), the newest channel, and moves time by hand, so no socket and
// no real wait is involved.
class netWsClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        setLogSink([this](const std::string& line) { logs.push_back(line); });
        // Picking the low bound makes the back-off fixed: 500 ms after the first failure, 1000
        // after the second.
        make([](int64_t lo, int64_t) { return lo; });
    }
    void TearDown() override {
        // The client goes first, while the members its callbacks write to and the log sink still
        // exist. The sink captures this fixture and has to be cleared after it.
        client.reset();
        setLogSink({});
    }

    // Replaces the client, so the callbacks and the subscription are set anew: they belong to the
    // client object and not to the fixture. Tests call it again to change the random source.
    void make(WebSocketClient::RandomSource random) {
        client = std::make_unique<WebSocketClient>(QStringLiteral("wss://x/ws?token=t"), clock, channels.factory(),
                                                   std::move(random));
        client->onConnectionChanged = [this](bool c) { changes.push_back(c); };
        client->onReconnected = [this] { ++reconnected; };
        client->onSessionRevoked = [this] { ++revoked; };
        subscription = client->messageStream().listen([this](const QString& t) { delivered << t; });
    }

    void connectOk() {
        client->connect();
        channels.last().handshakeDone();
        ASSERT_TRUE(client->isConnected());
    }

    bool logged(const std::string& text) const {
        for (const auto& l : logs)
            if (l.find(text) != std::string::npos) return true;
        return false;
    }

    int64_t msUntilNewChannel(int64_t limitMs) { return test::msUntilNewChannel(clock, channels, limitMs); }

    ManualClock clock;
    FakeChannelFactory channels;
    std::unique_ptr<WebSocketClient> client;
    Subscription subscription;
    QStringList delivered;
    std::vector<bool> changes;
    int reconnected = 0;
    int revoked = 0;
    std::vector<std::string> logs;
};

// ---- back-off ------------------------------------------------------------------------

struct BackoffCase {
    int attempt;
    int64_t lo;
    int64_t hi;
};

class netWsBackoffTest : public netWsClientTest, public ::testing::WithParamInterface<BackoffCase> {};

// The high bound is 1000 ms doubled per attempt and capped at 30,000, and the low one is half of
// it. Attempt 4 gives 8000 to 16,000; attempt 5 would reach 32,000, so it gets 15,000 to 30,000.
// Sources that return one bound show the exact range asked for, and 200 real draws show that it is
// kept.
TEST_P(netWsBackoffTest, DelayStaysWithinHalfCapAndCap) {
    const BackoffCase c = GetParam();
    make([](int64_t lo, int64_t) { return lo; });
    EXPECT_EQ(client->esperaParaIntento(c.attempt), c.lo);
    make([](int64_t, int64_t hi) { return hi; });
    EXPECT_EQ(client->esperaParaIntento(c.attempt), c.hi);
    make({});  // the real random source
    for (int i = 0; i < 200; ++i) {
        const int64_t d = client->esperaParaIntento(c.attempt);
        ASSERT_GE(d, c.lo);
        ASSERT_LE(d, c.hi);
    }
}

// Attempts 25 and 1000 are there for the doubling: it must stop at the cap and not overflow.
INSTANTIATE_TEST_SUITE_P(Attempts, netWsBackoffTest,
                         ::testing::Values(BackoffCase{0, 500, 1000}, BackoffCase{1, 1000, 2000},
                                           BackoffCase{2, 2000, 4000}, BackoffCase{3, 4000, 8000},
                                           BackoffCase{4, 8000, 16000}, BackoffCase{5, 15000, 30000},
                                           BackoffCase{6, 15000, 30000}, BackoffCase{25, 15000, 30000},
                                           BackoffCase{1000, 15000, 30000}));

TEST_F(netWsClientTest, ConsecutiveFailuresBackOffAndSuccessStartsAgain) {
    client->connect();
    const std::vector<int64_t> expected = {500, 1000, 2000, 4000, 8000, 15000, 15000};
    for (int64_t delay : expected) {
        channels.last().handshakeFailed(QStringLiteral("refused"));
        // Counted after the failure, which must only schedule the retry. One millisecond before
        // the delay is up there is no new channel, and with the next there is exactly one.
        const size_t opened = channels.opened();
        clock.advance(delay - 1);
        ASSERT_EQ(channels.opened(), opened) << "reconnected before " << delay << " ms";
        clock.advance(1);
        ASSERT_EQ(channels.opened(), opened + 1) << "no reconnect after " << delay << " ms";
    }
    channels.last().handshakeDone();
    EXPECT_EQ(client->attempts(), 0);
    // After a success the count starts at 0, so this loss waits 500 ms again and not 15 s.
    channels.last().streamError(QStringLiteral("reset"));
    const size_t opened = channels.opened();
    clock.advance(499);
    EXPECT_EQ(channels.opened(), opened);
    clock.advance(1);
    EXPECT_EQ(channels.opened(), opened + 1);
}

TEST_F(netWsClientTest, HandshakeWithoutAnswerFailsAfterFifteenSeconds) {
    client->connect();
    clock.advance(14'999);
    EXPECT_FALSE(logged("sin respuesta en 15 s"));
    clock.advance(1);
    EXPECT_THAT(logs, ::testing::Contains("[ws] Connection failure: sin respuesta en 15 s"));
    // The channel that never answered is closed by the client too, with 1000, before the retry 500
    // ms later opens the second one.
    EXPECT_EQ(channels.channels()[0]->closedWith, 1000);
    EXPECT_FALSE(client->isConnecting());
    clock.advance(500);
    EXPECT_EQ(channels.opened(), 2u);
}

TEST_F(netWsClientTest, OpeningThatFailsAtOnceSchedulesARetry) {
    channels.failNextOpen = true;
    client->connect();
    EXPECT_THAT(logs, ::testing::Contains("[ws] Connection failure: no abre"));
    EXPECT_EQ(channels.opened(), 0u);
    clock.advance(500);
    EXPECT_EQ(channels.opened(), 1u);
}

// ---- connection callbacks ---------------------------------------------------------------

TEST_F(netWsClientTest, FirstSuccessDoesNotCountAsReconnection) {
    connectOk();
    EXPECT_THAT(changes, ElementsAre(true));
    EXPECT_EQ(reconnected, 0);
}

TEST_F(netWsClientTest, SuccessAfterAFailedFirstAttemptIsAReconnection) {
    client->connect();
    channels.last().handshakeFailed(QStringLiteral("refused"));
    clock.advance(500);
    channels.last().handshakeDone();
    // There was no connection to lose, so no false is reported; the reconnection counts because an
    // attempt had failed before, not because a connection had been up.
    EXPECT_THAT(changes, ElementsAre(true));
    EXPECT_EQ(reconnected, 1);
}

TEST_F(netWsClientTest, LossThenSuccessReportsBothChangesAndOneReconnection) {
    connectOk();
    channels.last().serverClose(1006);
    EXPECT_THAT(logs, ::testing::Contains("[ws] WebSocket connection closed by server"));
    clock.advance(500);
    channels.last().handshakeDone();
    EXPECT_THAT(changes, ElementsAre(true, false, true));
    EXPECT_EQ(reconnected, 1);
}

TEST_F(netWsClientTest, ForcedReconnectOpensAtOnceAndReportsReconnection) {
    connectOk();
    client->forceReconnect();
    EXPECT_EQ(channels.opened(), 2u);
    EXPECT_EQ(channels.channels()[0]->closedWith, 1000);
    channels.last().handshakeDone();
    EXPECT_THAT(changes, ElementsAre(true, false, true));
    EXPECT_EQ(reconnected, 1);
}

TEST_F(netWsClientTest, RevocationCloseStopsForGoodAndIsReportedOnce) {
    connectOk();
    channels.last().serverClose(4401);
    EXPECT_EQ(revoked, 1);
    EXPECT_TRUE(client->isStopped());
    EXPECT_THAT(changes, ElementsAre(true, false));
    // Neither a retry nor the watch may remain, or the client could come back after the server has
    // revoked its session.
    EXPECT_EQ(clock.pendingTimers(), 0u);
    clock.advance(120'000);
    EXPECT_EQ(channels.opened(), 1u);
    EXPECT_EQ(revoked, 1);
}

TEST_F(netWsClientTest, OtherServerCloseSchedulesAReconnect) {
    connectOk();
    channels.last().serverClose(4000);
    EXPECT_EQ(revoked, 0);
    EXPECT_FALSE(client->isStopped());
    clock.advance(500);
    EXPECT_EQ(channels.opened(), 2u);
}

// ---- watch: sleep, silence, probes ------------------------------------------------------

TEST_F(netWsClientTest, LongGapBetweenTicksForcesReconnect) {
    connectOk();
    clock.advance(5000);
    EXPECT_EQ(channels.opened(), 1u);
    // The jump makes one tick see a gap of about a minute. clock.advance(60'000) would not do,
    // since it runs the ticks in between and no gap arises.
    clock.setNow(clock.now() + 60'000);  // the machine slept
    clock.advance(0);
    EXPECT_EQ(channels.opened(), 2u);
    channels.last().handshakeDone();
    EXPECT_EQ(reconnected, 1);
}

TEST_F(netWsClientTest, LongGapConnectsAtOnceWhileWaitingToReconnect) {
    make([](int64_t, int64_t hi) { return hi; });
    client->connect();
    // Six failures with the high bound wait 1, 2, 4, 8, 16 and 30 s, and bring the client to the
    // longest delay.
    for (int i = 0; i < 6; ++i) {
        channels.last().handshakeFailed(QStringLiteral("refused"));
        clock.advance(client->esperaParaIntento(i));
    }
    channels.last().handshakeFailed(QStringLiteral("refused"));  // now waiting 30 s
    const size_t opened = channels.opened();
    clock.advance(5000);
    EXPECT_EQ(channels.opened(), opened);
    clock.setNow(clock.now() + 50'000);
    // 55 s have passed since the failure, so both the watch and the 30 s retry are due, yet only
    // one channel may open.
    clock.advance(0);
    EXPECT_EQ(channels.opened(), opened + 1);
    channels.last().handshakeDone();
    clock.advance(40'000);  // the old reconnect timer was cancelled
    EXPECT_EQ(channels.opened(), opened + 1);
}

TEST_F(netWsClientTest, SilenceSendsOneProbeAndAnUnansweredProbeIsToleratedUntilAnswersAreSeen) {
    connectOk();
    clock.advance(24'999);
    EXPECT_TRUE(channels.last().written.isEmpty());
    clock.advance(1);
    EXPECT_THAT(channels.last().written, ElementsAre(QStringLiteral("{\"type\":\"ping\"}")));
    clock.advance(60'000);
    // No pong has been seen yet, so the missing answer may only mean a server that does not answer
    // probes: no second probe and no reconnect.
    EXPECT_EQ(channels.last().written.size(), 1);
    EXPECT_EQ(channels.opened(), 1u);
}

TEST_F(netWsClientTest, OnceProbesWereAnsweredAMissingAnswerReconnectsWithinEightToThirteenSeconds) {
    connectOk();
    // This pong is what makes later probes count: from now on a missing answer is taken for a dead
    // connection.
    channels.last().frame(QStringLiteral("{\"type\":\"pong\"}"));
    while (channels.last().written.isEmpty()) clock.advance(1000);
    const int64_t elapsed = msUntilNewChannel(20'000);
    // 8 s is the limit, and up to 5 s more may pass before the client acts on it.
    EXPECT_GE(elapsed, 8000);
    EXPECT_LE(elapsed, 13'000);
    EXPECT_TRUE(logged("[ws] la sonda no volvió: reconecto"));
}

TEST_F(netWsClientTest, UnansweredSendReconnectsWithinEightToThirteenSeconds) {
    connectOk();
    clock.advance(2500);
    EXPECT_TRUE(client->sendJson(sendFrame("t1"), WebSocketClient::Respuesta::esperada));
    const int64_t elapsed = msUntilNewChannel(20'000);
    EXPECT_GE(elapsed, 8000);
    EXPECT_LE(elapsed, 13'000);
    EXPECT_TRUE(logged("[ws] sin respuesta a un envío en 8 s: reconecto"));
}

TEST_F(netWsClientTest, AnyIncomingFrameAnswersASend) {
    connectOk();
    EXPECT_TRUE(client->sendJson(sendFrame("t1"), WebSocketClient::Respuesta::esperada));
    clock.advance(3000);
    // The frame has nothing to do with t1 and still ends the wait. The 20 s after it stay under
    // the 25 s of silence, so no probe interferes.
    channels.last().frame(QStringLiteral("{\"type\":\"message.new\"}"));
    clock.advance(20'000);
    EXPECT_EQ(channels.opened(), 1u);
}

TEST_F(netWsClientTest, OnlyFramesThatExpectAnAnswerAreWatched) {
    connectOk();
    // Whatever the frame says, without the flag nothing waits for an answer.
    EXPECT_TRUE(client->sendJson(sendFrame("t1")));
    EXPECT_TRUE(client->escribirTexto(QStringLiteral("{\"type\":\"x\"}")));
    // -1 means that no channel was opened in 20 s, more than the 13 s a watched frame could take.
    EXPECT_EQ(msUntilNewChannel(20'000), -1);
    EXPECT_FALSE(logged("sin respuesta a un envío"));
    // A plain text frame with the flag is watched like any other.
    EXPECT_TRUE(client->escribirTexto(QStringLiteral("hola"), WebSocketClient::Respuesta::esperada));
    const int64_t elapsed = msUntilNewChannel(20'000);
    EXPECT_GE(elapsed, 8000);
    EXPECT_LE(elapsed, 13'000);
}

// ---- receiving ---------------------------------------------------------------------------

struct PongCase {
    const char* name;
    QString text;
    bool delivered;
};

class netWsPongTest : public netWsClientTest, public ::testing::WithParamInterface<PongCase> {};

// Swallowed means that the text never reaches messageStream. That takes valid JSON, an object, a
// type of pong and fewer than 40 characters; spaces and other keys do not matter, and a frame that
// misses one of these conditions is delivered.
TEST_P(netWsPongTest, OnlyShortPongObjectsAreSwallowed) {
    connectOk();
    channels.last().frame(GetParam().text);
    EXPECT_EQ(delivered.size(), GetParam().delivered ? 1 : 0);
}

QString padded(int length) {
    // 22 characters before padding, so length has to be at least 22; padded(39) gets 17 x, put
    // just inside the closing quote to keep the JSON valid.
    QString text = QStringLiteral("{\"type\":\"pong\",\"p\":\"\"}");
    text.insert(text.size() - 2, QString(length - text.size(), QLatin1Char('x')));
    return text;
}

// len39 and len40 sit on either side of the length limit. otherType has pong as another key's
// value, and broken lacks its closing brace: both would fool a plain text search.
INSTANTIATE_TEST_SUITE_P(
    Frames, netWsPongTest,
    ::testing::Values(PongCase{"compact", QStringLiteral("{\"type\":\"pong\"}"), false},
                      PongCase{"spaced", QStringLiteral("{ \"type\" : \"pong\", \"t\": 1 }"), false},
                      PongCase{"len39", padded(39), false}, PongCase{"len40", padded(40), true},
                      PongCase{"otherType", QStringLiteral("{\"type\":\"x\",\"v\":\"pong\"}"), true},
                      PongCase{"notObject", QStringLiteral("[\"pong\"]"), true},
                      PongCase{"broken", QStringLiteral("{\"type\":\"pong\""), true},
                      PongCase{"unquoted", QStringLiteral("pong"), true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(netWsClientTest, ListenersGetOnlyFramesAfterTheySubscribed) {
    connectOk();
    channels.last().frame(QStringLiteral("a"));
    QStringList late;
    Subscription second = client->messageStream().listen([&](const QString& t) { late << t; });
    channels.last().frame(QStringLiteral("b"));
    second.cancel();
    channels.last().frame(QStringLiteral("c"));
    EXPECT_THAT(delivered, ElementsAre("a", "b", "c"));
    EXPECT_THAT(late, ElementsAre("b"));
}

// ---- sending --------------------------------------------------------------------------

TEST_F(netWsClientTest, FramesWrittenWhileDownAreRefusedAndNeverWrittenLater) {
    client->connect();  // handshake pending
    // false tells the caller that the frame was neither written nor queued, so sending it again is
    // up to the caller.
    EXPECT_FALSE(client->sendJson(sendFrame("t1"), WebSocketClient::Respuesta::esperada));
    EXPECT_FALSE(client->escribirTexto(QStringLiteral("texto"), WebSocketClient::Respuesta::esperada));
    EXPECT_FALSE(client->sendJson(typingFrame()));
    channels.last().handshakeDone();
    EXPECT_TRUE(channels.last().written.isEmpty());
    // Nothing refused left a wait for an answer behind.
    EXPECT_EQ(msUntilNewChannel(20'000), -1);
}

TEST_F(netWsClientTest, OpeningIsToldBetweenTheConnectionChangeAndTheReconnection) {
    std::vector<std::string> order;
    client->onConnectionChanged = [&](bool c) { order.push_back(c ? "connected" : "disconnected"); };
    client->onReconnected = [&] { order.push_back("reconnected"); };
    client->alAbrirse = [&] {
        order.push_back("opened");
        // A frame written here is on the new connection, ahead of anything the owner
        // writes when told of the reconnection.
        EXPECT_TRUE(client->escribirTexto(QStringLiteral("primero")));
    };
    client->alDetenerse = [&] { order.push_back("stopped"); };
    connectOk();
    channels.last().serverClose(1006);
    clock.advance(500);
    channels.last().handshakeDone();
    // One frame only, although the callback ran twice: each channel has its own record, and the
    // first "primero" went to the first channel.
    EXPECT_THAT(channels.last().written, ElementsAre("primero"));
    client->disconnect();
    // The first opening has no "reconnected" after it; on the second, "opened" comes before it. A
    // deliberate disconnect reports the change first and the stop last.
    EXPECT_THAT(order, ElementsAre("connected", "opened", "disconnected", "connected", "opened", "reconnected",
                                   "disconnected", "stopped"));
}

TEST_F(netWsClientTest, WrittenFramesAreCompactJson) {
    connectOk();
    EXPECT_TRUE(client->sendJson(typingFrame()));
    // The keys come out in the order typingFrame set them, with no spaces.
    EXPECT_EQ(channels.last().written.value(0), QStringLiteral("{\"type\":\"typing\",\"chatId\":\"c1\"}"));
}

TEST_F(netWsClientTest, RawSendNeedsAConnection) {
    try {
        client->send(QStringLiteral("x"));
        FAIL() << "send while disconnected did not throw";
    } catch (const WebSocketNotConnected& e) {
        EXPECT_STREQ(e.what(), "Cannot send message: WebSocket is not connected");
    }
    connectOk();
    client->send(QStringLiteral("crudo"));
    EXPECT_THAT(channels.last().written, ElementsAre("crudo"));
}

TEST_F(netWsClientTest, WriteAndCloseFailuresAreOnlyLogged) {
    connectOk();
    channels.last().failWrites = true;
    channels.last().failClose = true;
    // true says that the connection was up, not that the frame got through: the write error ends
    // in the log.
    EXPECT_TRUE(client->sendJson(typingFrame()));
    EXPECT_TRUE(logged("[ws] no pude escribir: escritura rota"));
    client->disconnect();
    EXPECT_TRUE(logged("[ws] error al cerrar: cierre roto"));
}

// ---- generations ---------------------------------------------------------------------------

TEST_F(netWsClientTest, AfterDisconnectLateEventsOfTheOldChannelDoNothing) {
    connectOk();
    FakeChannelRecord& old = channels.last();
    client->disconnect();
    EXPECT_EQ(old.closedWith, 1000);
    EXPECT_FALSE(old.listening);
    const auto changesBefore = changes;
    old.frame(QStringLiteral("tarde"));
    old.streamError(QStringLiteral("tarde"));
    old.handshakeDone();
    // On a live channel 4401 would report a revocation; from a channel the client has left it must
    // not.
    old.serverClose(4401);
    EXPECT_TRUE(delivered.isEmpty());
    EXPECT_EQ(revoked, 0);
    EXPECT_EQ(changes, changesBefore);
    EXPECT_EQ(clock.pendingTimers(), 0u);
    clock.advance(120'000);
    EXPECT_EQ(channels.opened(), 1u);
}

TEST_F(netWsClientTest, StaleChannelCannotCloseItsSuccessor) {
    connectOk();
    // Taken by index, as last() gives the new channel after the reconnect; the record stays usable
    // once its channel has been replaced.
    FakeChannelRecord& old = *channels.channels()[0];
    client->forceReconnect();
    channels.last().handshakeDone();
    old.streamError(QStringLiteral("tarde"));
    old.serverClose(1006);
    EXPECT_TRUE(client->isConnected());
    EXPECT_FALSE(channels.last().closedWith.has_value());
    // 5 s is ten times the 500 ms first delay, so a retry started by the old channel would have
    // shown.
    clock.advance(5000);
    EXPECT_EQ(channels.opened(), 2u);
}

}  // namespace
}  // namespace tolvan
