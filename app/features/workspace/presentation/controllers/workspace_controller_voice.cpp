// Voice notes of the workspace controller: recording, preview, sending, playback and the
// chain; and the sticker collection.

#include "features/workspace/presentation/controllers/workspace_controller.h"

#include <nlohmann/json.hpp>

namespace tolvan {

void WorkspaceController::_iniciarVoz() {}

void WorkspaceController::_cerrarVoz() {}

}  // namespace tolvan
