// The ring that follows the keyboard focus through the whole program: which controls it goes
// around, that it shows only in keyboard mode, and that it follows the focus from window to
// window.

#include "core/ui/tactil/anillo_del_foco.h"
#include "core/ui/tactil/ayudas_de_puntero.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace tolvan::test {
namespace {

// Each test gets its own follower: SetUp starts it and TearDown deletes it, so the tests reach it
// through AnilloDelFoco::actual() and keep no pointer of their own.
class AnilloQueSigueAlFoco : public ::testing::Test {
protected:
    void SetUp() override {
        AnilloDelFoco::seguirAlFoco();
        ASSERT_NE(AnilloDelFoco::actual(), nullptr);
        ventana.resize(400, 300);
        ventana.show();
        ventana.activateWindow();
        // Qt gives the keyboard focus only inside the active window, so without this wait the
        // hasFocus checks below would depend on timing.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&ventana));
    }
    // TearDown runs before the fixture's members are destroyed, so the follower goes while the
    // window and its controls still exist.
    void TearDown() override { delete AnilloDelFoco::actual(); }
    static QWidget* rodeado() { return AnilloDelFoco::actual()->rodeado(); }

    QWidget ventana;
};

TEST_F(AnilloQueSigueAlFoco, RodeaLoQueTabAlcanzaSoloConElTeclado) {
    auto* campo = new QLineEdit(&ventana);
    auto* boton = new QPushButton(QStringLiteral("Entrar"), &ventana);
    auto* casilla = new QCheckBox(QStringLiteral("Recordar"), &ventana);
    boton->move(0, 60);
    casilla->move(0, 120);
    // Children added to a window that is already visible stay hidden until shown, and Tab skips
    // hidden widgets.
    for (QWidget* w : {static_cast<QWidget*>(campo), static_cast<QWidget*>(boton), static_cast<QWidget*>(casilla)})
        w->show();
    campo->setFocus(Qt::OtherFocusReason);
    // Tab follows the order of creation here: field, button, checkbox.
    QTest::keyClick(campo, Qt::Key_Tab);
    ASSERT_TRUE(boton->hasFocus());
    EXPECT_EQ(rodeado(), boton) << "a button reached with Tab shows the ring";
    QWidget* anillo = AnilloDelFoco::actual()->anillo();
    ASSERT_NE(anillo, nullptr);
    EXPECT_EQ(anillo->parentWidget(), &ventana);
    // Ring and button are both children of the window, so their geometries share one coordinate
    // system and can be compared directly.
    EXPECT_TRUE(anillo->geometry().contains(boton->geometry())) << "the ring lies around the control";
    QTest::keyClick(boton, Qt::Key_Tab);
    EXPECT_EQ(rodeado(), casilla) << "it follows the focus";
    // A text field draws its own focused border.
    campo->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(rodeado(), nullptr);
    // A pointer press leaves keyboard mode: no ring until the next key.
    boton->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(rodeado(), boton);
    QTest::mouseClick(casilla, Qt::LeftButton);
    EXPECT_EQ(rodeado(), nullptr);
    // Shift moves no focus, so this tests only the return to keyboard mode. The ring goes to
    // whichever widget holds the focus after the click.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Shift);
    EXPECT_EQ(rodeado(), QApplication::focusWidget());
}

TEST_F(AnilloQueSigueAlFoco, UnControlConAnilloPropioConservaElSuyo) {
    auto* fila = new QPushButton(QStringLiteral("Fila"), &ventana);
    auto* otro = new QPushButton(QStringLiteral("Otro"), &ventana);
    otro->move(0, 60);
    fila->show();
    otro->show();
    // AnilloDeFoco is the ring of a single control; AnilloDelFoco is the follower, which must then
    // leave that control alone so that two rings are not drawn.
    AnilloDeFoco::instalar(fila, 12);
    // The second button is last in the tab order, so Tab wraps round to the first.
    otro->setFocus(Qt::TabFocusReason);
    QTest::keyClick(otro, Qt::Key_Tab);
    ASSERT_TRUE(fila->hasFocus());
    EXPECT_EQ(rodeado(), nullptr);
    EXPECT_FALSE(AnilloDelFoco::loRodea(fila));
    EXPECT_TRUE(AnilloDelFoco::loRodea(otro));
}

TEST_F(AnilloQueSigueAlFoco, PasaALaVentanaQueTomaElFoco) {
    auto* boton = new QPushButton(QStringLiteral("Uno"), &ventana);
    boton->show();
    // No key has been pressed yet in this test; this one sets keyboard mode before the focus is
    // moved from code.
    QTest::keyClick(&ventana, Qt::Key_Shift);
    boton->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(rodeado(), boton);
    // Held by pointer so that the window, and the button it owns, can be destroyed halfway through
    // the test.
    auto otra = std::make_unique<QWidget>();
    auto* suyo = new QPushButton(QStringLiteral("Dos"), otra.get());
    otra->show();
    otra->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(otra.get()));
    suyo->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(rodeado(), suyo);
    EXPECT_EQ(AnilloDelFoco::actual()->anillo()->window(), otra.get());
    // The window goes, and its ring with it; the follower goes on.
    otra.reset();
    ventana.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&ventana));
    boton->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(rodeado(), boton);
}

}  // namespace
}  // namespace tolvan::test
