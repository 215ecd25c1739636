#pragma once

namespace tolvan {

// Where a new task from My board is meant to go: the user's personal board, or one group the
// user picks. None (an empty optional) lets the user choose among both.
enum class DestinoDeNuevaTarea { personal, grupo };

}  // namespace tolvan
