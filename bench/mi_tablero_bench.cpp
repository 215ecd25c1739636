// The classic My board with 5,000 tasks (the three states and 12 own columns of the user's,
// the tasks spread over the 15 columns), over the sections controller with fakes of its
// sources, offscreen in software rendering.
//
// A new window paints when the platform shows it, on a turn of the loop after show(): every
// first frame below waits for that (a repaint() before it paints nothing) and counts the
// paints it got, and fails when there were none.
//
// BM_AbrirLaLista: the list view made from the controller's snapshot in a 420 × 800 window,
// shown, laid out and painted once. Goal: ≤ 50 ms. Counters: ms_mejor, filas_pintadas.
// BM_DesplazarLaLista: the list scrolled down by 120 px a frame and painted; the slowest
// frame. Goal: ≤ 16 ms. Counters: ms_peor, ms_mejor.
// BM_PrimeraPinturaDelTablero: the desktop board made in a 1600 × 900 window, shown, laid
// out and painted once. Goal: ≤ 50 ms. Counters: ms_mejor, columnas, columnas_pintadas.
// BM_ArrastrarEnElTablero: a card held and carried across the desktop board's columns in
// view, 24 px a frame, each frame painted. Goal: ≤ 16 ms. Counters: ms_peor, ms_mejor.
// BM_UnaMovidaEnElTablero: one task moved to another state (the controller notifies), the
// board rebuilt and what changed painted (not the whole window). Goal: ≤ 16 ms, and only the
// two columns the task left and entered painted again. The fake server answers the move on a
// later turn, as the real one does; the reload after its answer is timed apart. Counters:
// ms_mejor, columnas_pintadas (the most in one move), pintadas_en_la_primera (the untimed
// first move, while the edge fades of the new board still fade in), recarga_ms_mediana and
// recarga_ms_peor (the answer, the controller's reload and its frame),
// columnas_pintadas_en_la_recarga.
//
// Run: build/bench/mi_tablero_bench (QT_QPA_PLATFORM=offscreen is set when absent).

#include "features/workspace/presentation/viewmodels/mi_tablero/orden_mi_tablero.h"
#include "core/ui/arrastre/control_de_arrastre.h"
#include "features/workspace/presentation/widgets/mi_tablero/columna_resaltable.h"
#include "features/workspace/presentation/widgets/mi_tablero/fila_de_tarea.h"
#include "features/workspace/presentation/widgets/mi_tablero/lista_de_mi_tablero.h"
#include "features/workspace/presentation/widgets/mi_tablero/tablero_de_escritorio.h"
#include "features/workspace/presentation/widgets/tableros/task_card.h"
#include "secciones_fakes.h"
#include "support/run_task.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QScrollBar>
#include <QTest>
#include <QWindow>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace tolvan;
using namespace tolvan::test;

constexpr int kTareas = 5000;
constexpr int kPropias = 12;

struct Escenario {
    Escenario() {
        MiTablero t;
        for (int i = 0; i < kPropias; ++i)
            t.columnas.push_back(ColumnaPropia{QStringLiteral("c%1").arg(i), QStringLiteral("Columna %1").arg(i),
                                               QStringLiteral("#45ACF7")});
        for (int i = 0; i < kTareas; ++i) {
            const int k = i % (kPropias + 3);
            const TaskWorkflow e = TaskWorkflow::values()[std::size_t(i % 3)];
            Json m{{"id", "t" + std::to_string(i)},
                   {"title", "Tarea de muestra número " + std::to_string(i) + " con un título de largo común"},
                   {"chatId", "g1"},
                   {"chatName", "Grupo de prueba"},
                   {"workflowState", e.name().toStdString()},
                   {"assigneeIds", Json::array({"yo"})}};
            if (i % 4 == 0) m["notes"] = "Una nota de dos líneas para ver cómo se corta el texto de la tarjeta.";
            secciones.misTareas.push_back(MobileTask::fromJson(m));
            if (k >= 3) t.ubicaciones[QStringLiteral("t%1").arg(i)] = t.columnas[std::size_t(k - 3)].id;
        }
        secciones.gente = {persona("yo", true)};
        miTablero.tablero = t;
        controller = std::make_unique<MobileWorkspaceController>(&secciones, enlace, &miTablero, reloj);
        runTask(controller->refresh());
    }
    ManualClock reloj;
    SeccionesFalsas secciones;
    MiTableroFalso miTablero;
    EnlaceFalso enlace;
    OrdenMiTablero orden;
    std::unique_ptr<MobileWorkspaceController> controller;
};

