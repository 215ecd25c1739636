// tolvan-devserver's test controls: injected failures and delays, the log of what it
// received, socket drops, pushes, floods of messages, restart and pause.

#include "devserver/prueba_del_devserver.h"
#include "support/run_task.h"

#include <QElapsedTimer>

namespace tolvan::test {
namespace {

// Steers a running dev server through its control calls, then checks what an ordinary client sees
// over HTTP and its sockets. Tests sign in first, since the token has to exist before a fault, a
// pause or a restart gets in the way, and then set a control and watch its effect end as well as
// begin. One test builds its own server without test mode to show that the controls disappear with
// it. Where a frame must not arrive, the test waits a bounded time or puts a ping behind it.
TEST_F(devserver, FailNextMakesAPathFailWithTheGivenStatusAndBody) {
    const auto token = server.signInDemo().token;
    const Json body = {{"error", "Se cayó la base"}};
    // The 2 is how many requests the rule covers: the loop uses up both, and the third request
    // gets the real answer.
    ASSERT_EQ(server.failNext("/api/chats", 500, 2, &body).status, 200);
    for (int i = 0; i < 2; ++i) {
        const auto failed = server.get("/api/chats", token);
        EXPECT_EQ(failed.status, 500);
        EXPECT_EQ(failed.json(), body);
    }
    EXPECT_EQ(server.get("/api/chats", token).status, 200);

    // Without a body the failure still answers a JSON error; other paths are untouched.
    server.failNext("/api/me", 503);
    // Asked while the rule for "/api/me" is still waiting, so it shows that a rule touches only
    // its own path.
    EXPECT_EQ(server.get("/api/chats", token).status, 200);
    const auto unavailable = server.get("/api/me", token);
    EXPECT_EQ(unavailable.status, 503);
    EXPECT_TRUE(unavailable.json().contains("error"));
}

TEST_F(devserver, DelayNextHoldsTheAnswerBack) {
    const auto token = server.signInDemo().token;
    server.delayNext("/api/me", 1500);
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(server.get("/api/me", token).status, 200);
    EXPECT_GE(timer.elapsed(), 1500);
    // Only the next one.
    timer.restart();
    EXPECT_EQ(server.get("/api/me", token).status, 200);
    // The same 1500 ms serves as floor for the first request and ceiling for the second, so a rule
    // that held back both would fail here.
    EXPECT_LT(timer.elapsed(), 1500);
}

TEST_F(devserver, ReceivedLogsRequestsAndFramesAndResetClearsIt) {
    const auto session = server.signInDemo();
    auto socket = connect(session.token);
    // The token "x" belongs to no session, so the demo session stays open, yet the request must
    // still appear in the log.
    server.post("/api/auth/logout", Json::object(), QStringLiteral("x"));
    socket->send({{"type", "ping"}});
    // The pong proves the server has handled the ping, so the frame is in the log before the log
    // is read.
    ASSERT_EQ(socket->next()["type"], "pong");

    const Json log = server.received();
    std::set<std::string> paths;
    for (const Json& r : log["requests"])
        paths.insert(r["method"].get<std::string>() + " " + r["path"].get<std::string>());
    EXPECT_TRUE(paths.count("POST /api/invite/DEMO-2026/claim"));
    EXPECT_TRUE(paths.count("POST /api/auth/logout"));
    ASSERT_FALSE(log["frames"].empty());
    EXPECT_EQ(log["frames"].back()["frame"]["type"], "ping");
    EXPECT_EQ(log["frames"].back()["userId"], "u-demo");
    // The claim answer's token is never part of what is logged.
    EXPECT_EQ(log.dump().find(session.token.toStdString()), std::string::npos);

    ASSERT_EQ(server.reset().status, 200);
    const Json cleared = server.received();
    EXPECT_TRUE(cleared["requests"].empty());
    EXPECT_TRUE(cleared["frames"].empty());
}

TEST(devserverWithoutTestFlag, HasNoControlInterface) {
    DevServer::Options options;
    options.testMode = false;
    DevServer server(options);
    ASSERT_TRUE(server.start()) << server.lastError().toStdString();
    EXPECT_EQ(server.reset().status, 404);
    EXPECT_EQ(server.get("/__control/received").status, 404);
    // And no fault rule can be set.
    EXPECT_EQ(server.failNext("/api/invite/DEMO-2026", 500).status, 404);
    // This path answers without a token, so a 200 can only mean that the refused rule had no
    // effect.
    EXPECT_EQ(server.get("/api/invite/DEMO-2026").status, 200);
}

TEST_F(devserver, SocketControls) {
    const auto token = server.signInDemo().token;

    auto dropped = connect(token);
    // The count is the number of sockets cut, here the one just opened. A drop ends the connection
    // with no close frame, unlike closeSockets below, which sends one with its code.
    EXPECT_EQ(server.dropSockets().json()["count"], 1);
    ASSERT_TRUE(dropped->waitClosed());
    EXPECT_FALSE(dropped->gotCloseFrame());

    auto closed = connect(token);
    server.closeSockets(4000, QStringLiteral("adiós"));
    ASSERT_TRUE(closed->waitClosed());
    EXPECT_TRUE(closed->gotCloseFrame());
    EXPECT_EQ(closed->closeCode(), 4000);

    server.refuseSockets(true);
    WsPeer refused;
    EXPECT_FALSE(refused.open(server.wsUrl(token)));
    server.refuseSockets(false);
    // The same token is refused and then accepted, so the refusal came from the control and not
    // from the session.
    auto accepted = connect(token);
    EXPECT_TRUE(accepted->isConnected());

    server.stallSockets();
    accepted->send({{"type", "ping"}});
    EXPECT_TRUE(accepted->next(700).is_null());
    server.releaseSockets();
    accepted->send({{"type", "ping"}});
    // Two pings have been sent by now and this pong may answer either one; the check asks only
    // that the socket speaks again.
    EXPECT_EQ(accepted->next()["type"], "pong");
}

TEST_F(devserver, PushGoesToTheSocketsOfOneUserOrOfEveryone) {
    auto demo = connect(server.signInDemo().token);
    auto peer = connect(server.signIn(DevServer::kPeerInvitation).token);
    // next() takes the first frame of whatever type, so this one must be read now or it would be
    // mistaken for the push below.
    EXPECT_EQ(demo->next()["type"], "presence");  // the peer came online
    const Json frame = {{"type", "chat.updated"}, {"chatId", "1"}, {"payload", {{"name", "Nuevo nombre"}}}};

    EXPECT_EQ(server.push(frame, DevServer::kDemoUserId).json()["count"], 1);
    EXPECT_EQ(demo->next(), frame);
    // Frames arrive in order, so if the push had also gone to the peer it would be read here in
    // place of the pong. This proves its absence without waiting for a timeout.
    peer->send({{"type", "ping"}});
    EXPECT_EQ(peer->next()["type"], "pong");

    EXPECT_EQ(server.push(frame).json()["count"], 2);
    EXPECT_EQ(demo->next(), frame);
    EXPECT_EQ(peer->next(), frame);
}

TEST_F(devserver, FloodStoresAndPushesTheTextsDueAtItsRateThenStops) {
    const auto token = server.signInDemo().token;
    auto demo = connect(token);
    ASSERT_EQ(server.flood(QStringLiteral("3"), DevServer::kPeerUserId, 200, 0.5).status, 200);
    EXPECT_TRUE(server.floodState()["running"].get<bool>());

    // 200 a second for half a second: 100 texts, in order, from the peer.
    for (int i = 1; i <= 100; ++i) {
        const Json frame = demo->nextOfType("message.new");
        ASSERT_FALSE(frame.is_null()) << "text " << i << " did not come";
        EXPECT_EQ(frame["chatId"], "3");
        EXPECT_EQ(frame["payload"]["text"], "Mensaje " + std::to_string(i) + " de la ráfaga");
        EXPECT_EQ(frame["payload"]["senderId"], DevServer::kPeerUserId);
        EXPECT_EQ(frame["payload"]["isMe"], false);
    }
    // The last text can arrive before the flood counts as over, so the totals are read only once
    // it has stopped running.
    ASSERT_TRUE(waitUntil([&] { return !server.floodState()["running"].get<bool>(); }));
    const Json estado = server.floodState();
    EXPECT_EQ(estado["sent"], 100);
    EXPECT_GE(estado["elapsedMs"].get<int64_t>(), 500);
    EXPECT_TRUE(demo->nextOfType("message.new", 300).is_null());

    // The limit is far above 100, so one page can hold the whole flood. Its texts are counted by
    // their wording because the chat may hold other messages too.
    const Json stored = server.get(QStringLiteral("/api/chats/3/messages?limit=1000"), token).json();
    int floodTexts = 0;
    for (const Json& m : stored) floodTexts += m.value("text", "").find("de la ráfaga") != std::string::npos;
    EXPECT_EQ(floodTexts, 100);
}

TEST_F(devserver, FloodRefusesAnUnknownChatAStrangerAndOutOfRangeNumbers) {
    struct Caso {
        const char* chat;
        const char* sender;
        int perSecond;
        double seconds;
    };
    // Each row breaks one thing and keeps the others acceptable, 100 a second for 1 second where
    // those are not the subject, so a 400 points to that one cause.
    const Caso casos[] = {
        {"no-existe", DevServer::kPeerUserId, 100, 1},  // unknown chat
        {"infra", DevServer::kDemoUserId, 100, 1},      // not a member
        {"3", DevServer::kPeerUserId, 0, 1},            // no rate
        {"3", DevServer::kPeerUserId, 100'001, 1},      // beyond the rate's bound
        {"3", DevServer::kPeerUserId, 100, 0},          // no time
        {"3", DevServer::kPeerUserId, 100, 601},        // beyond the time's bound
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.chat) + " " + c.sender + " " + std::to_string(c.perSecond) + "/s " +
                     std::to_string(c.seconds) + " s");
        const auto respuesta =
            server.flood(QString::fromUtf8(c.chat), QString::fromUtf8(c.sender), c.perSecond, c.seconds);
        EXPECT_EQ(respuesta.status, 400);
        EXPECT_FALSE(respuesta.json().value("error", "").empty());
    }
    // Checked once after all the rows: none of the refused requests may have left a flood running.
    EXPECT_FALSE(server.floodState()["running"].get<bool>());
}

TEST_F(devserver, RestartKeepsThePortAndStartsOver) {
    const quint16 port = server.port();
    const auto before = server.signInDemo();
    ASSERT_TRUE(server.restart()) << server.lastError().toStdString();
    EXPECT_EQ(server.port(), port);
    // The old token is refused because its session did not outlive the restart; signing in again
    // works at the same address.
    EXPECT_EQ(server.get("/api/me", before.token).status, 401);
    EXPECT_EQ(server.get("/api/me", server.signInDemo().token).status, 200);
}

TEST_F(devserver, PausedServerAnswersNothingUntilResumed) {
    const auto token = server.signInDemo().token;
    server.pause();
    // The last argument is the wait in milliseconds. Status 0 means that no HTTP answer came
    // within it, which differs from an error status sent by the server.
    const auto silent = server.request("GET", "/api/me", {}, token, "application/json", 500);
    EXPECT_EQ(silent.status, 0);
    server.resume();
    // The token from before the pause still works: pausing keeps the sessions, where the restart
    // above loses them.
    EXPECT_EQ(server.get("/api/me", token).status, 200);
}

}  // namespace
}  // namespace tolvan::test
