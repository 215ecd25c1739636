// Touch, focus and mouse helpers: widened hit areas, the keyboard-only focus ring, mouse
// selection with Ctrl+C and the right-click menu.

#include "core/ui/tactil/ayudas_de_puntero.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace tolvan::test {
namespace {

TEST(ZonaDeToque, WidensSmallBoxesAroundTheirCentre) {
    struct Caso {
        QSize caja;
        bool soloVertical;
        QRectF zona;
    } casos[] = {
        {{24, 24}, false, QRectF(-10, -10, 44, 44)}, {{24, 24}, true, QRectF(0, -10, 24, 44)},
        {{60, 30}, false, QRectF(0, -7, 60, 44)},    {{60, 50}, false, QRectF(0, 0, 60, 50)},
        {{0, 0}, false, QRectF(-22, -22, 44, 44)},
    };
    for (const auto& c : casos) EXPECT_EQ(zonaDeToque(c.caja, c.soloVertical), c.zona) << c.caja.width();
}

TEST(ZonaDeToque, APressBesideTheBoxReachesItsNearestEdge) {
    struct Caso {
        QPoint p;
        bool soloVertical;
        std::optional<QPoint> alHijo;
    } casos[] = {
        {{5, 5}, false, QPoint(5, 5)},      // inside the box: untouched
        {{-10, -10}, false, QPoint(0, 0)},  // zone's corner, inclusive
        {{33, 12}, false, QPoint(23, 12)},  // 10 beyond the right edge
        {{34, 12}, false, std::nullopt},    // the zone's right edge is exclusive
        {{-11, 12}, false, std::nullopt},   // beyond the zone
        {{12, -10}, true, QPoint(12, 0)},   // above, only the height widened
        {{-5, 12}, true, std::nullopt},     // beside, only the height widened
    };
    for (const auto& c : casos)
        EXPECT_EQ(puntoEnElArea(c.p, QSize(24, 24), c.soloVertical), c.alHijo) << c.p.x() << "," << c.p.y();
}

// A 24 × 24 button in a 200 × 100 panel; presses are sent to whatever widget is under them,
// as the platform would.
class AreaTactilTest : public ::testing::Test {
protected:
    void SetUp() override {
        ventana = std::make_unique<QWidget>();
        ventana->resize(300, 200);
        panel = new QWidget(ventana.get());
        panel->setGeometry(50, 50, 200, 100);
        boton = new QPushButton(panel);
        boton->setGeometry(2, 40, 24, 24);
        ventana->show();
    }

    // A click at a point of the window, delivered to the widget under it.
    void clic(QPoint enVentana) {
        QWidget* bajo = ventana->childAt(enVentana);
        if (!bajo) bajo = ventana.get();
        QTest::mouseClick(bajo, Qt::LeftButton, {}, bajo->mapFrom(ventana.get(), enVentana));
    }
    QPoint enVentana(QPoint enBoton) const { return boton->mapTo(ventana.get(), enBoton); }

