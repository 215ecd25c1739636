#pragma once

#include "engine_project.h"
#include "top_level_window.h"
#include "tolvan/engine.h"

namespace tolvan {

// The main window: the engine's view fills it. Opening it starts the engine; it is shown
// once the engine has rendered its first frame. Every event of the window is offered to
// the engine's top-level hook first, and only what the hook leaves is handled here.
class HostWindow final : public TopLevelWindow {
public:
    explicit HostWindow(EngineProject project);
    ~HostWindow() override;

    // The engine's view controller while the window is open.
    tolvan_view_controller viewController() const { return controller_; }

protected:
    bool onWindowCreated() override;
    void onWindowDestroyed() override;
    bool event(QEvent* event) override;

private:
    static void showOnFirstFrame(void* window);
    void releaseController();

    EngineProject project_;
    tolvan_view_controller controller_ = nullptr;
};

}  // namespace tolvan
