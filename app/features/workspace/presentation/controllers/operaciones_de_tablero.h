#pragma once

#include "core/json.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

namespace tolvan {

class WorkspaceController;
using JsonList = std::vector<Json>;

// The operations of WorkspaceController on the boards of tasks: moves between states and label columns, labels and column order, and the board of states of a group chat. A base of the controller and of nothing
// else, so that its header lists them apart; each forwards to the controller's companions
// (workspace_controller_tablero.cpp).
class OperacionesDeTablero {
public:
protected:
    OperacionesDeTablero() = default;
    ~OperacionesDeTablero() = default;

private:
    WorkspaceController& controlador();
    const WorkspaceController& controlador() const;
};

}  // namespace tolvan
