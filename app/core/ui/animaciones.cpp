/*
 * Keeps an optional override in a function-local static that the whole process shares; while it is
 * empty, animations count as on.
 */
#include "core/ui/animaciones.h"

#include <optional>

namespace tolvan {

namespace {

std::optional<bool>& forzadas() {
    static std::optional<bool> valor;
    return valor;
}

}  // namespace

bool animacionesActivas() { return forzadas().value_or(true); }

void setAnimacionesActivas(bool activas) { forzadas() = activas; }

void restablecerAnimaciones() { forzadas().reset(); }

}  // namespace tolvan
