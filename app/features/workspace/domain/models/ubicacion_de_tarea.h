#pragma once

// Where a task sits: its workflow state, the state column it is in (on boards by state) and
// whether it was deleted. Read from a task map or from the "milestoneEstado" map of a task
// message, as the server sends them.

#include "core/json.h"
#include "features/workspace/domain/models/columna_de_tarea.h"
#include "features/workspace/domain/models/task_workflow.h"

#include <QString>

#include <optional>

namespace tolvan {

class Message;

struct UbicacionDeTarea {
    TaskWorkflow estado = TaskWorkflow::active;
    std::optional<ColumnaDeTarea> columna;
    bool eliminada = false;

    bool operator==(const UbicacionDeTarea&) const = default;

    // Nothing for a null map or one without a "columna" map. The state is "workflowState",
    // else "estado" (missing or unknown: Activa); closed is "cerrada" or "closed"; deleted
    // is closed with "resolucion" (else "resolution") "deleted". Throws ErrorDeFormato on a
    // mistyped column.
    static std::optional<UbicacionDeTarea> fromJson(const Json* map);

    // What assistive tools read: "Eliminada", or the state's name, "columna " and the
    // column's visible name, and the board's name, joined by ", ".
    QString descripcion() const;
    // The column text: nothing for a deleted task or one without a column; else the
    // column's line (its visible name and, when asked, the board's name).
    std::optional<QString> linea(bool conTablero) const;
};

// Where the task made from a message sits (its `milestoneEstado`); nothing when the map is
// absent, has no column or cannot be read.
std::optional<UbicacionDeTarea> ubicacionDeTareaDe(const Message& mensaje);

}  // namespace tolvan
