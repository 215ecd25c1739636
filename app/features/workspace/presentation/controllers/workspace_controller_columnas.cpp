// The workspace controller's the per-state columns of a group, the work log and lending tasks from my board: the link to the companions that do the work, and the
// operations forwarded to them.

#include "features/workspace/presentation/controllers/workspace_controller.h"

#include <nlohmann/json.hpp>

namespace tolvan {

// The controller's side of the companions' interfaces.
class WorkspaceController::EnlaceDeColumnas final {
public:
    explicit EnlaceDeColumnas(WorkspaceController& c) : c_(c) {}

private:
    [[maybe_unused]] WorkspaceController& c_;
};

WorkspaceController::EnlaceDeColumnas& WorkspaceController::_columnas() const {
    if (!columnas_) columnas_.reset(new EnlaceDeColumnas(const_cast<WorkspaceController&>(*this)));
    return *columnas_;
}

void WorkspaceController::BorrarEnlace::operator()(EnlaceDeColumnas* enlace) const { delete enlace; }

WorkspaceController& OperacionesDeColumnasYTrabajo::controlador() { return static_cast<WorkspaceController&>(*this); }

const WorkspaceController& OperacionesDeColumnasYTrabajo::controlador() const {
    return static_cast<const WorkspaceController&>(*this);
}

}  // namespace tolvan
