#include "features/auth/links/widget_tareas.h"

namespace tolvan {

WidgetTareas& WidgetTareas::instancia() {
    static WidgetTareas instance;
    return instance;
}

WidgetTareas::WidgetTareas() : esTelefono_(_esTelefono()) {}

bool WidgetTareas::_esTelefono() { return false; }  // the desktop build

void WidgetTareas::cerrarSesion() { _llamar("cerrarSesion"); }

void WidgetTareas::_llamar(const char*) {
    // No platform channel exists on the desktop.
}

}  // namespace tolvan
