/*
 * Translates each icon of the poll and event views into its name in the program's icon set, then
 * hands that name to the shared icon code. Direct painting and QIcon creation go through the same
 * lookup, so both show the same glyph for a value.
 */
#include "features/workspace/presentation/widgets/contenido/iconos_de_contenido.h"

#include "core/ui/iconos/icono.h"

namespace tolvan {

namespace {

// With no default label, compilers that check enum switches can warn when a new enumerator has no
// case here.
NombreDeIcono nombreDe(IconoDeContenido icono) {
    switch (icono) {
        case IconoDeContenido::circuloVacio:
            return "radio_button_unchecked";
        case IconoDeContenido::circuloMarcado:
            return "check_circle";
        case IconoDeContenido::candado:
            return "lock";
        case IconoDeContenido::dobleMarca:
            return "done_all";
        case IconoDeContenido::estrella:
            return "star";
        case IconoDeContenido::calendario:
            return "event";
        case IconoDeContenido::calendarioMarcado:
            return "event_available";
        case IconoDeContenido::calendarioTachado:
            return "event_busy";
        case IconoDeContenido::lapiz:
            return "edit";
        case IconoDeContenido::reloj:
            return "schedule";
        case IconoDeContenido::lugar:
            return "place";
        case IconoDeContenido::notas:
            return "notes";
        case IconoDeContenido::marca:
            return "check";
        case IconoDeContenido::enviar:
            return "send";
        case IconoDeContenido::atras:
            return "arrow_back";
        case IconoDeContenido::mover:
            return "drag_handle";
        case IconoDeContenido::cerrar:
            return "close";
        case IconoDeContenido::sol:
            return "wb_sunny";
        // Leaves the switch for the final return, which also gives a result for a value outside
        // the enumerators.
        case IconoDeContenido::sumarReaccion:
            break;
    }
    return "add_reaction";
}

}  // namespace

void pintarIconoDeContenido(QPainter& p, IconoDeContenido icono, const QRectF& cuadro, const QColor& color) {
    pintarIcono(p, nombreDe(icono), cuadro, color);
}

// The namespace is spelled out because the parameter `icono` hides the function of that name. The
// size is ignored: 24 and 48 give the same icon.
QIcon iconoDeContenido(IconoDeContenido icono, const QColor& color, int) {
    return tolvan::icono(nombreDe(icono), color);
}

}  // namespace tolvan
