#pragma once

// One column of a group's label board: a workflow state or a label.

#include "features/workspace/domain/models/task_workflow.h"

#include <QString>

#include <cstddef>
#include <optional>

namespace tolvan {

// One column of the label board: a status column (its workflow) or a label column (its
// label id); exactly one of the two is set.
class BoardColumn {
public:
    static BoardColumn deEstado(TaskWorkflow workflow);
    static BoardColumn deEtiqueta(QString labelId);

    // "status:pending" … for a status column, "label:" and the id for a label column.
    const QString& key() const { return key_; }
    // A key back into a column: "label:" and anything; "status:" and exactly one of the three
    // state names. Anything else gives none.
    static std::optional<BoardColumn> parse(const QString& key);

    const std::optional<TaskWorkflow>& workflow() const { return workflow_; }
    const std::optional<QString>& labelId() const { return labelId_; }
    bool esDeEtiqueta() const { return labelId_.has_value(); }

    // Two columns are the same column when their keys are.
    bool operator==(const BoardColumn& otra) const { return key_ == otra.key_; }

private:
    BoardColumn() = default;
    std::optional<TaskWorkflow> workflow_;
    std::optional<QString> labelId_;
    QString key_;
};

size_t qHash(const BoardColumn& columna, size_t seed = 0);

}  // namespace tolvan
