// The sections controller following a real workspace controller connected to
// tolvan-devserver: a live event heard by the workspace reloads the sections.

#include "con_servidor.h"

#include <nlohmann/json.hpp>
#include "features/workspace/presentation/controllers/secciones/enlace_con_el_workspace.h"
#include "features/workspace/presentation/controllers/secciones/mobile_workspace_controller.h"

namespace tolvan::test {
namespace {

class SeccionesSobreElWorkspace : public ConServidorDePrueba {
protected:
    void TearDown() override {
        secciones.reset();
        ConServidorDePrueba::TearDown();
    }
    // As the sections' own people list holds it (what only a reload changes).
    std::optional<QString> disponibilidadDe(const QString& userId) {
        for (const auto& p : secciones->people())
            if (p.userId == userId) return p.availability.id;
        return std::nullopt;
    }

    // The workspace signed in and connected, and the sections over it, loaded.
    void conectarAmbos() {
        c = std::make_unique<WorkspaceController>(opciones());
        runTask(c->loadFromBackend());
        ASSERT_TRUE(waitUntil([&] { return c->conectado(); }, 5000));
        enlace = std::make_unique<EnlaceConElWorkspace>(*c);
        fuente = std::make_unique<SeccionesPorRest>(repo.mobile());
        tablero = std::make_unique<MiTableroPorRest>(repo.miTablero());
        secciones = std::make_unique<MobileWorkspaceController>(fuente.get(), *enlace, tablero.get(), Clock::system());
        runTask(secciones->refresh());
    }
    // The workflow state of a task as the workspace controller's copy of its group holds it.
    std::optional<std::string> estadoEnSuGrupo(const QString& chatId, const QString& taskId) {
        for (const Json& chat : c->chats()) {
            if (chat.value("id", "") != chatId.toStdString()) continue;
            for (const Json& t : chat.value("milestones", Json::array()))
                if (t.value("id", "") == taskId.toStdString()) return t.value("workflowState", "");
        }
        return std::nullopt;
    }

    std::unique_ptr<EnlaceConElWorkspace> enlace;
    std::unique_ptr<SeccionesPorRest> fuente;
    std::unique_ptr<MiTableroPorRest> tablero;
    std::unique_ptr<MobileWorkspaceController> secciones;
};

TEST_F(SeccionesSobreElWorkspace, UnCambioDeDisponibilidadDeOtroRecargaLasSecciones) {
    conectarAmbos();
    // The people list reached the workspace controller.
    EXPECT_EQ(c->miIdPorDisponibilidad(), QStringLiteral("u-demo"));

    const auto otro = server.signIn(DevServer::kPeerInvitation);
    ASSERT_FALSE(otro.token.isEmpty());
    ASSERT_NE(disponibilidadDe(otro.userId), QStringLiteral("away"));
    const int cargas = c->contadorDeCambios();
    ASSERT_EQ(server.request("PATCH", "/api/me/availability", QByteArray(R"({"optionId":"away"})"), otro.token).status,
              200);
    EXPECT_TRUE(waitUntil([&] { return disponibilidadDe(otro.userId) == QStringLiteral("away"); }, 5000));
    EXPECT_GT(c->contadorDeCambios(), cargas);
}

// A move made on My board reaches the group's copy that the workspace controller holds (its
// board, and the task opened as its group shows it), though the server tells only the other
// members.
TEST_F(SeccionesSobreElWorkspace, UnaMovidaEnMiTableroLlegaALaCopiaDelGrupo) {
    conectarAmbos();
    ASSERT_FALSE(secciones->tasks().empty());
    const MobileTask t = secciones->tasks()[0];
    ASSERT_FALSE(t.chatId.isEmpty());
    ASSERT_EQ(estadoEnSuGrupo(t.chatId, t.id), "pending");

    EXPECT_TRUE(runTask(secciones->moveTask(t, TaskWorkflow::active)));
    EXPECT_TRUE(waitUntil([&] { return estadoEnSuGrupo(t.chatId, t.id) == "active"; }, 5000));
}

}  // namespace
}  // namespace tolvan::test
