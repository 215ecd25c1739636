// The resizable divider: drags reported move by move, arrow keys as 16 px steps followed
// by a release at rest, other keys passed on, and the rail's widths driven through it.

#include "features/escritorio/divisor_redimensionable.h"

#include "features/escritorio/anchos_del_riel.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace tolvan {
namespace {

// Sends one key press and returns whether the divider took it. Qt events are created accepted, so
// the flag is cleared before sending.
bool tecla(QWidget* w, int key) {
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
    e.ignore();
    QApplication::sendEvent(w, &e);
    return e.isAccepted();
}

// Sends one left-button mouse event at height 10, with the same point as local and global
// position. A release reports no button as still held, as a real one does.
void raton(QWidget* w, QEvent::Type tipo, double x) {
    const QPointF p(x, 10);
    QMouseEvent e(tipo, p, p, Qt::LeftButton, tipo == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                  Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

TEST(DivisorRedimensionable, FlechasYOtrasTeclas) {
    DivisorRedimensionable divisor(QStringLiteral("Ancho de la barra de navegación"));
    QSignalSpy arrastres(&divisor, &DivisorRedimensionable::arrastrado);
    QSignalSpy sueltas(&divisor, &DivisorRedimensionable::soltado);
    EXPECT_TRUE(tecla(&divisor, Qt::Key_Right));
    EXPECT_TRUE(tecla(&divisor, Qt::Key_Left));
    EXPECT_FALSE(tecla(&divisor, Qt::Key_Up));
    // Up adds nothing to either signal: the two drags and two releases come from Right and Left,
    // one of each per key.
    ASSERT_EQ(arrastres.count(), 2);
    EXPECT_EQ(arrastres[0][0].toDouble(), 16);
    EXPECT_EQ(arrastres[1][0].toDouble(), -16);
    ASSERT_EQ(sueltas.count(), 2);
    EXPECT_EQ(sueltas[0][0].toDouble(), 0);
    EXPECT_EQ(divisor.width(), 8);
    EXPECT_EQ(divisor.cursor().shape(), Qt::SizeHorCursor);
    EXPECT_EQ(divisor.accessibleName(), QStringLiteral("Ancho de la barra de navegación"));
    divisor.setValor(208.4);
    // The value is rounded for the description, so 208.4 is read out as 208.
    EXPECT_EQ(divisor.accessibleDescription(), QStringLiteral("208 píxeles"));
}

TEST(DivisorRedimensionable, ArrastreMovimientoAMovimiento) {
    DivisorRedimensionable divisor(QStringLiteral("Divisor"));
    QSignalSpy arrastres(&divisor, &DivisorRedimensionable::arrastrado);
    QSignalSpy sueltas(&divisor, &DivisorRedimensionable::soltado);
    raton(&divisor, QEvent::MouseButtonPress, 100);
    raton(&divisor, QEvent::MouseMove, 110);
    raton(&divisor, QEvent::MouseMove, 105);
    raton(&divisor, QEvent::MouseButtonRelease, 105);
    ASSERT_EQ(arrastres.count(), 2);
    EXPECT_EQ(arrastres[0][0].toDouble(), 10);
    // Each move is measured from the previous one, not from the press: 110 to 105 gives -5, where
    // the distance from the press at 100 would be +5. A listener must therefore add the steps up.
    EXPECT_EQ(arrastres[1][0].toDouble(), -5);
    EXPECT_EQ(sueltas.count(), 1);
    // Moves without a press report nothing.
    raton(&divisor, QEvent::MouseMove, 200);
    // The release ended the drag, so the jump from 105 to 200 is not reported.
    EXPECT_EQ(arrastres.count(), 2);
}

TEST(DivisorRedimensionable, ElRielConElTeclado) {
    DivisorRedimensionable divisor(QStringLiteral("Ancho de la barra de navegación"));
    double ancho = 208;
    QList<double> guardados;
    QObject::connect(&divisor, &DivisorRedimensionable::arrastrado,
                     [&](double d) { ancho = anchoDelRielAjustado(ancho + d); });
    // Relies on arrastrado arriving first: the final width is worked out from the ancho that the
    // drag handler has just updated.
    QObject::connect(&divisor, &DivisorRedimensionable::soltado, [&](double v) {
        ancho = anchoDelRielAlSoltar(ancho, v);
        guardados << ancho;
    });
    tecla(&divisor, Qt::Key_Right);
    // The key asks for 208 + 16 = 224; the 216 comes from the rail's width functions, since the
    // divider itself knows no limits.
    EXPECT_EQ(ancho, 216);
    // One key press saves one width, because it ends in a single release.
    EXPECT_EQ(guardados, QList<double>{216});
}

}  // namespace
}  // namespace tolvan
