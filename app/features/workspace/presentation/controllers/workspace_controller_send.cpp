// Texts, the ordered send queue, failures and retries of the workspace controller.

#include "features/workspace/presentation/controllers/workspace_controller.h"

#include <nlohmann/json.hpp>

namespace tolvan {

void WorkspaceController::_iniciarEnvios() {}

void WorkspaceController::_cerrarEnvios() {}

}  // namespace tolvan
