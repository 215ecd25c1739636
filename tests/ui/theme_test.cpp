/*
 * Checks the theme from its colour arithmetic up to the pixels of real widgets. The first tests
 * cover contrast, ink choice, legibility, interpolation, the fixed palettes, the width limits and
 * the lookup of colours from a widget. The next follow a choice from ThemeController and its
 * stored key to AplicadorDeTema, which moves the application's palette there in timed steps driven
 * by a manual clock. The last apply each theme to the application and sample grabbed images of
 * stock controls. The palette, style sheet and colour property belong to the one shared
 * QApplication, so tests that change them put them back at the end or set the theme they need
 * first.
 */
#include "core/clock.h"
#include "core/ui/theme/aplicador_de_tema.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/theme_controller.h"
#include "core/ui/theme/tolvan_colors.h"
#include "support/fixtures.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QListWidget>
#include <QMenu>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QRegion>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

namespace tolvan {
namespace {

// fromRgba keeps the top byte as alpha. The QColor constructor that takes a QRgb makes the colour
// opaque, which would spoil the translucent cases below.
QColor rgb(QRgb v) { return QColor::fromRgba(v); }

// The ratio is (lighter + 0.05) / (darker + 0.05) over relative luminance: white on black gives
// 1.05 / 0.05 = 21, the largest possible, and a colour on itself gives 1.
TEST(Contrast, IsTheWcagRatioAndSymmetric) {
    EXPECT_NEAR(TolvanColors::contrast(Qt::white, Qt::black), 21.0, 1e-9);
    EXPECT_NEAR(TolvanColors::contrast(Qt::black, Qt::white), 21.0, 1e-9);
    EXPECT_NEAR(TolvanColors::contrast(rgb(0xFFA34A0E), rgb(0xFFA34A0E)), 1.0, 1e-9);
    // Alpha plays no part.
    EXPECT_NEAR(TolvanColors::contrast(rgb(0x10FFFFFF), Qt::black), 21.0, 1e-9);
    // Known pair: the light accent on white is above 5.
    const double accentOnWhite = TolvanColors::contrast(rgb(0xFFA34A0E), Qt::white);
    EXPECT_GT(accentOnWhite, 5.0);
    EXPECT_LT(accentOnWhite, 7.0);
}

// The candidates are one dark ink and white. All 256 greys are tried, with the expected ink worked
// out from the two contrasts, so the test holds wherever the crossover lies.
TEST(InkOn, PicksTheBetterInkAndTheDarkOneOnATie) {
    EXPECT_EQ(TolvanColors::inkOn(Qt::white).rgba(), 0xFF14200Fu);
    EXPECT_EQ(TolvanColors::inkOn(Qt::black).rgba(), 0xFFFFFFFFu);
    EXPECT_EQ(TolvanColors::inkOn(rgb(0xFFA34A0E)).rgba(), 0xFFFFFFFFu);
    // Find a grey where both inks contrast (nearly) equally and check the tie rule on
    // the first grey where dark is at least as good.
    for (int g = 0; g < 256; ++g) {
        const QColor grey(g, g, g);
        const double dark = TolvanColors::contrast(rgb(0xFF14200F), grey);
        const double white = TolvanColors::contrast(Qt::white, grey);
        EXPECT_EQ(TolvanColors::inkOn(grey).rgba(), dark >= white ? 0xFF14200Fu : 0xFFFFFFFFu) << "grey " << g;
    }
}

// A colour that already meets the minimum comes back untouched. Its alpha of 0x80 survives, as
// contrast works on the colour channels alone.
TEST(Legible, KeepsAPassingColourWithItsAlpha) {
    const TolvanColors& light = TolvanColors::light();
    const QColor translucentDark = rgb(0x80171D17);
    EXPECT_EQ(light.legible(translucentDark).rgba(), translucentDark.rgba());
}

TEST(Legible, AdjustsTowardsContrastAndComesBackOpaque) {
    const TolvanColors& light = TolvanColors::light();
    const QColor yellow = rgb(0x80FDF52A);  // translucent, poor on white
    // Without a background the colour is measured against superficie, the slot that the check
    // below uses too. An adjusted colour comes back with alpha 255, unlike one that passed as it
    // was.
    const QColor out = light.legible(yellow, std::nullopt, 4.5);
    EXPECT_EQ(out.alpha(), 255);
    EXPECT_GE(TolvanColors::contrast(out, light.superficie), 4.5);
    EXPECT_LT(out.lightnessF(), yellow.lightnessF());  // darkened on a light background

    const TolvanColors& dark = TolvanColors::dark();
    const QColor deepBlue = rgb(0xFF10205A);
    // With the defaults the colour has to reach 3.0 on superficie. On the dark palette this means
    // lightening, the opposite direction to the yellow above.
    const QColor lifted = dark.legible(deepBlue);
    EXPECT_GE(TolvanColors::contrast(lifted, dark.superficie), 3.0);
    EXPECT_GT(lifted.lightnessF(), deepBlue.lightnessF());
}

// Colour and background are equal, so the contrast starts at 1, and 30 lies beyond the maximum of
// 21. No shade can satisfy it, and the result is the palette's own text colour.
TEST(Legible, UnreachableMinimumGivesTheTextSlot) {
    const TolvanColors& dark = TolvanColors::dark();
    EXPECT_EQ(dark.legible(rgb(0xFF777777), rgb(0xFF777777), 30).rgba(), dark.texto.rgba());
}

TEST(Legible, LightensOnABackgroundOfLuminanceHalf) {
    // Find the grey whose luminance is closest to 0.5 from below or equal: at 0.5 and
    // below, the walk lightens.
    QColor mid;
    // Luminance grows with g, so the last match is the nearest from below. By the WCAG formula
    // that is grey 187, at about 0.497; grey 188 is already at about 0.503.
    for (int g = 0; g < 256; ++g) {
        if (TolvanColors::luminance(QColor(g, g, g)) <= 0.5) mid = QColor(g, g, g);
    }
    const TolvanColors& light = TolvanColors::light();
    // The same grey is colour and background, so the contrast is 1 and a move is needed. The
    // minimum is low on purpose: even white reaches just about 1.9 on this grey, so 3 would be out
    // of reach when lightening.
    const QColor out = light.legible(mid, mid, 1.5);
    EXPECT_GT(out.lightnessF(), mid.lightnessF());
    EXPECT_GE(TolvanColors::contrast(out, mid), 1.5);
    // Just above half, the walk darkens.
    QColor above;
    // Counts down, so the last match is the darkest grey above one half, the immediate neighbour
    // of mid. The direction therefore turns between two adjacent greys.
    for (int g = 255; g >= 0; --g) {
        if (TolvanColors::luminance(QColor(g, g, g)) > 0.5) above = QColor(g, g, g);
    }
    EXPECT_LT(light.legible(above, above, 1.5).lightnessF(), above.lightnessF());
}

// The optional slots exist in high contrast and not in dark. When one side lacks a slot, the
// colour of the other side is kept and its alpha is scaled, so that it fades in or out.
TEST(Lerp, InterpolatesChannelsAndFadesMissingSlots) {
    const TolvanColors& dark = TolvanColors::dark();
    const TolvanColors& hc = TolvanColors::highContrast();
    const TolvanColors start = dark.lerp(hc, 0);
    EXPECT_EQ(start.fondo.rgba(), dark.fondo.rgba());
    EXPECT_EQ(start.peligro.rgba(), dark.peligro.rgba());
    ASSERT_TRUE(start.bordePropio.has_value());  // fading in from nothing: transparent
    EXPECT_EQ(start.bordePropio->alpha(), 0);
    // The far end has to equal the target in every slot, optional ones included, or an animation
    // would finish on a palette that is nearly but not quite the chosen one.
    EXPECT_EQ(dark.lerp(hc, 1), hc);
    const TolvanColors half = dark.lerp(hc, 0.5);
    // Halves round up: 23 / 2 = 11.5 gives 12 and 29 / 2 = 14.5 gives 15.
    EXPECT_EQ(half.fondo.rgba(), QColor(12, 15, 12).rgba());  // (0x17+0)/2, (0x1D+0)/2
    ASSERT_TRUE(half.bordePropio.has_value());
    EXPECT_EQ(half.bordePropio->rgb(), hc.bordePropio->rgb());
    // The slot's full alpha is 0x73 = 115, so halfway it is 57.5, rounded to 58.
    EXPECT_EQ(half.bordePropio->alpha(), qRound(0x73 * 0.5));
    // The reverse direction: a slot that the target lacks fades out. At 0.25 three quarters of the
    // alpha remain, 255 x 0.75 = 191.25, rounded to 191.
    const TolvanColors back = hc.lerp(dark, 0.25);
    ASSERT_TRUE(back.fondoDeChatLiso.has_value());
    EXPECT_EQ(back.fondoDeChatLiso->alpha(), qRound(255 * 0.75));
    // A slot that both ends lack stays absent; it does not turn into a transparent colour.
    EXPECT_FALSE(dark.lerp(TolvanColors::light(), 0.5).bordePropio.has_value());
}

// Callers can tell high contrast by the presence of the optional slots, so the two ordinary
// palettes must leave them empty. The six named colours must be identical in all three.
TEST(Palettes, OnlyHighContrastHasTheOptionalSlotsAndTheSharedSlotsAgree) {
    for (const TolvanColors* p : {&TolvanColors::light(), &TolvanColors::dark()}) {
        EXPECT_FALSE(p->bordePropio.has_value());
        EXPECT_FALSE(p->fondoDeChatLiso.has_value());
    }
    const TolvanColors& hc = TolvanColors::highContrast();
    EXPECT_EQ(hc.bordePropio->rgba(), 0x73F79045u);
    EXPECT_EQ(hc.fondoDeChatLiso->rgba(), 0xFF000000u);
    for (const TolvanColors* p : {&TolvanColors::light(), &TolvanColors::dark(), &hc}) {
        EXPECT_EQ(p->verde.rgba(), 0xFF53F745u);
        EXPECT_EQ(p->naranja.rgba(), 0xFFF79045u);
        EXPECT_EQ(p->magenta.rgba(), 0xFFEA45F7u);
        EXPECT_EQ(p->azul.rgba(), 0xFF45ACF7u);
        EXPECT_EQ(p->amarillo.rgba(), 0xFFFDF52Au);
        EXPECT_EQ(p->rojo.rgba(), 0xFFF74553u);
    }
}

// One window width with the answers expected from the three functions that depend on it.
struct BreakpointCase {
    double width;
    bool tablet;
    bool desktop;
    double messageSize;
};

class Breakpoints : public ::testing::TestWithParam<BreakpointCase> {};

// The limits are uneven: 600 is already tablet, while 900 is still tablet and desktop starts just
// above it. The message size drops from 15 to 14 at the desktop limit, not at the tablet one.
TEST_P(Breakpoints, SplitPhoneTabletAndDesktop) {
    const BreakpointCase c = GetParam();
    EXPECT_EQ(AppBreakpoints::isTablet(c.width), c.tablet);
    EXPECT_EQ(AppBreakpoints::isDesktop(c.width), c.desktop);
    EXPECT_EQ(AppText::tamanoMensaje(c.width), c.messageSize);
}

// The widths sit on both sides of each limit. Cases are named by index because gtest names accept
// letters and digits, not the point in 599.9.
INSTANTIATE_TEST_SUITE_P(Widths, Breakpoints,
                         ::testing::Values(BreakpointCase{599.9, false, false, 15},
                                           BreakpointCase{600, true, false, 15}, BreakpointCase{900, true, false, 15},
                                           BreakpointCase{900.1, false, true, 14}),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

// A widget without the property takes it from its parent, then from the application, and with
// neither the answer is the dark palette. A null widget goes straight to the application.
TEST(ColorsLookup, NearestCarrierWinsElseApplicationElseDark) {
    // The application object is shared by the tests of the program, so its property is kept here
    // and put back at the end.
    const QVariant saved = qApp->property(TolvanColorsX::kPropiedad);
    // Setting an invalid QVariant removes a dynamic property, which gives the case where nobody
    // carries colours.
    qApp->setProperty(TolvanColorsX::kPropiedad, QVariant());
    QWidget outer;
    // Declared after its parent, so it is destroyed first and the parent does not try to delete an
    // object on the stack.
    QWidget inner(&outer);
    EXPECT_EQ(TolvanColorsX::colors(&inner), TolvanColors::dark());
    EXPECT_EQ(TolvanColorsX::colors(nullptr), TolvanColors::dark());

    qApp->setProperty(TolvanColorsX::kPropiedad, QVariant::fromValue(TolvanColors::light()));
    EXPECT_EQ(TolvanColorsX::colors(&inner), TolvanColors::light());

    // The property is on the parent while the question is asked of the child: the nearer carrier
    // wins over the light palette still set on the application.
    outer.setProperty(TolvanColorsX::kPropiedad, QVariant::fromValue(TolvanColors::highContrast()));
    EXPECT_EQ(TolvanColorsX::colors(&inner), TolvanColors::highContrast());
    qApp->setProperty(TolvanColorsX::kPropiedad, saved);
}

// --- Theme choice --------------------------------------------------------------------

class ThemeChoice : public test::TempPreferencesTest {};

// A stored text and the theme that loading it should give.
struct StoredCase {
    const char* stored;  // nullptr: no entry
    TemaTolvan expected;
};

// Takes the parameter through WithParamInterface because TempPreferencesTest already brings the
// gtest fixture base; TestWithParam would bring a second one.
class ThemeLoad : public test::TempPreferencesTest, public ::testing::WithParamInterface<StoredCase> {};

TEST_P(ThemeLoad, ReadsOnlyExactKeys) {
    const StoredCase c = GetParam();
    if (c.stored) prefs().setString(QStringLiteral("tolvan_theme_mode"), QString::fromUtf8(c.stored));
    ThemeController controller(&prefs());
    // Moves the controller off its initial value, so that a load which did nothing would be
    // noticed in the cases that expect another theme. This call also stores its own key, so the
    // entry under test is written again, or removed, before load().
    controller.setTema(TemaTolvan::claro);  // something else than the default first
    // Created after setTema, so that the signal of that change is not counted and the spy sees
    // what load() does.
    QSignalSpy spy(&controller, &ThemeController::cambiado);
    if (c.stored)
        prefs().setString(QStringLiteral("tolvan_theme_mode"), QString::fromUtf8(c.stored));
    else
        prefs().remove(QStringLiteral("tolvan_theme_mode"));
    controller.load();
    EXPECT_EQ(controller.tema(), c.expected);
    EXPECT_EQ(spy.count(), 0);  // loading never notifies
}

// Matching is exact: a capital letter or a trailing space makes the text unknown, and unknown or
// missing entries give sistema.
INSTANTIATE_TEST_SUITE_P(
    Values, ThemeLoad,
    ::testing::Values(StoredCase{"light", TemaTolvan::claro}, StoredCase{"dark", TemaTolvan::oscuro},
                      StoredCase{"high_contrast", TemaTolvan::altoContraste}, StoredCase{"system", TemaTolvan::sistema},
                      StoredCase{"Dark", TemaTolvan::sistema}, StoredCase{"dark ", TemaTolvan::sistema},
                      StoredCase{"", TemaTolvan::sistema}, StoredCase{nullptr, TemaTolvan::sistema}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// The entry exists but holds a number, which has to read like an unknown text and not fail.
TEST_F(ThemeChoice, AStoredValueOfAnotherTypeReadsAsSystem) {
    prefs().setInt(QStringLiteral("tolvan_theme_mode"), 1);
    ThemeController controller(&prefs());
    controller.setTema(TemaTolvan::oscuro);
    // setTema has just replaced the number with a text key, so it is stored again for load() to
    // find.
    prefs().setInt(QStringLiteral("tolvan_theme_mode"), 1);
    controller.load();
    EXPECT_EQ(controller.tema(), TemaTolvan::sistema);
}

TEST_F(ThemeChoice, ChangingNotifiesAndStoresTheExactKey) {
    ThemeController controller(&prefs());
    QSignalSpy spy(&controller, &ThemeController::cambiado);
    controller.setTema(TemaTolvan::altoContraste);
    EXPECT_EQ(spy.count(), 1);
    // Reads through a second opening of the preferences, which shows that the key was really
    // stored and not just held by the first object.
    EXPECT_EQ(openAgain()->getString(QStringLiteral("tolvan_theme_mode")), QStringLiteral("high_contrast"));

    auto again = openAgain();
    // The controller gets a raw pointer; the variable again owns the preferences and outlives it.
    ThemeController next(again.get());
    next.load();
    EXPECT_EQ(next.tema(), TemaTolvan::altoContraste);
}

TEST_F(ThemeChoice, ChoosingTheCurrentOneWritesNothingAndStaysQuiet) {
    ThemeController controller(&prefs());
    controller.setTema(TemaTolvan::oscuro);
    // With the entry gone, a write by the second setTema would bring it back, so its absence at
    // the end proves that nothing was written.
    prefs().remove(QStringLiteral("tolvan_theme_mode"));
    QSignalSpy spy(&controller, &ThemeController::cambiado);
    controller.setTema(TemaTolvan::oscuro);
    EXPECT_EQ(spy.count(), 0);
    EXPECT_FALSE(prefs().contains(QStringLiteral("tolvan_theme_mode")));
}

TEST(ThemeKeys, LabelsAndKeysInListOrder) {
    const char* keys[] = {"light", "dark", "high_contrast", "system"};
    const char* labels[] = {"Claro", "Oscuro", "Oscuro de alto contraste", "Según el sistema"};
    int i = 0;
    for (TemaTolvan tema : todosLosTemas()) {
        EXPECT_EQ(claveDe(tema), QString::fromUtf8(keys[i]));
        EXPECT_EQ(etiquetaDe(tema), QString::fromUtf8(labels[i]));
        EXPECT_EQ(deClave(QString::fromUtf8(keys[i])), tema);
        ++i;
    }
    EXPECT_EQ(deClave(std::nullopt), std::nullopt);
}

// --- Applying the theme --------------------------------------------------------------

class ApplyTheme : public test::TempPreferencesTest {
protected:
    // The palette and style sheet stay on the application after the applier is gone, so the light
    // theme is put back before the base class cleans up its preferences.
    void TearDown() override {
        AppTheme::light().aplicar(*qApp);
        test::TempPreferencesTest::TearDown();
    }
    // Time moves when a test advances it, so the steps of an animation are reached without
    // waiting.
    ManualClock clock;
};

TEST_F(ApplyTheme, SystemChoiceFollowsTheSystemButNeverHighContrast) {
    ThemeController controller(&prefs());
    bool systemDark = true;
    // The constructor applies the current choice at once, with no animation: the checks that
    // follow pass without advancing the clock. With nothing stored the choice is sistema, so the
    // callback decides between dark and light.
    AplicadorDeTema applier(controller, *qApp, clock, [&] { return systemDark; });
    EXPECT_EQ(applier.colorsActuales(), TolvanColors::dark());
    EXPECT_EQ(qApp->palette().color(QPalette::Window).rgba(), 0xFF171D17u);
    EXPECT_EQ(TolvanColorsX::colors(nullptr), TolvanColors::dark());

    controller.setTema(TemaTolvan::claro);
    // One step beyond the full duration, so that the final step has run even if it does not fall
    // exactly on the end.
    clock.advance(AplicadorDeTema::kDuracionMs + AplicadorDeTema::kPasoMs);
    EXPECT_EQ(applier.colorsActuales(), TolvanColors::light());
    EXPECT_EQ(qApp->palette().color(QPalette::Window).rgba(), 0xFFF4F5F5u);
    EXPECT_EQ(qApp->palette().color(QPalette::Highlight).rgba(), 0xFFA34A0Eu);
}

TEST_F(ApplyTheme, SwitchingPalettesMovesThroughIntermediateStepsAndEndsExact) {
    ThemeController controller(&prefs());
    // Chosen before the applier exists, so high contrast is the starting palette and not the
    // target of an animation.
    controller.setTema(TemaTolvan::altoContraste);
    AplicadorDeTema applier(controller, *qApp, clock, [] { return false; });
    ASSERT_EQ(applier.colorsActuales(), TolvanColors::highContrast());

    QSignalSpy applied(&applier, &AplicadorDeTema::aplicado);
    controller.setTema(TemaTolvan::oscuro);
    EXPECT_EQ(applier.colorsActuales(), TolvanColors::highContrast());  // nothing jumps
    // Part of the way through, the background must match neither end. The next advance brings the
    // total to 300 ms, by which time the change has to be over.
    clock.advance(100);
    const QColor mid = applier.colorsActuales().fondo;
    EXPECT_NE(mid.rgba(), TolvanColors::highContrast().fondo.rgba());
    EXPECT_NE(mid.rgba(), TolvanColors::dark().fondo.rgba());
    EXPECT_TRUE(applier.animando());
    clock.advance(200);
    EXPECT_FALSE(applier.animando());
    EXPECT_EQ(applier.colorsActuales(), TolvanColors::dark());
    EXPECT_GE(applied.count(), 3);
    // The count is taken after the end; a full second more must not add to it, or a finished
    // animation would go on restyling the application.
    const int count = applied.count();
    clock.advance(1000);
    EXPECT_EQ(applied.count(), count);  // the steps stop
}

// Every frame of a theme change applies a palette: the application keeps the one style object
// its widgets were polished with (a new one each time deleted the style under widgets that
// were being repainted, and the program crashed on the way to the dark theme).
TEST_F(ApplyTheme, EachStepKeepsTheApplicationsStyle) {
    ThemeController controller(&prefs());
    controller.setTema(TemaTolvan::claro);
    AplicadorDeTema applier(controller, *qApp, clock, [] { return false; });
    // The window has to be shown with its events processed, so that its widgets are polished by
    // the style before the changes begin. A widget with its own rule and a plain field are both
    // present.
    QWidget window;
    auto* boton = new QPushButton(QStringLiteral("Entrar"), &window);
    boton->setProperty("estilo", QStringLiteral("relleno"));
    new QLineEdit(&window);
    window.show();
    QCoreApplication::processEvents();
    // The pointer itself is compared below, so an equal style in a new object fails too.
    const QStyle* style = qApp->style();
    ASSERT_NE(style, nullptr);
    for (TemaTolvan tema : {TemaTolvan::oscuro, TemaTolvan::altoContraste, TemaTolvan::claro}) {
        controller.setTema(tema);
        // Events are processed after each step, so that repaints happen between two palettes, as
        // they do in the running program. Eight steps must also be enough to finish, since the
        // last check expects the exact light palette.
        for (int paso = 0; paso < 8; ++paso) {
            clock.advance(AplicadorDeTema::kPasoMs);
            QCoreApplication::processEvents();
            ASSERT_EQ(qApp->style(), style) << claveDe(tema).toStdString() << " paso " << paso;
        }
    }
    EXPECT_EQ(applier.colorsActuales(), TolvanColors::light());
}

TEST_F(ApplyTheme, PaintedWidgetsRepaintOnChange) {
    ThemeController controller(&prefs());
    controller.setTema(TemaTolvan::claro);
    AplicadorDeTema applier(controller, *qApp, clock, [] { return false; });
    // Counts the palette changes that reach an ordinary widget and passes them on, so that QWidget
    // still does its own handling. Setting the theme on the application must notify widgets that
    // have no link to the applier.
    struct Probe : QWidget {
        int paletteChanges = 0;
        void changeEvent(QEvent* e) override {
            if (e->type() == QEvent::PaletteChange) ++paletteChanges;
            QWidget::changeEvent(e);
        }
    } probe;
    probe.show();
    controller.setTema(TemaTolvan::oscuro);
    clock.advance(300);
    EXPECT_GT(probe.paletteChanges, 0);
    EXPECT_EQ(TolvanColorsX::colors(&probe), TolvanColors::dark());
}

}  // namespace
}  // namespace tolvan

#include <QLineEdit>
#include <QPushButton>
#include <QtGlobal>

namespace tolvan {
namespace {

// Qt reports a style sheet it cannot read only as a warning and then ignores all of it.
QStringList* capturedWarnings = nullptr;
// A message handler is a plain function without context, so the list reaches it through a static
// pointer. While it is installed the other messages are dropped, not printed.
void captureWarning(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (capturedWarnings && type == QtWarningMsg) capturedWarnings->append(message);
}

// The parameter selects the theme: 0 light, 1 dark, 2 high contrast.
class ThemeRendering : public ::testing::TestWithParam<int> {
protected:
    // Puts the light theme back even when an ASSERT has ended the test early.
    void TearDown() override { AppTheme::light().aplicar(*qApp); }
};

TEST_P(ThemeRendering, StockControlsTakeThePaletteSlots) {
    const AppTheme theme = GetParam() == 0   ? AppTheme::light()
                           : GetParam() == 1 ? AppTheme::dark()
                                             : AppTheme::altoContraste();
    QStringList warnings;
    // The list is set before the handler is installed and cleared after the old one is back, so
    // the handler does not write to a list that is gone. Building, showing and grabbing the page
    // all lie in between, because a style sheet may be read at any of those moments.
    capturedWarnings = &warnings;
    QtMessageHandler previous = qInstallMessageHandler(captureWarning);
    theme.aplicar(*qApp);

    QWidget page;
    page.resize(260, 120);
    page.setAutoFillBackground(true);
    auto* button = new QPushButton(QString(), &page);
    // The style sheet chooses its rule by this dynamic property. It is set before the widget is
    // shown, since Qt does not re-evaluate such rules by itself when a property changes later.
    button->setProperty("estilo", QStringLiteral("relleno"));
    button->setGeometry(10, 10, 200, 44);
    auto* field = new QLineEdit(&page);
    field->setGeometry(10, 64, 200, 44);
    // A divider line: in the divider colour, not the frame's dark text-coloured line.
    auto* divider = new QFrame(&page);
    divider->setFrameShape(QFrame::HLine);
    divider->setProperty("estilo", QStringLiteral("divisor"));
    divider->setGeometry(10, 114, 200, 1);
    page.show();
    const QImage shot = page.grab().toImage();
    qInstallMessageHandler(previous);
    capturedWarnings = nullptr;

    // Other warnings of the platform are ignored; one that mentions a style means that the sheet
    // was not understood.
    for (const QString& w : warnings)
        EXPECT_FALSE(w.contains(QStringLiteral("style"), Qt::CaseInsensitive)) << w.toStdString();
    const TolvanColors& c = theme.colors();
    // Three levels per channel are allowed, enough for rounding in the painting but too few to
    // confuse two slots.
    auto near = [](QColor a, QColor b) {
        return qAbs(a.red() - b.red()) <= 3 && qAbs(a.green() - b.green()) <= 3 && qAbs(a.blue() - b.blue()) <= 3;
    };
    // The grabbed image is in device pixels while the geometry is in logical ones, so each sample
    // point is scaled.
    const qreal dpr = shot.devicePixelRatio();
    auto at = [&](int x, int y) { return shot.pixelColor(int(x * dpr), int(y * dpr)); };
    // The points follow from the geometry: (110, 32) is the middle of the button, 10 + 200 / 2 and
    // 10 + 44 / 2; (110, 86) is the middle of the field; (240, 110) is bare page to the right of
    // both. The button has no text that could cover its middle.
    EXPECT_TRUE(near(at(110, 32), c.acento)) << at(110, 32).name().toStdString();
    EXPECT_TRUE(near(at(110, 86), c.superficie)) << at(110, 86).name().toStdString();
    EXPECT_TRUE(near(at(240, 110), c.fondo)) << at(240, 110).name().toStdString();
    EXPECT_TRUE(near(at(110, 114), c.divisor)) << at(110, 114).name().toStdString();
    EXPECT_EQ(divider->maximumHeight(), 1);
    EXPECT_GE(button->sizeHint().height(), 44);
}

// A text field at the size its own hint gives, focused or not, is a pill: its corners show the
// page behind it. Shorter than twice its corner radius, its corners were drawn square.
TEST_P(ThemeRendering, AFieldAtItsOwnHeightIsRounded) {
    const AppTheme theme = GetParam() == 0   ? AppTheme::light()
                           : GetParam() == 1 ? AppTheme::dark()
                                             : AppTheme::altoContraste();
    theme.aplicar(*qApp);
    // Focus can change the border and with it the room for the corners, so both states are drawn.
    for (bool enfocado : {false, true}) {
        SCOPED_TRACE(enfocado);
        QWidget page;
        page.setAutoFillBackground(true);
        auto* v = new QVBoxLayout(&page);
        v->setContentsMargins(10, 10, 10, 10);
        auto* field = new QLineEdit(&page);
        field->setPlaceholderText(QStringLiteral("¿Cómo se va a llamar este acceso?"));
        // The layout gives the field the height of its own hint and the stretch takes the rest of
        // the page. A fixed geometry would hide a hint that is too small.
        v->addWidget(field);
        v->addStretch(1);
        page.resize(300, 120);
        page.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
        if (enfocado) {
            // A widget gets the focus look only in an active window, and the events must be
            // processed before the grab for it to show.
            QApplication::setActiveWindow(&page);
            field->setFocus();
            QApplication::processEvents();
        }
        EXPECT_GE(field->height(), 44);
        const QImage shot = page.grab().toImage();
        const qreal dpr = shot.devicePixelRatio();
        // One pixel inside the corner of the field's rectangle: outside the curve of a rounded
        // field, but within the fill or border of a square one.
        const QPoint esquina = field->geometry().topLeft() + QPoint(1, 1);
        const QColor px = shot.pixelColor(int(esquina.x() * dpr), int(esquina.y() * dpr));
        const QColor fondo = page.palette().color(QPalette::Window);
        // The limit of 9 is for the three channel differences added together, not for each one.
        EXPECT_LE(qAbs(px.red() - fondo.red()) + qAbs(px.green() - fondo.green()) + qAbs(px.blue() - fondo.blue()), 9)
            << px.name().toStdString() << " against " << fondo.name().toStdString();
    }
}

// A danger button writes its words in the danger colour on the page (it had no rule and drew
// the platform's square, outlined button in the text colour); a round button over a picture is
// an accent circle whose corners show what is under it.
TEST_P(ThemeRendering, DangerAndRoundButtonsTakeTheirShapesAndColours) {
    const AppTheme theme = GetParam() == 0   ? AppTheme::light()
                           : GetParam() == 1 ? AppTheme::dark()
                                             : AppTheme::altoContraste();
    theme.aplicar(*qApp);
    QWidget page;
    page.setAutoFillBackground(true);
    page.resize(300, 120);
    auto* peligro = new QPushButton(QStringLiteral("Eliminar mi cuenta"), &page);
    // The property picks the danger rule for one button, and the tool button below gets the round
    // one in the same way.
    peligro->setProperty("estilo", QStringLiteral("peligro"));
    peligro->setGeometry(10, 10, 200, 44);
    auto* redondo = new QToolButton(&page);
    redondo->setProperty("estilo", QStringLiteral("redondo"));
    redondo->setGeometry(230, 10, 44, 44);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    const QImage shot = page.grab().toImage();
    const qreal dpr = shot.devicePixelRatio();
    const TolvanColors& c = theme.colors();
    // The tolerance is a parameter because the checks differ: thin, smoothed letters need 24, flat
    // areas 3.
    auto cerca = [](QColor a, QColor b, int tol) {
        return qAbs(a.red() - b.red()) <= tol && qAbs(a.green() - b.green()) <= tol && qAbs(a.blue() - b.blue()) <= tol;
    };
    auto at = [&](int x, int y) { return shot.pixelColor(int(x * dpr), int(y * dpr)); };

    int deTexto = 0, dePeligro = 0;
    // Walks the button's rectangle and no more, x from 10 to 209 and y from 10 to 53.
    for (int y = 10; y < 54; ++y)
        for (int x = 10; x < 210; ++x) {
            const QColor px = at(x, y);
            dePeligro += cerca(px, c.peligro, 24) ? 1 : 0;
            // Where the text and danger colours of a theme lie within the tolerance of each other,
            // a pixel could match both, so such a theme counts no text pixels.
            deTexto += cerca(px, c.texto, 24) && !cerca(c.texto, c.peligro, 24) ? 1 : 0;
        }
    EXPECT_GT(dePeligro, 20);
    EXPECT_EQ(deTexto, 0);
    // No outline or fill: the button's edge is the page.
    EXPECT_TRUE(cerca(at(12, 32), c.fondo, 3)) << at(12, 32).name().toStdString();
    // Just inside the middle of the top edge, where an outline or a fill would show.
    EXPECT_TRUE(cerca(at(110, 11), c.fondo, 3)) << at(110, 11).name().toStdString();

    // The circle fills a 44 pixel square from (230, 10), so its centre is (252, 32) and its radius
    // 22. The corner points lie 21 pixels away on both axes, about 29.7 from the centre, and so
    // show the page.
    EXPECT_TRUE(cerca(at(252, 32), c.acento, 3)) << at(252, 32).name().toStdString();
    EXPECT_TRUE(cerca(at(231, 11), c.fondo, 3)) << at(231, 11).name().toStdString();
    EXPECT_TRUE(cerca(at(272, 52), c.fondo, 3)) << at(272, 52).name().toStdString();
}

// A check box and a checkable row of a list draw one box, outlined in the secondary slot, of
// the same size in every theme (the list's own mark was a faint 12 px box in the dark themes).
TEST_P(ThemeRendering, CheckBoxesAndCheckableRowsShareOneVisibleBox) {
    const AppTheme theme = GetParam() == 0   ? AppTheme::light()
                           : GetParam() == 1 ? AppTheme::dark()
                                             : AppTheme::altoContraste();
    theme.aplicar(*qApp);
    const QColor borde = theme.colors().textoSecundario;
    // The box of pixels painted in the border colour, within a tolerance.
    const auto cajaDelBorde = [&borde](const QImage& imagen) {
        QRect caja;
        for (int y = 0; y < imagen.height(); ++y)
            for (int x = 0; x < imagen.width(); ++x) {
                const QColor p = imagen.pixelColor(x, y);
                if (qAbs(p.red() - borde.red()) <= 6 && qAbs(p.green() - borde.green()) <= 6 &&
                    qAbs(p.blue() - borde.blue()) <= 6)
                    caja |= QRect(x, y, 1, 1);
            }
        return caja;
    };
    QWidget page;
    page.resize(240, 140);
    page.setAutoFillBackground(true);
    // The check box and the row have no text, so no letter in the border colour can widen the
    // measured box.
    auto* casilla = new QCheckBox(QString(), &page);
    casilla->setGeometry(10, 10, 40, 40);
    auto* lista = new QListWidget(&page);
    lista->setGeometry(10, 60, 220, 60);
    // Without a frame, no line around the list can be taken for the box.
    lista->setFrameShape(QFrame::NoFrame);
    auto* fila = new QListWidgetItem(QString(), lista);
    fila->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    // A row draws a box only once it has a check state; the flag by itself just lets the user
    // change it.
    fila->setCheckState(Qt::Unchecked);
    fila->setSizeHint(QSize(0, 48));
    page.show();
    const QImage deLaCasilla = casilla->grab().toImage();
    // The viewport is grabbed because the rows are painted there and not on the list widget
    // itself.
    const QImage deLaLista = lista->viewport()->grab().toImage();

    const QRect a = cajaDelBorde(deLaCasilla);
    const QRect b = cajaDelBorde(deLaLista);
    ASSERT_FALSE(a.isEmpty());
    ASSERT_FALSE(b.isEmpty()) << "the list's mark is not outlined in the secondary slot";
    EXPECT_GE(a.width(), 18);
    // One pixel of difference is allowed, as smoothing can push an edge pixel out of the colour
    // tolerance.
    EXPECT_NEAR(b.width(), a.width(), 1);
    EXPECT_NEAR(b.height(), a.height(), 1);
}

// A ticked box, a check box's or a list row's, is filled with the accent and shows its tick in
// the accent's ink (the fill alone read as a coloured square, not as "ticked").
TEST_P(ThemeRendering, ATickedBoxShowsItsTick) {
    const AppTheme theme = GetParam() == 0   ? AppTheme::light()
                           : GetParam() == 1 ? AppTheme::dark()
                                             : AppTheme::altoContraste();
    theme.aplicar(*qApp);
    const TolvanColors& c = theme.colors();
    const auto cerca = [](const QColor& p, const QColor& q) {
        return qAbs(p.red() - q.red()) <= 6 && qAbs(p.green() - q.green()) <= 6 && qAbs(p.blue() - q.blue()) <= 6;
    };
    // The accent's box, and how many pixels inside it are in the ink.
    const auto marca = [&](const QImage& imagen) {
        QRect caja;
        for (int y = 0; y < imagen.height(); ++y)
            for (int x = 0; x < imagen.width(); ++x)
                if (cerca(imagen.pixelColor(x, y), c.acento)) caja |= QRect(x, y, 1, 1);
        int tinta = 0;
        for (int y = caja.top(); y <= caja.bottom(); ++y)
            for (int x = caja.left(); x <= caja.right(); ++x)
                if (cerca(imagen.pixelColor(x, y), c.sobreAcento)) ++tinta;
        return std::pair(caja, tinta);
    };
    QWidget page;
    page.resize(240, 140);
    page.setAutoFillBackground(true);
    auto* casilla = new QCheckBox(QString(), &page);
    casilla->setGeometry(10, 10, 40, 40);
    // Both marks are ticked before the page is shown, the row through its check state further
    // down.
    casilla->setChecked(true);
    auto* lista = new QListWidget(&page);
    lista->setGeometry(10, 60, 220, 60);
    lista->setFrameShape(QFrame::NoFrame);
    auto* fila = new QListWidgetItem(QString(), lista);
    fila->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    fila->setCheckState(Qt::Checked);
    fila->setSizeHint(QSize(0, 48));
    page.show();
    for (const QImage& imagen : {casilla->grab().toImage(), lista->viewport()->grab().toImage()}) {
        const auto [caja, tinta] = marca(imagen);
        EXPECT_GE(caja.width(), 18);
        // The mark must be square, which fails if accent pixels from elsewhere, such as a selected
        // row, stretch the rectangle.
        EXPECT_NEAR(caja.width(), caja.height(), 1);
        EXPECT_GE(tinta, 8) << "no tick in the accent's ink";
    }
    // The same widget unticked is the control: its ink count must be zero, so the pixels counted
    // above belong to the tick.
    casilla->setChecked(false);
    EXPECT_EQ(marca(casilla->grab().toImage()).second, 0) << "an unticked box shows no tick";
}

// A menu's window is cut to its rounded shape, so its square corners never show its fill;
// the cut follows it when it changes size.
TEST(MenuCorners, TheWindowIsCutToTheRoundedShape) {
    AppTheme::light().aplicar(*qApp);
    QMenu menu;
    for (int i = 0; i < 3; ++i) menu.addAction(QStringLiteral("Entrada %1").arg(i));
    // popup() returns at once, unlike exec(), so the test can inspect the open menu.
    menu.popup(QPoint(40, 40));
    ASSERT_TRUE(menu.isVisible());
    // The mask must leave out three corners and still contain the centre and the middles of the
    // top and left edges. The second half matters: a mask that was merely too small would leave
    // out the corners as well.
    const auto cortada = [&menu] {
        const QRegion m = menu.mask();
        const QRect r = menu.rect();
        return !m.isEmpty() && !m.contains(r.topLeft()) && !m.contains(r.bottomRight()) &&
               !m.contains(QPoint(r.right(), r.top())) && m.contains(r.center()) &&
               m.contains(QPoint(r.center().x(), r.top())) && m.contains(QPoint(r.left(), r.center().y()));
    };
    EXPECT_TRUE(cortada());
    // Grows the menu in both directions, so that a mask left at the old size would fail.
    menu.resize(menu.width() + 60, menu.height() + 30);
    EXPECT_TRUE(cortada());
    // The last column at mid-height lies 60 pixels beyond the old width, so only a mask made for
    // the new size contains it.
    EXPECT_TRUE(menu.mask().contains(QPoint(menu.width() - 1, menu.height() / 2))) << "the cut follows the new size";
    menu.hide();
}

// Names the cases by theme, so a failure tells which palette it came from. The order has to match
// the choice made from GetParam() in the tests.
INSTANTIATE_TEST_SUITE_P(Themes, ThemeRendering, ::testing::Values(0, 1, 2), [](const auto& info) {
    return std::string(info.param == 0 ? "light" : info.param == 1 ? "dark" : "highContrast");
});

}  // namespace
}  // namespace tolvan
