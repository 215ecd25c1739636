#pragma once

// Helpers for line icons drawn in code: a drawing made on a 24-unit grid scaled into a box,
// and a QIcon made from a painter of its box, sharp at 1× and 2×.

#include <QColor>
#include <QIcon>
#include <QRectF>

#include <functional>

class QPainter;

namespace tolvan {

// Runs `dibujo` on `p` scaled so that a 24 × 24 grid fills `caja`, with a round pen of
// `grosor` grid units in `color`, no brush and antialiasing; the painter's state is kept.
void pintarEnRejilla(QPainter& p, const QRectF& caja, const QColor& color, double grosor,
                     const std::function<void(QPainter&)>& dibujo);

// An icon of `lado` logical pixels whose pictures `pintar` paints into their box.
QIcon iconoPintado(int lado, const std::function<void(QPainter&, const QRectF&)>& pintar);

}  // namespace tolvan
