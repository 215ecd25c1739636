/*
 * Draws the two signs of a running recording: bars for the input levels and a blinking dot. The
 * bar geometry is a plain function that the waveform calls on each paint with its current size, so
 * a resize needs no stored layout. The dot ties its animation to being visible, creating it on
 * show and deleting it on hide.
 */
#include "features/workspace/presentation/widgets/composer/onda_en_vivo.h"

#include "core/ui/animaciones.h"
#include "core/ui/theme/tolvan_colors.h"

#include <QEasingCurve>
#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace tolvan {

// At width 23 with 10 levels, 4 bars fit, levels 6 to 9 are used, and x runs 3, 8, 13, 18. With
// fewer levels than fit, the free space stays on the left.
std::vector<QRectF> barrasDeOndaEnVivo(double ancho, double alto, const std::vector<double>& niveles) {
    std::vector<QRectF> barras;
    if (ancho <= 0 || alto <= 0) return barras;
    const size_t cabe = static_cast<size_t>(std::floor(ancho / 5));
    const size_t k = std::min(cabe, niveles.size());
    const size_t desde = niveles.size() - k;
    barras.reserve(k);
    for (size_t i = 0; i < k; ++i) {
        // The lower bound keeps a silent level visible as a short bar.
        const double h = std::clamp(niveles[desde + i], 0.05, 1.0) * alto;
        const double x = ancho - 5.0 * static_cast<double>(k) + 5.0 * static_cast<double>(i);
        barras.emplace_back(x, (alto - h) / 2, 3, h);
    }
    return barras;
}

LiveWaveform::LiveWaveform(QWidget* parent) : QWidget(parent) {
    setFixedHeight(22);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void LiveWaveform::setAmplitudes(std::vector<double> amplitudes) {
    if (amplitudes == amplitudes_) return;
    amplitudes_ = std::move(amplitudes);
    update();
}

void LiveWaveform::setColor(const QColor& color) {
    if (color == color_) return;
    color_ = color;
    update();
}

void LiveWaveform::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // Until a colour is set, the theme's accent is looked up at paint time.
    p.setBrush(color_.isValid() ? color_ : TolvanColorsX::colors(this).acento);
    for (const QRectF& r : barrasDeOndaEnVivo(width(), height(), amplitudes_)) p.drawRoundedRect(r, 1.5, 1.5);
}

PulsingRedDot::PulsingRedDot(QWidget* parent) : QWidget(parent) {
    setFixedSize(8, 8);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void PulsingRedDot::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // With animations off the dot stays at its steady opacity; the second test prevents two
    // animations from driving it at once.
    if (!animacionesActivas() || animacion_) return;
    animacion_ = new QVariantAnimation(this);
    animacion_->setKeyValueAt(0, 0.0);
    animacion_->setKeyValueAt(0.5, 1.0);
    animacion_->setKeyValueAt(1, 0.0);
    animacion_->setDuration(1200);
    // This curve passes through one half at half time, so the peak still falls at 600 ms.
    animacion_->setEasingCurve(QEasingCurve::InOutSine);
    animacion_->setLoopCount(-1);
    connect(animacion_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        opacidad_ = v.toDouble();
        update();
    });
    animacion_->start();
}

void PulsingRedDot::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    delete animacion_;
    animacion_ = nullptr;
    // Back to opaque, so that a later show without animation does not leave a half-faded dot.
    opacidad_ = 1;
}

void PulsingRedDot::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(opacidad_);
    p.setPen(Qt::NoPen);
    p.setBrush(TolvanColorsX::colors(this).rojo);
    p.drawEllipse(rect());
}

}  // namespace tolvan
