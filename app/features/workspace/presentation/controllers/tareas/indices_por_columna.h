#pragma once

// The open tasks of every column of a board of states, placed in one pass.

#include "core/json.h"
#include "features/workspace/domain/models/tablero_por_estado.h"

#include <QHash>
#include <QString>

#include <cstddef>
#include <vector>

namespace tolvan {

// For each column id that holds open tasks, their indices into `tareas` in display order (the
// order of tareasDeColumna: critical first, then by position, then in list order). Each task
// is read once, and none is copied.
QHash<QString, std::vector<std::size_t>> indicesPorColumnaDeEstado(const Json& tareas, const TableroPorEstado& tablero);

}  // namespace tolvan