Escenario& escenario() {
    static Escenario e;
    return e;
}

// Lays the widget out and paints it at once, as the next frame would.
void alCuadro(QWidget& w) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    w.repaint();
}

// Lays the widget out and paints what changed, as the next frame would: the updates asked
// for are delivered at once (the main function sets no idle time for them).
void alCuadroDeLoCambiado() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

double msDesde(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

// Notes the widgets of type T inside `raiz` that paint (themselves or a part of them), for
// as long as it lives.
template <typename T>
class Pinturas final : public QObject {
public:
    explicit Pinturas(QWidget& raiz) : raiz_(raiz) { QCoreApplication::instance()->installEventFilter(this); }
    std::set<const QObject*> pintados;

protected:
    bool eventFilter(QObject* o, QEvent* ev) override {
        if (ev->type() != QEvent::Paint || !o->isWidgetType() || !raiz_.isAncestorOf(static_cast<QWidget*>(o)))
            return false;
        for (QObject* p = o; p && p != &raiz_; p = p->parent())
            if (qobject_cast<T*>(p)) pintados.insert(p);
        return false;
    }

private:
    QWidget& raiz_;
};

// Shows the window and lets its first frame happen: laid out, then painted once the platform
// has shown it. False when it was not shown within 5 s.
bool mostrarYPintar(QWidget& w) {
    w.show();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QElapsedTimer espera;
    espera.start();
    while (!(w.windowHandle() && w.windowHandle()->isExposed())) {
        if (espera.elapsed() > 5000) return false;
        QCoreApplication::processEvents();
    }
    alCuadroDeLoCambiado();
    return true;
}

void BM_AbrirLaLista(benchmark::State& state) {
    Escenario& e = escenario();
    double mejor = 1e9;
    std::size_t filas = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        ListaDeMiTablero lista(*e.controller, {true, true}, nullptr, &e.orden);
        lista.resize(420, 800);
        Pinturas<TaskRow> pinturas(lista);
        const bool mostrada = mostrarYPintar(lista);
        const double ms = msDesde(t);
        filas = pinturas.pintados.size();
        if (!mostrada || filas == 0) {
            state.SkipWithError("the list's first frame painted no row");
            return;
        }
        mejor = std::min(mejor, ms);
        state.SetIterationTime(ms / 1000.0);
    }
    state.counters["ms_mejor"] = mejor;
    state.counters["filas_pintadas"] = double(filas);
}
BENCHMARK(BM_AbrirLaLista)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_DesplazarLaLista(benchmark::State& state) {
    Escenario& e = escenario();
    ListaDeMiTablero lista(*e.controller, {true, true}, nullptr, &e.orden);
    lista.resize(420, 800);
    if (!mostrarYPintar(lista)) {
        state.SkipWithError("the list was not shown");
        return;
    }
    QScrollBar* barra = lista.verticalScrollBar();
    double mejor = 1e9;
    double peor = 0;
    for (auto _ : state) {
        const int siguiente = barra->value() + 120 > barra->maximum() ? 0 : barra->value() + 120;
        QElapsedTimer t;
        t.start();
        barra->setValue(siguiente);
        alCuadro(lista);
        const double ms = msDesde(t);
        mejor = std::min(mejor, ms);
        peor = std::max(peor, ms);
        state.SetIterationTime(ms / 1000.0);
    }
    state.counters["ms_mejor"] = mejor;
    state.counters["ms_peor"] = peor;
}
BENCHMARK(BM_DesplazarLaLista)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(60);

