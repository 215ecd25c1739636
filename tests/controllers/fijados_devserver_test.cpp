// Pins and the direct chat with a person between two signed-in clients over tolvan-devserver:
// the real REST and WebSocket clients and an SQLite cache each.
#include "con_servidor.h"
#include "devserver/devserver_peer.h"
#include "features/workspace/domain/models/mensaje_fijado.h"
#include "support/por_dentro.h"

#include <nlohmann/json.hpp>

namespace tolvan::test {
namespace {

class FijadosConServidor : public ConServidorDePrueba {
protected:
    // The messages of a chat that may be pinned, oldest first.
    std::vector<Json> fijables(const QString& chatId) {
        runTask(c->loadMessages(chatId));
        std::vector<Json> r;
        for (const Json& m : *c->mensajesDe(chatId))
            if (WorkspaceController::sePuedeFijar(m)) r.push_back(m);
        return r;
    }

    Json pinDe(WorkspaceController& controlador, const QString& chatId) {
        const Json* chat = dentro(controlador)._chatPorId(chatId);
        return chat ? chat->value("pinnedMessage", Json()) : Json();
    }
};

TEST_F(FijadosConServidor, PinReachesTheOtherMemberAndAFailedSecondPinRestoresTheFirst) {
    cargarAmbos();
    const auto mensajes = fijables("1");
    ASSERT_GE(mensajes.size(), 2u);
    const std::string primero = mensajes.front()["id"];
    const std::string segundo = mensajes.back()["id"];
    ASSERT_TRUE(c->puedoFijarMensajes(*dentro(c)._chatPorId("1")));

    EXPECT_EQ(runTask(c->fijarMensaje("1", mensajes.front(), PlazoDeFijado::dias7)), std::nullopt);
    const Json fijado = pinDe(*c, "1");
    EXPECT_EQ(fijado["messageId"], primero);
    EXPECT_EQ(fijado["pinnedBy"], DevServer::kDemoUserId);
    // B hears it through the live event.
    ASSERT_TRUE(waitUntil(
        [&] {
            const auto pin = otro->c->mensajeFijadoDe("1");
            return pin && pin->messageId.toStdString() == primero;
        },
        5000));
    EXPECT_EQ(pinDe(*otro->c, "1"), fijado);

    ASSERT_EQ(server.failNext("/api/chats/1/pinned-message", 500, 1, nullptr, "POST").status, 200);
    const auto error = runTask(c->fijarMensaje("1", mensajes.back(), PlazoDeFijado::horas24));
    ASSERT_TRUE(error);
    EXPECT_NE(segundo, primero);
    EXPECT_EQ(pinDe(*c, "1"), fijado);
    // Reloaded from the server, A's list agrees; B never saw the second.
    runTask(c->refreshChats());
    EXPECT_EQ(pinDe(*c, "1"), fijado);
    EXPECT_EQ(pinDe(*otro->c, "1"), fijado);

    // Unpinning reaches B as well.
    EXPECT_EQ(runTask(c->desfijarMensaje("1")), std::nullopt);
    EXPECT_TRUE(waitUntil([&] { return pinDe(*otro->c, "1").is_null(); }, 5000));
}

TEST_F(FijadosConServidor, GroupOfAdminsRefusesAPlainMembersPin) {
    cargarAmbos();
    // B makes a group with A in it: B owns it, and an absent "adminsOnlyManage" leaves
    // pinning to its admins.
    const auto creado = server.post(
        "/api/chats", Json{{"name", "Solo admins"}, {"isGroup", true}, {"memberIds", {"u-demo"}}}, otro->token);
    ASSERT_EQ(creado.status, 200);
    const QString grupo = QString::fromStdString(creado.json()["id"].get<std::string>());
    runTask(c->refreshChats());
    runTask(otro->c->refreshChats());
    const Json* chat = dentro(c)._chatPorId(grupo);
    ASSERT_NE(chat, nullptr);
    EXPECT_FALSE(c->puedoFijarMensajes(*chat));
    EXPECT_TRUE(otro->c->puedoFijarMensajes(*dentro(otro->c)._chatPorId(grupo)));
    // Asked anyway, the server refuses and nothing stays pinned.
    const auto error = runTask(c->fijarMensaje(grupo, Json{{"id", "cualquiera"}}, PlazoDeFijado::dias7));
    EXPECT_EQ(error, QStringLiteral("Solo los administradores pueden fijar mensajes aquí."));
    EXPECT_TRUE(pinDe(*c, grupo).is_null());
}

TEST_F(FijadosConServidor, DirectChatIsReusedNotDuplicated) {
    c = std::make_unique<WorkspaceController>(opciones());
    cargar(*c);
    const size_t antes = c->chats().size();
    // Held: found by the person's id whatever the name.
    EXPECT_TRUE(runTask(c->openDirectChatWith("Otro nombre", DevServer::kPeerUserId)));
    EXPECT_EQ(c->activeChatId(), "3");
    // Not held: the server makes it once, and the next time it is the held one.
    EXPECT_TRUE(runTask(c->openDirectChatWith("Contacto H.", "u-contacto-a")));
    const QString nuevo = c->activeChatId();
    EXPECT_NE(nuevo, "3");
    EXPECT_EQ(dentro(c)._chatPorId(nuevo)->value("peerUserId", ""), "u-contacto-a");
    EXPECT_EQ(c->chats().size(), antes + 1);
    c->openChat("1");
    EXPECT_TRUE(runTask(c->openDirectChatWith("Contacto A.", "u-contacto-a")));
    EXPECT_EQ(c->activeChatId(), nuevo);
    // Reloaded, the server's list holds it once.
    runTask(c->refreshChats());
    EXPECT_EQ(c->chats().size(), antes + 1);
    // A person the server does not know: its refusal is the error text.
    EXPECT_FALSE(runTask(c->openDirectChatWith("Nadie", "u-no-existe")));
    EXPECT_EQ(c->errorDeChatDirecto(), QStringLiteral("Uno de los miembros no existe."));
    EXPECT_EQ(c->activeChatId(), nuevo);
}

}  // namespace
}  // namespace tolvan::test
