/*
 * Draws a translucent shape as a stack of clipped horizontal bands, running the whole drawing
 * again in each. The path overload passes the path's bounds to the general one, which draws once
 * when nothing blends, the box is low or band edges could miss whole device rows.
 */
#include "core/ui/relleno_en_bandas.h"

#include <QBrush>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QRect>
#include <QRectF>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace tolvan {
namespace {

bool seMezcla(const QPainter& p) {
    if (p.opacity() < 1 || p.compositionMode() != QPainter::CompositionMode_SourceOver) return true;
    const QBrush& b = p.brush();
    // A gradient or texture brush counts as blending whatever its colours.
    if (b.style() != Qt::NoBrush && (b.style() != Qt::SolidPattern || b.color().alpha() < 255)) return true;
    return p.pen().style() != Qt::NoPen && p.pen().color().alpha() < 255;
}

}  // namespace

void dibujarEnBandas(QPainter& p, const QRectF& zona, const std::function<void()>& dibujar) {
    const double proporcion = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    const QTransform mundo = p.worldTransform();
    const bool sinVista = !p.viewTransformEnabled() || p.window() == p.viewport();
    if (!seMezcla(p) || !sinVista || mundo.type() > QTransform::TxTranslate ||
        proporcion != std::round(proporcion) || proporcion < 1) {
        dibujar();
        return;
    }
    // In the painter's coordinates without its shift a whole unit is a whole number of
    // device rows, so bands cut there meet on row edges.
    const double trazo = p.pen().style() == Qt::NoPen ? 0 : std::max(1.0, p.pen().widthF());
    const QRectF caja = mundo.mapRect(zona).adjusted(-trazo - 1, -trazo - 1, trazo + 1, trazo + 1);
    // At a pixel ratio of 2 a band is 4 units, still 8 device rows. A box from 10 to 30 at ratio 1
    // gives bands at 10, 18 and 26.
    const int alto = std::max(1, kFilasPorBanda / static_cast<int>(proporcion));
    const int arriba = static_cast<int>(std::floor(caja.top()));
    const int abajo = static_cast<int>(std::ceil(caja.bottom()));
    if (abajo - arriba <= alto) {
        dibujar();
        return;
    }
    const int izquierda = static_cast<int>(std::floor(caja.left()));
    const int ancho = static_cast<int>(std::ceil(caja.right())) - izquierda;
    for (int y = arriba; y < abajo; y += alto) {
        p.save();
        // The clip is set without the shift, because a shift of 0.5 would put its edges between
        // rows. Intersecting keeps the caller's own clip.
        p.setWorldTransform(QTransform());
        p.setClipRect(QRect(izquierda, y, ancho, alto), Qt::IntersectClip);
        p.setWorldTransform(mundo);
        dibujar();
        p.restore();
    }
}

void dibujarEnBandas(QPainter& p, const QPainterPath& camino) {
    dibujarEnBandas(p, camino.controlPointRect(), [&] { p.drawPath(camino); });
}

}  // namespace tolvan
