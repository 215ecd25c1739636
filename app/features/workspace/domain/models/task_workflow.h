#pragma once

// The workflow state of a task and its urgency/completion status.

#include <QString>

#include <array>
#include <optional>

namespace tolvan {

// Workflow state; the wire value is the member's name. The order of the members is the
// order of states on every board.
class TaskWorkflow {
public:
    enum Value { pending, active, completed };

    constexpr TaskWorkflow(Value v) : value_(v) {}
    constexpr operator Value() const { return value_; }

    // The member whose name equals the text; any other text and nothing give active.
    static TaskWorkflow parse(const std::optional<QString>& text);
    static const std::array<TaskWorkflow, 3>& values();

    int index() const { return static_cast<int>(value_); }
    QString name() const;      // wire value: "pending", "active", "completed"
    QString etiqueta() const;  // "Pendiente", "Activa", "Realizada"
    QString toString() const;  // "TaskWorkflow.pending"

private:
    Value value_;
};

// Urgency and completion of a task; the wire value is the member's name.
class MilestoneStatus {
public:
    enum Value { active, critical, completed };

    constexpr MilestoneStatus(Value v) : value_(v) {}
    constexpr operator Value() const { return value_; }

    QString name() const;
    QString toString() const;  // "MilestoneStatus.critical"

private:
    Value value_;
};

}  // namespace tolvan
