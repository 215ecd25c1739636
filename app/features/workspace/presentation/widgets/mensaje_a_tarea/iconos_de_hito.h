#pragma once

// The icons of the message-to-task sheet, from the program's icon set, in any colour.

#include <QColor>
#include <QIcon>

namespace tolvan {

enum class IconoDeHito {
    bandera,
    banderaLlena,
    cerrar,
    tarea,
    pregunta,
    exclamacion,
    calendario,
    calendarioTachado,
    tilde,
    mano,
    persona,
    personaMas,
    candado,
    grupo,
    flechaArriba,
    flechaAbajo,
    agregar,
    enter,
    arrastre,
    casilla,
    foto,
    cajaConMas,
    enlace,
    historial,
    burbuja,
};

// Sharp at any size; `lado`, the size it is shown at, is not needed.
QIcon iconoDeHito(IconoDeHito icono, const QColor& color, int lado);

}  // namespace tolvan
