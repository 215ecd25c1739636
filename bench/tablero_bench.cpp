// The label board of a group with 2,000 tasks in 30 columns (27 labels), on the demo
// workspace (no server), in a 1600 × 900 window, offscreen:
//
// BM_AbrirHastaElPrimerPintado: from building the board's view-model and view to the end of
// its first paint. Goal: at most 50 ms. Counters: cartas_dispuestas (cards whose text was
// laid out: only those in view), tarjetas, ms_modelo / ms_vista / ms_pintado (the steps of
// the last opening), ms_mejor_apertura (the fastest of the five).
// BM_PintarUnaTarjeta: one laid-out card painted (title, description with a link, due date,
// subtasks, two people).
// BM_DesplazarTablero / BM_DesplazarColumna: the board scrolled sideways 40 px a frame across
// its width, and the longest column scrolled 60 px a frame to its end; each frame is the
// change and the repaint it causes. Counter: cuadro_mas_lento_ms. Goal: at most 16 ms. The
// same frames in CPU time: cpu_cuadro_mas_lento_ms, cpu_cuadro_p95_ms (below).
// BM_ArrastrarConAutoDesplazamiento: a card dragged from the first column to the right edge
// and held there while the board auto-scrolls across ten columns (a tick of 16 ms a frame),
// then dropped. Counter: cuadro_mas_lento_ms (goal ≤ 16 ms), columnas_recorridas.
// cpu_cuadro_mas_lento_ms / cpu_cuadro_p95_ms: the same frames in this thread's CPU time,
// which leaves out the waits of a loaded machine.
// BM_UnMovimientoEnVivo: one task moved to another column in the controller (as a live event
// does); timed: the board reading the change on the next turn of the loop and repainting.
// Goal: at most 2 ms. Counters: columnas_repintadas (goal 2), tarjetas_reconstruidas,
// mapas_leidos (task maps the board looked at: only those the controller named),
// ms_del_controlador (the controller's own share, not timed), cpu_ms_medio / cpu_ms_maximo
// (the timed part in this thread's CPU time).
//
// Run: build/bench/tablero_bench (QT_QPA_PLATFORM=offscreen is set when absent).

#include "core/clock.h"
#include "core/ui/animaciones.h"
#include "core/ui/theme/app_theme.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/viewmodels/modelo_del_tablero.h"
#include "features/workspace/presentation/widgets/tableros/milestone_board_view.h"
#include "features/workspace/presentation/widgets/tableros/tablero_desplazable.h"
#include "support/cuadros_de_banco.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QScrollBar>
#include <QTest>
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace tolvan;

constexpr int kTareas = 2000;
constexpr int kEtiquetas = 27;

Json grupoGrande() {
    Json labels = Json::array();
    for (int i = 0; i < kEtiquetas; ++i)
        labels.push_back({{"id", "l" + std::to_string(i)},
                          {"name", "Columna " + std::to_string(i)},
                          {"color", i % 2 ? "#45ACF7" : "#F79045"},
                          {"position", i}});
    const char* estados[] = {"pending", "active", "completed"};
    Json tareas = Json::array();
    for (int i = 0; i < kTareas; ++i) {
        Json t = {
            {"id", "t" + std::to_string(i)},
            {"title", "Tarea número " + std::to_string(i) + (i % 3 ? "" : " con un título que ocupa dos renglones")},
            {"workflowState", estados[i % 3]},
            {"status", i % 3 == 2    ? "completed"
                       : i % 11 == 0 ? "critical"
                                     : "active"},
            {"position", i},
            {"assignees", Json::array({"Ana", "Beto"})}};
        if (i % 3 != 2 && i % 30 < 27) t["labelId"] = "l" + std::to_string(i % kEtiquetas);
        if (i % 4 == 0) t["notes"] = "Una descripción de la tarea con https://ejemplo.com/un/enlace";
        if (i % 5 == 0)
            t["checklist"] = Json::array({{{"title", "a"}, {"isDone", true}}, {{"title", "b"}, {"isDone", false}}});
        if (i % 7 == 0) t["dueAt"] = int64_t(1'700'000'000'000) + (i % 14 - 7) * 86'400'000;
        tareas.push_back(std::move(t));
    }
    return {{"id", "g"},
            {"name", "Tablero grande"},
            {"isGroup", true},
            {"members", Json::array({{{"id", "u1"}, {"name", "Ana"}}, {{"id", "u2"}, {"name", "Beto"}}})},
            {"messages", Json::array()},
            {"labels", labels},
            {"milestones", tareas}};
}

