#pragma once

// The icons of the poll and event views, from the program's icon set, in one colour;
// `iconoDeContenido` makes a QIcon of one for buttons.

#include <QColor>
#include <QIcon>
#include <QRectF>

class QPainter;

namespace tolvan {

enum class IconoDeContenido {
    circuloVacio,
    circuloMarcado,
    candado,
    dobleMarca,
    estrella,
    calendario,
    calendarioMarcado,
    calendarioTachado,
    lapiz,
    reloj,
    lugar,
    notas,
    marca,
    enviar,
    atras,
    mover,
    cerrar,
    sol,
    sumarReaccion,
};

void pintarIconoDeContenido(QPainter& p, IconoDeContenido icono, const QRectF& cuadro, const QColor& color);
// Sharp at any size; `lado`, the size it is shown at, is not needed.
QIcon iconoDeContenido(IconoDeContenido icono, const QColor& color, int lado = 24);

}  // namespace tolvan
