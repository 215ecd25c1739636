// The task edit session of a large task: 300 subtasks, 50 other attachments and 40 photos.
//
// Opening: the session built from the task map and shown (snapshot, working copy, due date).
// A title keystroke: the text set and the unsaved flag recomputed (every snapshot key compared
// deeply); the counter `reconstrucciones` is the rebuilds the keystrokes asked for, which must
// stay 0 (only the flag's flips are signalled, and typing alternates between two titles that
// both differ from the stored one). A merge: a newer version of the task with another
// description arriving while the title is edited. Widget painting is not part of any figure.

#include "core/clock.h"
#include "core/json.h"
#include "features/workspace/presentation/viewmodels/tarea/anfitrion_de_tarea.h"
#include "features/workspace/presentation/viewmodels/tarea/sesion_de_tarea.h"
#include "support/tarea_grande.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>

namespace {

using tolvan::Json;

using tolvan::bench::AnfitrionQuieto;
using tolvan::bench::tareaGrande;

void BM_AbrirSesion(benchmark::State& state) {
    tolvan::ManualClock clock;
    auto host = std::make_shared<AnfitrionQuieto>();
    const Json tarea = tareaGrande();
    for (auto _ : state) {
        auto s = tolvan::SesionDeTarea::crear(tarea, QStringLiteral("Ana"), host, clock);
        s->mostrar();
        benchmark::DoNotOptimize(s->subtareas().size());
        benchmark::DoNotOptimize(s->_fotosVisibles().size());
        s->soltar();
    }
}
BENCHMARK(BM_AbrirSesion)->Unit(benchmark::kMillisecond);

void BM_TeclaDelTitulo(benchmark::State& state) {
    tolvan::ManualClock clock;
    auto s =
        tolvan::SesionDeTarea::crear(tareaGrande(), QStringLiteral("Ana"), std::make_shared<AnfitrionQuieto>(), clock);
    s->mostrar();
    s->entrarEnEdicion();
    int reconstrucciones = 0;
    QObject::connect(s.get(), &tolvan::SesionDeTarea::cambiado, [&] { ++reconstrucciones; });
    const QString a = QStringLiteral("Revisar la obra completa y");
    const QString b = QStringLiteral("Revisar la obra completa y m");
    s->ponerTitulo(a);
    bool alterna = false;
    for (auto _ : state) {
        s->ponerTitulo(alterna ? a : b);
        alterna = !alterna;
    }
    state.counters["reconstrucciones"] = reconstrucciones;
    s->soltar();
}
BENCHMARK(BM_TeclaDelTitulo)->Unit(benchmark::kMicrosecond);

void BM_Mezcla(benchmark::State& state) {
    tolvan::ManualClock clock;
    const Json tarea = tareaGrande();
    auto s = tolvan::SesionDeTarea::crear(tarea, QStringLiteral("Ana"), std::make_shared<AnfitrionQuieto>(), clock);
    s->mostrar();
    s->entrarEnEdicion();
    s->ponerTitulo(QStringLiteral("Título editado"));
    Json versiones[2] = {tarea, tarea};
    versiones[0]["notes"] = "Versión A del servidor";
    versiones[1]["notes"] = "Versión B del servidor";
    int i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Json nueva = versiones[i++ % 2];
        state.ResumeTiming();
        s->ponerTarea(std::move(nueva));
    }
    if (s->titulo() != QStringLiteral("Título editado")) state.SkipWithError("the user's title was lost");
    s->soltar();
}
BENCHMARK(BM_Mezcla)->Unit(benchmark::kMillisecond);

}  // namespace
