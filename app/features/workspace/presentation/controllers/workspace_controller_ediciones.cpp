// The workspace controller's task edits and their sync: fields, checklist, photos, attachments, answers, close, complete, delete and reopen: the link to the companions that do the work, and the
// operations forwarded to them.

#include "features/workspace/presentation/controllers/workspace_controller.h"

#include <nlohmann/json.hpp>

namespace tolvan {

// The controller's side of the companions' interfaces.
class WorkspaceController::EnlaceDeEdiciones final {
public:
    explicit EnlaceDeEdiciones(WorkspaceController& c) : c_(c) {}

private:
    [[maybe_unused]] WorkspaceController& c_;
};

WorkspaceController::EnlaceDeEdiciones& WorkspaceController::_ediciones() const {
    if (!ediciones_) ediciones_.reset(new EnlaceDeEdiciones(const_cast<WorkspaceController&>(*this)));
    return *ediciones_;
}

void WorkspaceController::BorrarEnlace::operator()(EnlaceDeEdiciones* enlace) const { delete enlace; }

WorkspaceController& OperacionesDeEdicionDeTareas::controlador() { return static_cast<WorkspaceController&>(*this); }

const WorkspaceController& OperacionesDeEdicionDeTareas::controlador() const {
    return static_cast<const WorkspaceController&>(*this);
}

}  // namespace tolvan
