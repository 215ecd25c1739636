// A second start hands its link to the running instance and raises that window.
#pragma once

#include <windows.h>

namespace tolvan {

// The show command for the running window, from its placement's show state: maximised
// stays maximised, minimised is restored, anything else is shown normally.
UINT HandOverShowCommand(UINT placementShowCommand);

// Looks for the running instance's window (class and title "Tolvan" must both match). When
// there is one, hands the link over through the deep-link plugin, shows and raises that
// window and returns true; otherwise returns false and does nothing.
bool HandOverToRunningInstance();

}  // namespace tolvan
