// Runs the real tolvan-devserver process and talks to it over HTTP and the WebSocket.

#include "devserver/devserver_peer.h"
#include "devserver/devserver_process.h"
#include "support/run_task.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QPointer>
#include <gtest/gtest.h>
#include <map>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <ostream>
#include <memory>
#include <set>

namespace tolvan::test {
namespace {

using WsPeer = DevServerPeer;

Json sendFrame(const char* chatId, const char* tempId, const Json& payload) {
    return Json{{"type", "message.send"}, {"chatId", chatId}, {"clientTempId", tempId}, {"payload", payload}};
}

class DevServerTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.start()) << server.lastError().toStdString(); }

    std::unique_ptr<WsPeer> connect(const QString& token) {
        auto peer = std::make_unique<WsPeer>();
        EXPECT_TRUE(peer->open(server.wsUrl(token)));
        return peer;
    }

    DevServer server;
};

// Suite names carry "devserver" so that `ctest -R devserver` selects them.
using devserver = DevServerTest;

TEST_F(devserver, SignsInWithTheDemoInvitationAndConfirmsASentMessage) {
    const auto session = server.signInDemo();
    EXPECT_EQ(session.userId, DevServer::kDemoUserId);
    EXPECT_GE(session.token.size(), 32);  // at least 128 bits
    auto socket = connect(session.token);

    socket->send(sendFrame("1", "tmp-42", {{"text", "Hola equipo"}, {"type", "user"}}));
    const Json frame = socket->nextOfType("message.new");
    ASSERT_FALSE(frame.is_null());
    EXPECT_EQ(frame["chatId"], "1");
    EXPECT_EQ(frame["clientTempId"], "tmp-42");
    const Json& m = frame["payload"];
    ASSERT_TRUE(m["id"].is_string());
    EXPECT_FALSE(m["id"].get<std::string>().empty());
    EXPECT_NE(m["id"], "tmp-42");
    EXPECT_EQ(m["text"], "Hola equipo");
    EXPECT_EQ(m["type"], "user");
    EXPECT_EQ(m["senderId"], DevServer::kDemoUserId);
    EXPECT_EQ(m["sender"], "Usuario Demo");
    EXPECT_EQ(m["senderUsername"], session.username.toStdString());
    EXPECT_EQ(m["isMe"], true);
    EXPECT_EQ(m["status"], "sent");
    EXPECT_TRUE(m["createdAtMs"].is_number_integer());

    // The message is now part of the chat's history.
    const auto history = server.get("/api/chats/1/messages?limit=1", session.token);
    ASSERT_EQ(history.status, 200);
    EXPECT_EQ(history.json()[0]["id"], m["id"]);
}

TEST_F(devserver, NewMessagesReachEveryMemberAsThemselvesAndNobodyElse) {
    const auto demo = server.signInDemo();
    const auto peer = server.signIn(DevServer::kPeerInvitation);
    auto demoSocket = connect(demo.token);
    auto secondDevice = connect(demo.token);
    auto peerSocket = connect(peer.token);

    // Group "1" has both: the peer sees it as someone else's message, with the reply and mention.
    demoSocket->send(sendFrame("1", "tmp-1",
                               {{"text", "@contacto_h ¿lo ves?"},
                                {"type", "user"},
                                {"replyToId", "2"},
                                {"mentions", {DevServer::kPeerUserId}}}));
    const Json mine = demoSocket->nextOfType("message.new");
    const Json onOtherDevice = secondDevice->nextOfType("message.new");
    const Json theirs = peerSocket->nextOfType("message.new");
    ASSERT_FALSE(theirs.is_null());
    ASSERT_FALSE(onOtherDevice.is_null());
    EXPECT_EQ(onOtherDevice["payload"]["isMe"], true);
    EXPECT_EQ(theirs["payload"]["id"], mine["payload"]["id"]);
    EXPECT_EQ(theirs["payload"]["isMe"], false);
    EXPECT_EQ(theirs["payload"]["replyTo"]["id"], "2");
    EXPECT_EQ(theirs["payload"]["replyTo"]["sender"], "Contacto H.");
    EXPECT_EQ(theirs["payload"]["mentions"], Json::array({DevServer::kPeerUserId}));

    // Chat "2" is the demo user's direct chat with Contacto C.: the peer gets nothing.
    demoSocket->send(sendFrame("2", "tmp-2", {{"text", "solo para C"}, {"type", "user"}}));
    ASSERT_FALSE(demoSocket->nextOfType("message.new").is_null());
    peerSocket->send({{"type", "ping"}});
    EXPECT_EQ(peerSocket->next()["type"], "pong");
}

