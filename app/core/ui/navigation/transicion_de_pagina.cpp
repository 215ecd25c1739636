/*
 * Plays a page change with two still pictures drawn over the navigator, while the live page
 * already lies beneath. A repeating clock task turns elapsed time into progreso_ and requests a
 * repaint, and paintEvent eases that value to blend the pictures. At 1 the widget cancels its
 * task, hides and deletes itself, so its creator keeps no pointer.
 */
#include "core/ui/navigation/transicion_de_pagina.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace tolvan {
namespace {

// Fast at first, slow at the end: half the time gives 1 - 0.5³ = 0.875 of the way.
double easeOutCubic(double t) { return 1 - std::pow(1 - t, 3); }

void pintar(QPainter& p, const QRect& area, const QPixmap& pix, double scale, double opacity) {
    if (pix.isNull() || opacity <= 0) return;
    p.save();
    p.setOpacity(std::clamp(opacity, 0.0, 1.0));
    const QPointF c = QRectF(area).center();
    // Moves the origin to the centre and back, so scaling leaves the centre in place: at 0.85 a
    // 400 px wide area is drawn from 30 to 370.
    p.translate(c);
    p.scale(scale, scale);
    p.translate(-c);
    p.drawPixmap(area, pix);
    p.restore();
}

}  // namespace

TransicionDePagina::TransicionDePagina(QWidget* navigator, Clock& clock, QPixmap saliente, QPixmap entrante,
                                       bool haciaAtras, TransicionDeRuta transicion)
    : QWidget(navigator),
      clock_(clock),
      saliente_(std::move(saliente)),
      entrante_(std::move(entrante)),
      haciaAtras_(haciaAtras),
      transicion_(transicion),
      duracion_(std::max<int64_t>(1, haciaAtras ? transicion.salidaMs : transicion.entradaMs)),
      inicio_(clock.now()) {
    setObjectName(QStringLiteral("navegador.transicion"));
    // Clicks pass through to the live page during the animation.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(navigator->rect());
    cuadros_ = clock_.repeating(16, [this] {
        // duracion_ is at least 1, so a route with a zero time does not divide by zero. After 150
        // of 300 ms the progress is 0.5.
        progreso_ = std::clamp(static_cast<double>(clock_.now() - inicio_) / static_cast<double>(duracion_), 0.0, 1.0);
        if (progreso_ >= 1.0) {
            cuadros_.cancel();
            hide();
            deleteLater();
            return;
        }
        update();
    });
    raise();
    show();
}

void TransicionDePagina::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Both pictures are translucent midway through a zoom, so the window colour hides the live
    // page behind them.
    p.fillRect(rect(), palette().color(QPalette::Window));
    const double t = easeOutCubic(progreso_);
    if (fundido()) {
        // Only the fading route's page changes: it comes in over the page below, or leaves it.
        pintar(p, rect(), haciaAtras_ ? entrante_ : saliente_, 1.0, 1.0);
        pintar(p, rect(), haciaAtras_ ? saliente_ : entrante_, 1.0, haciaAtras_ ? 1.0 - t : t);
        return;
    }
    if (!haciaAtras_) {
        // At t = 0.875 the leaving page is at scale 1.04375 and opacity 0.125, the entering one at
        // 0.98125 and 0.875.
        pintar(p, rect(), saliente_, 1.0 + 0.05 * t, 1.0 - t);
        pintar(p, rect(), entrante_, 0.85 + 0.15 * t, t);
    } else {
        // The leaving page shrinks back to 85 %; the one below settles from 105 %.
        pintar(p, rect(), entrante_, 1.05 - 0.05 * t, t);
        pintar(p, rect(), saliente_, 1.0 - 0.15 * t, 1.0 - t);
    }
}

}  // namespace tolvan
