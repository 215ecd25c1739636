/*
 * Ties the life of the engine's view controller to a Win32 window. Creation starts the engine,
 * registers the plugins and attaches the view, and the next-frame callback then shows the window.
 * While a controller is held, each message is offered to the engine before the base class;
 * destruction of the window or of this object releases it.
 */
#include "host_window.h"

#include <vector>

#include "native_plugins.h"

namespace tolvan {

HostWindow::HostWindow(const EngineProject& project) : project_(project) {}

// Done here because a virtual call from the base destructor would not reach this class's
// OnWindowDestroyed.
HostWindow::~HostWindow() { ReleaseViewController(); }

void HostWindow::ReleaseViewController() {
    if (view_controller_ != nullptr) {
        tolvan_view_controller controller = view_controller_;
        // Cleared before the destroy call, so messages sent to the window during it bypass the
        // engine and a nested release does nothing.
        view_controller_ = nullptr;
        tolvan_view_controller_destroy(controller);
    }
}

bool HostWindow::OnWindowCreated() {
    if (!Win32Window::OnWindowCreated()) {
        return false;
    }
    const RECT frame = ClientArea();

    // Holds the argument pointers that the project struct refers to, so it has to live until the
    // create call returns.
    std::vector<const char*> argv;
    const tolvan_engine_project project = project_.ToEngineStruct(argv);
    ReleaseViewController();
    view_controller_ = tolvan_view_controller_create(frame.right - frame.left, frame.bottom - frame.top, &project);
    if (view_controller_ == nullptr) {
        return false;
    }
    tolvan_engine engine = tolvan_view_controller_get_engine(view_controller_);
    tolvan_view view = tolvan_view_controller_get_view(view_controller_);
    if (engine == nullptr || view == nullptr) {
        return false;
    }
    RegisterNativePlugins(engine);
    AttachContentView(static_cast<HWND>(tolvan_view_get_native_handle(view)));
    // Set before the forced redraw, so that the frame which shows the window is not missed.
    tolvan_engine_set_next_frame_callback(engine, &HostWindow::ShowOnFirstFrame, this);
    tolvan_view_controller_force_redraw(view_controller_);
    return true;
}

void HostWindow::OnWindowDestroyed() {
    // The controller goes first, while the base window's own teardown has yet to run.
    ReleaseViewController();
    Win32Window::OnWindowDestroyed();
}

LRESULT HostWindow::HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept {
    if (view_controller_ != nullptr) {
        intptr_t result = 0;
        if (tolvan_view_controller_handle_top_level_window_message(view_controller_, window, message, wparam, lparam,
                                                                   &result)) {
            // A message the engine handled ends here with the engine's result, so neither the font
            // reload nor the base class sees it.
            return result;
        }
    }
    // Tested again because the check above does not return when there is no controller; the
    // message goes on to the base class after the reload.
    if (message == WM_FONTCHANGE && view_controller_ != nullptr) {
        tolvan_engine_reload_system_fonts(tolvan_view_controller_get_engine(view_controller_));
    }
    return Win32Window::HandleMessage(window, message, wparam, lparam);
}

void HostWindow::ShowOnFirstFrame(void* window) { static_cast<HostWindow*>(window)->ShowMainWindow(); }

}  // namespace tolvan