struct RejectCase {
    const char* name;
    const char* chatId;
    Json payload;
    const char* reasonPart;  // lower case
};

void PrintTo(const RejectCase& c, std::ostream* os) { *os << c.name; }

class RejectedSendTest : public DevServerTest, public ::testing::WithParamInterface<RejectCase> {};

TEST_P(RejectedSendTest, AnswersMessageRejectedWithTheTempIdAndAReason) {
    const RejectCase& c = GetParam();
    auto socket = connect(server.signInDemo().token);
    socket->send(sendFrame(c.chatId, "tmp-x", c.payload));
    const Json frame = socket->next();
    ASSERT_FALSE(frame.is_null());
    EXPECT_EQ(frame["type"], "message.rejected");
    EXPECT_EQ(frame["chatId"], c.chatId);
    EXPECT_EQ(frame["clientTempId"], "tmp-x");
    const QString reason = QString::fromStdString(frame["payload"]["error"].get<std::string>()).toLower();
    EXPECT_TRUE(reason.contains(QString::fromUtf8(c.reasonPart))) << reason.toStdString();
    // Nothing was stored.
    const auto history = server.get(QStringLiteral("/api/chats/%1/messages").arg(c.chatId), server.signInDemo().token);
    if (history.status == 200) {
        for (const Json& m : history.json()) EXPECT_NE(m["text"], c.payload.value("text", std::string("-")));
    }
}

