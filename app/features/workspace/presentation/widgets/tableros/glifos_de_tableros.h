#pragma once

// The line glyphs of the board picker and the board title, drawn on a 24-unit grid and
// scaled to their box.

#include <QColor>
#include <QIcon>
#include <QRectF>

class QPainter;

namespace tolvan {

enum class GlifoDeTablero {
    fijo,         // a push pin
    reloj,        // a clock
    lupa,         // a magnifying glass
    persona,      // one person, filled
    grupo,        // two people, filled
    flechaAbajo,  // a chevron pointing down
    marca,        // a tick
};

void pintarGlifoDeTablero(QPainter& p, GlifoDeTablero icono, const QRectF& caja, const QColor& color);
// The icon as a QIcon of `lado` logical pixels, sharp at twice that.
QIcon glifoDeTablero(GlifoDeTablero icono, const QColor& color, int lado);

}  // namespace tolvan
