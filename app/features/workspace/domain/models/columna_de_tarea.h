#pragma once

// The column of a per-state board as a task reports it ("columna" of a task map or of a
// created-task entry).

#include "core/json.h"
#include "features/workspace/domain/models/task_workflow.h"

#include <QString>

#include <optional>

namespace tolvan {

struct ColumnaDeTarea {
    QString id;
    QString nombre;
    TaskWorkflow estado = TaskWorkflow::active;
    bool base = false;
    std::optional<QString> tablero;  // the board's name

    bool operator==(const ColumnaDeTarea&) const = default;

    // Nothing when the value is not a map; "estado" overrides `estado` when given.
    // Throws ErrorDeFormato on a non-text "estado" or "tablero" name or chat id.
    static std::optional<ColumnaDeTarea> fromJson(const Json& value, TaskWorkflow estado);

    // The name worth showing beside the state: nothing for a base column and for a name
    // that is its state's label.
    std::optional<QString> nombreVisible() const;
    // The visible name and, when asked and known, the board's name, joined by " · ".
    std::optional<QString> linea(bool conTablero) const;
};

}  // namespace tolvan
