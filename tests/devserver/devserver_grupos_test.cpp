// The dev server's group administration: who may change a group, and the live events that
// tell the other members.

#include "devserver/par_conectado.h"
#include "devserver/devserver_process.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>

namespace tolvan::test {
namespace {

// Checks who may administer a group and what the members are told, with the peer acting as the
// owner of chat "1" and demo as one of its members. Requests go over HTTP with one person's token,
// and the effect is read from the other's socket or from a new read of the chat list. The server
// is new for each test, so roles, removals and flags changed in one do not reach the next.
class DevserverGrupos : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.start()) << server.lastError().toStdString();
        yo = server.signInDemo();
        otro = server.signIn(DevServer::kPeerInvitation);
    }

    std::unique_ptr<DevServerPeer> conectar(const QString& token) { return parConectado(server.wsUrl(token)); }

    // Gives back the status alone, enough for the calls that prepare a test or expect a refusal.
    int patch(const QString& path, const Json& body, const QString& token) {
        return server.request("PATCH", path, QByteArray::fromStdString(body.dump()), token).status;
    }

    DevServer server;
    DevServer::Session yo;
    DevServer::Session otro;
};

TEST_F(DevserverGrupos, ARenameReachesTheOtherMembers) {
    auto suyo = conectar(otro.token);
    ASSERT_EQ(patch("/api/chats/1", Json{{"name", "Alfa nueva"}}, yo.token), 200);
    const Json evento = suyo->nextOfType("chat.updated");
    ASSERT_TRUE(evento.is_object());
    EXPECT_EQ(evento["chatId"], "1");
    EXPECT_EQ(evento["payload"]["name"], "Alfa nueva");
    // The frame carries the members although only the name changed, so a client can take it as the
    // group's current state.
    EXPECT_TRUE(evento["payload"]["members"].is_array());
}

