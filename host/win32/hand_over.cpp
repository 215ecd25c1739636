/*
 * Finds a running window, passes it the link, then shows it and asks for the foreground, in a show
 * state derived from its current placement.
 */
#include "hand_over.h"

#include "plugin_entry_points.h"
#include "win32_window.h"

namespace tolvan {

UINT HandOverShowCommand(UINT placementShowCommand) {
    switch (placementShowCommand) {
        case SW_SHOWMAXIMIZED:
            return SW_SHOWMAXIMIZED;
        case SW_SHOWMINIMIZED:
            return SW_RESTORE;
        default:
            return SW_SHOWNORMAL;
    }
}

bool HandOverToRunningInstance() {
    HWND running = FindWindowW(kWindowClassName, L"Tolvan");
    if (running == nullptr) {
        return false;
    }
    tolvan_deep_links_hand_over_to_window(running);

    WINDOWPLACEMENT placement{};
    // Windows requires the structure's length to be set before GetWindowPlacement is called.
    placement.length = sizeof(placement);
    GetWindowPlacement(running, &placement);
    // A maximised window would shrink if it were always shown with SW_SHOWNORMAL.
    ShowWindow(running, static_cast<int>(HandOverShowCommand(placement.showCmd)));
    SetForegroundWindow(running);
    return true;
}

}  // namespace tolvan
