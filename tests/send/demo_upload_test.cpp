// The demo workspace's simulated upload.

#include "features/workspace/presentation/controllers/contexto_del_controlador.h"
#include "core/clock.h"
#include "features/workspace/presentation/controllers/send/subidas_simuladas.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <vector>

namespace tolvan {
namespace {

// Runs the simulated upload on a manual clock against a fake owner that holds a single message.
// Each timer step raises the message's `uploadProgress` and notifies, and a last step writes the
// legacy text, which the fake keeps in `frames`. Disposal is only a flag the owner answers with,
// so the simulation has to read it by itself when a step comes due.
class SubidaSimuladaTest : public ::testing::Test {
protected:
    // The owner's side: one message, "n1", in the active chat "A".
    struct Dueno final : SubidasSimuladas::Anfitrion, ContextoDelControlador {
        explicit Dueno(SubidaSimuladaTest& t) : t(t) {}
        QString chatActivoId() const override { return QStringLiteral("A"); }
        bool cambiarMensaje(const QString& chatId, const QString& id,
                            const std::function<void(Json&)>& cambio) override {
            // Any other chat or id is answered as a missing message.
            if (chatId != QStringLiteral("A") || id != QStringLiteral("n1")) return false;
            cambio(t.mensaje);
            return true;
        }
        void notificar() override { ++t.notificaciones; }
        bool descartado() const override { return t.descartado; }
        // Alive as long as the fake.
        std::weak_ptr<int> vida() const override { return vivo; }
        std::shared_ptr<int> vivo = std::make_shared<int>(0);
        void escribirTexto(const QString& texto) override { t.frames.push_back(texto); }
        SubidaSimuladaTest& t;
    };

    SubidaSimuladaTest() : subidas(clock, dueno, dueno) {}

    ManualClock clock;
    // Growth starts from this 0.1 and not from zero.
    Json mensaje = {{"id", "n1"}, {"type", "audio"}, {"uploadProgress", 0.1}};
    int notificaciones = 0;
    bool descartado = false;
    std::vector<QString> frames;
    Dueno dueno{*this};
    SubidasSimuladas subidas;
};

TEST_F(SubidaSimuladaTest, GrowsByStepThenSendsTheLegacyTextOnce) {
    subidas.simular(200, "n1", "[Archivo Adjunto: Nota de voz - x]", 0.2);
    clock.advance(200);
    EXPECT_NEAR(mensaje.at("uploadProgress").get<double>(), 0.3, 1e-9);
    // Five steps of 200 ms take 0.1 through 0.3, 0.5, 0.7 and 0.9 to 1.1, which is capped. The
    // text waits for a sixth step, at 1200 ms.
    clock.advance(800);
    EXPECT_DOUBLE_EQ(mensaje.at("uploadProgress").get<double>(), 1.0);  // 1.1 shown as 1.0
    EXPECT_TRUE(frames.empty());
    clock.advance(200);
    EXPECT_EQ(frames, std::vector<QString>{"[Archivo Adjunto: Nota de voz - x]"});
    EXPECT_EQ(subidas.activas(), 0u);
    clock.advance(2000);
    EXPECT_EQ(frames.size(), 1u);
    // Five steps of growth and the final one; the 2000 ms after the end add none.
    EXPECT_EQ(notificaciones, 6);
}

TEST_F(SubidaSimuladaTest, DisposalStopsIt) {
    subidas.simular(200, "n1", "x", 0.2);
    clock.advance(200);
    // Nothing is cancelled here: the next step finds the flag, sends nothing and sets no new
    // timer, hence zero pending timers.
    descartado = true;
    clock.advance(5000);
    EXPECT_TRUE(frames.empty());
    EXPECT_EQ(subidas.activas(), 0u);
    EXPECT_EQ(clock.pendingTimers(), 0u);
}

}  // namespace
}  // namespace tolvan