INSTANTIATE_TEST_SUITE_P(
    devserver, RejectedSendTest,
    ::testing::Values(RejectCase{"notAMember", "infra", {{"text", "hola infra"}, {"type", "user"}}, "no sos miembro"},
                      RejectCase{"unknownChat", "no-such-chat", {{"text", "hola"}, {"type", "user"}}, "no existe"},
                      RejectCase{
                          "tooLong", "1", {{"text", std::string(8001, 'a')}, {"type", "user"}}, "demasiado largo"},
                      RejectCase{"blank", "1", {{"text", "   "}, {"type", "user"}}, "vacío"},
                      RejectCase{"imageWithoutMedia", "1", {{"text", "Foto"}, {"type", "image"}}, "falta"},
                      RejectCase{"systemFromClient", "1", {{"text", "hack"}, {"type", "system"}}, "no se puede"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(devserver, SentMediaMessageUpdatesTheChatPreview) {
    const auto session = server.signInDemo();
    auto socket = connect(session.token);
    socket->send(sendFrame("3", "tmp-img",
                           {{"text", "Atardecer"},
                            {"type", "image"},
                            {"mediaUrl", "/uploads/d0000000000000000000000000000001.png"},
                            {"width", 96},
                            {"height", 64}}));
    const Json m = socket->nextOfType("message.new")["payload"];
    EXPECT_EQ(m["width"], 96);
    EXPECT_EQ(m["mediaUrl"], "/uploads/d0000000000000000000000000000001.png");
    bool found = false;
    for (const Json& chat : server.get("/api/chats", session.token).json()) {
        if (chat["id"] != "3") continue;
        found = true;
        EXPECT_EQ(chat["lastMessage"], "[Imagen] Atardecer");
        EXPECT_EQ(chat["lastMessageId"], m["id"]);
        EXPECT_EQ(chat["lastMessageAtMs"], m["createdAtMs"]);
        EXPECT_EQ(chat["lastMessageIsMine"], true);
        EXPECT_EQ(chat["lastMessageStatus"], "sent");
    }
    EXPECT_TRUE(found);
}

TEST_F(devserver, PollSendBecomesAPollWithOptionIds) {
    auto socket = connect(server.signInDemo().token);
    socket->send(sendFrame(
        "1", "tmp-poll",
        {{"text", "¿Pizza?"},
         {"type", "poll"},
         {"poll", {{"question", "¿Pizza?"}, {"options", {"Sí", "No"}}, {"multiple", false}, {"hideVoters", false}}}}));
    const Json m = socket->nextOfType("message.new")["payload"];
    ASSERT_TRUE(m["poll"].is_object());
    EXPECT_EQ(m["poll"]["options"].size(), 2u);
    EXPECT_EQ(m["poll"]["options"][1]["text"], "No");
    EXPECT_NE(m["poll"]["options"][0]["id"], m["poll"]["options"][1]["id"]);
    EXPECT_EQ(m["poll"]["totalVoters"], 0);
}

TEST_F(devserver, AnswersPingAndRelaysTypingToTheOtherMembersOnly) {
    const auto demo = server.signInDemo();
    auto demoSocket = connect(demo.token);
    auto peerSocket = connect(server.signIn(DevServer::kPeerInvitation).token);

    // Contacto H. came online after the demo user: that is told first.
    EXPECT_EQ(demoSocket->next()["type"], "presence");
    demoSocket->send({{"type", "ping"}});
    EXPECT_EQ(demoSocket->next(), Json({{"type", "pong"}}));

    demoSocket->send({{"type", "typing"}, {"chatId", "3"}, {"payload", {{"isTyping", true}}}});
    const Json typing = peerSocket->next();
    EXPECT_EQ(typing["type"], "typing");
    EXPECT_EQ(typing["chatId"], "3");
    EXPECT_EQ(typing["payload"]["isTyping"], true);
    EXPECT_EQ(typing["payload"]["userId"], DevServer::kDemoUserId);
    // Not echoed to the sender: the next thing the sender sees is its own pong.
    demoSocket->send({{"type", "ping"}});
    EXPECT_EQ(demoSocket->next()["type"], "pong");
}

// Someone is online while one of their sockets is open: the first to open and the last to
// close are told to everyone else, and the people list says who is online now.
TEST_F(devserver, PresenceFollowsTheSocketsOfEachPerson) {
    const auto demo = server.signInDemo();
    const auto peer = server.signIn(DevServer::kPeerInvitation);
    auto demoSocket = connect(demo.token);
    const auto enLinea = [&](const char* userId) {
        for (const Json& p : server.get(QStringLiteral("/api/availability"), demo.token).json())
            if (p.value("userId", "") == userId) return p.value("online", false);
        return false;
    };
    EXPECT_FALSE(enLinea(DevServer::kPeerUserId));
    auto primero = connect(peer.token);
    const Json llego = demoSocket->nextOfType("presence");
    EXPECT_EQ(llego["payload"], Json({{"userId", DevServer::kPeerUserId}, {"online", true}}));
    EXPECT_TRUE(enLinea(DevServer::kPeerUserId));
    // A second device of the same person changes nothing; closing one of two neither.
    auto segundo = connect(peer.token);
    primero->close();
    ASSERT_TRUE(primero->waitClosed());
    EXPECT_TRUE(demoSocket->nextOfType("presence", 300).is_null());
    EXPECT_TRUE(enLinea(DevServer::kPeerUserId));
    segundo->close();
    const Json se_fue = demoSocket->nextOfType("presence");
    EXPECT_EQ(se_fue["payload"], Json({{"userId", DevServer::kPeerUserId}, {"online", false}}));
    EXPECT_FALSE(enLinea(DevServer::kPeerUserId));
}

// A new name reaches the others where they see the person: the direct chat named after
// them and the members of every chat they share.
TEST_F(devserver, ARenamedProfileReachesTheOtherMembers) {
    const auto demo = server.signInDemo();
    auto peerSocket = connect(server.signIn(DevServer::kPeerInvitation).token);
    const auto r = server.request("PATCH", "/api/me", QByteArray(R"({"name":"Usuaria Demo"})"), demo.token);
    ASSERT_EQ(r.status, 200);
    std::map<std::string, Json> porChat;
    for (Json f = peerSocket->nextOfType("chat.updated", 1000); f.is_object();
         f = peerSocket->nextOfType("chat.updated", 300))
        porChat[f.value("chatId", "")] = f["payload"];
    ASSERT_TRUE(porChat.count("3")) << "the direct chat with the demo user";
    EXPECT_EQ(porChat["3"].value("name", ""), "Usuaria Demo");
    ASSERT_TRUE(porChat.count("1")) << "a group both are in";
    EXPECT_FALSE(porChat["1"].contains("name")) << "a group keeps its own name";
    bool enMiembros = false;
    for (const Json& m : porChat["1"]["members"])
        enMiembros =
            enMiembros || (m.value("id", "") == DevServer::kDemoUserId && m.value("name", "") == "Usuaria Demo");
    EXPECT_TRUE(enMiembros);
}

TEST_F(devserver, OnlyTheWsPathAcceptsWebSockets) {
    const auto token = server.signInDemo().token;
    QUrl elsewhere = server.wsUrl(token);
    elsewhere.setPath(QStringLiteral("/api/chats"));
    WsPeer socket;
    EXPECT_FALSE(socket.open(elsewhere));
    // The server is still fine afterwards.
    EXPECT_EQ(server.get("/api/chats", token).status, 200);
}

TEST_F(devserver, UnknownTokenIsClosedWith4401) {
    WsPeer socket;
    socket.open(server.wsUrl(QStringLiteral("not-a-token")));
    ASSERT_TRUE(socket.waitClosed());
    EXPECT_EQ(socket.closeCode(), 4401);
}

TEST_F(devserver, RevokingATokenClosesItsSocketsWith4401AndRefusesItsRequests) {
    const auto kept = server.signInDemo();
    const auto revoked = server.signInDemo();
    EXPECT_NE(kept.token, revoked.token);
    auto keptSocket = connect(kept.token);
    auto revokedSocket = connect(revoked.token);

    const auto answer = server.revoke(revoked.token);
    ASSERT_EQ(answer.status, 200);
    EXPECT_EQ(answer.json()["count"], 1);
    ASSERT_TRUE(revokedSocket->waitClosed());
    EXPECT_EQ(revokedSocket->closeCode(), 4401);
    EXPECT_EQ(server.get("/api/me", revoked.token).status, 401);

    // Other devices of the same user stay signed in.
    EXPECT_TRUE(keptSocket->isConnected());
    EXPECT_EQ(server.get("/api/me", kept.token).status, 200);
}

TEST_F(devserver, LogoutRevokesOnlyTheCallingDevice) {
    const auto session = server.signInDemo();
    auto socket = connect(session.token);
    const auto out = server.request("POST", "/api/auth/logout", {}, session.token);
    EXPECT_EQ(out.status, 200);
    ASSERT_TRUE(socket->waitClosed());
    EXPECT_EQ(socket->closeCode(), 4401);
    EXPECT_EQ(server.get("/api/me", session.token).status, 401);
    EXPECT_EQ(server.request("POST", "/api/auth/logout", {}, session.token).status, 401);
}

TEST_F(devserver, RestNeedsAValidBearerToken) {
    const auto session = server.signInDemo();
    const struct {
        const char* name;
        QByteArray header;
        int status;
    } cases[] = {
        {"none", {}, 401},
        {"unknown", "Bearer 0123456789abcdef0123456789abcdef", 401},
        {"wrongScheme", "Basic " + session.token.toUtf8(), 401},
        {"emptyBearer", "Bearer ", 401},
        {"valid", "Bearer " + session.token.toUtf8(), 200},
    };
    QNetworkAccessManager network;
    network.setProxy(QNetworkProxy::NoProxy);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QNetworkRequest request(QUrl(server.baseUrl() + "/api/chats"));
        if (!c.header.isEmpty()) request.setRawHeader("Authorization", c.header);
        QPointer<QNetworkReply> reply = network.get(request);
        ASSERT_TRUE(waitUntil([&] { return reply->isFinished(); }));
        EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), c.status);
        const Json body = parseJsonBytes(reply->readAll());
        if (c.status == 401) {
            ASSERT_TRUE(body.contains("error"));
            EXPECT_FALSE(body["error"].get<std::string>().empty());
        } else {
            EXPECT_TRUE(body.is_array());
        }
        reply->deleteLater();
    }
}

