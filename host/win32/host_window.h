// The main window: hosts the engine's view and hands it every top-level message first.
#pragma once

#include <tolvan/engine.h>

#include "engine_project.h"
#include "win32_window.h"

namespace tolvan {

class HostWindow : public Win32Window {
public:
    explicit HostWindow(const EngineProject& project);
    ~HostWindow() override;

protected:
    LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept override;
    bool OnWindowCreated() override;
    void OnWindowDestroyed() override;

private:
    // The engine's next-frame callback: the window appears once the first frame is drawn.
    static void ShowOnFirstFrame(void* window);

    void ReleaseViewController();

    EngineProject project_;
    tolvan_view_controller view_controller_ = nullptr;
};

}  // namespace tolvan
