// tolvan-devserver's task creation: tasks in groups, direct chats and the own chat, and the
// "milestone.updated" pushed to every member, the creator's other devices included.

#include "devserver/devserver_peer.h"
#include "devserver/devserver_process.h"

#include <QTemporaryDir>
#include <map>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace tolvan::test {
namespace {

// Each test starts its own server and signs in two people, demo and the peer, with one open socket
// apiece. A task is created over HTTP, and the reply is then compared with what the sockets are
// pushed and with what a later read of the chat list or the personal task list returns. The
// sockets are opened in the setup, before a test posts, so that a pushed frame cannot be missed.
// The restart test stands outside the fixture because its server needs a state file chosen before
// it starts.
class DevserverCreacion : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.start()) << server.lastError().toStdString();
        demo = server.signInDemo();
        peer = server.signIn(DevServer::kPeerInvitation);
        ASSERT_TRUE(socketDemo.open(server.wsUrl(demo.token)));
        ASSERT_TRUE(socketPeer.open(server.wsUrl(peer.token)));
    }

    // The tasks of a chat as its member reads the chat list.
    Json tareasDe(const std::string& chatId, const QString& token) {
        const auto r = server.get("/api/chats", token);
        EXPECT_EQ(r.status, 200);
        for (const Json& chat : r.json())
            if (chat.value("id", "") == chatId) return chat.value("milestones", Json::array());
        // A chat the reader does not have gives a null Json and a chat without tasks an empty
        // array; both have size 0, so a caller that asserts a size of 1 fails in either case.
        return Json();
    }

    // Declared before the sockets, so it is destroyed after them: members go in reverse order of
    // declaration.
    DevServer server;
    DevServer::Session demo;
    DevServer::Session peer;
    DevServerPeer socketDemo;
    DevServerPeer socketPeer;
};

TEST_F(DevserverCreacion, TaskInADirectChatIsKeptAndPushedToBothMembers) {
    const auto r = server.post("/api/chats/3/milestones",
                               Json{{"title", "Llamar"}, {"dueDate", nullptr}, {"subtasks", {"a", "b"}}}, demo.token);
    ASSERT_EQ(r.status, 200) << r.body.toStdString();
    const Json tarea = r.json();
    ASSERT_TRUE(tarea["id"].is_string());
    EXPECT_EQ(tarea["checklist"].size(), 2u);
    // The creator's own socket is in the list too, since a creation is told to both members and
    // not just to the other one.
    for (DevServerPeer* socket : {&socketPeer, &socketDemo}) {
        const Json f = socket->nextOfType("milestone.updated");
        ASSERT_FALSE(f.is_null());
        EXPECT_EQ(f["chatId"], "3");
        // The whole task is compared, so the pushed copy must match the HTTP reply field by field,
        // generated ids included.
        EXPECT_EQ(f["payload"], tarea);
    }
    // Read with the peer's token, which shows that the task was stored and not merely pushed. The
    // size of 1 also relies on chat 3 starting without tasks.
    const Json delOtro = tareasDe("3", peer.token);
    ASSERT_EQ(delOtro.size(), 1u);
    EXPECT_EQ(delOtro[0]["id"], tarea["id"]);
}

TEST_F(DevserverCreacion, OwnChatTakesTasksOnlyItsOwnerHears) {
    const auto r = server.post("/api/chats/self-u-demo/milestones", Json{{"title", "Mía"}}, demo.token);
    ASSERT_EQ(r.status, 200) << r.body.toStdString();
    // Waiting for the owner's frame first means the push has already gone out when the peer's
    // socket is checked for silence.
    EXPECT_FALSE(socketDemo.nextOfType("milestone.updated").is_null());
    EXPECT_TRUE(socketPeer.nextOfType("milestone.updated", 300).is_null());
    // A title of blanks alone counts as no title and is refused.
    EXPECT_EQ(server.post("/api/chats/self-u-demo/milestones", Json{{"title", "  "}}, demo.token).status, 400);
}