void BM_PrimeraPinturaDelTablero(benchmark::State& state) {
    Escenario& e = escenario();
    double mejor = 1e9;
    int columnas = 0;
    std::size_t pintadas = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        TableroDeEscritorio tablero(*e.controller, {24, false});
        tablero.resize(1600, 900);
        Pinturas<ColumnaResaltable> pinturas(tablero);
        const bool mostrado = mostrarYPintar(tablero);
        const double ms = msDesde(t);
        pintadas = pinturas.pintados.size();
        if (!mostrado || pintadas == 0) {
            state.SkipWithError("the board's first frame painted no column");
            return;
        }
        mejor = std::min(mejor, ms);
        columnas = int(tablero.columnas().size());
        state.SetIterationTime(ms / 1000.0);
    }
    state.counters["ms_mejor"] = mejor;
    state.counters["columnas"] = columnas;
    state.counters["columnas_pintadas"] = double(pintadas);
}
BENCHMARK(BM_PrimeraPinturaDelTablero)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// Notes which of the board's columns paint.
class PinturasDeColumnas final : public QObject {
public:
    explicit PinturasDeColumnas(TableroDeEscritorio& t) : tablero_(t) {}
    void seguir() {
        for (ColumnaResaltable* c : tablero_.columnas())
            for (QWidget* w : c->findChildren<QWidget*>()) w->installEventFilter(this);
    }
    std::set<QString> pintadas;

protected:
    bool eventFilter(QObject* o, QEvent* ev) override {
        if (ev->type() == QEvent::Paint)
            for (QObject* p = o; p; p = p->parent())
                if (auto* c = qobject_cast<ColumnaResaltable*>(p)) pintadas.insert(c->columna().clave());
        return false;
    }

private:
    TableroDeEscritorio& tablero_;
};

