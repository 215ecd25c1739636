/*
 * Maps the composer's own icon values to names in the shared icon set, so widgets here never spell
 * out a name. Both public functions go through the same lookup, one painting at once into a
 * rectangle and the other building a QIcon, which keeps the two forms of an icon alike.
 */
#include "features/workspace/presentation/widgets/composer/iconos_del_compositor.h"

#include "core/ui/iconos/icono.h"

namespace tolvan {

namespace {

NombreDeIcono nombreDe(IconoDelCompositor icono) {
    switch (icono) {
        case IconoDelCompositor::clip:
            return "attach_file";
        case IconoDelCompositor::microfono:
            return "mic";
        case IconoDelCompositor::avion:
            return "send";
        case IconoDelCompositor::cerrar:
            return "close";
        case IconoDelCompositor::bloqueo:
            return "block";
        case IconoDelCompositor::basura:
            return "delete";
        case IconoDelCompositor::play:
            return "play_arrow";
        case IconoDelCompositor::stop:
            return "stop";
        case IconoDelCompositor::candadoAbierto:
            return "lock_open";
        case IconoDelCompositor::candadoCerrado:
            return "lock";
        case IconoDelCompositor::chevronIzquierda:
            return "chevron_left";
        case IconoDelCompositor::grupo:
            return "group";
        case IconoDelCompositor::carita:
            // Leaves the switch for the return below it, which also gives a value for an
            // enumerator added without a case.
            break;
    }
    return "sentiment_satisfied";
}

}  // namespace

void pintarIconoDelCompositor(QPainter& p, IconoDelCompositor icono, const QRectF& cuadro, const QColor& color) {
    pintarIcono(p, nombreDe(icono), cuadro, color);
}

QIcon iconoDelCompositor(IconoDelCompositor icono, int, const QColor& color) {
    return tolvan::icono(nombreDe(icono), color);
}

}  // namespace tolvan
