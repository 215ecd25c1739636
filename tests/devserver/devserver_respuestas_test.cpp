// tolvan-devserver's reactions, poll votes and event answers: the answer to the caller and
// the "message.updated" pushed to the other members, each seeing their own part.

#include "devserver/devserver_peer.h"
#include "devserver/devserver_process.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>

namespace tolvan::test {
namespace {

// Signs in two different members and gives each a socket, because the same message must look
// different to each reader. A test acts over HTTP as one member, checks the direct answer where it
// matters, then takes the "message.updated" frame from the other member's socket. Both sockets are
// open before a test acts, since the frames are live events. The tests read a null Json from
// nextOfType() as "no such frame came", both to stop early and to prove that the acting member is
// not notified.
class devserverRespuestas : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.start()) << server.lastError().toStdString();
        demo = server.signInDemo();
        peer = server.signIn(DevServer::kPeerInvitation);
        ASSERT_TRUE(socketDemo.open(server.wsUrl(demo.token)));
        ASSERT_TRUE(socketPeer.open(server.wsUrl(peer.token)));
    }

    DevServer server;
    DevServer::Session demo;
    DevServer::Session peer;
    DevServerPeer socketDemo;
    DevServerPeer socketPeer;
};

TEST_F(devserverRespuestas, ReactionReachesTheOtherMembersInTheClientsShape) {
    auto r = server.post("/api/chats/1/messages/2/react", Json{{"emoji", "👍"}}, peer.token);
    ASSERT_EQ(r.status, 200);
    const Json f = socketDemo.nextOfType("message.updated");
    // Fatal on purpose: the lines below index into a const Json, which needs the keys to be there.
    ASSERT_FALSE(f.is_null());
    EXPECT_EQ(f["chatId"], "1");
    const Json& m = f["payload"];
    EXPECT_EQ(m["id"], "2");
    ASSERT_EQ(m["reactions"].size(), 1u);
    EXPECT_EQ(m["reactions"][0]["emoji"], "👍");
    EXPECT_EQ(m["reactions"][0]["count"], 1);
    // One string in braces builds a one-element array, so this compares with a list holding just
    // the peer's id.
    EXPECT_EQ(m["reactions"][0]["userIds"], Json({DevServer::kPeerUserId}));
    EXPECT_TRUE(m["reactions"][0]["firstAtMs"].is_number());
    EXPECT_TRUE(m["myReaction"].is_null());  // the reader's own, not the reactor's
    // Absence can only be shown by giving up waiting, so the limit is kept small; a passing run
    // spends all of it.
    EXPECT_TRUE(socketPeer.nextOfType("message.updated", 300).is_null());

    // The reader's own reaction is named for the reader; tapping it again takes it away.
    ASSERT_EQ(server.post("/api/chats/1/messages/2/react", Json{{"emoji", "👍"}}, demo.token).status, 200);
    // The peer's reaction was the first and the demo user's is the second, hence a count of 2,
    // while myReaction is the peer's own.
    Json g = socketPeer.nextOfType("message.updated");
    EXPECT_EQ(g["payload"]["myReaction"], "👍");
    EXPECT_EQ(g["payload"]["reactions"][0]["count"], 2);
    ASSERT_EQ(server.post("/api/chats/1/messages/2/react", Json{{"emoji", "👍"}}, peer.token).status, 200);
    ASSERT_EQ(server.post("/api/chats/1/messages/2/react", Json{{"emoji", "👍"}}, demo.token).status, 200);
    // The two taps take the count from 2 to 1 to 0. The peer gets no frame for its own tap, so the
    // next one on this socket is for the demo user's tap and shows the final state.
    g = socketPeer.nextOfType("message.updated");
    // With no reactions left the key is absent, not an empty array.
    EXPECT_FALSE(g["payload"].contains("reactions"));
    EXPECT_TRUE(g["payload"]["myReaction"].is_null());
}

