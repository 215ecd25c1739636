/*
 * Builds the flower from fixed paths in a 24 × 24 box and maps them onto the box it is asked to
 * fill. FlorDestacado paints itself through pintarFlor(), which also works with a painter of the
 * caller's own. The colour is looked up at each paint, so a widget without one of its own follows
 * its palette.
 */
#include "core/ui/vistas/flor_destacado.h"

#include <QPainter>

#include <algorithm>

namespace tolvan {

QPainterPath siluetaDeFlor() {
    QPainterPath p;
    p.moveTo(4, 2.5);
    p.lineTo(6.8, 2.5);
    p.cubicTo(8.4, 2.5, 9.4, 4.1, 9.4, 6.2);
    p.cubicTo(9.4, 4.1, 10.6, 2.5, 12, 2.5);
    p.cubicTo(13.4, 2.5, 14.6, 4.1, 14.6, 6.2);
    p.cubicTo(14.6, 4.1, 15.6, 2.5, 17.2, 2.5);
    p.lineTo(20, 2.5);
    p.lineTo(20, 15.7);
    p.cubicTo(20, 17.25, 18.75, 18.5, 17.2, 18.5);
    p.lineTo(14.9, 18.5);
    // Ends where the arc begins, at x = 12 + 2.9 = 14.9, so arcTo() adds no joining line; the arc
    // ends at 12 - 2.9 = 9.1, above the left stem.
    p.lineTo(14.9, 15.6);
    // The notch between the stems: half a circle of radius 2.9 over (12, 15.6), drawn
    // counter-clockwise on screen, that is over the top.
    p.arcTo(QRectF(12 - 2.9, 15.6 - 2.9, 5.8, 5.8), 0, 180);
    p.lineTo(9.1, 18.5);
    p.lineTo(6.8, 18.5);
    p.cubicTo(5.25, 18.5, 4, 17.25, 4, 15.7);
    p.closeSubpath();
    return p;
}

QPainterPath talloDeFlor() {
    QPainterPath p;
    p.moveTo(9.1, 18.5);
    p.lineTo(9.1, 21.5);
    p.moveTo(14.9, 18.5);
    p.lineTo(14.9, 21.5);
    return p;
}

QTransform transformacionDeFlor(QSizeF caja) {
    const double k = std::min(caja.width(), caja.height()) / 24.0;
    QTransform t;
    // Points are scaled first and shifted after, so the offset is in the units of caja: 60 × 48
    // gives k = 2 and a shift of (60 - 48) / 2 = 6 to the right.
    t.translate((caja.width() - 24 * k) / 2, (caja.height() - 24 * k) / 2);
    t.scale(k, k);
    return t;
}

void pintarFlor(QPainter& pintor, const QRectF& caja, const QColor& color, bool rellena) {
    pintor.save();
    pintor.setRenderHint(QPainter::Antialiasing);
    pintor.translate(caja.topLeft());
    // The true combines this with the painter's present transform; replacing it would lose the
    // shift to the box's corner and whatever the caller had set.
    pintor.setTransform(transformacionDeFlor(caja.size()), true);
    const QPainterPath silueta = siluetaDeFlor();
    if (rellena) pintor.fillPath(silueta, color);
    // The width is in units of the 24 box and scales with the flower: 3.6 px at size 48.
    pintor.setPen(QPen(color, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    pintor.setBrush(Qt::NoBrush);
    pintor.drawPath(silueta);
    pintor.drawPath(talloDeFlor());
    pintor.restore();
}

FlorDestacado::FlorDestacado(QWidget* parent, std::optional<int> tamano, std::optional<QColor> color, bool rellena,
                             const QString& etiqueta)
    : QWidget(parent), tamano_(tamano.value_or(24)), color_(std::move(color)), rellena_(rellena) {
    setObjectName(QStringLiteral("flor-destacado"));
    setAccessibleName(etiqueta);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFixedSize(tamano_, tamano_);
}

void FlorDestacado::setColor(std::optional<QColor> color) {
    if (color == color_) return;
    color_ = std::move(color);
    update();
}

void FlorDestacado::setRellena(bool rellena) {
    if (rellena == rellena_) return;
    rellena_ = rellena;
    update();
}

QColor FlorDestacado::colorEfectivo() const { return color_.value_or(palette().color(QPalette::WindowText)); }

void FlorDestacado::paintEvent(QPaintEvent*) {
    QPainter pintor(this);
    pintarFlor(pintor, QRectF(rect()), colorEfectivo(), rellena_);
}

}  // namespace tolvan