struct Banco {
    ManualClock reloj;
    std::unique_ptr<WorkspaceController> c;
    std::unique_ptr<ModeloDelTablero> modelo;
    ValorObservable<bool> panoramico{false};
    std::unique_ptr<QWidget> ventana;
    MilestoneBoardView* vista = nullptr;

    Banco() {
        WorkspaceController::Opciones o;
        o.clock = &reloj;
        o.chatsDeMuestra = JsonList{grupoGrande()};
        c = std::make_unique<WorkspaceController>(std::move(o));
    }
    ~Banco() {
        ventana.reset();
        modelo.reset();
        c->dispose();
    }
    // How long each step of the opening took (ms): the view-model, the view, its first paint.
    double msModelo = 0, msVista = 0, msPintado = 0;
    void abrir() {
        QElapsedTimer t;
        t.start();
        modelo = std::make_unique<ModeloDelTablero>(*c);
        msModelo = double(t.nsecsElapsed()) / 1e6;
        t.restart();
        ventana = std::make_unique<QWidget>();
        ventana->resize(1600, 900);
        MilestoneBoardView::Opciones o;
        o.reloj = &reloj;
        vista = new MilestoneBoardView(*modelo, panoramico, o, ventana.get());
        vista->setGeometry(ventana->rect());
        ventana->show();
        msVista = double(t.nsecsElapsed()) / 1e6;
        t.restart();
        // Its pending layouts, its exposure and the paint of what shows: until the first
        // column has painted.
        CuerpoDeColumna* primera = vista->columnasEnOrden().front()->cuerpo();
        for (int i = 0; i < 20 && primera->repintados() == 0; ++i) QCoreApplication::processEvents();
        msPintado = double(t.nsecsElapsed()) / 1e6;
    }
    int dispuestas() const {
        int n = 0;
        for (VistaDeColumna* c : vista->columnasEnOrden()) n += c->cuerpo()->disposicionesHechas();
        return n;
    }
    // One frame: the change's posted work (the board's reading of it) and the repaint it asks
    // for, painted now.
    static void cuadro() {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
};

using banco::Cuadros;
using banco::ms;

// This thread's CPU time, in ms.
double msDeCpu() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

void ponerCpu(benchmark::State& state, std::vector<double> cpu) {
    if (cpu.empty()) return;
    std::sort(cpu.begin(), cpu.end());
    state.counters["cpu_cuadro_mas_lento_ms"] = cpu.back();
    state.counters["cpu_cuadro_p95_ms"] = cpu[std::size_t(double(cpu.size() - 1) * 0.95)];
}

void BM_AbrirHastaElPrimerPintado(benchmark::State& state) {
    int dispuestas = 0;
    double modelo = 0, vista = 0, pintado = 0, mejor = 1e9;
    for (auto _ : state) {
        state.PauseTiming();
        auto banco = std::make_unique<Banco>();
        state.ResumeTiming();
        banco->abrir();
        state.PauseTiming();
        dispuestas = banco->dispuestas();
        modelo = banco->msModelo;
        vista = banco->msVista;
        pintado = banco->msPintado;
        mejor = std::min(mejor, banco->msModelo + banco->msVista + banco->msPintado);
        banco.reset();
        state.ResumeTiming();
    }
    state.counters["cartas_dispuestas"] = dispuestas;
    state.counters["ms_modelo"] = modelo;
    state.counters["ms_vista"] = vista;
    state.counters["ms_pintado"] = pintado;
    state.counters["ms_mejor_apertura"] = mejor;
    state.counters["tarjetas"] = kTareas;
}
void BM_PintarUnaTarjeta(benchmark::State& state) {
    TaskCardData d;
    d.title = QStringLiteral("Tarea número 12 con un título que ocupa dos renglones");
    d.notes = QStringLiteral("Una descripción de la tarea con https://ejemplo.com/un/enlace");
    d.people = {{QStringLiteral("Ana"), {}}, {QStringLiteral("Beto"), {}}};
    d.subtasksTotal = 2;
    d.subtasksDone = 1;
    d.dueLabel = QStringLiteral("Mañana");
    const FuentesDeTarjeta f = FuentesDeTarjeta::de(QApplication::font());
    const DisposicionDeTarjeta disposicion = disponerTarjeta(d, 264, f);
    QImage imagen(300, 300, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter p(&imagen);
        pintarTarjeta(p, QPointF(0, 0), d, disposicion, f, TolvanColors::light(), {}, {});
    }
}
BENCHMARK(BM_PintarUnaTarjeta)->Unit(benchmark::kMicrosecond);

BENCHMARK(BM_AbrirHastaElPrimerPintado)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_DesplazarTablero(benchmark::State& state) {
    Banco banco;
    banco.abrir();
    DesplazadorDeTablero& d = banco.vista->tablero()->desplazador();
    Cuadros cuadros;
    std::vector<double> cpu;
    for (auto _ : state) {
        d.irA(0);
        Banco::cuadro();
        while (d.desplazamiento() < d.maximo()) {
            QElapsedTimer t;
            t.start();
            const double cpu0 = msDeCpu();
            d.desplazarDirecto(40);
            Banco::cuadro();
            cpu.push_back(msDeCpu() - cpu0);
            cuadros.ms.push_back(ms(t));
        }
    }
    cuadros.poner(state);
    ponerCpu(state, std::move(cpu));
}
BENCHMARK(BM_DesplazarTablero)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_DesplazarColumna(benchmark::State& state) {
    Banco banco;
    banco.abrir();
    CuerpoDeColumna* mas = nullptr;
    for (VistaDeColumna* c : banco.vista->columnasEnOrden())
        if (!mas || c->cuerpo()->altoDelContenido() > mas->altoDelContenido()) mas = c->cuerpo();
    // Into view, so that its frames are painted.
    banco.vista->tablero()->desplazador().irA(mas->parentWidget()->x());
    Banco::cuadro();
    Cuadros cuadros;
    std::vector<double> cpu;
    for (auto _ : state) {
        mas->verticalScrollBar()->setValue(0);
        Banco::cuadro();
        while (mas->desplazamiento() < mas->maximo()) {
            QElapsedTimer t;
            t.start();
            const double cpu0 = msDeCpu();
            mas->desplazarPor(60);
            Banco::cuadro();
            cpu.push_back(msDeCpu() - cpu0);
            cuadros.ms.push_back(ms(t));
        }
    }
    cuadros.poner(state);
    ponerCpu(state, std::move(cpu));
    state.counters["alto_px"] = mas->altoDelContenido();
}
BENCHMARK(BM_DesplazarColumna)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_ArrastrarConAutoDesplazamiento(benchmark::State& state) {
    Cuadros cuadros;
    std::vector<double> cpu;
    double recorridas = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Banco banco;
        banco.abrir();
        QCoreApplication::processEvents();
        TableroDesplazable* t = banco.vista->tablero();
        CuerpoDeColumna* origen = banco.vista->columnasEnOrden().front()->cuerpo();
        const QString primera = origen->filas().front().clave;
        const QPoint en = origen->cajaDe(primera)->center().toPoint();
        const double anchoDeColumna = banco.vista->anchoDeColumnas() + 12;
        state.ResumeTiming();
        QTest::mousePress(origen->viewport(), Qt::LeftButton, Qt::NoModifier, en);
        QTest::mouseMove(origen->viewport(), en + QPoint(0, 14));
        banco.reloj.advance(16);
        QTest::mouseMove(t, QPoint(t->width() - 2, t->height() / 2));
        DesplazadorDeTablero& d = t->desplazador();
        while (d.desplazamiento() < 10 * anchoDeColumna && d.desplazamiento() < d.maximo()) {
            QElapsedTimer reloj;
            reloj.start();
            const double cpu0 = msDeCpu();
            banco.reloj.advance(16);
            Banco::cuadro();
            cpu.push_back(msDeCpu() - cpu0);
            cuadros.ms.push_back(ms(reloj));
        }
        recorridas = d.desplazamiento() / anchoDeColumna;
        QTest::mouseRelease(t, Qt::LeftButton, Qt::NoModifier, QPoint(t->width() - 2, t->height() / 2));
        Banco::cuadro();
    }
    cuadros.poner(state);
    ponerCpu(state, std::move(cpu));
    state.counters["columnas_recorridas"] = recorridas;
}
BENCHMARK(BM_ArrastrarConAutoDesplazamiento)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_UnMovimientoEnVivo(benchmark::State& state) {
    Banco banco;
    banco.abrir();
    QCoreApplication::processEvents();
    int repintadas = 0;
    int reconstruidas = 0;
    int leidos = 0;
    double controlador = 0;
    double cpuTotal = 0, cpuMaximo = 0;
    int vueltas = 0;
    bool ida = true;
    for (auto _ : state) {
        std::vector<int> antes;
        for (VistaDeColumna* c : banco.vista->columnasEnOrden()) antes.push_back(c->cuerpo()->repintados());
        PedidoDeMovimiento p;
        p.workflow = ida ? TaskWorkflow::completed : TaskWorkflow::active;
        p.clearLabel = true;
        ida = !ida;
        // The controller's side (it changes the task and notifies) is timed apart: the board's
        // share is its reading of the change and the repaint.
        QElapsedTimer t;
        t.start();
        auto tarea = banco.c->setMilestoneState(QStringLiteral("t1"), p);
        controlador = ms(t);
        t.restart();
        const double cpu0 = msDeCpu();
        Banco::cuadro();
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        const double cpu = msDeCpu() - cpu0;
        cpuTotal += cpu;
        cpuMaximo = std::max(cpuMaximo, cpu);
        ++vueltas;
        repintadas = 0;
        const auto columnas = banco.vista->columnasEnOrden();
        for (std::size_t i = 0; i < columnas.size(); ++i)
            if (columnas[i]->cuerpo()->repintados() != antes[i]) ++repintadas;
        reconstruidas = std::max(reconstruidas, banco.modelo->tarjetasConstruidas());
        leidos = std::max(leidos, banco.modelo->mapasLeidos());
    }
    state.counters["columnas_repintadas"] = repintadas;
    state.counters["tarjetas_reconstruidas"] = reconstruidas;
    state.counters["mapas_leidos"] = leidos;
    state.counters["ms_del_controlador"] = controlador;
    state.counters["cpu_ms_medio"] = vueltas ? cpuTotal / vueltas : 0;
    state.counters["cpu_ms_maximo"] = cpuMaximo;
}
BENCHMARK(BM_UnMovimientoEnVivo)->Unit(benchmark::kMicrosecond)->Iterations(50)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The program's own look (its style sheet, its palette), as the window shows it: Qt's bare
    // style paints the board's scroll bar at several times the cost of the program's.
    tolvan::AppTheme::light().aplicar(app);
    tolvan::setAnimacionesActivas(false);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
