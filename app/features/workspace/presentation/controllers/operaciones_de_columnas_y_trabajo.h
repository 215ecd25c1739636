#pragma once

#include "core/json.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

namespace tolvan {

class WorkspaceController;
using JsonList = std::vector<Json>;

// The operations of WorkspaceController on the per-state columns of a group, the work log and lending tasks from my board. A base of the controller and of nothing
// else, so that its header lists them apart; each forwards to the controller's companions
// (workspace_controller_columnas.cpp).
class OperacionesDeColumnasYTrabajo {
public:
protected:
    OperacionesDeColumnasYTrabajo() = default;
    ~OperacionesDeColumnasYTrabajo() = default;

private:
    WorkspaceController& controlador();
    const WorkspaceController& controlador() const;
};

}  // namespace tolvan
