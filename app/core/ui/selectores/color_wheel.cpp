/*
 * Paints a hue and saturation wheel and turns pointer, keyboard and accessibility input into
 * picked colours. A pick does not change the shown value: it goes out through onChanged, and the
 * owner has to call setValue for the knob to move and for the next key step to start from the new
 * colour. Painting and picking share the same static geometry, worked out in a square that origen
 * centres in the widget.
 */
#include "core/ui/selectores/color_wheel.h"

#include "core/ui/colores/color_de_equipo.h"
#include "core/ui/theme/tolvan_colors.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QConicalGradient>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tolvan {

namespace {

const QColor kTintaOscura(0x14, 0x20, 0x0F);

// fmod keeps the sign of its input, so a negative rest gets one more turn: -15 becomes 345, and
// 375 becomes 15.
double enVuelta(double grados) {
    const double h = std::fmod(grados, 360.0);
    return h < 0 ? h + 360.0 : h;
}

// What assistive technology reads of the wheel: its name and hint, the colour's code as its
// value, and a hue step either way as its increase and decrease actions.
class AccesoDeRueda : public QAccessibleWidget {
public:
    explicit AccesoDeRueda(ColorWheel* rueda) : QAccessibleWidget(rueda, QAccessible::Dial) {}

    QString text(QAccessible::Text t) const override {
        // Only the value is answered here; the name and the hint come from the base class, which
        // reads what the wheel's constructor set.
        if (t == QAccessible::Value) return colorToHex(rueda()->value().color());
        return QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override { return {increaseAction(), decreaseAction()}; }
    void doAction(const QString& accion) override {
        if (accion == increaseAction())
            Q_EMIT rueda()->onChanged(ColorWheel::girar(rueda()->value(), ColorWheel::kPasoDeTono));
        if (accion == decreaseAction())
            Q_EMIT rueda()->onChanged(ColorWheel::girar(rueda()->value(), -ColorWheel::kPasoDeTono));
    }

private:
    ColorWheel* rueda() const { return static_cast<ColorWheel*>(widget()); }
};

QAccessibleInterface* accesoDeRueda(const QString& clase, QObject* objeto) {
    // Qt asks the factory about objects of other classes too; a null answer leaves those to the
    // other factories.
    if (clase != QLatin1String("tolvan::ColorWheel")) return nullptr;
    auto* rueda = qobject_cast<ColorWheel*>(objeto);
    return rueda ? new AccesoDeRueda(rueda) : nullptr;
}

}  // namespace

// fromHsvF accepts only 0 to 1, so the hue is wrapped and the rest clamped on the way out. The
// stored fields keep their values.
QColor ColorHsv::color() const {
    return QColor::fromHsvF(static_cast<float>(enVuelta(h) / 360.0), static_cast<float>(std::clamp(s, 0.0, 1.0)),
                            static_cast<float>(std::clamp(v, 0.0, 1.0)));
}

ColorHsv ColorHsv::de(const QColor& color, double tonoDeGris) {
    const QColor hsv = color.toHsv();
    float h = 0;
    float s = 0;
    float v = 0;
    hsv.getHsvF(&h, &s, &v);
    // Qt gives a grey the hue -1.
    const double tono = (s <= 0 || h < 0) ? tonoDeGris : h * 360.0;
    return {enVuelta(tono), static_cast<double>(s), static_cast<double>(v)};
}

ColorWheel::ColorWheel(QWidget* parent) : QWidget(parent) {
    setAccessibleName(QStringLiteral("Ruleta de colores"));
    setAccessibleDescription(QStringLiteral("Tocá o arrastrá para elegir un color"));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::CrossCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // The static runs the installation once, with the first wheel, and not again for each new one.
    static const bool instalada = [] {
        QAccessible::installFactory(accesoDeRueda);
        return true;
    }();
    Q_UNUSED(instalada);
}

void ColorWheel::setValue(const ColorHsv& value) {
    // An equal value causes no repaint and no announcement. Since this method does not emit
    // onChanged, an owner can call it from that signal's handler without a loop.
    if (value == value_) return;
    value_ = value;
    update();
    if (QAccessible::isActive()) {
        QAccessibleValueChangeEvent cambio(this, colorToHex(value_.color()));
        QAccessible::updateAccessibility(&cambio);
    }
}

QPointF ColorWheel::positionOf(const ColorHsv& color, double lado) {
    const double radio = radioDeRueda(lado) * std::clamp(color.s, 0.0, 1.0);
    // Screen y grows downwards, so growing angles turn clockwise. In a side of 232 the radius is
    // 104, and hue 90 with saturation 0.5 lands at (116, 168).
    const double angulo = color.h * std::numbers::pi / 180.0;
    return {lado / 2 + std::cos(angulo) * radio, lado / 2 + std::sin(angulo) * radio};
}

ColorHsv ColorWheel::colorAt(const QPointF& punto, double lado, const ColorHsv& actual) {
    const QPointF d = punto - QPointF(lado / 2, lado / 2);
    const double r = std::hypot(d.x(), d.y());
    const double radio = radioDeRueda(lado);
    ColorHsv elegido = actual;
    // A side of 24 or less leaves no radius, and the saturation becomes 0 instead of dividing by
    // it.
    elegido.s = radio > 0 ? std::clamp(r / radio, 0.0, 1.0) : 0.0;
    // Closer than half a pixel to the centre the angle means nothing, so the hue stays. In a side
    // of 232 the point (116, 64) is 52 straight up: atan2 gives -90, so hue 270 and saturation
    // 0.5.
    if (r >= 0.5) elegido.h = enVuelta(std::atan2(d.y(), d.x()) * 180.0 / std::numbers::pi + 360.0);
    return elegido;
}

ColorHsv ColorWheel::girar(const ColorHsv& color, double grados) {
    ColorHsv girado = color;
    girado.h = enVuelta(color.h + grados);
    return girado;
}

void pintarRuedaDeColor(QPainter& p, double lado, const ColorHsv& color, const QColor& contorno) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c(lado / 2, lado / 2);
    const double radio = ColorWheel::radioDeRueda(lado);
    if (radio > 0) {
        // Qt's conical gradient runs counter-clockwise on screen; the hues run clockwise.
        QConicalGradient tonos(c, 0);
        // Seven stops run the hues backwards, so stop 1 is hue 300 and stop 5 is hue 60. The first
        // and last are both hue 0, which closes the circle without a seam.
        for (int i = 0; i <= 6; ++i)
            tonos.setColorAt(i / 6.0, QColor::fromHsvF(static_cast<float>(i == 0 ? 0 : (6 - i) / 6.0), 1, 1));
        p.setPen(Qt::NoPen);
        p.setBrush(tonos);
        p.drawEllipse(c, radio, radio);
        QRadialGradient blanco(c, radio);
        blanco.setColorAt(0, QColor(255, 255, 255, 255));
        blanco.setColorAt(1, QColor(255, 255, 255, 0));
        p.setBrush(blanco);
        p.drawEllipse(c, radio, radio);
        if (color.v < 1) {
            QColor oscuro = kTintaOscura;
            // The ink covers what the brightness lacks: a value of 0.75 gives it an alpha of 0.25.
            oscuro.setAlphaF(static_cast<float>(1 - std::clamp(color.v, 0.0, 1.0)));
            p.setBrush(oscuro);
            p.drawEllipse(c, radio, radio);
        }
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(contorno, 1));
        p.drawEllipse(c, radio, radio);
    }
    const QPointF perilla = ColorWheel::positionOf(color, lado);
    QColor sombra = kTintaOscura;
    sombra.setAlphaF(0.35f);
    p.setPen(Qt::NoPen);
    p.setBrush(sombra);
    p.drawEllipse(perilla + QPointF(0, 1), 12, 12);
    p.setBrush(Qt::white);
    p.drawEllipse(perilla, 11, 11);
    // The knob is filled with the exact colour, whereas the disc under it reaches its tones by
    // laying white and ink over the hues.
    p.setBrush(color.color());
    p.drawEllipse(perilla, 8, 8);
    p.restore();
}

