/*
 * Translates the sheet's icon values into names of the shared icon set and has them drawn in the
 * colour asked for.
 */
#include "features/workspace/presentation/widgets/mensaje_a_tarea/iconos_de_hito.h"

#include "core/ui/iconos/icono.h"

namespace tolvan {

namespace {

// Enum names and icon names do not follow one another: cajaConMas gives add_box and arrastre gives
// drag_indicator. A new value needs a case of its own, or it is drawn as the chat bubble.
NombreDeIcono nombreDe(IconoDeHito icono) {
    switch (icono) {
        case IconoDeHito::bandera:
            return "outlined_flag";
        case IconoDeHito::banderaLlena:
            return "flag";
        case IconoDeHito::cerrar:
            return "close";
        case IconoDeHito::tarea:
            return "add_task";
        case IconoDeHito::pregunta:
            return "help_outline";
        case IconoDeHito::exclamacion:
            return "error_outline";
        case IconoDeHito::calendario:
            return "event";
        case IconoDeHito::calendarioTachado:
            return "event_busy";
        case IconoDeHito::tilde:
            return "check";
        case IconoDeHito::mano:
            return "pan_tool";
        case IconoDeHito::persona:
            return "person";
        case IconoDeHito::personaMas:
            return "person_add";
        case IconoDeHito::candado:
            return "lock";
        case IconoDeHito::grupo:
            return "group";
        case IconoDeHito::flechaArriba:
            return "arrow_upward";
        case IconoDeHito::flechaAbajo:
            return "arrow_downward";
        case IconoDeHito::agregar:
            return "add";
        case IconoDeHito::enter:
            return "keyboard_return";
        case IconoDeHito::arrastre:
            return "drag_indicator";
        case IconoDeHito::casilla:
            return "check_box_outline_blank";
        case IconoDeHito::foto:
            return "photo";
        case IconoDeHito::cajaConMas:
            return "add_box";
        case IconoDeHito::enlace:
            return "link";
        case IconoDeHito::historial:
            return "history";
        // Leaves the switch for the return below, which also answers for a value outside the enum.
        // There is no default, so a compiler that warns about unhandled enumerators can still
        // point out a forgotten one.
        case IconoDeHito::burbuja:
            break;
    }
    return "chat_bubble_outline";
}

}  // namespace

// The parameter hides the function that is also called icono, so the call has to be qualified.
QIcon iconoDeHito(IconoDeHito icono, const QColor& color, int) { return tolvan::icono(nombreDe(icono), color); }

}  // namespace tolvan
