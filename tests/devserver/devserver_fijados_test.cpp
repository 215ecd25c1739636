// The dev server's pins and stars: who may pin, what a pin holds, and the live events that
// tell the others.

#include "devserver/par_conectado.h"
#include "devserver/devserver_process.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>

namespace tolvan::test {
namespace {

// Checks pins, which belong to the chat, against stars, which belong to one person. A pin is made
// over HTTP and announced to the other members but not to the person who pinned; a star goes to
// the sockets of the user who set it. In both, setting and removing send the same type of frame,
// and the payload tells which of the two happened. Sockets are connected before the request whose
// frame they wait for.
class devserverFijados : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.start()) << server.lastError().toStdString(); }

    std::unique_ptr<DevServerPeer> conectar(const QString& token) { return parConectado(server.wsUrl(token)); }

    DevServer server;
};

TEST_F(devserverFijados, PinGoesToTheOtherMembersAndUnpinToo) {
    const auto yo = server.signInDemo();
    const auto otro = server.signIn(DevServer::kPeerInvitation);
    auto mio = conectar(yo.token);
    auto suyo = conectar(otro.token);

    const auto respuesta =
        server.post("/api/chats/1/pinned-message", Json{{"messageId", "img-1"}, {"duration", "24h"}}, yo.token);
    ASSERT_EQ(respuesta.status, 200);
    const Json pin = respuesta.json()["pinnedMessage"];
    EXPECT_EQ(pin["messageId"], "img-1");
    EXPECT_EQ(pin["pinnedBy"], DevServer::kDemoUserId);
    // The pin holds the message's text itself, so it can be shown without loading the message.
    EXPECT_EQ(pin["text"], "Así quedó el tablero nuevo");
    // Both times are in milliseconds: "24h" must give 24 * 3600 * 1000 = 86,400,000 between
    // pinning and expiry.
    EXPECT_EQ(pin["expiresAt"].get<int64_t>() - pin["pinnedAt"].get<int64_t>(), 24LL * 3600 * 1000);

    const Json evento = suyo->nextOfType("chat.pinned_message");
    ASSERT_TRUE(evento.is_object());
    EXPECT_EQ(evento["chatId"], "1");
    EXPECT_EQ(evento["payload"]["pinnedMessage"], pin);
    // The one who pinned has the answer already.
    EXPECT_TRUE(mio->nextOfType("chat.pinned_message", 300).is_null());

    ASSERT_EQ(server.request("DELETE", "/api/chats/1/pinned-message", {}, yo.token).status, 200);
    const Json quitado = suyo->nextOfType("chat.pinned_message");
    ASSERT_TRUE(quitado.is_object());
    // Unpinning is announced as an explicit null, unlike the chat list, where an unpinned chat has
    // no such key.
    EXPECT_TRUE(quitado["payload"]["pinnedMessage"].is_null());
}

// A pinned message deleted for everyone leaves the pin: the chat list of a later sign-in
// has no pin of it.
TEST_F(devserverFijados, DeletingThePinnedMessageForEveryoneUnpinsIt) {
    const auto yo = server.signInDemo();
    auto mio = conectar(yo.token);
    // The message is sent through the socket, and its sender gets "message.new" back with the id
    // the server gave it. Pinning and deleting need that id, as the client only knows its
    // temporary "t-1".
    mio->send(Json{{"type", "message.send"},
                   {"chatId", "3"},
                   {"clientTempId", "t-1"},
                   {"payload", {{"type", "user"}, {"text", "Fijado y borrado"}}}});
    const Json nuevo = mio->nextOfType("message.new");
    ASSERT_TRUE(nuevo.is_object());
    const std::string id = nuevo["payload"]["id"];
    ASSERT_EQ(server.post("/api/chats/3/pinned-message", Json{{"messageId", id}, {"duration", "24h"}}, yo.token).status,
              200);
    // scope=all deletes it for everyone, which is the case that has to take the pin along.
    const QString borrar = QString::fromStdString("/api/chats/3/messages/" + id + "?scope=all");
    ASSERT_EQ(server.request("DELETE", borrar, {}, yo.token).status, 200);
    // A new session of the same person, so the list read is the one a freshly signed-in client
    // would start from.
    const auto otra = server.signInDemo();
    for (const Json& chat : server.get("/api/chats", otra.token).json()) {
        if (chat.value("id", std::string()) == "3") EXPECT_FALSE(chat.contains("pinnedMessage")) << chat.dump();
    }
}

TEST_F(devserverFijados, PinRefusals) {
    const auto yo = server.signInDemo();
    const auto otro = server.signIn(DevServer::kPeerInvitation);
    // A system message cannot be pinned.
    EXPECT_EQ(server.post("/api/chats/1/pinned-message", Json{{"messageId", "1"}, {"duration", "7d"}}, yo.token).status,
              409);
    // In a group of the other person's with no "adminsOnlyManage", only admins pin.
    const auto grupo =
        server.post("/api/chats", Json{{"name", "G"}, {"isGroup", true}, {"memberIds", {"u-demo"}}}, otro.token);
    ASSERT_EQ(grupo.status, 200);
    const std::string id = grupo.json()["id"];
    const QString ruta = QString::fromStdString("/api/chats/" + id + "/pinned-message");
    // "x" names no message, yet the answer is 403 and not 404: the role is checked before the
    // message is looked up, so a plain member learns nothing about which ids exist.
    EXPECT_EQ(server.post(ruta, Json{{"messageId", "x"}, {"duration", "7d"}}, yo.token).status, 403);
    EXPECT_EQ(server.request("DELETE", ruta, {}, yo.token).status, 403);
    // Its owner gets past the rule (to the missing message).
    EXPECT_EQ(server.post(ruta, Json{{"messageId", "x"}, {"duration", "7d"}}, otro.token).status, 404);
}

TEST_F(devserverFijados, StarsGoToTheUsersOwnSockets) {
    const auto yo = server.signInDemo();
    // The socket uses the same session as the request and still gets the frame, whereas a pin is
    // not echoed to the person who made it.
    auto otroDispositivo = conectar(yo.token);
    const auto respuesta = server.post("/api/chats/1/messages/2/star", Json::object(), yo.token);
    ASSERT_EQ(respuesta.status, 200);
    const Json evento = otroDispositivo->nextOfType("message.starred");
    ASSERT_TRUE(evento.is_object());
    EXPECT_EQ(evento["payload"]["messageId"], "2");
    EXPECT_EQ(evento["payload"]["starred"], true);
    // The time must be the one in the reply, so that all of a user's devices hold the same value.
    EXPECT_EQ(evento["payload"]["starredAt"], respuesta.json()["starredAt"]);
    ASSERT_EQ(server.request("DELETE", "/api/chats/1/messages/2/star", {}, yo.token).status, 200);
    const Json quitado = otroDispositivo->nextOfType("message.starred");
    ASSERT_TRUE(quitado.is_object());
    // The frame for a removed star has the same type, and "starred" alone tells them apart.
    EXPECT_EQ(quitado["payload"]["starred"], false);
}

}  // namespace
}  // namespace tolvan::test
