#pragma once

// `_accionesDeMiTablero`: the column operations of My board kept by state, bound to the
// sections controller's per-state operations. The bundle holds only the controller (and
// answers that the board is gone once the controller is); every operation reads the board
// afresh, so a bundle made at one build stays right after later ones.

#include "features/workspace/presentation/viewmodels/acciones_de_columnas.h"

#include <memory>

namespace tolvan {

class MobileWorkspaceController;

std::unique_ptr<AccionesDeColumnas> _accionesDeMiTablero(MobileWorkspaceController& controller);

}  // namespace tolvan
