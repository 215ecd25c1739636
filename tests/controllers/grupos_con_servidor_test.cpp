// Group administration between two signed-in clients over tolvan-devserver: the real REST and
// WebSocket clients and an SQLite cache each.
#include "con_servidor.h"
#include "support/por_dentro.h"

#include <nlohmann/json.hpp>

namespace tolvan::test {
namespace {

class GruposConServidor : public ConServidorDePrueba {
protected:
    // Both loaded, the group open on each side.
    void cargarAmbos() {
        ConServidorDePrueba::cargarAmbos();
        c->openChat("1");
        otro->c->openChat("1");
    }

    static QString nombreDe(WorkspaceController& controlador) {
        const Json* chat = dentro(controlador)._chatPorId("1");
        return chat ? QString::fromStdString(chat->value("name", std::string())) : QString();
    }
};

TEST_F(GruposConServidor, AnAdminsRenameReachesTheMemberAndTheMembersRenameIsRefused) {
    cargarAmbos();
    // The owner (B) takes A's role away and lets only administrators manage the group.
    ASSERT_TRUE(otro->c->canManageActiveChat());
    EXPECT_EQ(runTask(otro->c->setMemberAdmin(DevServer::kDemoUserId, false)), std::nullopt);
    EXPECT_EQ(runTask(otro->c->setManagePolicy(true)), std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return !c->canManageActiveChat(); }, 5000));
    EXPECT_FALSE(c->isActiveChatAdmin());

    EXPECT_EQ(runTask(otro->c->renameGroup("Alfa renombrado")), std::nullopt);
    EXPECT_EQ(nombreDe(*otro->c), "Alfa renombrado");
    ASSERT_TRUE(waitUntil([&] { return nombreDe(*c) == "Alfa renombrado"; }, 5000));

    // A may not rename: the server's refusal, and the old name back.
    EXPECT_EQ(runTask(c->renameGroup("Nombre de A")), "Solo los administradores pueden cambiar este grupo.");
    EXPECT_EQ(nombreDe(*c), "Alfa renombrado");
    runTask(otro->c->refreshChats());
    EXPECT_EQ(nombreDe(*otro->c), "Alfa renombrado");
}

TEST_F(GruposConServidor, PinArchiveAndAFilterKeepTheirStateOnTheServer) {
    cargarAmbos();
    EXPECT_EQ(runTask(c->fijarChat("1", true)), std::nullopt);
    const Json* chat = dentro(*c)._chatPorId("1");
    ASSERT_NE(chat, nullptr);
    const auto fijado = chat->value("pinnedAt", Json());
    EXPECT_TRUE(fijado.is_number());
    EXPECT_EQ(runTask(c->crearFiltroDeChats("Obra", {"u-contacto-h"})), std::nullopt);
    ASSERT_EQ(c->chatFilters().size(), 1u);
    const QString id = QString::fromStdString(c->chatFilters()[0]["id"].get<std::string>());
    EXPECT_EQ(c->chatFilter(), "filtro:" + id);

    // A fresh load finds the pin and the filter; the other member's list has no pin.
    runTask(c->refreshChats());
    runTask(c->refreshChatFilters());
    EXPECT_EQ(dentro(*c)._chatPorId("1")->value("pinnedAt", Json()), fijado);
    ASSERT_EQ(c->chatFilters().size(), 1u);
    EXPECT_EQ(c->chatFilters()[0]["name"], "Obra");
    runTask(otro->c->refreshChats());
    EXPECT_FALSE(dentro(*otro->c)._chatPorId("1")->contains("pinnedAt"));

    EXPECT_EQ(runTask(c->archivarChat("1", true)), std::nullopt);
    runTask(c->refreshChats());
    EXPECT_FALSE(dentro(*c)._chatPorId("1")->contains("pinnedAt"));
    EXPECT_TRUE(dentro(*c)._chatPorId("1")->value("archivedAt", Json()).is_number());
}

TEST_F(GruposConServidor, BlockingHidesTheirMessagesAndUnblockingBringsThemBackFromTheCache) {
    cargarAmbos();
    runTask(c->loadMessages("1"));
    auto deB = [&] {
        int n = 0;
        for (const Json& m : *c->mensajesDe("1"))
            if (m.value("senderId", std::string()) == DevServer::kPeerUserId && !m.value("isMe", false)) ++n;
        return n;
    };
    // B writes one more, live.
    const int semilla = deB();
    otro->c->sendMessage(QStringLiteral("Hola desde B"));
    ASSERT_TRUE(waitUntil([&] { return deB() == semilla + 1; }, 5000));
    const int antes = deB();
    const auto conB = c->mensajesDe("1")->size();

    EXPECT_EQ(runTask(c->bloquear(DevServer::kPeerUserId)), std::nullopt);
    EXPECT_EQ(deB(), 0);
    EXPECT_EQ(c->mensajesDe("1")->size(), conB - antes);

    EXPECT_EQ(runTask(c->desbloquear(DevServer::kPeerUserId)), std::nullopt);
    EXPECT_EQ(deB(), antes);
    EXPECT_EQ(c->mensajesDe("1")->size(), conB);
}

}  // namespace
}  // namespace tolvan::test
