/*
 * Translates the desktop's icon values into names of the shared icon set and has that set paint
 * them or make a QIcon. Both routes go through nombreDe, so a painted icon and its QIcon use the
 * same name.
 */
#include "features/escritorio/iconos_de_escritorio.h"

#include "core/ui/iconos/icono.h"

namespace tolvan {

namespace {

// `relleno` matters only for chats and equipo; the other values give one name either way.
NombreDeIcono nombreDe(IconoDeEscritorio icono, bool relleno) {
    switch (icono) {
        case IconoDeEscritorio::chats:
            return relleno ? NombreDeIcono("chat_bubble") : NombreDeIcono("chat_bubble_outline");
        case IconoDeEscritorio::tablero:
            return "view_kanban";
        case IconoDeEscritorio::equipo:
            return relleno ? NombreDeIcono("people") : NombreDeIcono("people_outline");
        case IconoDeEscritorio::contraer:
            return "keyboard_double_arrow_left";
        case IconoDeEscritorio::expandir:
            return "keyboard_double_arrow_right";
        case IconoDeEscritorio::configuracion:
            return "settings";
        case IconoDeEscritorio::campanaTachada:
            return "notifications_off";
        // Leaves the switch for the final return, which also gives a value outside the enumeration
        // a valid name.
        case IconoDeEscritorio::campanaSonando:
            break;
    }
    return "notifications_active";
}

}  // namespace

void pintarIconoDeEscritorio(QPainter& p, IconoDeEscritorio icono, const QRectF& caja, const QColor& color,
                             bool relleno) {
    pintarIcono(p, nombreDe(icono, relleno), caja, color);
}

QIcon iconoDeEscritorio(IconoDeEscritorio icono, const QColor& color, bool relleno) {
    // The qualification is needed because the parameter `icono` hides the function of the same
    // name.
    return tolvan::icono(nombreDe(icono, relleno), color);
}

QIcon iconoDeAvisoDeSilencio(bool silenciado) {
    return iconoDeEscritorio(silenciado ? IconoDeEscritorio::campanaTachada : IconoDeEscritorio::campanaSonando,
                             Qt::black);
}

}  // namespace tolvan
