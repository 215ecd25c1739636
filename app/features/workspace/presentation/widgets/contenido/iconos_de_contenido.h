#pragma once

// The line icons of the poll and event views, drawn with the painter in a 24 × 24 design
// box scaled to the rectangle given, in one colour; `icono` makes a QIcon of one for
// buttons.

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
QIcon iconoDeContenido(IconoDeContenido icono, const QColor& color, int lado = 24);

}  // namespace tolvan
