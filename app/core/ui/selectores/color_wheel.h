#pragma once

// A circular colour picker: hue around the wheel (growing clockwise from the positive x axis),
// saturation from the centre out. Brightness is chosen elsewhere; the wheel only shows it as a
// darkening and keeps it. Its geometry is pure (`positionOf`, `colorAt`, `girar`), so that the
// painting and the pointer share one rule.

#include <QColor>
#include <QMetaType>
#include <QPointF>
#include <QWidget>

class QPainter;

namespace tolvan {

// A colour as hue (degrees, 0 ≤ h < 360), saturation and value (0 to 1), always opaque. The
// hue of a grey is kept, so that a wheel showing it does not jump.
struct ColorHsv {
    double h = 0;
    double s = 0;
    double v = 1;

    QColor color() const;
    // The colour in this form; a grey (saturation 0) takes `tonoDeGris` as its hue.
    static ColorHsv de(const QColor& color, double tonoDeGris = 0);
    bool operator==(const ColorHsv&) const = default;
};

class ColorWheel : public QWidget {
    Q_OBJECT
public:
    // Room left around the wheel for the knob.
    static constexpr double kMargen = 12;
    // Turn of the hue per keyboard (or accessibility) step.
    static constexpr double kPasoDeTono = 15;

    explicit ColorWheel(QWidget* parent = nullptr);

    ColorHsv value() const { return value_; }
    void setValue(const ColorHsv& value);

    // The wheel's radius in a square of side `lado`.
    static double radioDeRueda(double lado) { return lado / 2 - kMargen; }
    // The knob's centre for `color` in a square of side `lado`.
    static QPointF positionOf(const ColorHsv& color, double lado);
    // The colour picked at `punto` of a square of side `lado`: the point's angle and distance
    // (saturation 1 beyond the rim); at the very centre the current hue stays. The value is
    // the current one.
    static ColorHsv colorAt(const QPointF& punto, double lado, const ColorHsv& actual);
    // The colour with its hue turned by `grados` (either sign), brought into 0..360.
    static ColorHsv girar(const ColorHsv& color, double grados);

    QSize sizeHint() const override { return {232, 232}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int ancho) const override { return ancho; }

Q_SIGNALS:
    // A pick on the wheel (pointer down, every move, a keyboard step).
    void onChanged(tolvan::ColorHsv color);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    double lado() const;
    QPointF origen() const;
    void elegir(const QPointF& punto);

    ColorHsv value_;
};

// Paints the wheel for `color` in the square `lado` at the painter's origin (used by the widget
// and by its tests): hue disc, white towards the centre, dark ink for a value below 1, the
// outline and the knob.
void pintarRuedaDeColor(QPainter& p, double lado, const ColorHsv& color, const QColor& contorno);

}  // namespace tolvan

Q_DECLARE_METATYPE(tolvan::ColorHsv)