    std::unique_ptr<QWidget> ventana;
    QWidget* panel = nullptr;
    QPushButton* boton = nullptr;
};

TEST_F(AreaTactilTest, ABesideClickOnlyCountsOnceTheAreaIsInstalled) {
    QSignalSpy clics(boton, &QPushButton::clicked);
    clic(enVentana({30, 12}));
    EXPECT_EQ(clics.count(), 0);
    AreaTactil::instalar(boton);
    clic(enVentana({30, 12}));  // 6 beyond the right edge
    clic(enVentana({12, 33}));  // 9 below
    EXPECT_EQ(clics.count(), 2);
    clic(enVentana({40, 12}));  // beyond the zone
    EXPECT_EQ(clics.count(), 2);
}

TEST_F(AreaTactilTest, TheZoneStopsAtTheParentUnlessItMayOverflowIntoACanvas) {
    QSignalSpy clics(boton, &QPushButton::clicked);
    auto* area = AreaTactil::instalar(boton);
    clic(enVentana({-1, 12}));  // beside the button, still on the panel
    EXPECT_EQ(clics.count(), 1);
    clic(enVentana({-3, 12}));  // left of the panel (the button sits 2 px from its edge)
    EXPECT_EQ(clics.count(), 1);
    delete area;
    new LienzoTactil(ventana.get());
    AreaTactil::instalar(boton, false, true);
    clic(enVentana({-3, 12}));
    EXPECT_EQ(clics.count(), 2);
    clic(enVentana({-10, 12}));
    EXPECT_EQ(clics.count(), 3);
    clic(enVentana({-11, 12}));  // beyond the zone
    EXPECT_EQ(clics.count(), 3);
}

TEST_F(AreaTactilTest, WhereTwoZonesOverlapTheFirstAreaTakesThePress) {
    auto* otro = new QPushButton(panel);
    otro->setGeometry(40, 40, 24, 24);  // 14 px to the right of the first
    otro->show();
    QSignalSpy primero(boton, &QPushButton::clicked);
    QSignalSpy segundo(otro, &QPushButton::clicked);
    AreaTactil::instalar(boton);
    AreaTactil::instalar(otro);
    clic(enVentana({30, 12}));  // in both zones
    EXPECT_EQ(primero.count(), 1);
    EXPECT_EQ(segundo.count(), 0);
    clic(enVentana({36, 12}));  // only in the second's zone
    EXPECT_EQ(segundo.count(), 1);
}

TEST(AnilloDeFoco, ShowsOnlyWhileAControlHasFocusAndTheKeyboardIsInUse) {
    QWidget ventana;
    auto* fila = new QLineEdit(&ventana);
    auto* otra = new QLineEdit(&ventana);
    otra->move(0, 40);
    ventana.show();
    QApplication::setActiveWindow(&ventana);
    auto* anillo = AnilloDeFoco::instalar(fila, 12);
    EXPECT_EQ(FocoDeTeclado::suscriptores(), 1);

    otra->setFocus();
    QTest::keyClick(otra, Qt::Key_Tab);  // a key: keyboard mode
    fila->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(anillo->isVisible());
    EXPECT_EQ(anillo->objectName(), QStringLiteral("anillo-de-foco"));
    EXPECT_EQ(anillo->geometry(), fila->rect());

    QTest::mouseClick(fila, Qt::LeftButton);
    EXPECT_TRUE(fila->hasFocus());
    EXPECT_FALSE(anillo->isVisible());
    QTest::keyClick(fila, Qt::Key_A);
    EXPECT_TRUE(anillo->isVisible());

    otra->setFocus();
    EXPECT_FALSE(anillo->isVisible());
    delete anillo;
    EXPECT_EQ(FocoDeTeclado::suscriptores(), 0);
}

TEST(SeleccionableConMouse, CtrlCCopiesTheSelectionAndOtherwiseGoesOn) {
    QWidget padre;
    auto* etiqueta = seleccionableConMouse(new QLabel(QStringLiteral("Hola mundo"), &padre));
    padre.show();
    QApplication::clipboard()->setText(QStringLiteral("antes"));

    QKeyEvent sinSeleccion(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier, QStringLiteral("c"));
    sinSeleccion.ignore();
    QApplication::sendEvent(etiqueta, &sinSeleccion);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("antes"));

    etiqueta->setSelection(0, 4);
    QTest::keyClick(etiqueta, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Hola"));
    EXPECT_EQ(etiqueta->contextMenuPolicy(), Qt::NoContextMenu);
}

TEST(AbrirMenuConClicDerecho, ARightPressOpensTheMenuAtThePointer) {
    QWidget ventana;
    ventana.resize(200, 200);
    auto* burbuja = new QWidget(&ventana);
    burbuja->setGeometry(20, 30, 100, 50);
    std::vector<QPoint> abiertos;
    abrirMenuConClicDerecho(burbuja, [&](QPoint p) { abiertos.push_back(p); });
    ventana.show();
    QTest::mouseClick(burbuja, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(abiertos.empty());
    QTest::mouseClick(burbuja, Qt::RightButton, {}, QPoint(5, 5));
    EXPECT_EQ(abiertos, std::vector<QPoint>{QPoint(25, 35)});
}

}  // namespace
}  // namespace tolvan::test
