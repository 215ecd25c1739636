// The board of states of a group with 2,000 tasks in 30 columns (27 columns of their own
// spread over the three states besides their base columns), on the demo workspace (no
// server), in a 1600 × 900 window, offscreen:
//
// BM_AbrirHastaElPrimerPintado: from building the board's view-model and view to the end of
// the first paint of its first column. Goal: at most 50 ms. Counters: ms_mejor_apertura (the
// fastest of the five), columnas, tarjetas.
// BM_LeerElTableroAlAbrir: the view-model's first reading of that board alone (building
// `ModeloDelTablero`: the label board's cards and the columns by state), without any view.
// BM_ArrastrarUnaColumna: a column of Activa picked up by its header and carried across its
// state and back, 8 px a frame; each frame is the pointer move and the repaint it causes.
// Counters: cuadro_mas_lento_ms (goal ≤ 16 ms), repintados_de_columnas_por_movimiento (paint
// events of column slots and column bodies per pointer move; goal 0) and the same over the
// moves that changed no slot (repintados_sin_cambio_de_lugar). Each step jumps between the
// two ends of the state, and the state lies beyond the window's right edge.
// BM_ArrastrarUnaColumnaALaVista: the same column with Activa scrolled into view, carried to
// its state's end, back to its start and home, 8 px a frame; the same counters (under the
// piece a picture of the board stands, so only the slots that make room paint: 0 on the
// moves that change no slot).
// BM_CorrimientoDeRanuras: the order of Activa's columns reversed, so that every slot slides
// to its new place (180 ms); each frame is one step of the slide and its repaint. Counter:
// cuadro_mas_lento_ms (goal ≤ 16 ms).
//
// Run: build/bench/tablero_de_estados_bench (QT_QPA_PLATFORM=offscreen is set when absent).

#include "core/clock.h"
#include "core/ui/animaciones.h"
#include "core/ui/theme/app_theme.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/viewmodels/modelo_del_tablero.h"
#include "features/workspace/presentation/widgets/tableros/milestone_board_view.h"
#include "features/workspace/presentation/widgets/tableros/tablero_de_estados.h"
#include "features/workspace/presentation/widgets/tableros/tablero_desplazable.h"
#include "support/por_dentro.h"
#include "support/cuadros_de_banco.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTest>
#include <QThread>
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace tolvan;

constexpr int kTareas = 2000;
constexpr int kColumnasPropias = 27;
const char* const kEstados[] = {"pending", "active", "completed"};

