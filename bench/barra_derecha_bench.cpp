// The right sidebar's list of a group with 500 open tasks, in a 420 × 900 window, offscreen,
// over a demo workspace:
//
// BM_ConstruirLaLista: the sidebar built on the group (view-model, the 500 cards laid out) to
// the end of its first paint. Goal: at most 16 ms. Counter: ms_mejor (the fastest).
// BM_CambioEnVivo: one task's progress changed in the controller, to the end of the paint it
// causes. Counters: ms_mejor, tarjetas_repintadas (the most cards one such paint drew; goal 1) and
// listas_rehechas (whole-list rebuilds it caused; goal 0).
//
// Both run under the light theme, as the program does.
//
// Run: build/bench/barra_derecha_bench (QT_QPA_PLATFORM=offscreen is set when absent).

#include "core/clock.h"
#include "core/ui/theme/app_theme.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/viewmodels/barra_derecha/modelo_de_barra_derecha.h"
#include "features/workspace/presentation/viewmodels/estado_de_pantalla_principal.h"
#include "features/workspace/presentation/widgets/barra_derecha/lista_de_tareas_de_la_barra.h"
#include "features/workspace/presentation/widgets/barra_derecha/right_sidebar.h"
#include "support/cuadros_de_banco.h"

#include <QApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <memory>

namespace {

using namespace tolvan;

constexpr int kTareas = 500;

Json grupo() {
    Json tareas = Json::array();
    for (int i = 0; i < kTareas; ++i) {
        Json t = {{"id", "t" + std::to_string(i)},
                  {"title", "Tarea " + std::to_string(i) + " con un título que a veces ocupa dos líneas en la barra"},
                  {"workflowState", i % 3 == 0 ? "pending" : "active"},
                  {"status", i % 7 == 0 ? "critical" : "active"},
                  {"progress", (i % 10) / 10.0},
                  {"dueAt", 1'700'000'000'000LL + (i % 5 - 2) * 86'400'000LL},
                  {"dueHasTime", false}};
        if (i % 4 == 0) t["labelId"] = "l1";
        if (i % 9 == 0) t["derivedFrom"] = "Mensaje de Ana";
        tareas.push_back(t);
    }
    return Json{{"id", "g"},
                {"name", "Equipo"},
                {"isGroup", true},
                {"members", Json::array({{{"id", "u1"}, {"name", "Ana"}}})},
                {"messages", Json::array()},
                {"milestones", tareas},
                {"labels", Json::array({{{"id", "l1"}, {"name", "Revisión"}, {"color", "#45ACF7"}, {"position", 0}}})}};
}

struct Pantalla {
    ManualClock reloj{1'700'000'000'000};
    EstadoDePantallaPrincipal estado;
    std::unique_ptr<WorkspaceController> c;
    QWidget ventana;
    Pantalla() {
        WorkspaceController::Opciones o;
        o.clock = &reloj;
        o.chatsDeMuestra = JsonList{grupo()};
        c = std::make_unique<WorkspaceController>(std::move(o));
        c->setPantalla(&estado);
        c->openChat(QStringLiteral("g"));
        ventana.resize(420, 900);
        ventana.show();
        QApplication::processEvents();
    }
    ~Pantalla() { c->dispose(); }
    RightSidebar* construir() {
        auto* barra = new RightSidebar(*c, estado, &ventana, &ventana);
        barra->setGeometry(ventana.rect());
        barra->show();
        ventana.repaint();
        QApplication::processEvents();
        return barra;
    }
};

void BM_ConstruirLaLista(benchmark::State& state) {
    Pantalla p;
    double mejor = 1e9;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        RightSidebar* barra = p.construir();
        const double ms = banco::ms(t);
        if (barra->lista()->cantidad() != kTareas) state.SkipWithError("la lista no tiene las 500 tareas");
        mejor = std::min(mejor, ms);
        state.SetIterationTime(ms / 1000.0);
        delete barra;
        QApplication::processEvents();
    }
    state.counters["ms_mejor"] = mejor;
}
BENCHMARK(BM_ConstruirLaLista)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_CambioEnVivo(benchmark::State& state) {
    Pantalla p;
    RightSidebar* barra = p.construir();
    int rehechas = 0;
    QObject::connect(&barra->modelo(), &ModeloDeBarraDerecha::cambiado, [&] { ++rehechas; });
    double mejor = 1e9;
    int pintadas = 0;
    int vuelta = 0;
    // A change before the timed ones: whatever the first paint left pending is done.
    {
        Json t = p.c->activeMilestones()[2];
        t["progress"] = 0.01;
        auto previo = p.c->updateSelectedMilestone(t);
        QApplication::processEvents();
    }
    for (auto _ : state) {
        Json t = p.c->activeMilestones()[2];
        t["progress"] = (++vuelta % 9) / 10.0 + 0.05;
        QElapsedTimer reloj;
        reloj.start();
        auto pedido = p.c->updateSelectedMilestone(t);
        QApplication::processEvents();
        const double ms = banco::ms(reloj);
        pintadas = std::max(pintadas, barra->lista()->tarjetasPintadas());
        mejor = std::min(mejor, ms);
        state.SetIterationTime(ms / 1000.0);
    }
    state.counters["ms_mejor"] = mejor;
    state.counters["tarjetas_repintadas"] = pintadas;
    state.counters["listas_rehechas"] = rehechas;
}
BENCHMARK(BM_CambioEnVivo)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AppTheme::light().aplicar(app);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
