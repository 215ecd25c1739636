/*
 * Ties the life of the engine's view controller to a Qt window. Opening creates the controller,
 * registers the plugins, attaches the view and asks for a frame; that frame's callback shows the
 * window. Closing, reopening and destruction all pass through releaseController, and events reach
 * the engine only while a controller is held.
 */
#include "host_window.h"

#include "native_plugins.h"

#include <QEvent>

namespace tolvan {

HostWindow::HostWindow(EngineProject project) : project_(std::move(project)) {
    setObjectName(QStringLiteral("tolvan.host.window"));
}

// Released here because a virtual call from the base destructor would no longer reach this class's
// onWindowDestroyed.
HostWindow::~HostWindow() { releaseController(); }

bool HostWindow::onWindowCreated() {
    if (!TopLevelWindow::onWindowCreated()) return false;
    const QRect area = clientArea();
    const qreal ratio = devicePixelRatioF();
    // The project struct points into this vector and project_, so the vector is declared here to
    // outlive the create call.
    std::vector<const char*> argv;
    const tolvan_engine_project project = project_.describe(argv);
    releaseController();
    // The client area is in logical pixels and the engine gets physical ones: 1280 by 720 at a
    // ratio of 1.5 becomes 1920 by 1080.
    controller_ = tolvan_view_controller_create(qRound(area.width() * ratio), qRound(area.height() * ratio), &project);
    if (!controller_) return false;
    const tolvan_engine engine = tolvan_view_controller_get_engine(controller_);
    const tolvan_view view = tolvan_view_controller_get_view(controller_);
    if (!engine || !view) {
        releaseController();
        return false;
    }
    registerNativePlugins(engine);
    attachContentView(static_cast<QWidget*>(tolvan_view_get_native_handle(view)));
    // The callback is set before the redraw is forced, so that the frame which shows the window is
    // not missed.
    tolvan_engine_set_next_frame_callback(engine, &HostWindow::showOnFirstFrame, this);
    tolvan_view_controller_force_redraw(controller_);
    return true;
}

void HostWindow::onWindowDestroyed() {
    releaseController();
    TopLevelWindow::onWindowDestroyed();
}

void HostWindow::releaseController() {
    if (!controller_) return;
    // The member is cleared before the destroy call, so an event arriving during it finds no
    // controller and skips the engine, and a nested release does nothing.
    const tolvan_view_controller controller = controller_;
    controller_ = nullptr;
    tolvan_view_controller_destroy(controller);
}

void HostWindow::showOnFirstFrame(void* window) { static_cast<HostWindow*>(window)->showMainWindow(); }

bool HostWindow::event(QEvent* event) {
    if (controller_) {
        intptr_t result = 0;
        if (tolvan_view_controller_handle_top_level_window_message(controller_, this, event->type(),
                                                                   reinterpret_cast<uintptr_t>(event), 0, &result)) {
            // A close the hook took care of leaves the window open.
            if (event->type() == QEvent::Close) event->ignore();
            return true;
        }
        // Font changes are not consumed: after the reload the event still goes on to the base
        // class.
        if (event->type() == QEvent::ApplicationFontChange || event->type() == QEvent::FontChange) {
            tolvan_engine_reload_system_fonts(tolvan_view_controller_get_engine(controller_));
        }
    }
    return TopLevelWindow::event(event);
}

}  // namespace tolvan
