// The colour texts ("#RRGGBB" both ways) and the colour wheel: its geometry (knob position,
// the colour picked at a point, hue steps) and what it paints (hues clockwise from the right,
// the darkening of a low value, the knob in the colour itself).

#include "core/ui/colores/color_de_equipo.h"
#include "core/ui/selectores/color_wheel.h"

#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace tolvan::test {
namespace {

// The alpha of 128 in the second case leaves no trace in the text, and small channels are padded
// to two digits: a blue of 5 is written as "05".
TEST(TextoDeColor, ColorToHexEnMayusculasYSinAlfa) {
    struct Caso {
        QColor color;
        const char* esperado;
    } const casos[] = {
        {QColor(255, 0, 0), "#FF0000"},        {QColor(16, 32, 48, 128), "#102030"}, {QColor(0, 0, 0), "#000000"},
        {QColor(0xA1, 0xB2, 0xC3), "#A1B2C3"}, {QColor(0, 0, 5), "#000005"},
    };
    for (const Caso& c : casos) EXPECT_EQ(colorToHex(c.color), QLatin1String(c.esperado)) << c.esperado;
}

// Surrounding spaces and either letter case are accepted. The short "#abc" and the eight-digit
// form are refused, although QColor can parse both by itself. An accepted colour is fully opaque,
// hence the FF at the front of the expected values.
TEST(TextoDeColor, ColorFromHexSoloAceptaNumeralYSeisDigitos) {
    struct Caso {
        const char* texto;
        std::optional<QRgb> esperado;
    } const casos[] = {
        {"  #a1b2c3 ", 0xFFA1B2C3u}, {"#A1B2C3", 0xFFA1B2C3u},    {"#53f745", 0xFF53F745u},  {"a1b2c3", std::nullopt},
        {"#abc", std::nullopt},      {"#A1B2C3FF", std::nullopt}, {"#GGGGGG", std::nullopt}, {"", std::nullopt},
    };
    for (const Caso& c : casos) {
        const std::optional<QColor> color = colorFromHex(QString::fromLatin1(c.texto));
        // Stops the test on a mismatch, so the expected value is dereferenced below only when it
        // exists.
        ASSERT_EQ(color.has_value(), c.esperado.has_value()) << c.texto;
        if (color) {
            EXPECT_EQ(color->rgba(), *c.esperado) << c.texto;
        }
    }
    // Read back what was written.
    EXPECT_EQ(colorToHex(*colorFromHex(QStringLiteral("#0a0B0c"))), QStringLiteral("#0A0B0C"));
}

// A grey has no hue of its own, so the hue passed as second argument is kept: 200 stays 200 with
// saturation 0, and the value is 128 / 255, about 0.502. A real colour ignores that argument, and
// green gives 120.
TEST(ColorHsv, UnGrisConservaElTonoQueSeLeDa) {
    const ColorHsv gris = ColorHsv::de(QColor(0x80, 0x80, 0x80), 200);
    EXPECT_DOUBLE_EQ(gris.h, 200);
    EXPECT_DOUBLE_EQ(gris.s, 0);
    EXPECT_NEAR(gris.v, 0x80 / 255.0, 1e-3);
    const ColorHsv verde = ColorHsv::de(QColor(0, 255, 0), 200);
    EXPECT_NEAR(verde.h, 120, 0.1);
    EXPECT_EQ(verde.color().rgb(), QColor(0, 255, 0).rgb());
}

// With a side of 232 the centre lies at 116 on both axes, and the radius is 116 less the margin.
constexpr double kLado = 232;
constexpr double kCentro = kLado / 2;
constexpr double kRadio = kLado / 2 - ColorWheel::kMargen;

TEST(GeometriaDeLaRueda, ElColorDeUnPuntoPorAnguloYDistancia) {
    // Supplies what a point cannot tell: the value, which is carried over in every case, and the
    // hue to keep when the point is too close to the centre to have a direction.
    const ColorHsv actual{77, 0.4, 0.6};
    struct Caso {
        const char* que;
        QPointF punto;
        double h;
        double s;
    } const casos[] = {
        {"el centro exacto conserva el tono", {kCentro, kCentro}, 77, 0},
        {"a menos de medio punto del centro tambien",
         {kCentro + 0.3, kCentro + 0.2},
         77,
         std::hypot(0.3, 0.2) / kRadio},
        {"a la derecha en el borde: rojo", {kCentro + kRadio, kCentro}, 0, 1},
        {"abajo: 90 grados (el angulo crece en sentido horario)", {kCentro, kCentro + kRadio / 2}, 90, 0.5},
        {"arriba: 270", {kCentro, kCentro - kRadio}, 270, 1},
        {"a la izquierda: 180", {kCentro - kRadio / 4, kCentro}, 180, 0.25},
        {"fuera de la rueda satura del todo", {kCentro + 2 * kRadio, kCentro}, 0, 1},
        {"fuera del cuadrado tambien", {-50, kCentro}, 180, 1},
    };
    // Screen y grows downwards, so angles grow clockwise and a point straight below the centre is
    // at 90 degrees. Near the centre, (0.3, 0.2) is about 0.36 away: the hue stays 77, but the
    // saturation is already 0.36 / kRadio and not 0. At x = -50 the distance is 166, more than the
    // radius, so the saturation is held at 1 while the angle still gives 180.
    for (const Caso& c : casos) {
        const ColorHsv elegido = ColorWheel::colorAt(c.punto, kLado, actual);
        EXPECT_NEAR(elegido.h, c.h, 1e-6) << c.que;
        EXPECT_NEAR(elegido.s, c.s, 1e-6) << c.que;
        EXPECT_DOUBLE_EQ(elegido.v, 0.6) << c.que;
    }
}

TEST(GeometriaDeLaRueda, LaPerillaVuelveAlColorQueMuestra) {
    const ColorHsv colores[] = {{0, 1, 1}, {45, 0.3, 0.5}, {135, 0.8, 1}, {225, 0.55, 0.2}, {315, 1, 0.9}};
    for (const ColorHsv& c : colores) {
        const QPointF perilla = ColorWheel::positionOf(c, kLado);
        const double distancia = std::hypot(perilla.x() - kCentro, perilla.y() - kCentro);
        EXPECT_NEAR(distancia, kRadio * c.s, 1e-9) << c.h;
        // The colour passed as current has hue 0 and saturation 0, so a hue such as 135 can only
        // have been recovered from the knob's position.
        const ColorHsv vuelta = ColorWheel::colorAt(perilla, kLado, {0, 0, c.v});
        EXPECT_NEAR(vuelta.h, c.h, 1e-6);
        EXPECT_NEAR(vuelta.s, c.s, 1e-9);
    }
    // Saturation 0 puts the knob at the centre whatever the hue.
    EXPECT_EQ(ColorWheel::positionOf({200, 0, 1}, kLado), QPointF(kCentro, kCentro));
}

// Results stay in the range from 0 up to but not including 360: 350 + 15 = 365 becomes 5, 5 - 15 =
// -10 becomes 350, and 345 + 15 gives 0 rather than 360.
TEST(GeometriaDeLaRueda, LosPasosDeTonoDanLaVuelta) {
    struct Caso {
        double h;
        double grados;
        double esperado;
    } const casos[] = {{350, 15, 5}, {5, -15, 350}, {0, -15, 345}, {100, 15, 115}, {345, 15, 0}};
    for (const Caso& c : casos)
        EXPECT_NEAR(ColorWheel::girar({c.h, 0.5, 0.7}, c.grados).h, c.esperado, 1e-9) << c.h << " " << c.grados;
}

// Paints the wheel off screen. A new QImage has undefined contents, so it is cleared first; the
// check for an untouched corner depends on that. The painter is ended before the image is handed
// back.
QImage pintada(const ColorHsv& color) {
    QImage imagen(static_cast<int>(kLado), static_cast<int>(kLado), QImage::Format_ARGB32_Premultiplied);
    imagen.fill(Qt::transparent);
    QPainter p(&imagen);
    pintarRuedaDeColor(p, kLado, color, QColor(0x80, 0x80, 0x80));
    p.end();
    return imagen;
}

// Measures along the shorter way round the circle. For 359 and 1 the plain difference is 358, and
// the result is min(358, 2) = 2. The sample at angle 0 needs this, since its pixel may read
// slightly below 360.
double distanciaDeTono(double a, double b) {
    const double d = std::fabs(a - b);
    return std::min(d, 360 - d);
}

TEST(PinturaDeLaRueda, LosTonosCorrenEnSentidoHorarioDesdeLaDerecha) {
    // The knob sits at the centre (saturation 0), away from the points looked at.
    const QImage imagen = pintada({0, 0, 1});
    for (const double angulo : {0.0, 60.0, 90.0, 150.0, 200.0, 270.0, 320.0}) {
        const double rad = angulo * std::numbers::pi / 180;
        // Samples at 92 % of the radius, where the colour is strong but the point is still inside
        // the rim. Rounding to whole pixels shifts the angle a little, which the tolerance of 8
        // degrees absorbs.
        const QPoint punto(qRound(kCentro + std::cos(rad) * kRadio * 0.92),
                           qRound(kCentro + std::sin(rad) * kRadio * 0.92));
        const QColor pixel = imagen.pixelColor(punto);
        EXPECT_LT(distanciaDeTono(pixel.hsvHueF() * 360, angulo), 8) << angulo;
        EXPECT_GT(pixel.hsvSaturationF(), 0.7) << angulo;
    }
    // White at the centre, outside the wheel nothing.
    const QColor centro = imagen.pixelColor(QPoint(static_cast<int>(kCentro) + 20, static_cast<int>(kCentro)));
    // The sample lies 20 pixels to the right of the centre to avoid the knob, so a slight tint is
    // allowed instead of pure white.
    EXPECT_LT(centro.hsvSaturationF(), 0.35);
    EXPECT_EQ(imagen.pixelColor(2, 2).alpha(), 0);
}

TEST(PinturaDeLaRueda, UnValorBajoOscureceElDiscoYLaPerillaMuestraElColor) {
    // Saturation 1 puts the knob on the rim and leaves the centre uncovered for the first check.
    const ColorHsv color{120, 1, 0.25};
    const QImage imagen = pintada(color);
    // At the centre: white under the dark ink #14200F at 75 %.
    const QColor centro = imagen.pixelColor(QPoint(static_cast<int>(kCentro), static_cast<int>(kCentro)));
    // The ink's opacity is 1 - 0.25 = 0.75, so red is 63.75 + 0.75 * 20 = 78.75. In the same way
    // green is 87.75 and blue 75, each with a margin of 4 for rounding.
    EXPECT_NEAR(centro.red(), 0.25 * 255 + 0.75 * 0x14, 4);
    EXPECT_NEAR(centro.green(), 0.25 * 255 + 0.75 * 0x20, 4);
    EXPECT_NEAR(centro.blue(), 0.25 * 255 + 0.75 * 0x0F, 4);
    // The knob's middle is the colour itself, not darkened again.
    const QPointF perilla = ColorWheel::positionOf(color, kLado);
    EXPECT_EQ(imagen.pixelColor(perilla.toPoint()).rgb(), color.color().rgb());
}

TEST(RuedaDeColores, ElPunteroYElTecladoAvisanElColorNuevo) {
    // The spy stores signal arguments as QVariant, so the type is registered before the spy is
    // created.
    qRegisterMetaType<ColorHsv>();
    ColorWheel rueda;
    rueda.resize(static_cast<int>(kLado), static_cast<int>(kLado));
    rueda.setValue({10, 0.5, 0.4});
    rueda.show();
    QSignalSpy cambios(&rueda, &ColorWheel::onChanged);
    QTest::mousePress(&rueda, Qt::LeftButton, {},
                      QPoint(static_cast<int>(kCentro), static_cast<int>(kCentro + kRadio)));
    ASSERT_EQ(cambios.count(), 1);
    ColorHsv elegido = cambios.at(0).at(0).value<ColorHsv>();
    // The press is straight below the centre at the full radius, hence hue 90 and saturation 1.
    // The value 0.4 is the one set earlier, as a press chooses only hue and saturation.
    EXPECT_NEAR(elegido.h, 90, 0.5);
    EXPECT_NEAR(elegido.s, 1, 1e-6);
    EXPECT_DOUBLE_EQ(elegido.v, 0.4);
    // The wheel shows what its holder gives it; a key turns that by one step.
    QTest::mouseRelease(&rueda, Qt::LeftButton);
    QTest::keyClick(&rueda, Qt::Key_Left);
    ASSERT_EQ(cambios.count(), 2);
    // The key starts from the hue 10 that was set, not from the 90 that was picked: 10 - 15 = -5,
    // which wraps to 355. The count of 2 also shows that releasing the button announced nothing.
    EXPECT_NEAR(cambios.at(1).at(0).value<ColorHsv>().h, 355, 1e-9);
}

}  // namespace
}  // namespace tolvan::test
