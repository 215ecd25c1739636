#pragma once

// The label board of a group: its columns (one per workflow state, one per label), which
// column a task sits in and the order of a column's tasks. Pure functions of the chat's
// "labels", "boardColumnOrder" and "milestones"; nothing is cached.

#include "core/json.h"
#include "features/workspace/domain/models/board_column.h"
#include "features/workspace/domain/models/milestone_label.h"
#include "features/workspace/domain/models/task_workflow.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

namespace tolvan {

struct Milestone;

// `workflowOfMilestone`: completed when "status" is "completed"; else pending when
// "workflowState" is "pending"; else active.
TaskWorkflow workflowDeTarea(const Json& tarea);
// The same rule on a typed task.
TaskWorkflow milestoneWorkflow(const Milestone& tarea);

// The labels a chat's "labels" list holds, read leniently: an entry that is not a label map
// is skipped.
std::vector<MilestoneLabel> etiquetasDe(const Json* labels);

// The board's columns in order: the saved order's columns that still exist (each once),
// then every column it did not name (pending just before active when active is placed; the
// rest at the end), from the default order of the three states and the labels by position.
std::vector<BoardColumn> columnasDelTablero(const std::vector<MilestoneLabel>& etiquetas,
                                            const std::optional<QStringList>& ordenGuardado);

// The column a task sits in, given the ids of the labels that exist: its label column when
// it is not completed and its label exists, else its state's column.
BoardColumn boardColumnOf(const Json& tarea, const QSet<QString>& etiquetasExistentes);

// A task's place in its column: critical first, then "position" (a number, truncated; none
// or another value counts as 2^30), then its index in the chat's list.
struct ClaveDeOrden {
    int importancia = 1;
    int64_t posicion = 0;
    int indice = 0;
    bool operator<(const ClaveDeOrden& o) const;
};
inline constexpr int64_t kPosicionSinFijar = 1073741824;
ClaveDeOrden claveDeOrden(const Json& tarea, int indice);

// The indexes in `tareas` (a chat's "milestones") of the open tasks of the column, in
// display order.
std::vector<int> boardTasks(const Json& tareas, const BoardColumn& columna, const QSet<QString>& etiquetasExistentes);

// The same for every column at once: by column key, the indexes of its open tasks in
// display order. Tasks of columns not on the board are not listed.
QHash<QString, std::vector<int>> tareasPorColumna(const Json& tareas, const std::vector<BoardColumn>& columnas,
                                                  const QSet<QString>& etiquetasExistentes);

// The ids of the labels that exist.
QSet<QString> idsDeEtiquetas(const std::vector<MilestoneLabel>& etiquetas);

}  // namespace tolvan
