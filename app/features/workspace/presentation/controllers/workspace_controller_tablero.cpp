// The workspace controller's the boards of tasks: moves between states and label columns, labels and column order, and the board of states of a group chat: the link to the companions that do the work, and the
// operations forwarded to them.

#include "features/workspace/presentation/controllers/workspace_controller.h"

#include <nlohmann/json.hpp>

namespace tolvan {

// The controller's side of the companions' interfaces.
class WorkspaceController::EnlaceDeTablero final {
public:
    explicit EnlaceDeTablero(WorkspaceController& c) : c_(c) {}

private:
    [[maybe_unused]] WorkspaceController& c_;
};

WorkspaceController::EnlaceDeTablero& WorkspaceController::_tablero() const {
    if (!tablero_) tablero_.reset(new EnlaceDeTablero(const_cast<WorkspaceController&>(*this)));
    return *tablero_;
}

void WorkspaceController::BorrarEnlace::operator()(EnlaceDeTablero* enlace) const { delete enlace; }

WorkspaceController& OperacionesDeTablero::controlador() { return static_cast<WorkspaceController&>(*this); }

const WorkspaceController& OperacionesDeTablero::controlador() const {
    return static_cast<const WorkspaceController&>(*this);
}

}  // namespace tolvan
