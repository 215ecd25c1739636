#pragma once

// A task of a team's lists (its open tasks, those it asked of other teams) as the teams
// views show it: the task's own fields and what its kept map says about the teams involved.

#include "features/workspace/domain/models/equipos_estado.h"
#include "features/workspace/domain/models/mobile_task.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace tolvan {

struct TareaDeEquipo {
    QString id;
    QString title;
    QString chatId;
    QString chatName;
    TaskWorkflow workflowState = TaskWorkflow::active;
    QStringList assignees;
    QString dueDate;
    std::optional<EquipoRef> desdeEquipo;  // the team that asked for it
    std::optional<EquipoRef> paraEquipo;   // the team it was asked of
    bool cerrada = false;

    static TareaDeEquipo de(const MobileTask& task);
};

}  // namespace tolvan