TEST_F(devserver, UnservedEndpointsAnswerAnHonestJsonError) {
    const auto token = server.signInDemo().token;
    const auto missing = server.request("PATCH", "/api/nada/1", "{}", token);
    EXPECT_EQ(missing.status, 404);
    EXPECT_EQ(missing.json()["error"], "Ruta no disponible en el servidor de desarrollo: PATCH /api/nada/1");
    const auto wrongMethod = server.request("DELETE", "/api/chats", {}, token);
    EXPECT_EQ(wrongMethod.status, 405);
    EXPECT_TRUE(wrongMethod.json().contains("error"));
}

TEST_F(devserver, InvitationCheckAndClaim) {
    const auto valid = server.get("/api/invite/DEMO-2026");
    ASSERT_EQ(valid.status, 200);
    const Json info = valid.json();
    EXPECT_EQ(info["valid"], true);
    EXPECT_EQ(info["reaccess"], true);
    EXPECT_EQ(info["user"]["displayName"], "Usuario Demo");
    EXPECT_EQ(info["user"]["username"], "usuario_demo");

    const auto unknown = server.get("/api/invite/NO-EXISTE");
    ASSERT_EQ(unknown.status, 200);
    EXPECT_EQ(unknown.json()["valid"], false);

    const auto badClaim = server.post("/api/invite/NO-EXISTE/claim", {{"kind", "desktop"}});
    EXPECT_EQ(badClaim.status, 404);
    EXPECT_EQ(badClaim.json()["error"], "Esta invitación no existe o ya caducó.");

    const auto claim =
        server.post("/api/invite/DEMO-2026/claim", {{"kind", "desktop"}, {"timezone", "America/Buenos_Aires"}});
    ASSERT_EQ(claim.status, 200);
    const Json answer = claim.json();
    ASSERT_TRUE(answer["token"].is_string());
    EXPECT_EQ(answer["user"], Json({{"id", "u-demo"}, {"username", "usuario_demo"}}));
    EXPECT_EQ(server.request("POST", "/api/invite/DEMO-2026/claim", "not json").status, 400);
}

