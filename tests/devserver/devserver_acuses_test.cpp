// The dev server's per-person receipts: a message that goes out live is pending for everyone
// but its sender, delivered once it reaches one of a member's sockets or a page they fetch,
// read once they read the chat; each step tells the sender's sockets, a member who left still
// shows, a seeded message has no record, and the state file keeps them.

#include "devserver/par_conectado.h"
#include "devserver/devserver_process.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <map>
#include <memory>
#include <string>

namespace tolvan::test {
namespace {

class devserverAcuses : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.start()) << server.lastError().toStdString(); }

    std::unique_ptr<DevServerPeer> conectar(const QString& token) { return parConectado(server.wsUrl(token)); }
    // Sends a text in the chat over `peer` and answers the server's id of it.
    static std::string enviar(DevServerPeer& peer, const char* chatId, const char* texto) {
        peer.send({{"type", "message.send"},
                   {"chatId", chatId},
                   {"clientTempId", std::string("t-") + texto},
                   {"payload", {{"text", texto}}}});
        return peer.nextOfType("message.new")["payload"].value("id", "");
    }
    // The recipients of a message's receipts, by user id.
    std::map<std::string, Json> destinatarios(const char* chatId, const std::string& id, const QString& token) {
        const auto r = server.get(
            QStringLiteral("/api/chats/%1/messages/%2/receipts").arg(QLatin1String(chatId), QString::fromStdString(id)),
            token);
        EXPECT_EQ(r.status, 200);
        std::map<std::string, Json> porId;
        for (const Json& p : r.json().value("recipients", Json::array())) porId[p.value("userId", "")] = p;
        return porId;
    }

    DevServer server;
};

TEST_F(devserverAcuses, PendingThenDeliveredThenReadAndEachStepToldToTheSender) {
    const auto yo = server.signInDemo();
    const auto otro = server.signIn(DevServer::kPeerInvitation);
    auto mio = conectar(yo.token);
    // Contacto H. is not connected yet: only pending for now.
    const std::string id = enviar(*mio, "1", "¿lo vieron?");
    ASSERT_FALSE(id.empty());
    auto antes = destinatarios("1", id, yo.token);
    EXPECT_EQ(antes.count(DevServer::kDemoUserId), 0u);  // not the sender
    ASSERT_EQ(antes.size(), 4u);
    for (const auto& [userId, p] : antes) {
        EXPECT_EQ(p["status"], "pending") << userId;
        EXPECT_FALSE(p.contains("deliveredAt")) << userId;
        EXPECT_FALSE(p.value("name", "").empty()) << userId;
    }

    // A page of the chat reaches H's device.
    ASSERT_EQ(server.get(QStringLiteral("/api/chats/1/messages?limit=5"), otro.token).status, 200);
    const Json entrega = mio->nextOfType("message.receipt");
    ASSERT_TRUE(entrega.is_object());
    EXPECT_EQ(entrega["chatId"], "1");
    EXPECT_EQ(entrega["payload"]["messageIds"], Json::array({id}));
    EXPECT_EQ(entrega["payload"]["userId"], DevServer::kPeerUserId);
    EXPECT_EQ(entrega["payload"]["status"], "delivered");
    auto entregado = destinatarios("1", id, yo.token)[DevServer::kPeerUserId];
    EXPECT_EQ(entregado["status"], "delivered");
    ASSERT_TRUE(entregado["deliveredAt"].is_number_integer());
    // A second page tells nothing new.
    ASSERT_EQ(server.get(QStringLiteral("/api/chats/1/messages?limit=5"), otro.token).status, 200);
    EXPECT_TRUE(mio->nextOfType("message.receipt", 300).is_null());

    ASSERT_EQ(server.post(QStringLiteral("/api/chats/1/read"), Json::object(), otro.token).status, 200);
    const Json lectura = mio->nextOfType("message.receipt");
    ASSERT_TRUE(lectura.is_object());
    EXPECT_EQ(lectura["payload"]["messageIds"], Json::array({id}));
    EXPECT_EQ(lectura["payload"]["status"], "read");
    const auto despues = destinatarios("1", id, yo.token);
    const Json& leido = despues.at(DevServer::kPeerUserId);
    EXPECT_EQ(leido["status"], "read");
    EXPECT_GE(leido["readAt"].get<int64_t>(), leido["deliveredAt"].get<int64_t>());
    EXPECT_EQ(leido["deliveredAt"], entregado["deliveredAt"]);
    EXPECT_EQ(despues.at("u-contacto-a")["status"], "pending");
    // The message's own status is left as it was.
    const Json pagina = server.get(QStringLiteral("/api/chats/1/messages?limit=1"), yo.token).json();
    EXPECT_EQ(pagina.at(0)["status"], "sent");
}

TEST_F(devserverAcuses, AnOpenSocketOfTheRecipientIsADelivery) {
    const auto yo = server.signInDemo();
    const auto otro = server.signIn(DevServer::kPeerInvitation);
    auto mio = conectar(yo.token);
    auto suyo = conectar(otro.token);
    const std::string id = enviar(*mio, "3", "hola H");
    ASSERT_TRUE(suyo->nextOfType("message.new").is_object());
    const Json entrega = mio->nextOfType("message.receipt");
    ASSERT_TRUE(entrega.is_object());
    EXPECT_EQ(entrega["chatId"], "3");
    EXPECT_EQ(entrega["payload"]["messageIds"], Json::array({id}));
    EXPECT_EQ(entrega["payload"]["status"], "delivered");
    // Nobody tells the recipient about their own receipt.
    EXPECT_TRUE(suyo->nextOfType("message.receipt", 300).is_null());
    EXPECT_EQ(destinatarios("3", id, yo.token)[DevServer::kPeerUserId]["status"], "delivered");
}

