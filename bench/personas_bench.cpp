// The wide people panel with 1,000 people (and me) over the sections controller with fake
// sources, in a 1366 × 820 window, offscreen:
//
// BM_ConstruirPanelDePersonas: from building the panel (my status, the counts and the cards in
// and near the view) to the end of its first paint. Goal: at most 16 ms. Counters:
// tarjetas (the cards made), ms_mejor (the fastest build), ms_primera (the process's first
// build: fonts, style sheet and glyph caches cold, no painted avatar or plate kept yet). The
// names begin with every letter, so that the avatars in view are of many kinds, as in a real
// organisation.
//
// BM_CambioDeEstadoEnElPanel: one person's status changes: from the sections' reload (over the
// fakes, which answer at once) to the end of the repaint it causes. Goal: one card repainted.
// Counters: tarjetas_repintadas (cards painted per change, the most of all runs), ms_mejor.
//
// Run: build/bench/personas_bench (QT_QPA_PLATFORM=offscreen is set when absent).

#include "core/ui/animaciones.h"
#include "core/ui/theme/app_theme.h"
#include "features/workspace/presentation/widgets/secciones/panel_de_personas.h"
#include "secciones_fakes.h"
#include "support/run_task.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QPixmap>
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>

namespace {

using namespace tolvan;
using namespace tolvan::test;

constexpr int kPersonas = 1000;

const char* const kNombres[] = {"Ana",    "Bruno", "Carla",  "Diego", "Elena",   "Fabián", "Gabriela", "Hugo",   "Inés",
                                "Julián", "Karen", "Lucas",  "María", "Nicolás", "Olga",   "Pablo",    "Quique", "Rosa",
                                "Sergio", "Tania", "Ulises", "Vera",  "Walter",  "Ximena", "Yanina",   "Zoe"};

const Json kEstados[] = {{{"id", "available"}, {"name", "Disponible"}, {"color", "#43A047"}},
                         {{"id", "busy"}, {"name", "Ocupado"}, {"color", "#E53935"}},
                         {{"id", "meeting"}, {"name", "En reunión"}, {"color", "#FB8C00"}},
                         {{"id", "offline"}, {"name", "Desconectado"}, {"color", "#9E9E9E"}}};

struct Gente {
    Gente() {
        secciones.gente.push_back(persona("yo", true));
        for (int i = 0; i < kPersonas; ++i) {
            const std::string id = "p" + std::to_string(i);
            secciones.gente.push_back(
                AvailabilityPerson::fromJson(Json{{"userId", id},
                                                  {"name", std::string(kNombres[i % 26]) + " " + std::to_string(i)},
                                                  {"online", i % 4 != 3},
                                                  {"availability", kEstados[i % 4]}}));
        }
        for (const Json& e : kEstados)
            if (e["id"] != "offline") secciones.opciones.push_back(AvailabilityOption::fromJson(e));
        controller = std::make_unique<MobileWorkspaceController>(&secciones, enlace, nullptr, clock);
        runTask(controller->refresh());
    }
    ~Gente() { controller->dispose(); }

    ManualClock clock;
    SeccionesFalsas secciones;
    EnlaceFalso enlace;
    std::unique_ptr<MobileWorkspaceController> controller;
};

class ContadorDePintadas : public QObject {
public:
    int pintadas = 0;
    void seguir(_DesktopPeoplePanel& panel) {
        for (const auto& [id, tarjeta] : panel.malla()->tarjetas()) tarjeta->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++pintadas;
        return false;
    }
};

void BM_ConstruirPanelDePersonas(benchmark::State& state) {
    Gente gente;
    QWidget ventana;
    ventana.resize(1366, 820);
    ventana.show();
    QCoreApplication::processEvents();
    double mejor = 1e9;
    double primera = -1;
    size_t tarjetas = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        auto* panel = new _DesktopPeoplePanel(*gente.controller, &ventana);
        panel->resize(ventana.size());
        panel->show();
        const QPixmap cuadro = panel->grab();
        const double ms = t.nsecsElapsed() / 1e6;
        state.SetIterationTime(ms / 1000);
        mejor = std::min(mejor, ms);
        if (primera < 0) primera = ms;
        benchmark::DoNotOptimize(cuadro.width());
        tarjetas = panel->malla()->tarjetas().size();
        delete panel;
        QCoreApplication::processEvents();
    }
    state.counters["tarjetas"] = double(tarjetas);
    state.counters["ms_mejor"] = mejor;
    state.counters["ms_primera"] = primera;
}
BENCHMARK(BM_ConstruirPanelDePersonas)->Unit(benchmark::kMillisecond)->Iterations(20)->UseManualTime();

void BM_CambioDeEstadoEnElPanel(benchmark::State& state) {
    Gente gente;
    _DesktopPeoplePanel panel(*gente.controller);
    panel.resize(1366, 820);
    panel.show();
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    // One reload before counting: the panel's first paints are over by then.
    runTask(gente.controller->refresh());
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    ContadorDePintadas contador;
    contador.seguir(panel);
    double mejor = 1e9;
    int peor = 0;
    int vez = 0;
    // The person on the first row: their card is in view.
    AvailabilityPerson& cambiante = gente.secciones.gente[1];
    for (auto _ : state) {
        cambiante.availability = AvailabilityOption::fromJson(kEstados[vez++ % 3]);
        contador.pintadas = 0;
        QElapsedTimer t;
        t.start();
        runTask(gente.controller->refresh());
        QCoreApplication::processEvents();
        const double ms = t.nsecsElapsed() / 1e6;
        state.SetIterationTime(ms / 1000);
        mejor = std::min(mejor, ms);
        peor = std::max(peor, contador.pintadas);
    }
    state.counters["tarjetas_repintadas"] = peor;
    state.counters["ms_mejor"] = mejor;
}
BENCHMARK(BM_CambioDeEstadoEnElPanel)->Unit(benchmark::kMillisecond)->Iterations(20)->UseManualTime();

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