TEST_F(devserver, DeviceReportsItsTimezone) {
    const auto token = server.signInDemo().token;
    EXPECT_EQ(server.post("/api/devices/timezone", {{"timezone", "America/Buenos_Aires"}}, token).status, 200);
    EXPECT_EQ(server.post("/api/devices/timezone", {{"timezone", "  "}}, token).status, 400);
    EXPECT_EQ(server.post("/api/devices/timezone", {{"timezone", 3}}, token).status, 400);
    EXPECT_EQ(server.post("/api/devices/timezone", {{"timezone", "UTC"}}).status, 401);
}

TEST_F(devserver, FailNextMakesAPathFailWithTheGivenStatusAndBody) {
    const auto token = server.signInDemo().token;
    const Json body = {{"error", "Se cayó la base"}};
    ASSERT_EQ(server.failNext("/api/chats", 500, 2, &body).status, 200);
    for (int i = 0; i < 2; ++i) {
        const auto failed = server.get("/api/chats", token);
        EXPECT_EQ(failed.status, 500);
        EXPECT_EQ(failed.json(), body);
    }
    EXPECT_EQ(server.get("/api/chats", token).status, 200);

    // Without a body the failure still answers a JSON error; other paths are untouched.
    server.failNext("/api/me", 503);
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
    EXPECT_LT(timer.elapsed(), 1500);
}

TEST_F(devserver, ReceivedLogsRequestsAndFramesAndResetClearsIt) {
    const auto session = server.signInDemo();
    auto socket = connect(session.token);
    server.post("/api/auth/logout", Json::object(), QStringLiteral("x"));
    socket->send({{"type", "ping"}});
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
    EXPECT_EQ(server.get("/api/invite/DEMO-2026").status, 200);
}

TEST_F(devserver, SocketControls) {
    const auto token = server.signInDemo().token;

    auto dropped = connect(token);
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
    auto accepted = connect(token);
    EXPECT_TRUE(accepted->isConnected());

    server.stallSockets();
    accepted->send({{"type", "ping"}});
    EXPECT_TRUE(accepted->next(700).is_null());
    server.releaseSockets();
    accepted->send({{"type", "ping"}});
    EXPECT_EQ(accepted->next()["type"], "pong");
}

TEST_F(devserver, PushGoesToTheSocketsOfOneUserOrOfEveryone) {
    auto demo = connect(server.signInDemo().token);
    auto peer = connect(server.signIn(DevServer::kPeerInvitation).token);
    EXPECT_EQ(demo->next()["type"], "presence");  // the peer came online
    const Json frame = {{"type", "chat.updated"}, {"chatId", "1"}, {"payload", {{"name", "Nuevo nombre"}}}};

    EXPECT_EQ(server.push(frame, DevServer::kDemoUserId).json()["count"], 1);
    EXPECT_EQ(demo->next(), frame);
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
    ASSERT_TRUE(waitUntil([&] { return !server.floodState()["running"].get<bool>(); }));
    const Json estado = server.floodState();
    EXPECT_EQ(estado["sent"], 100);
    EXPECT_GE(estado["elapsedMs"].get<int64_t>(), 500);
    EXPECT_TRUE(demo->nextOfType("message.new", 300).is_null());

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
    EXPECT_FALSE(server.floodState()["running"].get<bool>());
}

TEST_F(devserver, RestartKeepsThePortAndStartsOver) {
    const quint16 port = server.port();
    const auto before = server.signInDemo();
    ASSERT_TRUE(server.restart()) << server.lastError().toStdString();
    EXPECT_EQ(server.port(), port);
    EXPECT_EQ(server.get("/api/me", before.token).status, 401);
    EXPECT_EQ(server.get("/api/me", server.signInDemo().token).status, 200);
}

