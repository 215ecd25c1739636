/*
 * Links the session store's hooks to the widget singletons. Each hook is a coroutine that makes
 * one plain call and finishes without waiting. As esTelefono_ is false here, guardarSesion returns
 * before it builds a record.
 */
#include "features/auth/links/widget_estado.h"

#include "core/net/api_config.h"
#include "features/auth/links/widget_tareas.h"

#include <nlohmann/json.hpp>

namespace tolvan {

WidgetEstado& WidgetEstado::instancia() {
    static WidgetEstado instance;
    return instance;
}

WidgetEstado::WidgetEstado() : esTelefono_(_esTelefono()) {}

bool WidgetEstado::_esTelefono() { return false; }  // the desktop build

void WidgetEstado::guardarSesion(const QString& token) {
    if (!esTelefono_) return;  // no widget to feed: the token goes nowhere
    const Json record = {{"token", token.toStdString()}, {"apiBase", ApiConfig::apiBase().toStdString()}};
    haySesion_ = true;
    _llamar("guardarSesion", &record);
}

void WidgetEstado::cerrarSesion() {
    haySesion_ = false;
    _llamar("cerrarSesion", nullptr);
}

void WidgetEstado::_llamar(const char*, const Json*) {
    // No platform channel exists on the desktop.
}

// The lambdas capture nothing and look the singleton up when called. Captures of a coroutine
// lambda live in the lambda object, not in the coroutine frame, so a capture added here could
// dangle after a suspension.
SessionBridges puentesDeWidgets() {
    SessionBridges puentes;
    puentes.guardarSesion = [](QString token) -> QCoro::Task<void> {
        WidgetEstado::instancia().guardarSesion(token);
        co_return;
    };
    puentes.cerrarSesionEstado = []() -> QCoro::Task<void> {
        WidgetEstado::instancia().cerrarSesion();
        co_return;
    };
    puentes.cerrarSesionTareas = []() -> QCoro::Task<void> {
        WidgetTareas::instancia().cerrarSesion();
        co_return;
    };
    return puentes;
}

}  // namespace tolvan
