/*
 * Paints a turning arc whose angle and length are computed from the clock at each paint, so no
 * animation progress is stored. A repeating 16 ms timer only requests repaints; showEvent starts
 * it and hideEvent cancels it.
 */
#include "core/ui/deferred/indicador_de_carga.h"

#include "core/ui/theme/tolvan_colors.h"

#include <QPainter>
#include <QPen>

namespace tolvan {

IndicadorDeCarga::IndicadorDeCarga(QWidget* parent, Clock& clock, int diametro)
    : QWidget(parent), clock_(clock), diametro_(diametro) {
    setObjectName(QStringLiteral("carga.indicador"));
    setAccessibleName(QStringLiteral("Cargando"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void IndicadorDeCarga::setColor(const QColor& color) {
    color_ = color;
    update();
}

void IndicadorDeCarga::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor color = color_.isValid() ? color_ : TolvanColorsX::colors(this).acento;
    // The stroke scales with the diameter (22 gives 2.4, 44 gives 4.8), and the box is inset by
    // half of it so the pen stays inside the circle.
    const qreal stroke = diametro_ * 2.4 / 22.0;
    const QRectF box(width() / 2.0 - diametro_ / 2.0 + stroke / 2, height() / 2.0 - diametro_ / 2.0 + stroke / 2,
                     diametro_ - stroke, diametro_ - stroke);
    p.setPen(QPen(color, stroke, Qt::SolidLine, Qt::RoundCap));
    // A turn every 1.33 s; the arc breathes between a quarter and three quarters.
    const int64_t t = clock_.now();
    const int start = static_cast<int>((t % 1333) * 360 / 1333);
    const double phase = (t % 2000) / 2000.0;
    // At t = 0 the span is 90°, at 500 it is 180°, at 1000 it peaks at 270°, then it shrinks back
    // by 2000.
    const int span = static_cast<int>(90 + 180 * (phase < 0.5 ? phase * 2 : (1 - phase) * 2));
    // Negative angles make the arc start and extend clockwise.
    p.drawArc(box, -start * 16, -span * 16);
}

void IndicadorDeCarga::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!cuadros_.isActive()) cuadros_ = clock_.repeating(16, [this] { update(); });
}

void IndicadorDeCarga::hideEvent(QHideEvent* event) {
    cuadros_.cancel();
    QWidget::hideEvent(event);
}

}  // namespace tolvan
