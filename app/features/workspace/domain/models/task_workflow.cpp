/*
 * Turns workflow states and milestone statuses into their wire names, and workflow states into
 * Spanish labels too. parse compares a text with name() over values(), so names and parsing cannot
 * drift apart.
 */
#include "features/workspace/domain/models/task_workflow.h"

namespace tolvan {

TaskWorkflow TaskWorkflow::parse(const std::optional<QString>& text) {
    if (text) {
        for (TaskWorkflow w : values()) {
            // Exact comparison: "Active" or " active" does not match and ends as active only
            // through the fallback.
            if (*text == w.name()) return w;
        }
    }
    return active;
}

const std::array<TaskWorkflow, 3>& TaskWorkflow::values() {
    // Must follow the enum's order, since boards use index() as an array position while walking
    // this list.
    static const std::array<TaskWorkflow, 3> todos{pending, active, completed};
    return todos;
}

QString TaskWorkflow::name() const {
    switch (value_) {
        case pending:
            return QStringLiteral("pending");
        case active:
            return QStringLiteral("active");
        case completed:
            return QStringLiteral("completed");
    }
    // Reached only by a number outside the enum; gives the same state as parse's fallback.
    return QStringLiteral("active");
}

QString TaskWorkflow::etiqueta() const {
    switch (value_) {
        case pending:
            return QStringLiteral("Pendiente");
        case active:
            return QStringLiteral("Activa");
        case completed:
            return QStringLiteral("Realizada");
    }
    return QStringLiteral("Activa");
}

QString TaskWorkflow::toString() const { return QStringLiteral("TaskWorkflow.") + name(); }

QString MilestoneStatus::name() const {
    switch (value_) {
        case active:
            return QStringLiteral("active");
        case critical:
            return QStringLiteral("critical");
        case completed:
            return QStringLiteral("completed");
    }
    return QStringLiteral("active");
}

QString MilestoneStatus::toString() const { return QStringLiteral("MilestoneStatus.") + name(); }

}  // namespace tolvan