// The client names the people of a task by display name; each person's own task list (My
// board) goes by member ids, so creating or reassigning by name must move the task between
// those lists, and the own chat's tasks are the personal ones.
TEST_F(DevserverCreacion, AssigneesNamedByTheClientReachTheirOwnTaskLists) {
    // The name is looked up in the chat's member list, so the test does not depend on how the peer
    // is called.
    std::string nombreDelOtro;
    for (const Json& chat : server.get("/api/chats", demo.token).json())
        if (chat.value("id", "") == "3")
            for (const Json& m : chat.value("members", Json::array()))
                if (m.value("id", "") != "u-demo") nombreDelOtro = m.value("name", "");
    ASSERT_FALSE(nombreDelOtro.empty());
    // The ids of the tasks in a person's own list, and whether each is personal.
    const auto propias = [&](const QString& token) {
        std::map<std::string, bool> ids;
        const auto r = server.get("/api/me/tasks", token);
        EXPECT_EQ(r.status, 200);
        for (const Json& t : r.json()) ids[t.value("id", "")] = t.value("personal", false);
        return ids;
    };

    // " usuario demo " has to match "Usuario Demo" despite the blanks and the lower case, while
    // "Nadie" matches no member and is dropped: two names go in and one id comes out.
    const auto enElDirecto = server.post(
        "/api/chats/3/milestones", Json{{"title", "Llamar"}, {"assignees", {" usuario demo ", "Nadie"}}}, demo.token);
    ASSERT_EQ(enElDirecto.status, 200) << enElDirecto.body.toStdString();
    const std::string directa = enElDirecto.json()["id"];
    EXPECT_EQ(enElDirecto.json()["assigneeIds"], Json({"u-demo"}));
    const auto enElPropio = server.post("/api/chats/self-u-demo/milestones",
                                        Json{{"title", "Mía"}, {"assignees", {"Usuario Demo"}}}, demo.token);
    ASSERT_EQ(enElPropio.status, 200) << enElPropio.body.toStdString();
    const std::string personal = enElPropio.json()["id"];

    auto mias = propias(demo.token);
    // Presence is asserted before the value is read, because operator[] on the map would insert
    // false for a missing id and the next check would pass for the wrong reason.
    ASSERT_TRUE(mias.count(directa));
    EXPECT_FALSE(mias[directa]);
    ASSERT_TRUE(mias.count(personal));
    EXPECT_TRUE(mias[personal]);
    // Being a member of the chat is not enough: the peer can read the task there, but it is not in
    // the peer's own list until it is assigned.
    EXPECT_FALSE(propias(peer.token).count(directa));

    // The new list replaces the old one, so naming just the other person also takes the task away
    // from demo.
    const auto cambio =
        server.request("PATCH", QString::fromStdString("/api/milestones/" + directa),
                       QByteArray::fromStdString(Json{{"assignees", {nombreDelOtro}}}.dump()), demo.token);
    ASSERT_EQ(cambio.status, 200) << cambio.body.toStdString();
    EXPECT_FALSE(propias(demo.token).count(directa));
    EXPECT_TRUE(propias(peer.token).count(directa));
}

TEST(DevserverCreacionConEstado, CreatedTasksOutliveARestart) {
    // Declared before the server so that the directory, which is deleted with this object,
    // outlives the process that writes into it.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    DevServer::Options o;
    o.stateFile = dir.filePath("estado.json");
    DevServer server(o);
    ASSERT_TRUE(server.start()) << server.lastError().toStdString();
    const auto demo = server.signInDemo();
    const auto r = server.post("/api/chats/3/milestones", Json{{"title", "Persistente"}}, demo.token);
    ASSERT_EQ(r.status, 200);
    const Json id = r.json()["id"];
    ASSERT_TRUE(server.restart());
    // The token from before the restart is used again, so the session has to survive along with
    // the task.
    const auto chats = server.get("/api/chats", demo.token);
    ASSERT_EQ(chats.status, 200);
    // Counted rather than searched for: 0 would mean the task was lost, and 2 that loading the
    // state had duplicated it.
    int vistas = 0;
    for (const Json& chat : chats.json())
        if (chat.value("id", "") == "3")
            for (const Json& t : chat.value("milestones", Json::array())) vistas += t["id"] == id ? 1 : 0;
    EXPECT_EQ(vistas, 1);
}

}  // namespace
}  // namespace tolvan::test
