#pragma once

// A rounded plate: a rectangle filled and outlined by a 1 px line drawn inside its edge, the
// look of the cards, pills and placeholders of the forms.

#include <QBrush>
#include <QColor>
#include <QRect>

class QPainter;

namespace tolvan {

// Paints `caja` as a plate of corner radius `radio` with `fondo` (Qt::NoBrush: outline only)
// and a 1 px outline of `borde`, antialiased; leaves the painter with that pen and brush.
void pintarPlacaRedondeada(QPainter& p, const QRect& caja, const QColor& borde, const QBrush& fondo, double radio);

// The same plate in one colour, painted once into an image kept for plates of that size,
// colours, radius and pixel ratio, and copied from then on: a grid of alike cards paints one
// plate instead of one each. Leaves the painter's pen and brush as they were.
void pintarPlacaGuardada(QPainter& p, const QRect& caja, const QColor& borde, const QColor& fondo, double radio,
                         qreal dpr);

}  // namespace tolvan
