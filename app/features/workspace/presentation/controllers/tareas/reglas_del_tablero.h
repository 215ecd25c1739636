#pragma once

// The pure rules of a group's board: the fields of a move, how they apply to a task and how
// a refused move is undone key by key, and the readers of the board of states (where a task
// sits, what a column shows, name clashes). No state and no notifications.

#include "core/json.h"
#include "features/workspace/domain/models/tablero_por_estado.h"
#include "features/workspace/domain/models/task_workflow.h"

#include <QString>

#include <optional>
#include <vector>

namespace tolvan {

// What a move asks: the target state, the target label column (or that the label is
// cleared), and the urgency.
struct PedidoDeMovimiento {
    std::optional<TaskWorkflow> workflow = std::nullopt;
    std::optional<QString> labelId = std::nullopt;
    bool clearLabel = false;
    std::optional<bool> critical = std::nullopt;
};

// The field map of a move: `workflowState`, `labelId` (null when the label goes) and
// `status`, each only when it changes. Empty when the move changes nothing.
Json camposDeMovimiento(const Json& tarea, const PedidoDeMovimiento& pedido);

// A copy of the task with the fields applied: `labelId` as given (null too), a new
// `workflowState` brings its `status` along ("completed", else "critical" kept, else
// "active"), and a `status` in the fields has the last word.
Json conCamposDeTablero(const Json& tarea, const Json& campos);

// Puts back in `tarea` what the applied fields changed (and `status` with a state change),
// from the task as it was: each key gets its old value, or goes when the old task had none.
// Other keys, changed meanwhile by someone else, stay.
void revertirCamposDeTablero(Json& tarea, const Json& anterior, const Json& campos);

// With per-state columns: a state change without a column lands in the new state's entry
// column (`labelId` its id, or null for the base column). Other fields are returned as given.
Json conEntradaSiCambiaDeEstado(const TableroPorEstado& tablero, const Json& campos);

// With per-state columns: a state change whose `labelId` is null is sent without
// `labelId`, so that the server places the task in the new state itself.
Json envioConColumnasPorEstado(const Json& campos);

// The board of states a group's chat map holds ("labels" and "boardColumnOrder"); the plain
// board of three base columns when they cannot be read.
TableroPorEstado tableroDeChat(const Json& chat);

// The column a task sits in: the column its `labelId` names when that is a non-base column of
// the task's own state, else its state's base column.
ColumnaDeEstado columnaDeTarea(const Json& tarea, const TableroPorEstado& tablero);

// The open tasks of a column, in display order: critical first, then by `position` (none
// counts as 2^30), then in list order.
JsonList tareasDeColumna(const Json& tareas, const ColumnaDeEstado& columna, const TableroPorEstado& tablero);

// The column of the board, of any state and base columns included, whose name is the same as
// `nombre` (mismoNombre), other than the column `salvo`; nullptr when the name is free.
const ColumnaDeEstado* columnaDelMismoNombre(const TableroPorEstado& tablero, const QString& nombre,
                                             const std::optional<QString>& salvo = std::nullopt);

}  // namespace tolvan
