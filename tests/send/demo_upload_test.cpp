// The demo workspace's simulated upload.

#include "core/clock.h"
#include "features/workspace/presentation/controllers/send/subidas_simuladas.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <vector>

namespace tolvan {
namespace {

class SubidaSimuladaTest : public ::testing::Test {
protected:
    SubidaSimuladaTest()
        : subidas(clock, SubidasSimuladas::Enlaces{[this](const QString& id) -> Json* {
                                                       return id == QStringLiteral("n1") ? &mensaje : nullptr;
                                                   },
                                                   [this] { ++notificaciones; }, [this] { return descartado; },
                                                   [this](const QString& t) { frames.push_back(t); }}) {}

    ManualClock clock;
    Json mensaje = {{"id", "n1"}, {"type", "audio"}, {"uploadProgress", 0.1}};
    int notificaciones = 0;
    bool descartado = false;
    std::vector<QString> frames;
    SubidasSimuladas subidas;
};

TEST_F(SubidaSimuladaTest, GrowsByStepThenSendsTheLegacyTextOnce) {
    subidas.simular(200, "n1", "[Archivo Adjunto: Nota de voz - x]", 0.2);
    clock.advance(200);
    EXPECT_NEAR(mensaje.at("uploadProgress").get<double>(), 0.3, 1e-9);
    clock.advance(800);
    EXPECT_DOUBLE_EQ(mensaje.at("uploadProgress").get<double>(), 1.0);  // 1.1 shown as 1.0
    EXPECT_TRUE(frames.empty());
    clock.advance(200);
    EXPECT_EQ(frames, std::vector<QString>{"[Archivo Adjunto: Nota de voz - x]"});
    EXPECT_EQ(subidas.activas(), 0u);
    clock.advance(2000);
    EXPECT_EQ(frames.size(), 1u);
    EXPECT_EQ(notificaciones, 6);
}

TEST_F(SubidaSimuladaTest, DisposalStopsIt) {
    subidas.simular(200, "n1", "x", 0.2);
    clock.advance(200);
    descartado = true;
    clock.advance(5000);
    EXPECT_TRUE(frames.empty());
    EXPECT_EQ(subidas.activas(), 0u);
    EXPECT_EQ(clock.pendingTimers(), 0u);
}

}  // namespace
}  // namespace tolvan