TEST_F(devserver, PausedServerAnswersNothingUntilResumed) {
    const auto token = server.signInDemo().token;
    server.pause();
    const auto silent = server.request("GET", "/api/me", {}, token, "application/json", 500);
    EXPECT_EQ(silent.status, 0);
    server.resume();
    EXPECT_EQ(server.get("/api/me", token).status, 200);
}

// Posts one file as the client does (QHttpMultiPart, field "file").
DevServer::Response upload(DevServer& server, const QByteArray& bytes, const QString& fileName, const QString& token,
                           const QByteArray& contentType = "image/png", int timeoutMs = 60000) {
    QNetworkAccessManager network;
    network.setProxy(QNetworkProxy::NoProxy);
    auto* multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QHttpPart file;
    file.setHeader(QNetworkRequest::ContentDispositionHeader,
                   QStringLiteral("form-data; name=\"file\"; filename=\"%1\"").arg(fileName));
    file.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    file.setBody(bytes);
    multipart->append(file);
    QNetworkRequest request(QUrl(server.baseUrl() + "/api/upload"));
    if (!token.isEmpty()) request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    QPointer<QNetworkReply> reply = network.post(request, multipart);
    multipart->setParent(reply);
    DevServer::Response response;
    if (!waitUntil([&] { return reply->isFinished(); }, timeoutMs)) return response;
    response.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    response.body = reply->readAll();
    delete reply;
    return response;
}

TEST_F(devserver, UploadIsStoredUnderAServerNameAndServedOnlyWithAToken) {
    const auto token = server.signInDemo().token;
    const QByteArray bytes = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(5000, '\x07');
    const auto stored = upload(server, bytes, QStringLiteral("../../mi foto.PNG"), token);
    ASSERT_EQ(stored.status, 200) << stored.body.toStdString();
    const std::string url = stored.json()["url"].get<std::string>();
    EXPECT_TRUE(url.starts_with("/uploads/"));
    EXPECT_TRUE(url.ends_with(".png"));
    EXPECT_EQ(url.find("foto"), std::string::npos);  // never the client's name
    EXPECT_EQ(url.find(".."), std::string::npos);

    const auto back = server.get(QString::fromStdString(url), token);
    EXPECT_EQ(back.status, 200);
    EXPECT_EQ(back.body, bytes);
    EXPECT_EQ(server.get(QString::fromStdString(url)).status, 401);
    EXPECT_EQ(server.get(QString::fromStdString(url), QStringLiteral("otro")).status, 401);
    EXPECT_EQ(server.get("/uploads/..%2F..%2Fetc%2Fpasswd", token).status, 404);
    EXPECT_EQ(server.get("/uploads/0123456789abcdef0123456789abcdef.png", token).status, 404);
}

TEST_F(devserver, UploadRefusals) {
    const auto token = server.signInDemo().token;
    EXPECT_EQ(upload(server, "abc", QStringLiteral("a.txt"), {}).status, 401);
    const auto notMultipart = server.request("POST", "/api/upload", "{}", token);
    EXPECT_EQ(notMultipart.status, 400);
    EXPECT_TRUE(notMultipart.json().contains("error"));
    const QByteArray noFile = "--b\r\nContent-Disposition: form-data; name=\"otro\"\r\n\r\nx\r\n--b--\r\n";
    const auto missing = server.request("POST", "/api/upload", noFile, token, "multipart/form-data; boundary=b");
    EXPECT_EQ(missing.status, 400);
    EXPECT_EQ(missing.json()["error"], "Falta el archivo (campo file).");
}

// The client allows 60 MB per file; the server takes exactly that and refuses one byte more.
TEST_F(devserver, SixtyMegabyteUploadRoundTripsAndOneByteMoreIs413) {
    const auto token = server.signInDemo().token;
    const qsizetype limit = 60LL * 1024 * 1024;
    QByteArray big(limit, '\0');
    for (qsizetype i = 0; i < big.size(); i += 4096) big[i] = char(i / 4096);
    const auto stored = upload(server, big, QStringLiteral("video.mp4"), token, "video/mp4");
    ASSERT_EQ(stored.status, 200) << stored.body.left(200).toStdString();
    const auto back =
        server.request("GET", QString::fromStdString(stored.json()["url"].get<std::string>()), {}, token, {}, 60000);
    ASSERT_EQ(back.status, 200);
    EXPECT_EQ(back.body.size(), big.size());
    EXPECT_EQ(QCryptographicHash::hash(back.body, QCryptographicHash::Sha256),
              QCryptographicHash::hash(big, QCryptographicHash::Sha256));

    big.append('x');
    const auto tooBig = upload(server, big, QStringLiteral("video.mp4"), token, "video/mp4");
    EXPECT_EQ(tooBig.status, 413);
    EXPECT_EQ(tooBig.json()["maxBytes"], limit);
}

