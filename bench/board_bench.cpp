// A group's per-state board on every repaint: build the board from the chat's labels and
// saved column order, find the column of every task and list each column's tasks in
// order. 2,000 tasks in 30 columns.

#include "core/json.h"
#include "features/workspace/domain/models/json_read.h"
#include "features/workspace/domain/models/tablero_por_estado.h"

#include <QHash>
#include <QString>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using tolvan::ColumnaDeEstado;
using tolvan::Json;
using tolvan::TableroPorEstado;
using tolvan::TaskWorkflow;

constexpr int kTareas = 2000;
constexpr int kEtiquetas = 27;  // plus the three base columns: 30 columns

struct Grupo {
    Json chat;
};

const char* estadoDe(int i) {
    static const char* const estados[] = {"pending", "active", "completed"};
    return estados[i % 3];
}

Grupo grupoDePrueba() {
    Json labels = Json::array();
    Json orden = Json::array();
    for (int e = 0; e < 3; ++e) orden.push_back(std::string("status:") + estadoDe(e));
    for (int i = 0; i < kEtiquetas; ++i) {
        const std::string id = "label-" + std::to_string(i);
        labels.push_back({{"id", id},
                          {"name", "Columna " + std::to_string(i)},
                          {"estado", estadoDe(i)},
                          {"color", "#3366CC"},
                          {"position", i}});
        orden.push_back("label:" + id);
    }
    Json tareas = Json::array();
    for (int i = 0; i < kTareas; ++i) {
        Json t = {{"id", "t" + std::to_string(i)},
                  {"title", "Tarea " + std::to_string(i)},
                  {"workflowState", estadoDe(i)},
                  {"status", "active"},
                  {"position", (i * 37) % kTareas}};
        // Most tasks sit in a label column; some in a label of another state (left over from
        // an earlier move, so they fall back to their state's base column); some have none.
        const int etiqueta = (i * 7) % kEtiquetas;
        if (i % 10 != 0) t["labelId"] = "label-" + std::to_string(etiqueta);
        tareas.push_back(std::move(t));
    }
    Json chat = {{"id", "g1"}, {"labels", labels}, {"boardColumnOrder", orden}, {"milestones", tareas}};
    return {std::move(chat)};
}

// The column a task sits in: the label column named by "labelId" when it is a non-base
// column of the task's own state, else the state's base column.
const ColumnaDeEstado& columnaDe(const TableroPorEstado& tablero, const Json& tarea) {
    const TaskWorkflow estado = TaskWorkflow::parse(tolvan::soloTexto(tolvan::campo(tarea, "workflowState")));
    if (const auto labelId = tolvan::soloTexto(tolvan::campo(tarea, "labelId"))) {
        const ColumnaDeEstado* c = tablero.columna(*labelId);
        if (c && !c->base && c->estado == estado) return *c;
    }
    return tablero.base(estado);
}

struct Colocada {
    int64_t posicion;
    const Json* tarea;
};

// One full board: the board, the column of every task and the ordered tasks of every column.
std::size_t tableroCompleto(const Json& chat) {
    const TableroPorEstado tablero = TableroPorEstado::deGrupo(chat["labels"], chat["boardColumnOrder"]);
    QHash<QString, std::vector<Colocada>> porColumna;
    porColumna.reserve(tablero.cantidad());
    for (const ColumnaDeEstado& c : tablero.todas()) porColumna[c.id];
    for (const Json& t : chat["milestones"]) {
        const ColumnaDeEstado& c = columnaDe(tablero, t);
        porColumna[c.id].push_back({tolvan::parteEntera(tolvan::campo(t, "position")).value_or(0), &t});
    }
    std::size_t total = 0;
    for (const ColumnaDeEstado& c : tablero.todas()) {
        auto& lista = porColumna[c.id];
        std::stable_sort(lista.begin(), lista.end(),
                         [](const Colocada& a, const Colocada& b) { return a.posicion < b.posicion; });
        total += lista.size();
    }
    return total;
}

void BM_TableroCompleto(benchmark::State& state) {
    const Grupo g = grupoDePrueba();
    if (tableroCompleto(g.chat) != static_cast<std::size_t>(kTareas)) {
        state.SkipWithError("not every task was placed");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(tableroCompleto(g.chat));
    state.counters["tareas"] = kTareas;
    state.counters["columnas"] = kEtiquetas + 3;
}
BENCHMARK(BM_TableroCompleto)->Unit(benchmark::kMicrosecond);

// The board alone, from the chat's labels and order keys.
void BM_TableroDeGrupo(benchmark::State& state) {
    const Grupo g = grupoDePrueba();
    for (auto _ : state) {
        benchmark::DoNotOptimize(TableroPorEstado::deGrupo(g.chat["labels"], g.chat["boardColumnOrder"]));
    }
}
BENCHMARK(BM_TableroDeGrupo)->Unit(benchmark::kMicrosecond);

// The column of every task on a board already built: one lookup per task.
void BM_ColumnaDeCadaTarea(benchmark::State& state) {
    const Grupo g = grupoDePrueba();
    const TableroPorEstado tablero = TableroPorEstado::deGrupo(g.chat["labels"], g.chat["boardColumnOrder"]);
    for (auto _ : state) {
        for (const Json& t : g.chat["milestones"]) benchmark::DoNotOptimize(&columnaDe(tablero, t));
    }
    state.SetItemsProcessed(state.iterations() * kTareas);
}
BENCHMARK(BM_ColumnaDeCadaTarea)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