// The sender's ticks: a message that every member it was for got is "delivered", one every
// member read is "read", told to the sender as "message.delivered" and "message.read" (the
// events its bubble's tick follows) and kept as the message's status. In a group that takes
// everyone; in a direct chat the one other person.
TEST_F(devserverAcuses, WhenEveryoneGotOrReadItTheMessageItselfRises) {
    const auto yo = server.signInDemo();
    const auto otro = server.signIn(DevServer::kPeerInvitation);
    auto mio = conectar(yo.token);
    auto suyo = conectar(otro.token);
    const std::string id = enviar(*mio, "3", "¿llegó?");
    const Json entregado = mio->nextOfType("message.delivered");
    ASSERT_TRUE(entregado.is_object());
    EXPECT_EQ(entregado["chatId"], "3");
    EXPECT_EQ(entregado["payload"]["messageIds"], Json::array({id}));
    ASSERT_EQ(server.post(QStringLiteral("/api/chats/3/read"), Json::object(), otro.token).status, 200);
    const Json leido = mio->nextOfType("message.read");
    ASSERT_TRUE(leido.is_object());
    EXPECT_EQ(leido["payload"]["messageIds"], Json::array({id}));
    const Json pagina = server.get(QStringLiteral("/api/chats/3/messages?limit=1"), yo.token).json();
    EXPECT_EQ(pagina.at(0)["status"], "read");
    // Reading again raises nothing.
    ASSERT_EQ(server.post(QStringLiteral("/api/chats/3/read"), Json::object(), otro.token).status, 200);
    EXPECT_TRUE(mio->nextOfType("message.read", 300).is_null());

    // In a group, one reader of four is not enough.
    const std::string grupal = enviar(*mio, "1", "¿todos?");
    ASSERT_EQ(server.post(QStringLiteral("/api/chats/1/read"), Json::object(), otro.token).status, 200);
    EXPECT_TRUE(mio->nextOfType("message.read", 300).is_null());
    EXPECT_EQ(server.get(QStringLiteral("/api/chats/1/messages?limit=1"), yo.token).json().at(0)["status"], "sent");
}

TEST_F(devserverAcuses, SeededMessagesHaveNoRecordAndWhoLeftStillShows) {
    const auto yo = server.signInDemo();
    const auto otro = server.signIn(DevServer::kPeerInvitation);
    // "3" is a message of mine that the seed stored: nobody has a state for it.
    for (const auto& [userId, p] : destinatarios("1", "3", yo.token)) {
        EXPECT_FALSE(p.contains("status")) << userId;
        EXPECT_FALSE(p.contains("isMember")) << userId;
    }
    auto mio = conectar(yo.token);
    const std::string id = enviar(*mio, "1", "antes de que se vaya");
    ASSERT_EQ(server.post(QStringLiteral("/api/chats/1/read"), Json::object(), otro.token).status, 200);
    ASSERT_EQ(server.request("DELETE", QStringLiteral("/api/chats/1"), {}, otro.token).status, 200);
    const auto r =
        server.get(QStringLiteral("/api/chats/1/messages/%1/receipts").arg(QString::fromStdString(id)), yo.token)
            .json();
    const Json& lista = r["recipients"];
    ASSERT_EQ(lista.size(), 4u);
    // The members first, then whoever left since.
    EXPECT_EQ(lista.back()["userId"], DevServer::kPeerUserId);
    EXPECT_EQ(lista.back()["isMember"], false);
    EXPECT_EQ(lista.back()["status"], "read");
    EXPECT_EQ(r["messageId"], id);
    EXPECT_TRUE(r["sentAt"].is_number_integer());
}

TEST(devserverAcusesGuardados, TheStateFileKeepsThem) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    DevServer::Options o;
    o.stateFile = dir.filePath(QStringLiteral("estado.json"));
    DevServer server(o);
    ASSERT_TRUE(server.start()) << server.lastError().toStdString();
    const auto yo = server.signInDemo();
    const auto otro = server.signIn(DevServer::kPeerInvitation);
    std::string id;
    {
        DevServerPeer mio;
        ASSERT_TRUE(mio.open(server.wsUrl(yo.token)));
        mio.send({{"type", "message.send"}, {"chatId", "3"}, {"clientTempId", "t-1"}, {"payload", {{"text", "hola"}}}});
        id = mio.nextOfType("message.new")["payload"].value("id", "");
    }
    ASSERT_EQ(server.post(QStringLiteral("/api/chats/3/read"), Json::object(), otro.token).status, 200);
    ASSERT_TRUE(server.restart()) << server.lastError().toStdString();
    const auto r =
        server.get(QStringLiteral("/api/chats/3/messages/%1/receipts").arg(QString::fromStdString(id)), yo.token);
    ASSERT_EQ(r.status, 200);
    const Json p = r.json()["recipients"].at(0);
    EXPECT_EQ(p["userId"], DevServer::kPeerUserId);
    EXPECT_EQ(p["status"], "read");
    EXPECT_TRUE(p["readAt"].is_number_integer());
}

}  // namespace
}  // namespace tolvan::test
