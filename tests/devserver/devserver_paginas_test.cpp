// tolvan-devserver's demo workspace and its message pages, back and forward without gaps.

#include "devserver/prueba_del_devserver.h"
#include "support/run_task.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace tolvan::test {
namespace {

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

}  // namespace
}  // namespace tolvan::test
