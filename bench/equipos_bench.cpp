// The wide teams view of an organisation of 100 teams (8 members each) and 400 people, over
// the sections controller with fake sources, in a 1366 × 820 window, offscreen:
//
// BM_ConstruirVistaAnchaDeEquipos: from building the view (the list of 100 cards and the chosen
// team's detail) to the end of its first paint. Goal: at most 16 ms. Counters:
// tarjetas, ms_mejor (the fastest build), ms_primera (the process's first build: fonts,
// style sheet and glyph caches cold, no painted avatar or plate kept yet). The names begin
// with every letter.
//
// Run: build/bench/equipos_bench (QT_QPA_PLATFORM=offscreen is set when absent).

#include "core/ui/animaciones.h"
#include "core/ui/theme/app_theme.h"
#include "features/workspace/presentation/widgets/secciones/equipo_views.h"
#include "secciones_fakes.h"
#include "support/run_task.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QPixmap>
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>

namespace {

using namespace tolvan;
using namespace tolvan::test;

constexpr int kEquipos = 100;
constexpr int kPersonas = 400;

struct Organizacion {
    Organizacion() {
        for (int i = 0; i < kPersonas; ++i) {
            const std::string id = "p" + std::to_string(i);
            secciones.gente.push_back(AvailabilityPerson::fromJson(
                Json{{"userId", id},
                     {"name", std::string(1, char('A' + i % 26)) + "na " + std::to_string(i)},
                     {"isSelf", i == 0},
                     {"online", i % 3 == 0},
                     {"availability", {{"id", "available"}, {"name", "Disponible"}, {"color", "#43A047"}}}}));
        }
        Json equipos = Json::array();
        for (int e = 0; e < kEquipos; ++e) {
            Json miembros = Json::array();
            for (int k = 0; k < 8; ++k)
                miembros.push_back({{"userId", "p" + std::to_string((e * 8 + k) % kPersonas)},
                                    {"rol", k == 0 ? "responsable" : "integrante"}});
            equipos.push_back({{"id", "e" + std::to_string(e)},
                               {"nombre", "Equipo " + std::to_string(e)},
                               {"color", "#00897B"},
                               {"chatId", "g" + std::to_string(e)},
                               {"soyMiembro", e < 3},
                               {"tareasAbiertas", e % 5},
                               {"miembros", miembros}});
        }
        secciones.estadoDeEquipos =
            EquiposEstado::fromJson({{"habilitado", true},
                                     {"organizacion", {{"permitirVisitas", true}, {"permitirPedidos", true}}},
                                     {"equipos", equipos}});
        controller = std::make_unique<MobileWorkspaceController>(&secciones, enlace, nullptr, clock);
        runTask(controller->refresh());
        runTask(controller->_cargarEquipos());
        controller->setEquipoElegido(QStringLiteral("e0"));
    }
    ~Organizacion() { controller->dispose(); }

    ManualClock clock;
    SeccionesFalsas secciones;
    EnlaceFalso enlace;
    std::unique_ptr<MobileWorkspaceController> controller;
};

void BM_ConstruirVistaAnchaDeEquipos(benchmark::State& state) {
    Organizacion org;
    QWidget ventana;
    ventana.resize(1366, 820);
    ventana.show();
    QCoreApplication::processEvents();
    double mejor = 1e9;
    double primera = -1;
    int tarjetas = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        auto* vista = new EquipoEscritorio(*org.controller, nullptr, &ventana);
        vista->resize(ventana.size());
        vista->show();
        const QPixmap cuadro = vista->grab();
        const double ms = t.nsecsElapsed() / 1e6;
        state.SetIterationTime(ms / 1000);
        mejor = std::min(mejor, ms);
        if (primera < 0) primera = ms;
        benchmark::DoNotOptimize(cuadro.width());
        tarjetas = 0;
        for (const QAbstractButton* b : vista->findChildren<QAbstractButton*>())
            if (b->objectName().startsWith(QStringLiteral("equipo-tarjeta-"))) ++tarjetas;
        delete vista;
        QCoreApplication::processEvents();
    }
    state.counters["tarjetas"] = tarjetas;
    state.counters["ms_mejor"] = mejor;
    state.counters["ms_primera"] = primera;
}
BENCHMARK(BM_ConstruirVistaAnchaDeEquipos)->Unit(benchmark::kMillisecond)->Iterations(20)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The program's own look (its style sheet, its palette), as the window shows it.
    tolvan::AppTheme::light().aplicar(app);
    tolvan::setAnimacionesActivas(false);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