TEST_F(devserver, DemoWorkspaceHasTheChatsAndMessageKindsTheClientShows) {
    const auto token = server.signInDemo().token;
    const auto chats = server.get("/api/chats", token);
    ASSERT_EQ(chats.status, 200);
    std::set<std::string> ids;
    for (const Json& chat : chats.json()) {
        ids.insert(chat["id"].get<std::string>());
        for (const char* key :
             {"id", "name", "isGroup", "unreadCount", "lastMessage", "lastMessageTime", "lastMessageAtMs"}) {
            EXPECT_TRUE(chat.contains(key)) << chat["id"] << " lacks " << key;
        }
        if (chat["id"] == "2") {
            EXPECT_EQ(chat["name"], "Contacto C.");
            EXPECT_EQ(chat["peerUserId"], "u-contacto-c");
            EXPECT_EQ(chat["unreadCount"], 2);
        }
        if (chat["id"] == "1") {
            ASSERT_EQ(chat["milestones"].size(), 3u);
            for (const Json& task : chat["milestones"]) {
                for (const char* key : {"id", "title", "status", "workflowState", "assignees"})
                    EXPECT_TRUE(task.contains(key));
            }
            EXPECT_FALSE(chat["labels"].empty());
        }
    }
    EXPECT_EQ(ids, (std::set<std::string>{"1", "2", "3", "self-u-demo"}));  // not "infra"
    EXPECT_EQ(server.get("/api/chats/infra/messages", token).status, 404);

    const auto messages = server.get("/api/chats/1/messages?limit=100", token);
    ASSERT_EQ(messages.status, 200);
    std::set<std::string> types;
    bool mention = false, reply = false;
    int64_t previous = 0;
    for (const Json& m : messages.json()) {
        types.insert(m["type"].get<std::string>());
        mention = mention || m.contains("mentions");
        reply = reply || m.contains("replyTo");
        EXPECT_TRUE(m["isMe"].is_boolean());
        EXPECT_GT(m["createdAtMs"].get<int64_t>(), previous);  // oldest first
        previous = m["createdAtMs"].get<int64_t>();
        auto key = m.begin();
        for (const char* expected : {"id", "sender", "text", "type", "time", "createdAtMs"})
            EXPECT_EQ((key++).key(), expected);
        if (m.contains("mediaUrl")) {
            EXPECT_EQ(server.get(QString::fromStdString(m["mediaUrl"].get<std::string>()), token).status, 200);
        }
    }
    EXPECT_TRUE(mention);
    EXPECT_TRUE(reply);
    EXPECT_EQ(types, (std::set<std::string>{"system", "poll", "user", "image", "file", "audio", "event", "location",
                                            "contact"}));
}

TEST_F(devserver, MessagePagesAreBoundedByTimeAndLimit) {
    const auto token = server.signInDemo().token;
    const Json all = server.get("/api/chats/1/messages?limit=100", token).json();
    ASSERT_GE(all.size(), 5u);
    const int64_t third = all[2]["createdAtMs"].get<int64_t>();
    const Json before = server.get(QStringLiteral("/api/chats/1/messages?limit=50&before=%1").arg(third), token).json();
    ASSERT_EQ(before.size(), 2u);  // strictly earlier
    EXPECT_EQ(before[1]["id"], all[1]["id"]);
    const Json after = server.get(QStringLiteral("/api/chats/1/messages?limit=2&after=%1").arg(third), token).json();
    // The oldest two after it: a catch-up page by page misses none.
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0]["id"], all[3]["id"]);
    EXPECT_EQ(after[1]["id"], all[4]["id"]);
    EXPECT_EQ(server.get("/api/chats/1/messages?limit=abc", token).status, 400);
}

