#pragma once

// What the task page shows of the task whose details are open, read from its map once per
// change: the title, the state, the assignees and the due date, and the group it belongs to.

#include "core/ui/etiquetas/etiquetas_de_tiempo.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace tolvan {

class WorkspaceController;

struct ResumenDeTarea {
    QString titulo;
    // The workflow state's label, when the task names one.
    std::optional<QString> estado;
    bool cerrada = false;
    // The assignees' names, trimmed, the blank ones left out.
    QStringList responsables;
    // The due date as shown, when the task has one.
    std::optional<FechaLimiteVista> vence;
    // The active chat's name; none in the chat with oneself.
    std::optional<QString> grupo;

    bool operator==(const ResumenDeTarea&) const = default;

    // The controller's selected task; none when no task is selected.
    static std::optional<ResumenDeTarea> deLaTareaElegida(const WorkspaceController& controller,
                                                          const RelojLocal& reloj = RelojLocal::delSistema());
};

}  // namespace tolvan
