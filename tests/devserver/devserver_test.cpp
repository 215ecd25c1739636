// Runs the real tolvan-devserver process and talks to it over HTTP and the WebSocket: sign-in,
// the messages of the socket, typing, presence and profiles, and the process's start and stop.
// The other areas of the server have their own devserver_*_test.cpp.

#include "devserver/prueba_del_devserver.h"
#include "support/run_task.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <map>
#include <ostream>

namespace tolvan::test {
namespace {

TEST_F(devserver, SignsInWithTheDemoInvitationAndConfirmsASentMessage) {
    const auto session = server.signInDemo();
    EXPECT_EQ(session.userId, DevServer::kDemoUserId);
    EXPECT_GE(session.token.size(), 32);  // at least 128 bits
    auto socket = connect(session.token);

    socket->send(sendFrame("1", "tmp-42", {{"text", "Hola equipo"}, {"type", "user"}}));
    // The sender gets its own message back as the confirmation. clientTempId ties it to the
    // pending one, here "tmp-42", while the payload carries the id the server assigned.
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
    // With limit=1 the single entry is the newest message, so index 0 must be the one just sent.
    ASSERT_EQ(history.status, 200);
    EXPECT_EQ(history.json()[0]["id"], m["id"]);
}

TEST_F(devserver, NewMessagesReachEveryMemberAsThemselvesAndNobodyElse) {
    const auto demo = server.signInDemo();
    const auto peer = server.signIn(DevServer::kPeerInvitation);
    auto demoSocket = connect(demo.token);
    // A second socket for the same person: a message has to reach every device of the sender, not
    // only the one that sent it.
    auto secondDevice = connect(demo.token);
    auto peerSocket = connect(peer.token);

    // Group "1" has both: the peer sees it as someone else's message, with the reply and mention.
    demoSocket->send(sendFrame("1", "tmp-1",
                               {{"text", "@contacto_h ¿lo ves?"},
                                {"type", "user"},
                                {"replyToId", "2"},
                                {"mentions", {DevServer::kPeerUserId}}}));
    // The same message is read on three sockets. The id is shared, but isMe is worked out for each
    // recipient: true on both demo sockets, false for the peer.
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
    // Waiting for the sender's copy first makes sure the server has handled the message before the
    // peer asks for its pong. next() takes whatever frame comes first, so a leaked message would
    // arrive ahead of the pong and fail the check, with no need to wait for a timeout.
    ASSERT_FALSE(demoSocket->nextOfType("message.new").is_null());
    peerSocket->send({{"type", "ping"}});
    EXPECT_EQ(peerSocket->next()["type"], "pong");
}

// One refused message: the chat it is sent to, its payload, and a piece of the reason expected in
// the answer. The reason is lowered before the comparison, so reasonPart only matches when written
// in lower case.
struct RejectCase {
    const char* name;
    const char* chatId;
    Json payload;
    const char* reasonPart;  // lower case
};

// GoogleTest finds this overload through the namespace of the type and prints the case name in its
// messages instead of the raw contents of the struct.
void PrintTo(const RejectCase& c, std::ostream* os) { *os << c.name; }

// Joins the server fixture with the parameter interface, so each case runs against a server of its
// own.
class RejectedSendTest : public DevServerTest, public ::testing::WithParamInterface<RejectCase> {};

TEST_P(RejectedSendTest, AnswersMessageRejectedWithTheTempIdAndAReason) {
    const RejectCase& c = GetParam();
    auto socket = connect(server.signInDemo().token);
    socket->send(sendFrame(c.chatId, "tmp-x", c.payload));
    // next() and not nextOfType(): the very first frame must be the rejection, so a message.new
    // sent ahead of it would fail the test.
    const Json frame = socket->next();
    ASSERT_FALSE(frame.is_null());
    EXPECT_EQ(frame["type"], "message.rejected");
    EXPECT_EQ(frame["chatId"], c.chatId);
    EXPECT_EQ(frame["clientTempId"], "tmp-x");
    // Lowered as a QString because the reasons contain accented letters, as in "vacío", which a
    // byte by byte conversion would not handle.
    const QString reason = QString::fromStdString(frame["payload"]["error"].get<std::string>()).toLower();
    EXPECT_TRUE(reason.contains(QString::fromUtf8(c.reasonPart))) << reason.toStdString();
    // Nothing was stored.
    const auto history = server.get(QStringLiteral("/api/chats/%1/messages").arg(c.chatId), server.signInDemo().token);
    // The demo user cannot read every chat in the table. Where the history is refused there is
    // nothing to search, and the frame checks above are the whole test.
    if (history.status == 200) {
        for (const Json& m : history.json()) EXPECT_NE(m["text"], c.payload.value("text", std::string("-")));
    }
}

// Covers who may write, whether the chat exists, and what a payload may hold: 8001 characters are
// too many, three spaces count as empty, an image needs its media, and "system" is not a type a
// client may send. The last argument names the tests, so the names must be unique and made of
// letters, digits or underscores.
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
    // Unlike the imageWithoutMedia case above, this image brings a mediaUrl, so it is accepted and
    // becomes the last message of chat "3".
    socket->send(sendFrame("3", "tmp-img",
                           {{"text", "Atardecer"},
                            {"type", "image"},
                            {"mediaUrl", "/uploads/d0000000000000000000000000000001.png"},
                            {"width", 96},
                            {"height", 64}}));
    const Json m = socket->nextOfType("message.new")["payload"];
    EXPECT_EQ(m["width"], 96);
    EXPECT_EQ(m["mediaUrl"], "/uploads/d0000000000000000000000000000001.png");
    // Set when the chat turns up in the list; otherwise a missing chat "3" would skip all the
    // checks in the loop and pass.
    bool found = false;
    for (const Json& chat : server.get("/api/chats", session.token).json()) {
        if (chat["id"] != "3") continue;
        found = true;
        // The preview puts a tag for the kind of message before its text: an image with
        // "Atardecer" gives "[Imagen] Atardecer".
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
    // The options go out as plain strings and come back as objects with an id and a text. The ids
    // must differ, so that two options can be told apart, and the order is kept: "No" is still at
    // index 1.
    const Json m = socket->nextOfType("message.new")["payload"];
    ASSERT_TRUE(m["poll"].is_object());
    EXPECT_EQ(m["poll"]["options"].size(), 2u);
    EXPECT_EQ(m["poll"]["options"][1]["text"], "No");
    EXPECT_NE(m["poll"]["options"][0]["id"], m["poll"]["options"][1]["id"]);
    EXPECT_EQ(m["poll"]["totalVoters"], 0);
}

TEST_F(devserver, AnswersPingAndRelaysTypingToTheOtherMembersOnly) {
    const auto demo = server.signInDemo();
    // The order of the two connections matters. The demo user is already online when the peer
    // arrives and so receives a presence frame, while the peer's socket starts with nothing
    // pending.
    auto demoSocket = connect(demo.token);
    auto peerSocket = connect(server.signIn(DevServer::kPeerInvitation).token);

    // Contacto H. came online after the demo user: that is told first.
    EXPECT_EQ(demoSocket->next()["type"], "presence");
    demoSocket->send({{"type", "ping"}});
    EXPECT_EQ(demoSocket->next(), Json({{"type", "pong"}}));

    demoSocket->send({{"type", "typing"}, {"chatId", "3"}, {"payload", {{"isTyping", true}}}});
    // The peer connected last and nobody has come online since, so the typing notice must be its
    // first frame.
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
    // Asks the people list over HTTP at each call, so it gives the state at that moment. A person
    // missing from the list counts as offline.
    const auto enLinea = [&](const char* userId) {
        for (const Json& p : server.get(QStringLiteral("/api/availability"), demo.token).json())
            if (p.value("userId", "") == userId) return p.value("online", false);
        return false;
    };
    // The peer has a token but no socket yet: signing in alone does not put anyone online.
    EXPECT_FALSE(enLinea(DevServer::kPeerUserId));
    auto primero = connect(peer.token);
    const Json llego = demoSocket->nextOfType("presence");
    EXPECT_EQ(llego["payload"], Json({{"userId", DevServer::kPeerUserId}, {"online", true}}));
    EXPECT_TRUE(enLinea(DevServer::kPeerUserId));
    // A second device of the same person changes nothing; closing one of two neither.
    auto segundo = connect(peer.token);
    primero->close();
    // The close has to be complete before the silence is checked; otherwise the wait could end
    // before the server had anything to react to.
    ASSERT_TRUE(primero->waitClosed());
    // This one silence covers both steps: neither the opening of the second socket nor the closing
    // of the first may produce a presence frame.
    EXPECT_TRUE(demoSocket->nextOfType("presence", 300).is_null());
    EXPECT_TRUE(enLinea(DevServer::kPeerUserId));
    segundo->close();
    // Now the last socket is gone, so exactly this change is announced, and the list must agree
    // with it.
    const Json seFue = demoSocket->nextOfType("presence");
    EXPECT_EQ(seFue["payload"], Json({{"userId", DevServer::kPeerUserId}, {"online", false}}));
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
    // One rename produces several frames, one or more per shared chat, in no order the test relies
    // on. The loop collects them until none comes for a short while; the first wait is longer
    // because the server may still be working. A later frame for the same chat replaces the
    // earlier one.
    for (Json f = peerSocket->nextOfType("chat.updated", 1000); f.is_object();
         f = peerSocket->nextOfType("chat.updated", 300))
        porChat[f.value("chatId", "")] = f["payload"];
    // Checked with count() first, because operator[] on the map would add a null entry for a
    // missing chat.
    ASSERT_TRUE(porChat.count("3")) << "the direct chat with the demo user";
    EXPECT_EQ(porChat["3"].value("name", ""), "Usuaria Demo");
    ASSERT_TRUE(porChat.count("1")) << "a group both are in";
    EXPECT_FALSE(porChat["1"].contains("name")) << "a group keeps its own name";
    // The group's name does not change, but its member list must carry the new one, so id and name
    // have to match in the same entry.
    bool enMiembros = false;
    for (const Json& m : porChat["1"]["members"])
        enMiembros =
            enMiembros || (m.value("id", "") == DevServer::kDemoUserId && m.value("name", "") == "Usuaria Demo");
    EXPECT_TRUE(enMiembros);
}

TEST(devserverStart, RefusesBadOptionsAndABusyPort) {
    DevServer::Options badSeed;
    // A seed name the server does not know stands for a bad option: the process ends by itself
    // with code 2.
    badSeed.seed = QStringLiteral("nope");
    DevServer wrong(badSeed);
    EXPECT_FALSE(wrong.start());
    // The exit code is read only once the process has ended, which may be a moment after start()
    // has returned false.
    ASSERT_TRUE(waitUntil([&] { return !wrong.isRunning(); }));
    EXPECT_EQ(wrong.exitCode(), 2);

    DevServer first;
    ASSERT_TRUE(first.start()) << first.lastError().toStdString();
    DevServer::Options samePort;
    // The port is taken from the running server, so it is certainly busy when the second one tries
    // it. That failure gives code 1, apart from the 2 for bad options.
    samePort.port = first.port();
    DevServer second(samePort);
    EXPECT_FALSE(second.start());
    ASSERT_TRUE(waitUntil([&] { return !second.isRunning(); }));
    EXPECT_EQ(second.exitCode(), 1);
    // The failed attempt must not disturb the server that already holds the port.
    EXPECT_TRUE(first.isRunning());
}

TEST_F(devserver, StopEndsTheProcess) {
    server.stop();
    EXPECT_FALSE(server.isRunning());
    EXPECT_EQ(server.exitCode(), 0);  // SIGTERM is a clean shutdown
    // Status 0 means that no HTTP answer came at all; any real answer, even an error, would have a
    // status of its own.
    EXPECT_EQ(server.request("GET", "/api/me", {}, {}, "application/json", 2000).status, 0);
}

}  // namespace
}  // namespace tolvan::test
