#pragma once

// Qt's raster engine hands a blended fill of 96 spans or more (a translucent shape about 30
// device rows tall or more) to its global thread pool and waits until the pool's threads
// have run it. On a busy machine those threads wait for a core first, and the window's turn
// waits with them, many times what the fill costs. A translucent shape drawn here is cut into
// bands of whole device rows, each filled alone, so every fill stays on the painting thread.
// Every pixel lies in one band and takes the coverage of the whole shape: the result is the
// one a single draw gives.

#include <functional>

class QPainter;
class QPainterPath;
class QRectF;

namespace tolvan {

// Device rows in a band: a band of a bubble's box (corners of 18, at one or two device
// pixels a unit, with a thin outline) stays under 96 spans.
inline constexpr int kFilasPorBanda = 8;

// Draws `camino` with the painter's pen and brush, as `QPainter::drawPath` does. An opaque
// shape, one no taller than a band, or a painter whose transform is more than a shift or
// whose device has a fractional pixel ratio (band edges would not fall on whole device rows)
// is drawn at once.
void dibujarEnBandas(QPainter& p, const QPainterPath& camino);

// The same for any drawing with the painter's pen and brush: `dibujar` runs once a band, each
// time clipped to it; `zona` (painter coordinates, without the pen's width) holds what it draws.
void dibujarEnBandas(QPainter& p, const QRectF& zona, const std::function<void()>& dibujar);

}  // namespace tolvan
