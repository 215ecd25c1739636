// The by-state navigator of narrow windows with 500 tasks on one page, in a 420 × 820 window,
// offscreen, with real task cards:
//
// BM_ConstruirConQuinientas: a rebuild with the 500 tasks of Activa on its one page, from the
// call to the end of the first paint. Goal: at most 16 ms. Counters: ms_mejor (the fastest),
// filas_hechas (the rows made: only those near the view are).
// BM_PasarPagina: the pages turned from Activa to Pendiente and back along their 260 ms
// animation, 16 ms a frame; each frame is the clock's step and the repaint it causes.
// Counter: cuadro_mas_lento_ms (goal ≤ 16 ms).
//
// Run: build/bench/navegador_bench (QT_QPA_PLATFORM=offscreen is set when absent).

#include "core/clock.h"
#include "core/ui/animaciones.h"
#include "features/workspace/presentation/viewmodels/task_card_data.h"
#include "features/workspace/presentation/widgets/navegador/fila_del_navegador.h"
#include "features/workspace/presentation/widgets/navegador/vista_por_estado.h"
#include "features/workspace/presentation/widgets/tableros/task_card.h"
#include "support/cuadros_de_banco.h"

#include <QApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

using namespace tolvan;

constexpr int kTareas = 500;

TaskCardData datosDe(const QString& clave) {
    TaskCardData d;
    d.title = QStringLiteral("Tarea ") + clave + QStringLiteral(" con un título de dos líneas para medir");
    d.notes = QStringLiteral("Notas breves");
    d.progress = 0.4;
    d.subtasksDone = 1;
    d.subtasksTotal = 3;
    return d;
}

// As the boards do: the cards' data are at hand, and their heights are estimated from them.
class Anfitrion final : public AnfitrionDelNavegador {
public:
    QWidget* tarjeta(const QString& clave, QWidget* padre) override {
        TaskCard::Opciones o;
        o.taskId = clave;
        return new TaskCard(datosDe(clave), o, padre);
    }
    std::optional<int> altoEstimado(const QString& clave, int ancho) const override {
        return int(std::ceil(altoDeTarjeta(datosDe(clave), ancho, fuentes_)));
    }
    std::pair<QString, QString> vacio(TaskWorkflow, const ColumnaNav<QString>*) const override {
        return {QStringLiteral("No hay tareas"), QString()};
    }
    bool puedeMover(const QString&) const override { return true; }
    bool puedeSoltar(const QString&, TaskWorkflow, const std::optional<QString>&) const override { return true; }
    QCoro::Task<bool> moverAlDeslizar(QString, TaskWorkflow, std::optional<QString>) override { co_return true; }

private:
    FuentesDeTarjeta fuentes_ = FuentesDeTarjeta::de(QApplication::font());
};

std::vector<EstadoPorClaves> estados(int n) {
    std::vector<QString> activas;
    for (int i = 0; i < n; ++i) activas.push_back(QString::number(i));
    return {{TaskWorkflow::pending, {{"p", "Pendiente", {"p1", "p2"}, false}}, false},
            {TaskWorkflow::active, {{"a", "Activa", activas, false}}, false},
            {TaskWorkflow::completed, {{"r", "Realizada", {"r1"}, false}}, false}};
}

struct Ventana {
    ManualClock reloj;
    QWidget ventana;
    VistaPorEstado* vista;
    Ventana() : vista(new VistaPorEstado(std::make_shared<Anfitrion>(), {"", 96, false, false}, &ventana, &reloj)) {
        ventana.resize(420, 820);
        vista->setGeometry(0, 0, 420, 820);
        ventana.show();
        QApplication::processEvents();
    }
};

void BM_ConstruirConQuinientas(benchmark::State& state) {
    double mejor = 1e9;
    double filas = 0;
    for (auto _ : state) {
        Ventana v;
        QElapsedTimer t;
        t.start();
        v.vista->reconstruir(estados(kTareas), QStringLiteral("g"));
        v.ventana.repaint();
        QApplication::processEvents();
        const double ms = banco::ms(t);
        mejor = std::min(mejor, ms);
        state.SetIterationTime(ms / 1000.0);
        filas = double(v.vista->findChildren<FilaDelNavegador*>().size());
    }
    state.counters["ms_mejor"] = mejor;
    state.counters["filas_hechas"] = filas;
}
BENCHMARK(BM_ConstruirConQuinientas)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_PasarPagina(benchmark::State& state) {
    Ventana v;
    v.vista->reconstruir(estados(kTareas), QStringLiteral("g"));
    QApplication::processEvents();
    setAnimacionesActivas(true);
    banco::Cuadros cuadros;
    for (auto _ : state) {
        for (TaskWorkflow destino : {TaskWorkflow::pending, TaskWorkflow::active}) {
            v.vista->irAEstado(destino);
            for (int f = 0; f < 20; ++f) {
                QElapsedTimer t;
                t.start();
                v.reloj.advance(16);
                v.ventana.repaint();
                QApplication::processEvents();
                cuadros.ms.push_back(banco::ms(t));
            }
        }
    }
    setAnimacionesActivas(false);
    cuadros.poner(state);
}
BENCHMARK(BM_PasarPagina)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
