// The ticket page of a large task (300 subtasks, 50 other attachments, 40 photos), offscreen.
//
// Opening: the panel built on its edit session, shown, laid out for its width and painted
// once (first paint); `construcciones` is how many times the body was built on the way.
// Opening to the last subtask: the same, then the turns of the loop until every subtask has
// its row; `turno_max_ms` is the slowest of those turns.
// A title keystroke in edit mode: one key typed into the title field and the events it posts
// handled; `construcciones` counts the body rebuilds the keystrokes caused and must stay 0.
// A newer version of the task from the host while the title is edited: the merge and the
// one rebuild it asks for, painted.

#include "core/clock.h"
#include "core/json.h"
#include "features/workspace/presentation/viewmodels/tarea/anfitrion_de_tarea.h"
#include "features/workspace/presentation/viewmodels/tarea/sesion_de_tarea.h"
#include "features/workspace/presentation/widgets/tareas/milestone_details_widget.h"
#include "features/workspace/presentation/widgets/tareas/seccion_de_subtareas.h"
#include "support/tarea_grande.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTest>

#include <algorithm>
#include <memory>
#include <string>

namespace {

using tolvan::Json;

using tolvan::bench::AnfitrionQuieto;
using tolvan::bench::tareaGrande;

tolvan::FichaDeTicket fichaGrande(const Json& tarea) {
    tolvan::FichaDeTicket f;
    f.taskId = QStringLiteral("t-grande");
    f.grupo = QStringLiteral("Obra");
    f.teamMembers = {QStringLiteral("Ana"), QStringLiteral("Beto"), QStringLiteral("Caro")};
    f.adjuntos = tolvan::adjuntosDeTicket(tarea["attachments"]);
    return f;
}

void girar() {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

void BM_AbrirHastaPrimerCuadro(benchmark::State& state) {
    tolvan::ManualClock clock;
    const Json tarea = tareaGrande();
    const tolvan::FichaDeTicket ficha = fichaGrande(tarea);
    auto host = std::make_shared<AnfitrionQuieto>();
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        auto sesion = tolvan::SesionDeTarea::crear(tarea, QStringLiteral("Ana"), host, clock);
        auto panel =
            std::make_unique<tolvan::MilestoneDetailsWidget>(sesion, ficha, tolvan::MilestoneDetailsWidget::Opciones{});
        panel->resize(1366, 820);
        panel->show();
        // The body is laid out again for the width it got (two columns) before it paints.
        QApplication::processEvents();
        panel->repaint();
        state.SetIterationTime(static_cast<double>(t.nsecsElapsed()) / 1e9);
        state.counters["construcciones"] = panel->construcciones();
        panel.reset();
        girar();
    }
}
BENCHMARK(BM_AbrirHastaPrimerCuadro)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

void BM_AbrirHastaLaUltimaSubtarea(benchmark::State& state) {
    tolvan::ManualClock clock;
    const Json tarea = tareaGrande();
    const tolvan::FichaDeTicket ficha = fichaGrande(tarea);
    auto host = std::make_shared<AnfitrionQuieto>();
    double turnoMaximo = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        auto sesion = tolvan::SesionDeTarea::crear(tarea, QStringLiteral("Ana"), host, clock);
        auto panel =
            std::make_unique<tolvan::MilestoneDetailsWidget>(sesion, ficha, tolvan::MilestoneDetailsWidget::Opciones{});
        panel->resize(1366, 820);
        panel->show();
        QApplication::processEvents();
        panel->repaint();
        auto* subtareas = panel->findChild<tolvan::SeccionDeSubtareas*>(QStringLiteral("ticket-subtareas"));
        if (!subtareas) {
            state.SkipWithError("no subtasks card");
            return;
        }
        while (!subtareas->completa()) {
            QElapsedTimer turno;
            turno.start();
            QApplication::processEvents();
            turnoMaximo = std::max(turnoMaximo, static_cast<double>(turno.nsecsElapsed()) / 1e6);
        }
        panel->repaint();
        state.SetIterationTime(static_cast<double>(t.nsecsElapsed()) / 1e9);
        panel.reset();
        girar();
    }
    state.counters["turno_max_ms"] = turnoMaximo;
}
BENCHMARK(BM_AbrirHastaLaUltimaSubtarea)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

void BM_TeclaDelTitulo(benchmark::State& state) {
    tolvan::ManualClock clock;
    const Json tarea = tareaGrande();
    auto sesion =
        tolvan::SesionDeTarea::crear(tarea, QStringLiteral("Ana"), std::make_shared<AnfitrionQuieto>(), clock);
    tolvan::MilestoneDetailsWidget panel(sesion, fichaGrande(tarea), {});
    panel.resize(1366, 820);
    panel.show();
    sesion->entrarEnEdicion();
    girar();
    auto* titulo = panel.findChild<QPlainTextEdit*>(QStringLiteral("tarea-titulo-campo"));
    if (!titulo) {
        state.SkipWithError("no title field in edit mode");
        return;
    }
    titulo->setFocus();
    QTest::keyClick(titulo, Qt::Key_Space);  // the unsaved flag flips once, before the figure
    girar();
    const int antes = panel.construcciones();
    bool borrar = false;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        QTest::keyClick(titulo, borrar ? Qt::Key_Backspace : Qt::Key_A);
        QApplication::processEvents();
        state.SetIterationTime(static_cast<double>(t.nsecsElapsed()) / 1e9);
        borrar = !borrar;
    }
    state.counters["construcciones"] = panel.construcciones() - antes;
}
BENCHMARK(BM_TeclaDelTitulo)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(200);

void BM_VersionNuevaMientrasSeEdita(benchmark::State& state) {
    tolvan::ManualClock clock;
    const Json tarea = tareaGrande();
    auto sesion =
        tolvan::SesionDeTarea::crear(tarea, QStringLiteral("Ana"), std::make_shared<AnfitrionQuieto>(), clock);
    tolvan::MilestoneDetailsWidget panel(sesion, fichaGrande(tarea), {});
    panel.resize(1366, 820);
    panel.show();
    sesion->entrarEnEdicion();
    sesion->ponerTitulo(QStringLiteral("Título editado"));
    girar();
    Json versiones[2] = {tarea, tarea};
    versiones[0]["notes"] = "Versión A del servidor";
    versiones[1]["notes"] = "Versión B del servidor";
    int i = 0;
    for (auto _ : state) {
        Json nueva = versiones[i++ % 2];
        QElapsedTimer t;
        t.start();
        sesion->ponerTarea(std::move(nueva));
        girar();
        panel.repaint();
        state.SetIterationTime(static_cast<double>(t.nsecsElapsed()) / 1e9);
    }
    if (sesion->titulo() != QStringLiteral("Título editado")) state.SkipWithError("the user's title was lost");
}
BENCHMARK(BM_VersionNuevaMientrasSeEdita)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
