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

    std::unique_ptr<EnlaceConElWorkspace> enlace;
    std::unique_ptr<SeccionesPorRest> fuente;
    std::unique_ptr<MiTableroPorRest> tablero;
    std::unique_ptr<MobileWorkspaceController> secciones;
};

TEST_F(SeccionesSobreElWorkspace, UnCambioDeDisponibilidadDeOtroRecargaLasSecciones) {
    c = std::make_unique<WorkspaceController>(opciones());
    runTask(c->loadFromBackend());
    ASSERT_TRUE(waitUntil([&] { return c->conectado(); }, 5000));
    enlace = std::make_unique<EnlaceConElWorkspace>(*c);
    fuente = std::make_unique<SeccionesPorRest>(repo.mobile());
    tablero = std::make_unique<MiTableroPorRest>(repo.miTablero());
    secciones = std::make_unique<MobileWorkspaceController>(fuente.get(), *enlace, tablero.get(), Clock::system());
    runTask(secciones->refresh());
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

}  // namespace
}  // namespace tolvan::test
