// My board kept by state on a wide window: 1,000 tasks in 30 columns (the three base columns
// and 27 of the user's own, by thirds over the states), over the sections controller with
// fakes of its sources, in a 1600 × 900 window, offscreen.
//
// BM_PrimeraConstruccion: the board of states made from the controller's snapshot and shown,
// to the end of its first layout (every column's tasks worked out once, the editor's columns
// and cards). Goal: ≤ 16 ms. Counters: ms_mejor (the fastest run), columnas, tarjetas.
// BM_ReconstruirTrasUnaMovida: one task placed in another column (the controller notifies)
// and the board rebuilt: the snapshot again, the two columns that changed shown again.
// Goal: ≤ 16 ms. Counter: ms_mejor.
//
// Run: build/bench/mi_tablero_por_estado_bench (QT_QPA_PLATFORM=offscreen is set when absent).

#include "features/workspace/presentation/widgets/mi_tablero/mi_tablero_por_estado_escritorio.h"
#include "features/workspace/presentation/widgets/tableros/tablero_de_estados.h"
#include "secciones_fakes.h"
#include "support/run_task.h"

#include <QApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>

namespace {

using namespace tolvan;
using namespace tolvan::test;

constexpr int kTareas = 1000;
constexpr int kPropias = 27;

struct Escenario {
    Escenario() {
        TableroPorEstado::PorEstado porEstado;
        for (TaskWorkflow e : TaskWorkflow::values()) porEstado[e] = {ColumnaDeEstado::baseDe(e)};
        for (int i = 0; i < kPropias; ++i) {
            ColumnaDeEstado c;
            c.id = QStringLiteral("c%1").arg(i);
            c.nombre = QStringLiteral("Columna %1").arg(i);
            c.estado = TaskWorkflow::values()[std::size_t(i % 3)];
            porEstado[c.estado].push_back(c);
            columnas.push_back(c);
        }
        MiTablero t;
        t.estados = TableroPorEstado(porEstado);
        for (int i = 0; i < kTareas; ++i) {
            const int k = i % (kPropias + 3);
            const TaskWorkflow e = TaskWorkflow::values()[std::size_t(k % 3)];
            Json m{{"id", "t" + std::to_string(i)},
                   {"title", "Tarea de muestra número " + std::to_string(i) + " con un título de largo común"},
                   {"chatId", "g1"},
                   {"chatName", "Grupo de prueba"},
                   {"workflowState", e.name().toStdString()},
                   {"assigneeIds", Json::array({"yo"})}};
            if (i % 4 == 0) m["notes"] = "Una nota de dos líneas para ver cómo se corta el texto de la tarjeta.";
            secciones.misTareas.push_back(MobileTask::fromJson(m));
            if (k >= 3) t.colocacion[QStringLiteral("t%1").arg(i)] = columnas[std::size_t(k - 3)].id;
        }
        secciones.gente = {persona("yo", true)};
        miTablero.tablero = t;
        controller = std::make_unique<MobileWorkspaceController>(&secciones, enlace, &miTablero, reloj);
        runTask(controller->refresh());
        ventana.resize(1600, 900);
        ventana.show();
    }
    std::vector<ColumnaDeEstado> columnas;
    ManualClock reloj;
    SeccionesFalsas secciones;
    MiTableroFalso miTablero;
    EnlaceFalso enlace;
    std::unique_ptr<MobileWorkspaceController> controller;
    QWidget ventana;
};

// Made by the first benchmark that needs it and destroyed by `main` before the application,
// which its window and controller cannot outlive.
std::unique_ptr<Escenario>& escenarioVivo() {
    static std::unique_ptr<Escenario> e;
    return e;
}

Escenario& escenario() {
    if (!escenarioVivo()) escenarioVivo() = std::make_unique<Escenario>();
    return *escenarioVivo();
}

void BM_PrimeraConstruccion(benchmark::State& state) {
    Escenario& e = escenario();
    double mejor = 1e9;
    int columnas = 0;
    int tarjetas = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        auto* tablero = new _MiTableroPorEstadoEscritorio(*e.controller, {24, false, &e.reloj}, &e.ventana);
        tablero->setGeometry(0, 0, 1600, 900);
        tablero->show();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const double ms = double(t.nsecsElapsed()) / 1e6;
        mejor = std::min(mejor, ms);
        state.SetIterationTime(ms / 1000.0);
        columnas = int(tablero->foto()->columnasPorEstado.size());
        tarjetas = int(tablero->foto()->tarjetas.size());
        state.PauseTiming();
        delete tablero;
        state.ResumeTiming();
    }
    state.counters["ms_mejor"] = mejor;
    state.counters["columnas"] = columnas;
    state.counters["tarjetas"] = tarjetas;
}
BENCHMARK(BM_PrimeraConstruccion)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_ReconstruirTrasUnaMovida(benchmark::State& state) {
    Escenario& e = escenario();
    auto* tablero = new _MiTableroPorEstadoEscritorio(*e.controller, {24, false, &e.reloj}, &e.ventana);
    tablero->setGeometry(0, 0, 1600, 900);
    tablero->show();
    QCoreApplication::processEvents();
    double mejor = 1e9;
    int i = 0;
    for (auto _ : state) {
        // t1 goes back and forth between two columns of Activa.
        const QString destino = (i++ % 2 == 0) ? e.columnas[1].id : e.columnas[4].id;
        const MobileTask tarea = *e.controller->currentTask(QStringLiteral("t1"));
        QElapsedTimer t;
        t.start();
        runTask(e.controller->moverTareaAColumna(tarea, destino));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const double ms = double(t.nsecsElapsed()) / 1e6;
        mejor = std::min(mejor, ms);
        state.SetIterationTime(ms / 1000.0);
    }
    state.counters["ms_mejor"] = mejor;
    delete tablero;
}
BENCHMARK(BM_ReconstruirTrasUnaMovida)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    escenarioVivo().reset();
    benchmark::Shutdown();
    return 0;
}