// Columns c0…c26 of their own, by thirds in Pendiente, Activa and Realizada; tasks spread
// over every column, open ones with people, notes, subtasks and due dates now and then.
Json grupoGrande() {
    Json labels = Json::array();
    for (int i = 0; i < kColumnasPropias; ++i)
        labels.push_back({{"id", "c" + std::to_string(i)},
                          {"name", "Columna " + std::to_string(i)},
                          {"estado", kEstados[i % 3]},
                          {"position", i}});
    Json tareas = Json::array();
    for (int i = 0; i < kTareas; ++i) {
        const int columna = i % (kColumnasPropias + 3);
        const char* estado = kEstados[columna % 3];
        Json t = {
            {"id", "t" + std::to_string(i)},
            {"title", "Tarea número " + std::to_string(i) + (i % 3 ? "" : " con un título que ocupa dos renglones")},
            {"workflowState", estado},
            {"status", std::string(estado) == "completed" ? "completed"
                       : i % 11 == 0                      ? "critical"
                                                          : "active"},
            {"position", i},
            {"assignees", Json::array({"Ana", "Beto"})}};
        if (columna < kColumnasPropias) t["labelId"] = "c" + std::to_string(columna);
        if (i % 4 == 0) t["notes"] = "Una descripción de la tarea con https://ejemplo.com/un/enlace";
        if (i % 5 == 0)
            t["checklist"] = Json::array({{{"title", "a"}, {"isDone", true}}, {{"title", "b"}, {"isDone", false}}});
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

// Counts the paint events of the widgets it watches.
class ContadorDePintadas : public QObject {
public:
    int pintadas = 0;
    void vigilar(QWidget* w) { w->installEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++pintadas;
        return false;
    }
};

struct Banco {
    ManualClock reloj;
    std::unique_ptr<WorkspaceController> c;
    std::unique_ptr<ModeloDelTablero> modelo;
    ValorObservable<bool> panoramico{false};
    std::unique_ptr<QWidget> ventana;
    MilestoneBoardView* vista = nullptr;
    double msApertura = 0;

    Banco() {
        WorkspaceController::Opciones o;
        o.clock = &reloj;
        o.chatsDeMuestra = JsonList{grupoGrande()};
        c = std::make_unique<WorkspaceController>(std::move(o));
        test::dentro(*c)._columnasPorEstadoActivas() = true;
    }
    ~Banco() {
        ventana.reset();
        modelo.reset();
        c->dispose();
    }
    TableroDeEstados* estados() const { return vista->tableroDeEstados(); }
    void abrir() {
        QElapsedTimer t;
        t.start();
        modelo = std::make_unique<ModeloDelTablero>(*c);
        ventana = std::make_unique<QWidget>();
        ventana->resize(1600, 900);
        MilestoneBoardView::Opciones o;
        o.reloj = &reloj;
        vista = new MilestoneBoardView(*modelo, panoramico, o, ventana.get());
        vista->setGeometry(ventana->rect());
        ventana->show();
        CuerpoDeColumna* primera = estados()->ranurasDe(TaskWorkflow::pending).front()->cuerpo();
        for (int i = 0; i < 20 && primera->repintados() == 0; ++i) QCoreApplication::processEvents();
        msApertura = double(t.nsecsElapsed()) / 1e6;
    }
    static void cuadro() {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    // Every column slot and body (those far off screen are made here).
    void vigilarColumnas(ContadorDePintadas& contador) const {
        for (TaskWorkflow e : TaskWorkflow::values())
            for (RanuraDeColumnaDeEstado* r : estados()->ranurasDe(e)) {
                contador.vigilar(r);
                contador.vigilar(r->cuerpo()->viewport());
            }
    }
};

using banco::Cuadros;
using banco::ms;

void BM_AbrirHastaElPrimerPintado(benchmark::State& state) {
    double mejor = 1e9;
    int columnas = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto banco = std::make_unique<Banco>();
        state.ResumeTiming();
        banco->abrir();
        state.PauseTiming();
        mejor = std::min(mejor, banco->msApertura);
        columnas = banco->modelo->foto()->estados.cantidad();
        banco.reset();
        state.ResumeTiming();
    }
    state.counters["ms_mejor_apertura"] = mejor;
    state.counters["columnas"] = columnas;
    state.counters["tarjetas"] = kTareas;
}
BENCHMARK(BM_AbrirHastaElPrimerPintado)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_LeerElTableroAlAbrir(benchmark::State& state) {
    Banco banco;
    for (auto _ : state) {
        auto modelo = std::make_unique<ModeloDelTablero>(*banco.c);
        state.PauseTiming();
        benchmark::DoNotOptimize(modelo->foto());
        modelo.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LeerElTableroAlAbrir)->Unit(benchmark::kMillisecond)->Iterations(40);

// One column drag of Activa's first column of its own, 8 px a frame over the width of its
// state. `alaVista`: the board scrolled first so that Activa shows (else it lies beyond the
// right edge and only the other states show). `vaivenes`: each step jumps between the two
// ends (nearly every move changes the slot); otherwise it goes there and back in order.
void arrastrarUnaColumna(benchmark::State& state, bool alaVista, bool vaivenes) {
    Cuadros cuadros;
    double porMovimiento = 0, sinCambio = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Banco banco;
        banco.abrir();
        Banco::cuadro();
        TableroDeEstados* estados = banco.estados();
        const auto activas = estados->ranurasDe(TaskWorkflow::active);
        if (alaVista) {
            TableroDesplazable* t = estados->desplazable();
            t->desplazador().irA(activas.front()->parentWidget()->mapTo(t->hijo(), QPoint(0, 0)).x());
            Banco::cuadro();
        }
        RanuraDeColumnaDeEstado* ranura = activas[1];
        QWidget* cabecera = ranura->cabecera();
        const QPoint en(cabecera->width() / 2, cabecera->height() / 2);
        const int anchoDelGrupo = int(activas.size()) * (ranura->width() + 8);
        ContadorDePintadas contador;
        banco.vigilarColumnas(contador);
        // Watching a column far off screen makes it: it settles before the drag is timed.
        Banco::cuadro();
        state.ResumeTiming();
        QTest::mousePress(cabecera, Qt::LeftButton, Qt::NoModifier, en);
        QTest::mouseMove(cabecera, en + QPoint(QApplication::startDragDistance() + 2, 0));
        Banco::cuadro();
        QWidget* v = banco.ventana.get();
        const QPoint inicio = v->mapFromGlobal(cabecera->mapToGlobal(en));
        std::vector<int> recorrido;
        if (vaivenes) {
            for (int dx = 0; dx <= anchoDelGrupo; dx += 8) {
                recorrido.push_back(dx);
                if (dx > 0) recorrido.push_back(anchoDelGrupo - dx);
            }
        } else {
            // From the column's place to the group's end, back to its start, and home.
            const int izquierda = -int(ranura->width() + 8);
            for (int dx = 0; dx <= anchoDelGrupo; dx += 8) recorrido.push_back(dx);
            for (int dx = anchoDelGrupo; dx >= izquierda; dx -= 8) recorrido.push_back(dx);
            for (int dx = izquierda; dx <= 0; dx += 8) recorrido.push_back(dx);
        }
        int movimientos = 0, quietos = 0, pintadasQuietas = 0;
        const int pintadasAntes = contador.pintadas;
        for (int dx : recorrido) {
            const int destinoAntes = estados->destinoDelArrastre();
            const int antes = contador.pintadas;
            QElapsedTimer t;
            t.start();
            QTest::mouseMove(v, inicio + QPoint(dx, 0));
            Banco::cuadro();
            cuadros.ms.push_back(ms(t));
            ++movimientos;
            if (estados->destinoDelArrastre() == destinoAntes) {
                ++quietos;
                pintadasQuietas += contador.pintadas - antes;
            }
        }
        porMovimiento = double(contador.pintadas - pintadasAntes) / std::max(1, movimientos);
        sinCambio = double(pintadasQuietas) / std::max(1, quietos);
        QTest::keyClick(v, Qt::Key_Escape);
        Banco::cuadro();
    }
    cuadros.poner(state);
    state.counters["repintados_de_columnas_por_movimiento"] = porMovimiento;
    state.counters["repintados_sin_cambio_de_lugar"] = sinCambio;
}

void BM_ArrastrarUnaColumna(benchmark::State& state) { arrastrarUnaColumna(state, false, true); }
BENCHMARK(BM_ArrastrarUnaColumna)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_ArrastrarUnaColumnaALaVista(benchmark::State& state) { arrastrarUnaColumna(state, true, false); }
BENCHMARK(BM_ArrastrarUnaColumnaALaVista)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_CorrimientoDeRanuras(benchmark::State& state) {
    Banco banco;
    banco.abrir();
    Banco::cuadro();
    setAnimacionesActivas(true);
    Cuadros cuadros;
    for (auto _ : state) {
        // Activa's columns in the reverse order: each slot slides to its new place.
        const auto foto = banco.modelo->foto();
        auto otra = std::make_shared<FotoDelTablero>(*foto);
        otra->estados = foto->estados.con([](TableroPorEstado::PorEstado& p) {
            std::reverse(p[TaskWorkflow::active].begin(), p[TaskWorkflow::active].end());
        });
        CambioDelTablero cambio;
        cambio.columnas = true;
        banco.estados()->mostrar(*otra, cambio);
        RanuraDeColumnaDeEstado* una = banco.estados()->ranurasDe(TaskWorkflow::active).front();
        while (una->corriendo()) {
            QThread::msleep(4);
            QElapsedTimer t;
            t.start();
            Banco::cuadro();
            cuadros.ms.push_back(ms(t));
        }
        // Back as the board has it, without timing.
        banco.estados()->mostrar(*foto, cambio);
        while (una->corriendo()) Banco::cuadro();
    }
    setAnimacionesActivas(false);
    cuadros.poner(state);
}
BENCHMARK(BM_CorrimientoDeRanuras)->Unit(benchmark::kMillisecond)->Iterations(3);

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
