// Attachment sends and the sends without upload (stickers, polls, events, locations,
// contacts) of the workspace controller.

#include "features/workspace/presentation/controllers/workspace_controller.h"

#include <nlohmann/json.hpp>

namespace tolvan {

}  // namespace tolvan
