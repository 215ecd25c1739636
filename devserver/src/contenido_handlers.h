#pragma once

// Event attendance as tolvan-devserver keeps it: the attendance a new event starts with, and
// one member's answer moving them between the lists.

#include "core/json.h"
#include "workspace_state.h"

#include <optional>
#include <string>
#include <vector>

namespace tolvan::devserver {

// Nobody answered yet: "going", "notGoing" and "maybe" empty, every member but the creator
// in "pending", and the counts of the four lists.
Json asistenciaSinRespuestas(const WorkspaceState& state, const std::vector<std::string>& memberIds,
                             const std::string& creatorId);

// Takes the person (a map with "userId") out of every list and puts them in `lista`
// ("going", "notGoing" or "maybe"), or back in "pending" when the answer was withdrawn; the
// counts follow the lists.
void responderAsistencia(Json& attendance, const Json& persona, const std::optional<std::string>& lista);

}  // namespace tolvan::devserver
