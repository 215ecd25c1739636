/*
 * Maps each message action to a glyph name, then paints it or wraps it as a QIcon, so both forms
 * always show the same glyph.
 */
#include "core/ui/controles/iconos_de_acciones.h"

#include "core/ui/iconos/icono.h"

namespace tolvan {

namespace {

NombreDeIcono nombreDe(IconoDeAccion icono) {
    switch (icono) {
        case IconoDeAccion::copiar:
            return "content_copy";
        case IconoDeAccion::eliminar:
            return "delete";
        case IconoDeAccion::fijar:
            return "push_pin";
        case IconoDeAccion::fijado:
            // Pinned and unpinned share a glyph; only the caller's colour can tell them apart.
            return "push_pin";
        case IconoDeAccion::descargar:
            return "file_download";
        case IconoDeAccion::agregarEnCaja:
            // Leaves for the final return, which also covers values outside the enum.
            break;
    }
    return "add_box";
}

}  // namespace

void pintarIconoDeAccion(QPainter& p, IconoDeAccion icono, const QRectF& cuadro, const QColor& color) {
    pintarIcono(p, nombreDe(icono), cuadro, color);
}

QIcon iconoDeAccion(IconoDeAccion icono, int, const QColor& color) { return tolvan::icono(nombreDe(icono), color); }

}  // namespace tolvan
