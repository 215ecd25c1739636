/*
 * Shows toasts on a real 800 by 600 widget and steps a manual clock by exact milliseconds, so
 * entry, stay and exit can each be caught at a chosen instant. A test shows a toast through a
 * handle bound to the window and reads it back through the static Toaster::enPantalla(), which
 * takes no window: the toast on screen is state the tests share. That is why the teardown hides it
 * before the window goes. The parameterised test at the end checks only the bottom offset
 * arithmetic and needs no window.
 */
#include "core/clock.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/tolvan_colors.h"
#include "core/ui/toast/toast_view.h"
#include "core/ui/toast/toaster.h"

#include <QApplication>
#include <QEnterEvent>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace tolvan {
namespace {

class ToasterTest : public ::testing::Test {
protected:
    void SetUp() override {
        AppTheme::light().aplicar(*qApp);
        window = std::make_unique<QWidget>();
        window->resize(800, 600);
        window->show();
    }
    // The order matters: the toast is hidden while its window still exists, then the window goes.
    // The last call delivers pending deleteLater() requests, since no event loop runs between
    // tests to do it.
    void TearDown() override {
        Toaster::ocultar();
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Each call makes a new handle, so tests that call it twice also check that a second handle
    // replaces the toast shown through the first.
    Toaster toaster() { return Toaster::of(window.get(), clock); }
    // Toasts still alive and visible on the window.
    int visibleToasts() const {
        int n = 0;
        // Counts by visibility because a replaced toast may stay a child of the window, hidden,
        // until its deferred deletion is delivered.
        for (ToastView* t : window->findChildren<ToastView*>()) n += t->isVisible() ? 1 : 0;
        return n;
    }
    // Sent straight to the widget, so hovering does not depend on where the real pointer is.
    void enter(QWidget* w) {
        QEnterEvent e(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QCoreApplication::sendEvent(w, &e);
    }
    void leave(QWidget* w) {
        QEvent e(QEvent::Leave);
        QCoreApplication::sendEvent(w, &e);
    }

    // Declared before the window, so it is destroyed after it.
    ManualClock clock;
    std::unique_ptr<QWidget> window;
};

TEST_F(ToasterTest, ANewToastReplacesTheOneOnScreenAtOnce) {
    toaster().mostrar(QStringLiteral("Primero"));
    // A QPointer turns null when the view is destroyed, so it can still be asked about after the
    // replacement.
    QPointer<ToastView> first = Toaster::enPantalla();
    ASSERT_TRUE(first);
    clock.advance(50);  // mid entry animation
    toaster().mostrar(QStringLiteral("Cambios guardados"));
    EXPECT_EQ(visibleToasts(), 1);
    ASSERT_NE(Toaster::enPantalla(), nullptr);
    EXPECT_EQ(Toaster::enPantalla()->texto(), QStringLiteral("Cambios guardados"));
    // Either state is fine here, destroyed or only hidden; once deferred deletions are delivered
    // below, it must be gone.
    EXPECT_TRUE(!first || !first->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
}

TEST_F(ToasterTest, ClosesAfterItsDurationWithTheExitAnimation) {
    OpcionesDeToast op;
    op.duracion = 6000;
    op.error = true;
    toaster().mostrar(QStringLiteral("No se pudo guardar"), op);
    ToastView* view = Toaster::enPantalla();
    // 5999 + 1 = 6000: the duration counts from mostrar(), with the entry animation inside it, and
    // the exit time comes on top.
    clock.advance(5999);
    EXPECT_FALSE(view->cerrando());
    EXPECT_DOUBLE_EQ(view->progreso(), 1.0);
    clock.advance(1);
    EXPECT_TRUE(view->cerrando());
    EXPECT_EQ(Toaster::enPantalla(), view);  // still leaving
    clock.advance(ToastView::kSalidaMs + 16);
    EXPECT_EQ(Toaster::enPantalla(), nullptr);
    EXPECT_EQ(visibleToasts(), 0);
}

TEST_F(ToasterTest, HoverHoldsTheToastAndLeavingGivesAFullDurationAgain) {
    toaster().mostrar(QStringLiteral("Cambios guardados"));
    ToastView* view = Toaster::enPantalla();
    // No duration is given, so the default of 3500 ms applies. Entered at 1000 and left at 11000,
    // the toast closes at 14500; resuming the 2500 ms that were left would have closed it at
    // 13500.
    clock.advance(1000);
    enter(view);
    clock.advance(10000);
    EXPECT_FALSE(view->cerrando());
    leave(view);
    clock.advance(3499);
    EXPECT_FALSE(view->cerrando());
    clock.advance(1);
    EXPECT_TRUE(view->cerrando());
}

TEST_F(ToasterTest, ActionRunsItsCallbackAndClosesWithAnimation) {
    int calls = 0;
    OpcionesDeToast op;
    op.accion = QStringLiteral("Deshacer");
    op.onAccion = [&calls] { ++calls; };
    toaster().mostrar(QStringLiteral("Mensaje borrado"), op);
    ToastView* view = Toaster::enPantalla();
    clock.advance(300);
    QPushButton* button = view->findChild<QPushButton*>(QStringLiteral("toast.accion"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->accessibleName(), QStringLiteral("Deshacer"));
    EXPECT_GE(button->height(), 44);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(view->cerrando());
    // The callback has already run at the click, but the view stays the current toast until its
    // exit ends.
    EXPECT_EQ(Toaster::enPantalla(), view);
    clock.advance(ToastView::kSalidaMs + 16);
    EXPECT_EQ(Toaster::enPantalla(), nullptr);
}

TEST_F(ToasterTest, SwipingDownRemovesItWithoutAnimation) {
    toaster().mostrar(QStringLiteral("Cambios guardados"));
    ToastView* view = Toaster::enPantalla();
    clock.advance(300);
    const QPoint start = view->rect().center();
    QTest::mousePress(view, Qt::LeftButton, {}, start);
    // A move has no button of its own, so the held left button goes in the buttons argument. One
    // step of 40 px down is enough: no release follows and the clock is not advanced.
    QMouseEvent move(QEvent::MouseMove, QPointF(start + QPoint(0, 40)),
                     view->mapToGlobal(QPointF(start + QPoint(0, 40))), Qt::NoButton, Qt::LeftButton, {});
    QCoreApplication::sendEvent(view, &move);
    EXPECT_EQ(Toaster::enPantalla(), nullptr);
    EXPECT_EQ(visibleToasts(), 0);
}

TEST_F(ToasterTest, AnOldToastFinishingItsExitLeavesTheNewOne) {
    toaster().mostrar(QStringLiteral("Viejo"));
    ToastView* old = Toaster::enPantalla();
    clock.advance(300);
    old->cerrar();
    clock.advance(50);
    toaster().mostrar(QStringLiteral("Nuevo"));
    ToastView* fresh = Toaster::enPantalla();
    // Long enough for the old exit to finish, yet short of the new toast's own 3500 ms, so only a
    // mistaken cleanup by the old one could clear it.
    clock.advance(500);
    EXPECT_EQ(Toaster::enPantalla(), fresh);
    EXPECT_TRUE(fresh->isVisible());
}

TEST_F(ToasterTest, HidingWithNothingOnScreenIsHarmlessAndAGoneWindowShowsNothing) {
    Toaster::ocultar();
    EXPECT_EQ(Toaster::enPantalla(), nullptr);

    // The handle is taken while the window lives and used after it is gone: it must notice, and
    // mostrar() must do nothing.
    Toaster t = toaster();
    window.reset();
    EXPECT_FALSE(t.mounted());
    t.mostrar(QStringLiteral("Nada"));
    EXPECT_EQ(Toaster::enPantalla(), nullptr);

    // Without a widget the two lookups differ: maybeOf() gives an empty optional, of() throws.
    EXPECT_FALSE(Toaster::maybeOf(nullptr, clock).has_value());
    EXPECT_THROW(Toaster::of(nullptr, clock), std::logic_error);
}

TEST_F(ToasterTest, SitsCentredAboveTheBottomAtMost356Wide) {
    OpcionesDeToast op;
    op.descripcion = QStringLiteral("Una línea más de detalle");
    toaster().mostrar(QStringLiteral("Cambios guardados"), op);
    ToastView* view = Toaster::enPantalla();
    clock.advance(400);
    QRect card = view->tarjeta();
    // The card is measured in window coordinates. QRect::bottom() is the last row inside, hence
    // the + 1: the lower edge lies at 600 - 88 = 512.
    EXPECT_EQ(card.width(), 356);
    EXPECT_NEAR(card.center().x(), 400, 1);
    EXPECT_EQ(600 - (card.bottom() + 1), 88);

    // Too narrow for 356, so the card keeps 16 px on each side: 300 - 32 = 268. It is read with no
    // clock advance, so it must follow the resize at once.
    window->resize(300, 500);
    card = view->tarjeta();
    EXPECT_EQ(card.width(), 300 - 32);
    EXPECT_EQ(card.left(), 16);
    EXPECT_EQ(500 - (card.bottom() + 1), 88);
}

TEST_F(ToasterTest, EntersFromBelowWhileFadingIn) {
    toaster().mostrar(QStringLiteral("Cambios guardados"));
    ToastView* view = Toaster::enPantalla();
    clock.advance(16);
    const int early = view->tarjeta().top();
    const double earlyProgress = view->progreso();
    clock.advance(300);
    // y grows downwards, so a larger top means the card started lower.
    EXPECT_GT(early, view->tarjeta().top());
    EXPECT_GT(earlyProgress, 0.0);
    EXPECT_LT(earlyProgress, 1.0);
}

// Pixels of the icon area: a failure always shows the error mark in the danger colour,
// also when a custom icon was given.
TEST_F(ToasterTest, AFailureShowsTheErrorIconInTheDangerColour) {
    QPixmap blue(18, 18);
    blue.fill(Qt::blue);
    OpcionesDeToast op;
    op.error = true;
    op.icono = QIcon(blue);
    toaster().mostrar(QStringLiteral("No se pudo"), op);
    ToastView* view = Toaster::enPantalla();
    clock.advance(400);
    const QImage img = view->grab().toImage();
    const QColor danger = TolvanColors::light().peligro;
    // The icon square starts 14 px inside the card, past the shadow margin, and is sampled over 18
    // by 18 = 324 points around the middle row.
    const int iconX = ToastView::kMargenSombra + 14;
    const int midY = img.height() / 2;
    int dangerPixels = 0, bluePixels = 0;
    for (int x = iconX; x < iconX + 18; ++x) {
        for (int y = midY - 9; y < midY + 9; ++y) {
            const QColor c = img.pixelColor(x * img.width() / view->width(), y * img.height() / view->height());
            if (qAbs(c.red() - danger.red()) < 8 && qAbs(c.green() - danger.green()) < 8 &&
                qAbs(c.blue() - danger.blue()) < 8)
                ++dangerPixels;
            if (c.blue() > 200 && c.red() < 60) ++bluePixels;
        }
    }
    // The mark covers only part of its square, so 41 of the 324 points are enough, while a single
    // blue one would betray the custom icon.
    EXPECT_GT(dangerPixels, 40);
    EXPECT_EQ(bluePixels, 0);
}

struct KeyboardCase {
    double keyboard;
    double window;
    double offset;
};

class ToastOffset : public ::testing::TestWithParam<KeyboardCase> {};

TEST_P(ToastOffset, HugsTheKeyboardOnlyWhenLittleRoomIsLeft) {
    const KeyboardCase c = GetParam();
    EXPECT_EQ(Toaster::desplazamientoInferior(c.keyboard, c.window), c.offset);
}

// With no keyboard the offset is 88 whatever the height. In 600, a keyboard of 392 leaves 208 and
// keeps the full gap, 392 + 88 = 480; one more pixel leaves 207 and the gap shrinks to 8, 393 + 8
// = 401.
INSTANTIATE_TEST_SUITE_P(Cases, ToastOffset,
                         ::testing::Values(KeyboardCase{0, 600, 88}, KeyboardCase{0, 100, 88},
                                           KeyboardCase{393, 600, 401}, KeyboardCase{392, 600, 480}),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

}  // namespace
}  // namespace tolvan
