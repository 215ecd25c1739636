// tolvan-devserver: edits and deletions of messages reach the other members live, and the
// control interface counts the requests a route is answering at once.

#include "devserver/devserver_peer.h"
#include "devserver/devserver_process.h"
#include "support/run_task.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QPointer>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <memory>
#include <vector>

namespace tolvan::test {
namespace {

class DevServerMessageChanges : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.start()) << server.lastError().toStdString(); }

    std::unique_ptr<DevServerPeer> connect(const QString& token) {
        auto peer = std::make_unique<DevServerPeer>();
        EXPECT_TRUE(peer->open(server.wsUrl(token)));
        return peer;
    }

    // Sends a text into chat "1" (both demo people are members) and returns its stored id.
    std::string sendText(DevServerPeer& socket, const char* text) {
        socket.send(Json{{"type", "message.send"},
                         {"chatId", "1"},
                         {"clientTempId", "tmp-1"},
                         {"payload", {{"type", "user"}, {"text", text}}}});
        const Json echo = socket.nextOfType("message.new");
        return echo.is_null() ? std::string() : echo["payload"].value("id", "");
    }

    DevServer server;
};

// The suite name carries "devserver" so that `ctest -R devserver` selects it.
using devserverMessageChanges = DevServerMessageChanges;

TEST_F(devserverMessageChanges, EditAndDeleteForEveryoneReachTheOtherMembersAsMessageUpdated) {
    const auto demo = server.signInDemo();
    const auto peer = server.signIn(DevServer::kPeerInvitation);
    auto demoSocket = connect(demo.token);
    auto peerSocket = connect(peer.token);
    const std::string id = sendText(*demoSocket, "primera versión");
    ASSERT_FALSE(id.empty());
    ASSERT_FALSE(peerSocket->nextOfType("message.new").is_null());
    const QString path = QStringLiteral("/api/chats/1/messages/") + QString::fromStdString(id);

    ASSERT_EQ(server.request("PATCH", path, R"({"text":"segunda versión"})", demo.token).status, 200);
    const Json edited = peerSocket->nextOfType("message.updated");
    ASSERT_FALSE(edited.is_null());
    EXPECT_EQ(edited["chatId"], "1");
    EXPECT_EQ(edited["payload"]["id"], id);
    EXPECT_EQ(edited["payload"]["text"], "segunda versión");
    EXPECT_EQ(edited["payload"]["edited"], true);
    EXPECT_EQ(edited["payload"]["isMe"], false);

    ASSERT_EQ(server.request("DELETE", path + "?scope=all", {}, demo.token).status, 200);
    const Json deleted = peerSocket->nextOfType("message.updated");
    ASSERT_FALSE(deleted.is_null());
    EXPECT_EQ(deleted["payload"]["id"], id);
    EXPECT_EQ(deleted["payload"]["deleted"], true);
    EXPECT_EQ(deleted["payload"]["text"], "");
    EXPECT_EQ(deleted["payload"]["type"], "user");
    EXPECT_TRUE(deleted["payload"]["mediaUrl"].is_null());

    // The author's own devices follow the edit, as its author. The deletion is not echoed to
    // them (the deleting device lets the message go from its cache; the others learn it from
    // the chat's reload mark), and a deletion for me alone tells nobody.
    const Json propia = demoSocket->nextOfType("message.updated");
    EXPECT_EQ(propia["payload"]["text"], "segunda versión");
    EXPECT_EQ(propia["payload"]["isMe"], true);
    ASSERT_EQ(server.request("DELETE", path + "?scope=me", {}, peer.token).status, 200);
    demoSocket->send({{"type", "ping"}});
    for (Json frame = demoSocket->next(); frame.value("type", "") != "pong"; frame = demoSocket->next()) {
        ASSERT_FALSE(frame.is_null()) << "no pong came";
        EXPECT_NE(frame.value("type", ""), "message.updated") << frame.dump();
    }
    peerSocket->send({{"type", "ping"}});
    EXPECT_EQ(peerSocket->next()["type"], "pong");
}

