/*
 * Keeps one process-wide pointer without owning it: replacing the source never deletes the
 * previous one.
 */
#include "core/ui/controles/fuente_de_imagenes.h"

namespace tolvan {

namespace {
FuenteDeImagenes* fuenteGlobal = nullptr;
}

FuenteDeImagenes* FuenteDeImagenes::global() { return fuenteGlobal; }

void FuenteDeImagenes::setGlobal(FuenteDeImagenes* fuente) { fuenteGlobal = fuente; }

}  // namespace tolvan