// The way the client pages back through a chat: the newest 50, then each time 51 before
// the oldest held millisecond + 1 (the held one comes again), until a page comes back short.
TEST_F(devserver, OlderPagesWalkBackToTheFirstMessageWithoutGaps) {
    const auto token = server.signInDemo().token;
    ASSERT_EQ(server.flood(QStringLiteral("3"), DevServer::kPeerUserId, 2000, 0.1).status, 200);
    ASSERT_TRUE(waitUntil([&] { return !server.floodState()["running"].get<bool>(); }));
    const Json todos = server.get(QStringLiteral("/api/chats/3/messages?limit=1000"), token).json();
    ASSERT_GE(todos.size(), 200u);

    Json pagina = server.get(QStringLiteral("/api/chats/3/messages?limit=50"), token).json();
    ASSERT_EQ(pagina.size(), 50u);
    std::vector<std::string> vistos;
    for (const auto& m : pagina) vistos.push_back(m["id"]);
    int paginas = 0;
    for (; paginas < 20; ++paginas) {
        const int64_t oldest = pagina[0]["createdAtMs"].get<int64_t>();
        pagina = server.get(QStringLiteral("/api/chats/3/messages?limit=51&before=%1").arg(oldest + 1), token).json();
        ASSERT_FALSE(pagina.empty());
        EXPECT_EQ(pagina.back()["id"], vistos.front());  // the held one, newest of the page
        std::vector<std::string> nuevos;
        for (size_t i = 0; i + 1 < pagina.size(); ++i) nuevos.push_back(pagina[i]["id"]);
        vistos.insert(vistos.begin(), nuevos.begin(), nuevos.end());
        if (pagina.size() < 51) break;
    }
    ASSERT_LT(paginas, 20);
    ASSERT_EQ(vistos.size(), todos.size());
    for (size_t i = 0; i < todos.size(); ++i) EXPECT_EQ(vistos[i], todos[i]["id"]) << i;
}

// The way the client catches up: from its sync point, 50 after it, then each time 50 after
// the newest held millisecond - 1 (the held one comes again), until a page comes back short.
// The fault: the server gave the newest 50 after the bound, so a catch-up over more than 50
// messages jumped over the ones in between.
TEST_F(devserver, ACatchUpWalksForwardToTheNewestMessageWithoutGaps) {
    const auto token = server.signInDemo().token;
    ASSERT_EQ(server.flood(QStringLiteral("3"), DevServer::kPeerUserId, 2000, 0.1).status, 200);
    ASSERT_TRUE(waitUntil([&] { return !server.floodState()["running"].get<bool>(); }));
    const Json todos = server.get(QStringLiteral("/api/chats/3/messages?limit=1000"), token).json();
    ASSERT_GE(todos.size(), 200u);

    const int64_t desde = todos[0]["createdAtMs"].get<int64_t>();
    std::vector<std::string> vistos{todos[0]["id"]};
    int64_t cursor = desde;
    int paginas = 0;
    for (; paginas < 20; ++paginas) {
        const Json pagina =
            server.get(QStringLiteral("/api/chats/3/messages?limit=50&after=%1").arg(cursor - 1), token).json();
        ASSERT_FALSE(pagina.empty());
        for (const auto& m : pagina)
            if (std::find(vistos.begin(), vistos.end(), m["id"].get<std::string>()) == vistos.end())
                vistos.push_back(m["id"]);
        cursor = pagina.back()["createdAtMs"].get<int64_t>();
        if (pagina.size() < 50) break;
    }
    ASSERT_LT(paginas, 20);
    ASSERT_EQ(vistos.size(), todos.size());
    for (size_t i = 0; i < todos.size(); ++i) EXPECT_EQ(vistos[i], todos[i]["id"]) << i;
}

TEST(devserverStart, RefusesBadOptionsAndABusyPort) {
    DevServer::Options badSeed;
    badSeed.seed = QStringLiteral("nope");
    DevServer wrong(badSeed);
    EXPECT_FALSE(wrong.start());
    ASSERT_TRUE(waitUntil([&] { return !wrong.isRunning(); }));
    EXPECT_EQ(wrong.exitCode(), 2);

    DevServer first;
    ASSERT_TRUE(first.start()) << first.lastError().toStdString();
    DevServer::Options samePort;
    samePort.port = first.port();
    DevServer second(samePort);
    EXPECT_FALSE(second.start());
    ASSERT_TRUE(waitUntil([&] { return !second.isRunning(); }));
    EXPECT_EQ(second.exitCode(), 1);
    EXPECT_TRUE(first.isRunning());
}

TEST_F(devserver, StopEndsTheProcess) {
    server.stop();
    EXPECT_FALSE(server.isRunning());
    EXPECT_EQ(server.exitCode(), 0);  // SIGTERM is a clean shutdown
    EXPECT_EQ(server.request("GET", "/api/me", {}, {}, "application/json", 2000).status, 0);
}

}  // namespace
}  // namespace tolvan::test
