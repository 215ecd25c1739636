#pragma once

// What a running recording shows: the live waveform of the input levels and the pulsing
// red dot.

#include <QColor>
#include <QRectF>
#include <QWidget>

#include <vector>

class QVariantAnimation;

namespace tolvan {

// The bars of the live waveform on a W by H canvas: the newest level at the right edge,
// 3 px bars 5 px apart, as many of the last levels as fit; each bar clamp(level, 0.05, 1)
// of H tall, centred.
std::vector<QRectF> barrasDeOndaEnVivo(double ancho, double alto, const std::vector<double>& niveles);

class LiveWaveform : public QWidget {
    Q_OBJECT
public:
    explicit LiveWaveform(QWidget* parent = nullptr);
    void setAmplitudes(std::vector<double> amplitudes);
    void setColor(const QColor& color);
    const std::vector<double>& amplitudes() const { return amplitudes_; }
    QSize sizeHint() const override { return {120, 22}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<double> amplitudes_;
    QColor color_;
};

// An 8 by 8 red circle whose opacity blinks (600 ms each way) while shown.
class PulsingRedDot : public QWidget {
    Q_OBJECT
public:
    explicit PulsingRedDot(QWidget* parent = nullptr);
    double opacidad() const { return opacidad_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QVariantAnimation* animacion_ = nullptr;
    double opacidad_ = 1;
};

}  // namespace tolvan