TEST_F(DevserverGrupos, OnlyManagersChangeAGroupThatAdminsManage) {
    // The owner takes the demo user's role away and closes management to administrators.
    ASSERT_EQ(patch("/api/chats/1/members/u-demo", Json{{"isAdmin", false}}, otro.token), 200);
    ASSERT_EQ(patch("/api/chats/1", Json{{"adminsOnlyManage", true}}, otro.token), 200);
    // One row per action that a plain member must be refused. A null body stands for a request
    // sent without one, as in the DELETE row. Refused requests change nothing, so the rows do not
    // affect each other.
    struct Caso {
        const char* nombre;
        QByteArray metodo;
        QString ruta;
        Json cuerpo;
    } casos[] = {
        {"rename", "PATCH", "/api/chats/1", {{"name", "No"}}},
        {"assistants", "PATCH", "/api/chats/1/agentes", {{"permitidos", true}}},
        {"add a member", "POST", "/api/chats/1/members", {{"userId", "u-contacto-b"}}},
        {"make an admin", "PATCH", "/api/chats/1/members/u-contacto-a", {{"isAdmin", true}}},
        {"remove another", "DELETE", "/api/chats/1/members/u-contacto-a", Json()},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(
            server
                .request(caso.metodo, caso.ruta,
                         caso.cuerpo.is_null() ? QByteArray() : QByteArray::fromStdString(caso.cuerpo.dump()), yo.token)
                .status,
            403)
            << caso.nombre;
    // Leaving is always allowed.
    EXPECT_EQ(server.request("DELETE", "/api/chats/1/members/u-demo", {}, yo.token).status, 200);
}

TEST_F(DevserverGrupos, TheRemovedMemberLosesTheChatAndTheOthersSeeTheNewMembers) {
    auto mio = conectar(yo.token);
    ASSERT_EQ(server.request("DELETE", "/api/chats/1/members/u-demo", {}, otro.token).status, 200);
    // The person who is removed gets "chat.removed", while those who remain get "chat.updated".
    const Json quitado = mio->nextOfType("chat.removed");
    ASSERT_TRUE(quitado.is_object());
    EXPECT_EQ(quitado["chatId"], "1");
    ASSERT_EQ(server.post("/api/chats/1/members", Json{{"userId", "u-demo"}}, otro.token).status, 200);
    // A new socket, opened after demo is back in the group, starts without the frames of the
    // earlier steps. The "chat.updated" it reads is then the one for the removal that follows.
    auto mioOtraVez = conectar(yo.token);
    ASSERT_EQ(server.request("DELETE", "/api/chats/1/members/u-contacto-a", {}, otro.token).status, 200);
    const Json cambio = mioOtraVez->nextOfType("chat.updated");
    ASSERT_TRUE(cambio.is_object());
    for (const auto& m : cambio["payload"]["members"]) EXPECT_NE(m["id"], "u-contacto-a");
}

// A new group's activity is its creation: it comes with that time, newer than every chat's
// last message, so a client that sorts by it shows the group first.
TEST_F(DevserverGrupos, ANewGroupIsTheNewestChat) {
    // Chats without a last message count as 0, so they never raise the maximum. The default is an
    // int64_t because value() returns the type of its default, and std::max needs both arguments
    // alike.
    int64_t masNuevo = 0;
    for (const auto& chat : server.get("/api/chats", yo.token).json())
        masNuevo = std::max(masNuevo, chat.value("lastMessageAtMs", int64_t(0)));
    const auto r = server.post("/api/chats",
                               Json{{"name", "Nuevo"}, {"isGroup", true}, {"memberIds", {"u-contacto-h"}}}, yo.token);
    ASSERT_EQ(r.status, 200) << r.body.toStdString();
    const Json grupo = r.json();
    ASSERT_TRUE(grupo["lastMessageAtMs"].is_number_integer()) << grupo.dump();
    // Strictly newer: a tie would leave the group's place to the client's sorting.
    EXPECT_GT(grupo["lastMessageAtMs"].get<int64_t>(), masNuevo);
    EXPECT_EQ(grupo["createdAtMs"], grupo["lastMessageAtMs"]);
}

TEST_F(DevserverGrupos, TheChatListCarriesEachUsersOwnFlags) {
    // Three flags on three different chats, all set by demo, so that each can be checked without
    // the others interfering.
    ASSERT_EQ(server.post("/api/chats/1/pin", Json{{"pinned", true}}, yo.token).status, 200);
    ASSERT_EQ(server.post("/api/chats/2/mute", Json{{"muted", true}}, yo.token).status, 200);
    ASSERT_EQ(server.post("/api/chats/3/hide", Json::object(), yo.token).status, 200);
    // Returns a snapshot by chat id, so it has to be called again after a change.
    auto lista = [&](const QString& token) {
        std::map<std::string, Json> porId;
        for (const auto& chat : server.get("/api/chats", token).json()) porId[chat["id"]] = chat;
        return porId;
    };
    auto mia = lista(yo.token);
    EXPECT_TRUE(mia["1"]["pinnedAt"].is_number());
    EXPECT_EQ(mia["2"].value("isMuted", false), true);
    // A hidden chat is left out of the list rather than marked. count() is used because operator[]
    // would add the missing entry.
    EXPECT_EQ(mia.count("3"), 0u);
    // The peer reads the same chat "1" without a pin: the flag is demo's and not the group's.
    EXPECT_FALSE(lista(otro.token)["1"].contains("pinnedAt"));

    // Archiving unpins; showing a hidden chat brings it back.
    ASSERT_EQ(server.post("/api/chats/1/archive", Json{{"archived", true}}, yo.token).status, 200);
    ASSERT_EQ(server.post("/api/chats/3/mostrar", Json::object(), yo.token).status, 200);
    mia = lista(yo.token);
    // The pin set at the start must be gone without a request to unpin, replaced by the time of
    // archiving.
    EXPECT_FALSE(mia["1"].contains("pinnedAt"));
    EXPECT_TRUE(mia["1"]["archivedAt"].is_number());
    EXPECT_EQ(mia.count("3"), 1u);
}

}  // namespace
}  // namespace tolvan::test
