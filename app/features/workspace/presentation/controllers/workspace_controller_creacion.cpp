// The workspace controller's task creation: in groups, direct chats and the own chat, from a message and as a ticket: the link to the companions that do the work, and the
// operations forwarded to them.

#include "features/workspace/presentation/controllers/workspace_controller.h"

#include <nlohmann/json.hpp>

namespace tolvan {

// The controller's side of the companions' interfaces.
class WorkspaceController::EnlaceDeCreacion final {
public:
    explicit EnlaceDeCreacion(WorkspaceController& c) : c_(c) {}

private:
    [[maybe_unused]] WorkspaceController& c_;
};

WorkspaceController::EnlaceDeCreacion& WorkspaceController::_creacion() const {
    if (!creacion_) creacion_.reset(new EnlaceDeCreacion(const_cast<WorkspaceController&>(*this)));
    return *creacion_;
}

void WorkspaceController::BorrarEnlace::operator()(EnlaceDeCreacion* enlace) const { delete enlace; }

WorkspaceController& OperacionesDeCreacionDeTareas::controlador() { return static_cast<WorkspaceController&>(*this); }

const WorkspaceController& OperacionesDeCreacionDeTareas::controlador() const {
    return static_cast<const WorkspaceController&>(*this);
}

}  // namespace tolvan
