#pragma once

// The group boards of the workspace (`_tablerosDeGrupo`), for the board picker and the
// section pages: one per group chat of the list, in its order.

#include "features/workspace/domain/models/group_board_summary.h"

#include <vector>

namespace tolvan {

class WorkspaceController;

std::vector<GroupBoardSummary> tablerosDeGrupo(const WorkspaceController& controlador);

}  // namespace tolvan
