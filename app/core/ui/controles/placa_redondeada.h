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

}  // namespace tolvan
