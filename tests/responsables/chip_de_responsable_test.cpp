// The assignee chip: the deeper accent, what the chip shows and announces, the tap, and the
// fill that follows the pointer (at once with animations off, over time with them on).

#include "core/ui/animaciones.h"
#include "core/ui/controles/user_avatar.h"
#include "core/ui/theme/tolvan_colors.h"
#include "features/workspace/presentation/widgets/responsables/chip_de_responsable.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace tolvan;

namespace {

// A widget shown with a palette whose accent is `acento`.
std::unique_ptr<QWidget> conAcento(const QColor& acento) {
    // A copy, because light() hands out a shared palette that the other tests also read.
    TolvanColors c = TolvanColors::light();
    c.acento = acento;
    auto w = std::make_unique<QWidget>();
    // The palette travels as a dynamic property of the widget. The chip tests set it on the parent
    // and expect the child chip to paint with it.
    w->setProperty(TolvanColorsX::kPropiedad, QVariant::fromValue(c));
    return w;
}

struct CasoDeAcento {
    const char* nombre;
    QColor acento;
    QColor esperado;  // worked out by hand from HSL
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in failures
// instead of the raw bytes of the struct.
void PrintTo(const CasoDeAcento& c, std::ostream* os) { *os << c.nombre; }

class AcentoMasProfundo : public ::testing::TestWithParam<CasoDeAcento> {};

TEST_P(AcentoMasProfundo, BajaLaLuzOchoCentesimasSinTocarTonoSaturacionNiOpacidad) {
    const CasoDeAcento& caso = GetParam();
    auto w = conAcento(caso.acento);
    const QColor r = _accentMasProfundo(w.get());
    // One step of slack per channel absorbs the rounding between HSL and 8-bit RGB; the alpha must
    // match exactly.
    EXPECT_NEAR(r.red(), caso.esperado.red(), 1);
    EXPECT_NEAR(r.green(), caso.esperado.green(), 1);
    EXPECT_NEAR(r.blue(), caso.esperado.blue(), 1);
    EXPECT_EQ(r.alpha(), caso.esperado.alpha());
    const QColor antes = caso.acento.toHsl();
    // The slack of 0.004 is about one step of 255. The clamp covers accents with less than 0.08 of
    // lightness to lose.
    EXPECT_NEAR(r.lightnessF(), std::max(0.0f, antes.lightnessF() - 0.08f), 0.004);
    // Black and greys have no meaningful hue or saturation, so the results for the white and
    // near-black cases skip these two checks.
    if (r.lightnessF() > 0.01f && r.hslSaturationF() > 0.01f) {
        EXPECT_NEAR(r.hslHueF(), antes.hslHueF(), 0.004);
        EXPECT_NEAR(r.hslSaturationF(), antes.hslSaturationF(), 0.01);
    }
}

// The expected values follow from the HSL formulas. For the blue, lightness 0.42 and saturation
// 0.6 give a highest channel of 0.42 × 1.6 = 0.672, or 171, and a lowest of 0.42 × 0.4 = 0.168, or
// 43. For the red, 0.84 × 255 gives 214; for white, 0.92 × 255 gives 235.
INSTANTIATE_TEST_SUITE_P(Casos, AcentoMasProfundo,
                         ::testing::Values(
                             // hsl(220°, 60 %, 50 %) → 42 %.
                             CasoDeAcento{"azul", QColor(0x33, 0x66, 0xCC), QColor(43, 86, 171)},
                             // Pure red at half opacity: the opacity stays.
                             CasoDeAcento{"rojo_translucido", QColor(255, 0, 0, 128), QColor(214, 0, 0, 128)},
                             // White has no hue: a light grey.
                             CasoDeAcento{"blanco", QColor(255, 255, 255), QColor(235, 235, 235)},
                             // Lightness 0.049: clamped at 0, black with the same opacity.
                             CasoDeAcento{"casi_negro", QColor(20, 10, 5, 200), QColor(0, 0, 0, 200)},
                             // Lightness exactly 0.08 reaches 0.
                             CasoDeAcento{"luz_justa", QColor::fromHslF(0.3f, 0.5f, 0.08f), QColor(0, 0, 0)}),
                         [](const ::testing::TestParamInfo<CasoDeAcento>& i) { return std::string(i.param.nombre); });

// The parameterized cases run under the prefix Casos/, so this plain test can share their suite
// name without a clash.
TEST(AcentoMasProfundo, EnLosTresTemasEsMasOscuroQueElAcento) {
    for (const TolvanColors* tema : {&TolvanColors::light(), &TolvanColors::dark(), &TolvanColors::highContrast()}) {
        auto w = std::make_unique<QWidget>();
        w->setProperty(TolvanColorsX::kPropiedad, QVariant::fromValue(*tema));
        const QColor r = _accentMasProfundo(w.get());
        // This needs every theme's accent to have some lightness: a black one could not get darker
        // and would fail here.
        EXPECT_NE(r.rgba(), tema->acento.rgba());
        EXPECT_NEAR(r.lightnessF(), std::max(0.0f, tema->acento.lightnessF() - 0.08f), 0.004);
    }
}

// The name is UTF-8 text and doubles as the chip's input. A photo may be missing in two ways, as
// no value or as an empty string, and both must lead to the letter.
struct CasoDeChip {
    const char* nombre;
    std::optional<QString> foto;
    QString letra;  // empty: the photo's avatar shows instead
    QString anunciado;
};

class QueMuestraElChip : public ::testing::TestWithParam<CasoDeChip> {};

TEST_P(QueMuestraElChip, LetraAvatarYNombreAccesible) {
    const CasoDeChip& caso = GetParam();
    HoverAssigneeChip chip(QString::fromUtf8(caso.nombre), caso.foto, [] {});
    EXPECT_EQ(chip.letraDelCirculo(), caso.letra);
    // Letter and avatar exclude each other: an empty expected letter demands an avatar, and any
    // other letter demands that there be none.
    EXPECT_EQ(chip.avatar() != nullptr, caso.letra.isEmpty());
    if (chip.avatar()) {
        EXPECT_EQ(chip.avatar()->datos().imageUrl, caso.foto);
    }
    EXPECT_EQ(chip.accessibleName(), caso.anunciado);
    // One button: no inner text is announced on its own.
    EXPECT_TRUE(chip.findChildren<QAbstractButton*>().isEmpty());
    EXPECT_GE(chip.sizeHint().height(), 44);
}

// The blank name shows "?" but is announced with its three spaces kept, and "ana Paz" shows a
// lowercase "a": the circle takes the letter as written. The photo case compares the stored
// address only, so no image has to load.
INSTANTIATE_TEST_SUITE_P(
    Casos, QueMuestraElChip,
    ::testing::Values(CasoDeChip{"", std::nullopt, QStringLiteral("?"), QStringLiteral("Quitar a ")},
                      CasoDeChip{"   ", QString(), QStringLiteral("?"), QStringLiteral("Quitar a    ")},
                      CasoDeChip{"ana Paz", std::nullopt, QStringLiteral("a"), QStringLiteral("Quitar a ana Paz")},
                      // An empty address is no photo.
                      CasoDeChip{"Ñandú", QString(), QStringLiteral("Ñ"), QStringLiteral("Quitar a Ñandú")},
                      CasoDeChip{"Beto", QStringLiteral("http://127.0.0.1:9/uploads/b.png"), QString(),
                                 QStringLiteral("Quitar a Beto")}));

// Returns in silence when the time runs out, so the caller must check the condition again. qWait
// keeps the event loop running, which lets animations advance meanwhile.
void esperarHasta(const std::function<bool()>& listo, int ms) {
    QElapsedTimer t;
    t.start();
    while (!listo() && t.elapsed() < ms) QTest::qWait(5);
}

// The chip's fill as painted, at the pill's left end (clear of the circle and the name).
QColor rellenoPintado(HoverAssigneeChip& chip) {
    const QImage img = chip.grab().toImage();
    const QRectF p = chip.pildora();
    // The pill is measured in logical pixels and the grabbed image in device pixels: at a ratio of
    // 2, a point 5 from the left is read at column 10.
    const double escala = img.devicePixelRatio();
    return img.pixelColor(QPoint(static_cast<int>((p.left() + 5) * escala), static_cast<int>(p.center().y() * escala)));
}

TEST(ChipDeResponsable, TocarloCorreLaAccionYaAunFueraDeLaPildora) {
    int toques = 0;
    HoverAssigneeChip chip(QStringLiteral("Ana"), std::nullopt, [&toques] { ++toques; });
    chip.resize(chip.sizeHint());
    chip.show();
    QTest::mouseClick(&chip, Qt::LeftButton, {}, chip.pildora().center().toPoint());
    EXPECT_EQ(toques, 1);
    // The band above the pill is part of the target.
    ASSERT_GT(chip.pildora().top(), 2);
    // With the pill's top below 2, as asserted above, a click at height 1 lands inside the widget
    // but outside the pill.
    QTest::mouseClick(&chip, Qt::LeftButton, {}, QPoint(chip.width() / 2, 1));
    EXPECT_EQ(toques, 2);
    chip.setFocus();
    // The space bar has to run the same action as a click, so the chip stays usable without a
    // mouse.
    QTest::keyClick(&chip, Qt::Key_Space);
    EXPECT_EQ(toques, 3);
    EXPECT_EQ(chip.cursor().shape(), Qt::PointingHandCursor);
}

TEST(ChipDeResponsable, ConElPunteroEncimaElRellenoSeHaceMasProfundoYVuelveAlSalir) {
    auto fondo = conAcento(QColor(0x33, 0x66, 0xCC));
    // The parent owns the chip and deletes it, so the test must not.
    auto* chip = new HoverAssigneeChip(
        QStringLiteral("Ana"), std::nullopt, [] {}, fondo.get());
    chip->resize(chip->sizeHint());
    fondo->show();
    const QColor acento(0x33, 0x66, 0xCC);
    const QColor profundo = _accentMasProfundo(chip);
    EXPECT_FALSE(chip->hovered());
    EXPECT_EQ(chip->relleno().rgba(), acento.rgba());
    EXPECT_EQ(rellenoPintado(*chip).rgba(), acento.rgba());

    // The event is built by hand and delivered synchronously, so the result does not depend on
    // where the real pointer is. Checking the fill straight after it relies on animations being
    // off.
    QEnterEvent entrar(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(chip, &entrar);
    EXPECT_TRUE(chip->hovered());
    EXPECT_EQ(chip->relleno().rgba(), profundo.rgba());
    EXPECT_EQ(rellenoPintado(*chip).rgb(), profundo.rgb());

    QEvent salir(QEvent::Leave);
    QApplication::sendEvent(chip, &salir);
    EXPECT_FALSE(chip->hovered());
    EXPECT_EQ(chip->relleno().rgba(), acento.rgba());
    EXPECT_EQ(rellenoPintado(*chip).rgba(), acento.rgba());
}

TEST(ChipDeResponsable, ConAnimacionesElRellenoLlegaEnUnMomentoNoDeGolpe) {
    // This switch outlives the test, so it is set back at the end. The checks are EXPECTs, which
    // do not return on failure, so that reset is still reached when one fails.
    setAnimacionesActivas(true);
    auto fondo = conAcento(QColor(0x33, 0x66, 0xCC));
    auto* chip = new HoverAssigneeChip(
        QStringLiteral("Ana"), std::nullopt, [] {}, fondo.get());
    fondo->show();
    const QColor profundo = _accentMasProfundo(chip);
    QElapsedTimer reloj;
    // Started before the event, so the time measured covers the whole change of fill.
    reloj.start();
    QEnterEvent entrar(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(chip, &entrar);
    EXPECT_NE(chip->relleno().rgba(), profundo.rgba());
    esperarHasta([&] { return chip->relleno().rgba() == profundo.rgba(); }, 2000);
    // Tells a finished change from a wait that ran out of time.
    EXPECT_EQ(chip->relleno().rgba(), profundo.rgba());
    // Only a lower bound: a slow machine lengthens the measured time and cannot break this check.
    EXPECT_GE(reloj.elapsed(), 120);
    restablecerAnimaciones();
    setAnimacionesActivas(false);
}

}  // namespace