void BM_UnaMovidaEnElTablero(benchmark::State& state) {
    Escenario& e = escenario();
    TableroDeEscritorio tablero(*e.controller, {24, false});
    tablero.resize(1600, 900);
    if (!mostrarYPintar(tablero)) {
        state.SkipWithError("the board was not shown");
        return;
    }
    // The first move, untimed, comes while the new board's edge fades still fade in (for
    // 160 ms): the fade over the last column in view repaints that column too. It is counted
    // apart.
    std::size_t primera = 0;
    {
        PinturasDeColumnas pinturas(tablero);
        pinturas.seguir();
        const MobileTask tarea = *e.controller->currentTask(QStringLiteral("t0"));
        runTask(e.controller->moveTask(tarea, TaskWorkflow::active));
        QCoreApplication::processEvents();
        pinturas.seguir();
        alCuadroDeLoCambiado();
        primera = pinturas.pintadas.size();
        QElapsedTimer espera;
        espera.start();
        while (espera.elapsed() < 250) QCoreApplication::processEvents();
    }
    double mejor = 1e9;
    std::vector<double> recargas;
    std::size_t pintadas = 0;
    std::size_t pintadasEnLaRecarga = 0;
    int i = 1;
    // t0 (pending, in no own column) goes back to pending and to active again. The server
    // answers on a later turn, as the real one does: the move's frame (the change shown at
    // once) is timed, then the reply's reload and its frame, apart.
    for (auto _ : state) {
        const TaskWorkflow destino = (i++ % 2 == 0) ? TaskWorkflow::active : TaskWorkflow::pending;
        const MobileTask tarea = *e.controller->currentTask(QStringLiteral("t0"));
        const auto respuesta = e.secciones.guion.siguiente(QStringLiteral("moveTask"), true);
        PinturasDeColumnas pinturas(tablero);
        pinturas.seguir();
        QElapsedTimer t;
        t.start();
        auto movida = e.controller->moveTask(tarea, destino);
        QCoreApplication::processEvents();
        pinturas.seguir();  // columns made again by the move
        alCuadroDeLoCambiado();
        const double ms = msDesde(t);
        mejor = std::min(mejor, ms);
        pintadas = std::max(pintadas, pinturas.pintadas.size());
        state.SetIterationTime(ms / 1000.0);

        state.PauseTiming();
        PinturasDeColumnas enLaRecarga(tablero);
        enLaRecarga.seguir();
        QElapsedTimer r;
        r.start();
        respuesta->terminar();
        runTask(std::move(movida));
        QCoreApplication::processEvents();
        enLaRecarga.seguir();
        alCuadroDeLoCambiado();
        recargas.push_back(msDesde(r));
        pintadasEnLaRecarga = std::max(pintadasEnLaRecarga, enLaRecarga.pintadas.size());
        state.ResumeTiming();
    }
    std::sort(recargas.begin(), recargas.end());
    state.counters["ms_mejor"] = mejor;
    state.counters["columnas_pintadas"] = double(pintadas);
    // The reply's reload, not in the move's time.
    state.counters["recarga_ms_mediana"] = recargas.empty() ? 0.0 : recargas[recargas.size() / 2];
    state.counters["recarga_ms_peor"] = recargas.empty() ? 0.0 : recargas.back();
    state.counters["columnas_pintadas_en_la_recarga"] = double(pintadasEnLaRecarga);
    state.counters["pintadas_en_la_primera"] = double(primera);
}
BENCHMARK(BM_UnaMovidaEnElTablero)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// A card of the pending column held and carried across the columns in view, 24 px a frame.
void BM_ArrastrarEnElTablero(benchmark::State& state) {
    Escenario& e = escenario();
    TableroDeEscritorio tablero(*e.controller, {24, false});
    tablero.resize(1600, 900);
    if (!mostrarYPintar(tablero)) {
        state.SkipWithError("the board was not shown");
        return;
    }
    auto* fila = tablero.columnas().front()->findChild<TaskRow*>();
    if (!fila) {
        state.SkipWithError("the pending column made no row");
        return;
    }
    TaskCard* tarjeta = fila->tarjeta();
    const QPoint centro = tarjeta->rect().center();
    QTest::mousePress(tarjeta, Qt::LeftButton, Qt::NoModifier, centro);
    QTest::mouseMove(tarjeta, centro + QPoint(0, 16));
    QCoreApplication::processEvents();  // the drag starts on the next turn
    if (!tablero.arrastre().activo()) {
        state.SkipWithError("the drag did not start");
        return;
    }
    // Over the board, between the first column's middle and the sixth's, there and back.
    const int desde = 140;
    const int hasta = 1400;
    int x = desde;
    int paso = 24;
    double mejor = 1e9;
    double peor = 0;
    for (auto _ : state) {
        x += paso;
        if (x > hasta || x < desde) {
            paso = -paso;
            x += 2 * paso;
        }
        const QPoint punto(x, 300);
        QWidget* debajo = tablero.childAt(punto);
        QWidget* destino = debajo ? debajo : &tablero;
        QElapsedTimer t;
        t.start();
        QTest::mouseMove(destino, destino->mapFrom(&tablero, punto));
        alCuadroDeLoCambiado();
        const double ms = msDesde(t);
        mejor = std::min(mejor, ms);
        peor = std::max(peor, ms);
        state.SetIterationTime(ms / 1000.0);
    }
    // Dropped on the column it came from: refused, nothing moves.
    QTest::mouseRelease(tarjeta, Qt::LeftButton, Qt::NoModifier, centro);
    QCoreApplication::processEvents();
    state.counters["ms_mejor"] = mejor;
    state.counters["ms_peor"] = peor;
}
BENCHMARK(BM_ArrastrarEnElTablero)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(120);

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // A window's asked-for update is painted on the next turn of the loop, not 5 ms later.
    qputenv("QT_QPA_UPDATE_IDLE_TIME", "0");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