TEST_F(devserverRespuestas, VoteAnswersTheCallersVotesAndPushesEachReadersOwn) {
    auto r =
        server.post("/api/chats/1/messages/encuesta-demo/poll/vote", Json{{"optionIds", {"demo-lunes"}}}, demo.token);
    ASSERT_EQ(r.status, 200);
    const Json answer = r.json();
    EXPECT_EQ(answer["poll"]["myVotes"], Json({"demo-lunes"}));
    // The demo user's vote is the only one for demo-lunes, which sits at index 2; the voters check
    // below finds the same user there.
    EXPECT_EQ(answer["poll"]["options"][2]["count"], 1);
    const Json f = socketPeer.nextOfType("message.updated");
    ASSERT_FALSE(f.is_null());
    EXPECT_EQ(f["payload"]["id"], "encuesta-demo");
    EXPECT_EQ(f["payload"]["poll"]["myVotes"], Json({"demo-jueves"}));  // Contacto H.'s own vote
    EXPECT_EQ(f["payload"]["poll"]["options"][2]["voters"][0]["userId"], DevServer::kDemoUserId);
    // Four voters with the demo user counted, so three others, Contacto H. among them, had already
    // voted.
    EXPECT_EQ(f["payload"]["poll"]["totalVoters"], 4);
    EXPECT_TRUE(socketDemo.nextOfType("message.updated", 300).is_null());
}

TEST_F(devserverRespuestas, HistoryShowsEachReaderTheirOwnVotesAndReaction) {
    ASSERT_EQ(
        server.post("/api/chats/1/messages/encuesta-demo/poll/vote", Json{{"optionIds", {"demo-lunes"}}}, demo.token)
            .status,
        200);
    ASSERT_EQ(server.post("/api/chats/1/messages/2/react", Json{{"emoji", "👍"}}, demo.token).status, 200);
    // Reads the history as the given person and returns a copy of the message with that id, since
    // the list ends with the call; a null Json means it was not found.
    auto propio = [&](const DevServer::Session& quien, const std::string& id) {
        const Json lista = server.get(QStringLiteral("/api/chats/1/messages?limit=1000"), quien.token).json();
        for (const Json& m : lista)
            if (m.value("id", "") == id) return m;
        return Json();
    };
    EXPECT_EQ(propio(demo, "encuesta-demo")["poll"]["myVotes"], Json({"demo-lunes"}));
    // This test never votes as the peer, so demo-jueves comes from the seeded workspace and must
    // survive the demo user's vote.
    EXPECT_EQ(propio(peer, "encuesta-demo")["poll"]["myVotes"], Json({"demo-jueves"}));
    EXPECT_EQ(propio(demo, "2")["myReaction"], "👍");
    EXPECT_TRUE(propio(peer, "2")["myReaction"].is_null());
}

TEST_F(devserverRespuestas, EventAnswerAndChangeReachTheOtherMembers) {
    auto r = server.post("/api/chats/1/messages/evento-1/event/rsvp", Json{{"response", "yes"}}, demo.token);
    ASSERT_EQ(r.status, 200);
    EXPECT_EQ(r.json()["event"]["attendance"]["mine"], "yes");
    Json f = socketPeer.nextOfType("message.updated");
    ASSERT_FALSE(f.is_null());
    EXPECT_TRUE(f["payload"]["event"]["attendance"]["mine"].is_null());
    EXPECT_EQ(f["payload"]["event"]["attendance"]["going"][0]["userId"], DevServer::kDemoUserId);
    EXPECT_EQ(f["payload"]["isMe"], true);  // Contacto H. created it

    // Its creator cancels it; the answer keeps the reader's own answer.
    r = server.request("PATCH", "/api/chats/1/messages/evento-1/event", R"({"cancelled":true})", peer.token);
    ASSERT_EQ(r.status, 200);
    EXPECT_EQ(r.json()["event"]["cancelled"], true);
    // The roles are swapped now: the peer acted, so the frame is read from the demo user's socket,
    // and "mine" must still be the "yes" sent at the start.
    f = socketDemo.nextOfType("message.updated");
    ASSERT_FALSE(f.is_null());
    EXPECT_EQ(f["payload"]["event"]["cancelled"], true);
    EXPECT_EQ(f["payload"]["event"]["attendance"]["mine"], "yes");
}

}  // namespace
}  // namespace tolvan::test
