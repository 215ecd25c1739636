// The C interface of engine.h over the engine's C++ classes. No exception leaves it.

#include "tolvan/engine.h"

#include "embedded_engine.h"
#include "engine_plugin_registrar.h"
#include "view_controller.h"
#include "tolvan/native_log.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>
#include <cstdio>
#include <exception>
#include <iostream>

using tolvan::engine::EmbeddedEngine;
using tolvan::engine::ViewController;

namespace {

// The cast is sound only for a handle made from a ViewController pointer, as the create function
// does.
ViewController* controllerOf(tolvan_view_controller handle) { return reinterpret_cast<ViewController*>(handle); }

// A view handle is its controller seen from the view's side.
ViewController* controllerOf(tolvan_view handle) { return reinterpret_cast<ViewController*>(handle); }

// EmbeddedEngine has two base classes, so a handle must be made from the EmbeddedEngine pointer
// itself; one made from a base pointer could hold a different address.
EmbeddedEngine* engineOf(tolvan_engine handle) { return reinterpret_cast<EmbeddedEngine*>(handle); }

}  // namespace

extern "C" {

tolvan_view_controller tolvan_view_controller_create(int width, int height, const tolvan_engine_project* project) {
    try {
        // release() passes ownership to the caller, who gives it back through
        // tolvan_view_controller_destroy. A refused start yields a null handle.
        return reinterpret_cast<tolvan_view_controller>(ViewController::create(width, height, project).release());
    } catch (const std::exception& error) {
        tolvan::nativeLogLine("engine", QStringLiteral("cannot start: %1").arg(QString::fromUtf8(error.what())));
    } catch (...) {
        tolvan::nativeLogLine("engine", QStringLiteral("cannot start"));
    }
    return nullptr;
}

// Deleting a null handle does nothing.
void tolvan_view_controller_destroy(tolvan_view_controller controller) { delete controllerOf(controller); }

tolvan_engine tolvan_view_controller_get_engine(tolvan_view_controller controller) {
    if (!controller) return nullptr;
    return reinterpret_cast<tolvan_engine>(&controllerOf(controller)->engine());
}

// The view handle is the controller's own address, so it needs no separate release and ends with
// the controller. Null once the view has been deleted.
tolvan_view tolvan_view_controller_get_view(tolvan_view_controller controller) {
    if (!controller || !controllerOf(controller)->engine().view()) return nullptr;
    return reinterpret_cast<tolvan_view>(controller);
}

void tolvan_view_controller_force_redraw(tolvan_view_controller controller) {
    if (controller) controllerOf(controller)->engine().forceRedraw();
}

// Writes to result only when a delegate answered; on false the caller's value is untouched. The
// caller may pass null when it needs only the yes or no.
bool tolvan_view_controller_handle_top_level_window_message(tolvan_view_controller controller, void* window,
                                                            uint32_t message, uintptr_t wparam, intptr_t lparam,
                                                            intptr_t* result) {
    if (!controller) return false;
    const std::optional<intptr_t> answer =
        controllerOf(controller)->engine().handleTopLevelWindowMessage(window, message, wparam, lparam);
    if (!answer) return false;
    if (result) *result = *answer;
    return true;
}

// The pointer is a QWidget, so the host must cast it back to exactly that type.
void* tolvan_view_get_native_handle(tolvan_view view) {
    if (!view) return nullptr;
    return controllerOf(view)->engine().view();
}

void tolvan_engine_reload_system_fonts(tolvan_engine engine) {
    if (engine) engineOf(engine)->reloadSystemFonts();
}

void tolvan_engine_set_next_frame_callback(tolvan_engine engine, tolvan_void_callback callback, void* user_data) {
    if (engine) engineOf(engine)->setNextFrameCallback(callback, user_data);
}

// Asking again with the same name returns the same handle, which belongs to the engine.
tolvan_plugin_registrar tolvan_engine_get_plugin_registrar(tolvan_engine engine, const char* plugin_name) {
    if (!engine || !plugin_name) return nullptr;
    return engineOf(engine)->registrar(plugin_name).handle();
}

// The monitor value is an index into Qt's screen list, not a pointer to anything. Index 0 is the
// same as null and takes the primary screen; with two screens, index 2 is out of range and gives
// 96.
uint32_t tolvan_get_dpi_for_monitor(void* monitor) {
    constexpr uint32_t unknown = 96;
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return unknown;
    const QScreen* screen = nullptr;
    if (!monitor) {
        screen = QGuiApplication::primaryScreen();
    } else {
        const auto index = reinterpret_cast<intptr_t>(monitor);
        const QList<QScreen*> screens = QGuiApplication::screens();
        if (index >= 0 && index < screens.size()) screen = screens.at(index);
    }
    if (!screen) return unknown;
    const double dpi = screen->logicalDotsPerInch();
    // Rounds to the nearest whole number: 143.9 gives 144, where a plain cast would give 143.
    return dpi > 0 ? static_cast<uint32_t>(std::lround(dpi)) : unknown;
}

void tolvan_engine_resync_output_streams(void) {
    // Flush what the streams hold and clear a failure left by an earlier, closed output,
    // so that later writes go through the process's current standard files.
    std::fflush(stdout);
    std::fflush(stderr);
    for (std::ostream* stream : {&std::cout, &std::cerr, &std::clog}) {
        // The state is cleared first because a stream in a failed state ignores the flush.
        stream->clear();
        stream->flush();
    }
}

}  // extern "C"