// A device that was closed while a message changed learns it from the chat list: the
// chat's reload mark changes with every change, and the reload starts at the oldest
// message ever changed.
TEST_F(devserverMessageChanges, EveryContentChangeMovesTheChatsReloadMark) {
    const auto demo = server.signInDemo();
    auto socket = connect(demo.token);
    const std::string viejo = sendText(*socket, "viejo");
    const std::string nuevo = sendText(*socket, "nuevo");
    ASSERT_FALSE(viejo.empty());
    ASSERT_FALSE(nuevo.empty());
    auto chatUno = [&] {
        for (const Json& chat : server.get("/api/chats", demo.token).json())
            if (chat.value("id", "") == "1") return chat;
        return Json();
    };
    auto creado = [&](const std::string& id) {
        for (const Json& m : server.get("/api/chats/1/messages?limit=1000", demo.token).json())
            if (m.value("id", "") == id) return m.value("createdAtMs", int64_t(0));
        return int64_t(-1);
    };
    const Json antes = chatUno();
    ASSERT_FALSE(antes.is_null());
    const auto cambiar = [&](const std::string& id, const QByteArray& metodo, const QString& cola, const char* cuerpo) {
        const QString ruta = QStringLiteral("/api/chats/1/messages/") + QString::fromStdString(id) + cola;
        ASSERT_EQ(server.request(metodo, ruta, cuerpo, demo.token).status, 200);
    };

    cambiar(nuevo, "PATCH", {}, R"({"text":"nuevo, editado"})");
    const Json trasEditar = chatUno();
    EXPECT_NE(trasEditar.value("recargaAt", Json()), antes.value("recargaAt", Json()));
    EXPECT_EQ(trasEditar.value("recargaDesde", Json()), creado(nuevo));

    cambiar(viejo, "DELETE", QStringLiteral("?scope=all"), "");
    const Json trasBorrar = chatUno();
    EXPECT_NE(trasBorrar.value("recargaAt", Json()), trasEditar.value("recargaAt", Json()));
    EXPECT_EQ(trasBorrar.value("recargaDesde", Json()), creado(viejo));

    // A later change of the newer message keeps the oldest start.
    cambiar(nuevo, "PATCH", {}, R"({"text":"nuevo, otra vez"})");
    const Json otraVez = chatUno();
    EXPECT_NE(otraVez.value("recargaAt", Json()), trasBorrar.value("recargaAt", Json()));
    EXPECT_EQ(otraVez.value("recargaDesde", Json()), creado(viejo));
}

TEST_F(devserverMessageChanges, MessageDeletedForMeStaysOutOfThatUsersListOnly) {
    const auto demo = server.signInDemo();
    const auto peer = server.signIn(DevServer::kPeerInvitation);
    auto socket = connect(demo.token);
    const std::string before = sendText(*socket, "queda");
    const std::string hidden = sendText(*socket, "solo para mí no");
    ASSERT_FALSE(before.empty());
    ASSERT_FALSE(hidden.empty());
    ASSERT_EQ(
        server
            .request("DELETE", QString::fromStdString("/api/chats/1/messages/" + hidden + "?scope=me"), {}, peer.token)
            .status,
        200);

    auto ids = [&](const QString& query, const QString& token) {
        std::vector<std::string> out;
        const auto r = server.get("/api/chats/1/messages" + query, token);
        EXPECT_EQ(r.status, 200);
        if (r.status == 200)
            for (const auto& m : r.json()) out.push_back(m.value("id", ""));
        return out;
    };
    auto has = [](const std::vector<std::string>& list, const std::string& id) {
        return std::find(list.begin(), list.end(), id) != list.end();
    };
    EXPECT_FALSE(has(ids("", peer.token), hidden));
    EXPECT_TRUE(has(ids("", peer.token), before));
    EXPECT_TRUE(has(ids("", demo.token), hidden));
    // The hidden message takes no place in a page: the newest one is the one before it.
    EXPECT_EQ(ids("?limit=1", peer.token), std::vector<std::string>{before});
    EXPECT_EQ(ids("?limit=1", demo.token), std::vector<std::string>{hidden});
}

TEST_F(devserverMessageChanges, ForwardedFlagOfASendIsKept) {
    const auto demo = server.signInDemo();
    auto socket = connect(demo.token);
    socket->send(Json{{"type", "message.send"},
                      {"chatId", "1"},
                      {"clientTempId", "tmp-f"},
                      {"payload", {{"type", "user"}, {"text", "reenviado"}, {"forwarded", true}}}});
    const Json echo = socket->nextOfType("message.new");
    ASSERT_FALSE(echo.is_null());
    EXPECT_EQ(echo["payload"]["forwarded"], true);
}

TEST_F(devserverMessageChanges, InFlightCountsTheRequestsOfARouteAnsweredAtOnce) {
    const auto token = server.signInDemo().token;
    server.delayNext("/api/me", 400, 3);
    QNetworkAccessManager network;
    network.setProxy(QNetworkProxy::NoProxy);
    std::vector<QPointer<QNetworkReply>> replies;
    for (int i = 0; i < 3; ++i) {
        QNetworkRequest request(QUrl(server.baseUrl() + "/api/me"));
        request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
        replies.emplace_back(network.get(request));
    }
    ASSERT_TRUE(waitUntil(
        [&] {
            for (const auto& r : replies)
                if (r && !r->isFinished()) return false;
            return true;
        },
        10000));
    for (auto& r : replies) {
        EXPECT_EQ(r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        delete r;
    }
    // One more, alone: the maximum stays the most there were at once.
    EXPECT_EQ(server.get("/api/me", token).status, 200);

    const Json inFlight = server.received()["inFlight"];
    ASSERT_TRUE(inFlight.contains("GET /api/me")) << inFlight.dump();
    EXPECT_EQ(inFlight["GET /api/me"]["max"], 3);
    EXPECT_EQ(inFlight["GET /api/me"]["now"], 0);

    ASSERT_EQ(server.reset().status, 200);
    EXPECT_EQ(server.received()["inFlight"]["GET /api/me"]["max"], 0);
}

}  // namespace
}  // namespace tolvan::test
