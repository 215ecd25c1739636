#pragma once

// A task row of the sections (my tasks, a person's tasks, a team's tasks), read from a
// task map that it keeps, so that a changed row is made by editing a copy of that map.

#include "core/json.h"
#include "features/workspace/domain/models/columna_de_tarea.h"
#include "features/workspace/domain/models/task_workflow.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace tolvan {

struct TaskSubtask {
    QString id;  // text form; "null" when absent
    QString title;
    bool isDone = false;

    static TaskSubtask fromJson(const Json& map);
};

class MobileTask {
public:
    QString id;
    QString title;
    QString chatId;
    QString chatName = QStringLiteral("Chat");
    QString notes;
    QString dueDate;
    bool personal = false;
    TaskWorkflow workflowState = TaskWorkflow::active;
    QStringList assigneeIds;
    QStringList assignees;
    std::vector<TaskSubtask> checklist;
    double progress = 0.0;
    bool critical = false;

    // Throws ErrorDeFormato when "id", "title" or "chatId" is missing or not a text, or
    // an optional field holds a value of the wrong type.
    static MobileTask fromJson(const Json& map);
    // A number as a fraction 0..1 (above 1 it is a percentage); anything else is 0.
    static double _progress(const Json* value);

    // The map the row was read from.
    const Json& raw() const { return *raw_; }

    int subtasksDone() const;
    // "messageId" of the kept map; throws ErrorDeFormato on a non-text.
    std::optional<QString> messageId() const;
    // The task's column on its group's per-state board, when it belongs to the row's state.
    std::optional<ColumnaDeTarea> columnaDelEquipo() const;

    MobileTask withSubtaskDone(const QString& subtaskId, bool done) const;
    MobileTask withWorkflow(TaskWorkflow estado) const;
    MobileTask withColumnaDelEquipo(const Json& value) const;

private:
    std::shared_ptr<const Json> raw_;
};

}  // namespace tolvan
