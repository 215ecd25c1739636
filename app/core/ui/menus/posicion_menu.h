#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>

namespace tolvan {

// Placement of an anchored menu inside its window: next to the anchor (under it when it
// fits, else over it, else against the margin of the side with more room), 8 pixels inside
// every edge and above an on-screen keyboard; centred when there is no anchor.
struct PosicionMenu {
    std::optional<QRectF> ancla;
    double tecladoInferior = 0;  // bottom inset taken by an on-screen keyboard

    // The largest menu the window takes: W − 16 by H − k − 16.
    QSizeF tamanoMaximo(const QSizeF& ventana) const;
    // Top-left corner of a menu of size `menu` in a window of size `ventana`.
    QPointF posicion(const QSizeF& ventana, const QSizeF& menu) const;
    // Top-left corner of a popup menu opened at a point (the message menu): the point itself,
    // moved only as far as it takes to keep the menu 8 pixels inside every edge of the window.
    static QPointF enElPunto(const QSizeF& ventana, const QSizeF& menu, const QPointF& punto);
};

}  // namespace tolvan