double ColorWheel::lado() const { return std::min(width(), height()); }

QPointF ColorWheel::origen() const { return {(width() - lado()) / 2, (height() - lado()) / 2}; }

void ColorWheel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // After this shift the painter uses the square's coordinates, the same ones elegir gets by
    // subtracting origen.
    p.translate(origen());
    pintarRuedaDeColor(p, lado(), value_, TolvanColorsX::colors(this).divisor);
    if (hasFocus()) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(TolvanColorsX::colors(this).acento, 2));
        p.setBrush(Qt::NoBrush);
        // The focus ring lies 3 outside the rim, within the margin kept for the knob.
        const double radio = radioDeRueda(lado()) + 3;
        p.drawEllipse(QPointF(lado() / 2, lado() / 2), radio, radio);
    }
}

void ColorWheel::elegir(const QPointF& punto) {
    // Starting from value_ keeps its brightness, and its hue for a pick at the centre.
    const ColorHsv nuevo = colorAt(punto - origen(), lado(), value_);
    Q_EMIT onChanged(nuevo);
}

void ColorWheel::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    // The press grabs the pointer, so a scroll area around does not take the drag.
    event->accept();
    setFocus(Qt::MouseFocusReason);
    elegir(event->position());
}

void ColorWheel::mouseMoveEvent(QMouseEvent* event) {
    // In a move event button() is empty; the buttons held down are in buttons().
    if (!(event->buttons() & Qt::LeftButton)) return QWidget::mouseMoveEvent(event);
    event->accept();
    elegir(event->position());
}

void ColorWheel::keyPressEvent(QKeyEvent* event) {
    double paso = 0;
    if (event->key() == Qt::Key_Right || event->key() == Qt::Key_Up || event->key() == Qt::Key_Plus) paso = kPasoDeTono;
    if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Down || event->key() == Qt::Key_Minus)
        paso = -kPasoDeTono;
    // Zero means the key is not one of the wheel's, and the base class gets the event so that it
    // can travel on to the parent.
    if (paso == 0) return QWidget::keyPressEvent(event);
    event->accept();
    Q_EMIT onChanged(girar(value_, paso));
}

}  // namespace tolvan
