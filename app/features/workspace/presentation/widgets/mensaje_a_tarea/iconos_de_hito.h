#pragma once

// The line icons of the message-to-task sheet, painted on a 24-unit grid in any colour.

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

QIcon iconoDeHito(IconoDeHito icono, const QColor& color, int lado);

}  // namespace tolvan
