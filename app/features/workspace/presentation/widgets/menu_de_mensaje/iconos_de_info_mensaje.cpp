/*
 * Maps each icon of the message info sheet to a name in the program's icon set, then either paints
 * it or wraps it in a QIcon; both public functions share the same lookup, so they cannot disagree.
 */
#include "features/workspace/presentation/widgets/menu_de_mensaje/iconos_de_info_mensaje.h"

#include "core/ui/iconos/icono.h"

namespace tolvan {

namespace {

NombreDeIcono nombreDe(IconoDeInfoMensaje icono) {
    // There is no default label, so a compiler that checks switches can point out an enumerator
    // added without a name.
    switch (icono) {
        case IconoDeInfoMensaje::info:
            return "info_outline";
        case IconoDeInfoMensaje::dobleMarca:
            return "done_all";
        case IconoDeInfoMensaje::reloj:
            return "schedule";
        case IconoDeInfoMensaje::ayuda:
            return "help_outline";
        case IconoDeInfoMensaje::nubeTachada:
            return "cloud_off";
        case IconoDeInfoMensaje::refrescar:
            return "refresh";
        case IconoDeInfoMensaje::cerrar:
            return "close";
        case IconoDeInfoMensaje::imagen:
            return "image";
        case IconoDeInfoMensaje::microfono:
            return "mic";
        case IconoDeInfoMensaje::video:
            return "videocam";
        case IconoDeInfoMensaje::carita:
            return "sentiment_satisfied";
        case IconoDeInfoMensaje::documento:
            // Leaves the switch for the final return, which also gives a value outside the enum a
            // usable icon.
            break;
    }
    return "description";
}

}  // namespace

void pintarIconoDeInfoMensaje(QPainter& p, IconoDeInfoMensaje icono, const QRectF& caja, const QColor& color) {
    pintarIcono(p, nombreDe(icono), caja, color);
}

QIcon iconoDeInfoMensaje(IconoDeInfoMensaje icono, const QColor& color, int) {
    return tolvan::icono(nombreDe(icono), color);
}

}  // namespace tolvan
