/*
 * Slides two page snapshots side by side across a widget laid over the screen. A 16 ms repeating
 * timer turns elapsed clock time into a progress from 0 to 1, and each paint turns that progress
 * into two left edges through the easing curve. The tick that reaches 1 cancels the timer and
 * schedules the widget's deletion.
 */
#include "features/workspace/presentation/views/deslizamiento_de_nivel.h"

#include <QEasingCurve>
#include <QPainter>

#include <algorithm>

namespace tolvan {

// One offset serves both edges, so the pages stay exactly one width apart: at t = 0.5 and width
// 400 it is 200, giving {-200, 200} forward and {200, -200} back.
std::pair<double, double> bordesDelDeslizamiento(double t, bool avanzando, double ancho) {
    const double avance = QEasingCurve(QEasingCurve::InOutCubic).valueForProgress(std::clamp(t, 0.0, 1.0));
    const double recorrido = avance * ancho;
    if (avanzando) return {-recorrido, ancho - recorrido};
    return {recorrido, recorrido - ancho};
}

DeslizamientoDeNivel::DeslizamientoDeNivel(QWidget* pantalla, Clock& clock, QPixmap saliente, QPixmap entrante,
                                           bool avanzando)
    : QWidget(pantalla),
      clock_(clock),
      saliente_(std::move(saliente)),
      entrante_(std::move(entrante)),
      avanzando_(avanzando),
      inicio_(clock.now()) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(pantalla->rect());
    raise();
    show();
    cuadros_ = clock_.repeating(16, [this] {
        progreso_ = std::clamp(static_cast<double>(clock_.now() - inicio_) / kDuracionMs, 0.0, 1.0);
        update();
        if (progreso_ >= 1.0) {
            cuadros_.cancel();
            deleteLater();
        }
    });
}

void DeslizamientoDeNivel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const auto [saliente, entrante] = bordesDelDeslizamiento(progreso_, avanzando_, width());
    p.drawPixmap(QPointF(saliente, 0), saliente_);
    p.drawPixmap(QPointF(entrante, 0), entrante_);
}

}  // namespace tolvan
