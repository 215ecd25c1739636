// tolvan-devserver's task creation: tasks in groups, direct chats and the own chat, and the
// "milestone.updated" pushed to every member, the creator's other devices included.

#include "devserver/devserver_peer.h"
#include "devserver/devserver_process.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace tolvan::test {
namespace {

class devserverCreacion : public ::testing::Test {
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
        return Json();
    }

    DevServer server;
    DevServer::Session demo;
    DevServer::Session peer;
    DevServerPeer socketDemo;
    DevServerPeer socketPeer;
};

TEST_F(devserverCreacion, TaskInADirectChatIsKeptAndPushedToBothMembers) {
    const auto r = server.post("/api/chats/3/milestones",
                               Json{{"title", "Llamar"}, {"dueDate", nullptr}, {"subtasks", {"a", "b"}}}, demo.token);
    ASSERT_EQ(r.status, 200) << r.body.toStdString();
    const Json tarea = r.json();
    ASSERT_TRUE(tarea["id"].is_string());
    EXPECT_EQ(tarea["checklist"].size(), 2u);
    for (DevServerPeer* socket : {&socketPeer, &socketDemo}) {
        const Json f = socket->nextOfType("milestone.updated");
        ASSERT_FALSE(f.is_null());
        EXPECT_EQ(f["chatId"], "3");
        EXPECT_EQ(f["payload"], tarea);
    }
    const Json delOtro = tareasDe("3", peer.token);
    ASSERT_EQ(delOtro.size(), 1u);
    EXPECT_EQ(delOtro[0]["id"], tarea["id"]);
}

TEST_F(devserverCreacion, OwnChatTakesTasksOnlyItsOwnerHears) {
    const auto r = server.post("/api/chats/self-u-demo/milestones", Json{{"title", "Mía"}}, demo.token);
    ASSERT_EQ(r.status, 200) << r.body.toStdString();
    EXPECT_FALSE(socketDemo.nextOfType("milestone.updated").is_null());
    EXPECT_TRUE(socketPeer.nextOfType("milestone.updated", 300).is_null());
    EXPECT_EQ(server.post("/api/chats/self-u-demo/milestones", Json{{"title", "  "}}, demo.token).status, 400);
}

TEST(devserverCreacionConEstado, CreatedTasksOutliveARestart) {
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
    const auto chats = server.get("/api/chats", demo.token);
    ASSERT_EQ(chats.status, 200);
    int vistas = 0;
    for (const Json& chat : chats.json())
        if (chat.value("id", "") == "3")
            for (const Json& t : chat.value("milestones", Json::array())) vistas += t["id"] == id ? 1 : 0;
    EXPECT_EQ(vistas, 1);
}

}  // namespace
}  // namespace tolvan::test
