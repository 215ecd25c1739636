#pragma once

// The differences between two copies of a task map that an edit sends to the server, the
// fields of a board move, and the undo of an edit that touches only the keys it changed.

#include "core/json.h"
#include "features/workspace/domain/models/task_workflow.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <string>
#include <vector>

namespace tolvan {

// Only the text entries of a list, trimmed, blank ones dropped; anything else reads empty.
QStringList _asStringList(const Json* value);
// The same length and equal once both are sorted.
bool _sameList(QStringList a, QStringList b);

// The fields an edit changes: `title` (trimmed, not blank), `dueDate` (when present),
// `dueAt` and `dueHasTime` (when they differ; null when the edit dropped them),
// `notes` ("" when absent) and `assignees` (when they differ as a multiset). `antes` may be
// nullptr.
Json milestoneFieldOps(const Json* antes, const Json& despues);

// One subtask change, in the order the server gets them.
struct OperacionDeSubtarea {
    enum class Tipo { agregar, marcar, quitar };
    Tipo tipo;
    QString id;     // marcar, quitar
    QString title;  // agregar: as typed
    std::optional<QString> assignee;
    bool isDone = false;  // marcar
    bool operator==(const OperacionDeSubtarea&) const = default;
};

// Walks the new checklist: a new entry with a title is added, a known one whose done state
// changed is marked; then every saved subtask missing from the new list is removed.
std::vector<OperacionDeSubtarea> checklistOps(const Json* antes, const Json& despues);

// The keys whose values differ between the two maps (present in one only counts), in the
// order they appear in `despues`, then the ones only `antes` has.
std::vector<std::string> clavesCambiadas(const Json& antes, const Json& despues);

// `actual` with each of `claves` as `fuente` has it (removed when `fuente` lacks it); every
// other key of `actual` stays, so a change that arrived meanwhile survives.
Json conClavesDe(Json actual, const Json& fuente, const std::vector<std::string>& claves);

// The fields a board move changes: `workflowState`, `labelId` (possibly null) and `status`;
// empty when nothing changes.
Json boardPatchFields(const Json& task, bool clearLabel, const std::optional<QString>& labelId,
                      std::optional<TaskWorkflow> workflow, std::optional<bool> critical = std::nullopt);

}  // namespace tolvan
