// The frame's geometry, the drag verdict of a point and the press/move/double-click rules.

#include "features/escritorio/geometria_del_marco.h"

#include <gtest/gtest.h>

namespace tolvan {
namespace {

// The controls take 120 × 30 at the top right, so in a window 1000 wide they start at 880. With
// the first argument true there are no controls, and the frame's top margin drops from 30 to 0.
TEST(RectDeControles, Tabla) {
    EXPECT_EQ(rectDeControles(false, QSizeF(1000, 700)), QRectF(QPointF(880, 0), QPointF(1000, 30)));
    EXPECT_TRUE(rectDeControles(true, QSizeF(1000, 700)).isEmpty());
    EXPECT_EQ(margenSuperiorDelMarco(rectDeControles(false, QSizeF(1000, 700))), 30);
    EXPECT_EQ(margenSuperiorDelMarco(rectDeControles(true, QSizeF(1000, 700))), 0);
}

// Checks the margin a box must leave so that its content clears the window controls. Boxes that
// merely touch them, at x 880 or y 30, need none.
TEST(HuecoParaControles, Tabla) {
    const QRectF controles = rectDeControles(false, QSizeF(1000, 700));
    const QRectF aLaIzquierda(QPointF(0, 0), QPointF(120, 30));
    struct Caso {
        const char* nombre;
        QRectF caja;
        QRectF controles;
        QMarginsF esperado;
    } casos[] = {
        {"caja bajo los controles", QRectF(QPointF(800, 0), QPointF(1000, 40)), controles, QMarginsF(0, 0, 120, 0)},
        {"caja que termina en 879", QRectF(QPointF(700, 0), QPointF(879, 40)), controles, QMarginsF()},
        {"caja que toca el borde 880", QRectF(QPointF(700, 0), QPointF(880, 40)), controles, QMarginsF()},
        {"caja que entra 10", QRectF(QPointF(700, 0), QPointF(890, 40)), controles, QMarginsF(0, 0, 10, 0)},
        {"caja que empieza en y 30", QRectF(QPointF(800, 30), QPointF(1000, 60)), controles, QMarginsF()},
        {"caja que termina en y 0", QRectF(QPointF(800, -20), QPointF(1000, 0)), controles, QMarginsF()},
        {"pantalla completa", QRectF(QPointF(800, 0), QPointF(1000, 40)), QRectF(), QMarginsF()},
        {"controles a la izquierda", QRectF(QPointF(50, 0), QPointF(400, 40)), aLaIzquierda, QMarginsF(70, 0, 0, 0)},
        {"controles a la izquierda, caja a su izquierda", QRectF(QPointF(0, 0), QPointF(100, 40)), aLaIzquierda,
         QMarginsF(0, 0, 100, 0)},
    };
    // With controls from 880, a box ending at 890 gives up 890 - 880 = 10 on its right. With
    // controls on the left ending at 120, a box starting at 50 gives up 120 - 50 = 70 on its left.
    // In the last row, clearing on the left would cost 120 and on the right 100, and the right is
    // expected.
    for (const auto& c : casos) EXPECT_EQ(huecoParaControles(c.caja, c.controles), c.esperado) << c.nombre;
}

using Tipo = ParteBajoElPunto::Tipo;

TEST(ArrastreEnPunto, Tabla) {
    // Has no cursor of its own, so it leaves the decision to the next part in the path.
    const ParteBajoElPunto fondo{};
    const ParteBajoElPunto flecha{Tipo::otra, false, Qt::ArrowCursor};
    const ParteBajoElPunto mano{Tipo::otra, false, Qt::PointingHandCursor};
    const ParteBajoElPunto texto{Tipo::otra, false, Qt::IBeamCursor};
    const ParteBajoElPunto sinArrastre{Tipo::sinArrastre, false, {}};
    // Differs from sinArrastre only in its second field, which lets the point drag while it is
    // within the top strip.
    const ParteBajoElPunto sinArrastreBajoFranja{Tipo::sinArrastre, true, {}};
    const ParteBajoElPunto integrado{Tipo::integrado, false, {}};
    struct Caso {
        const char* nombre;
        std::vector<ParteBajoElPunto> camino;
        double y;
        ArrastreEnPunto esperado;
    } casos[] = {
        {"fondo arriba", {fondo}, 10, ArrastreEnPunto::fondo},
        {"flecha", {flecha, fondo}, 10, ArrastreEnPunto::fondo},
        {"botón con mano", {mano, fondo}, 10, ArrastreEnPunto::tocable},
        {"campo de texto", {texto, fondo}, 10, ArrastreEnPunto::no},
        {"el primer cursor decide", {fondo, mano, texto}, 10, ArrastreEnPunto::tocable},
        {"en 85 arrastra", {fondo}, 85, ArrastreEnPunto::fondo},
        {"en 86 ya no", {fondo}, 86, ArrastreEnPunto::no},
        {"integrado a 70 no", {fondo, integrado}, 70, ArrastreEnPunto::no},
        {"integrado a 59 sí", {fondo, integrado}, 59, ArrastreEnPunto::fondo},
        {"sin arrastre", {fondo, sinArrastre}, 10, ArrastreEnPunto::no},
        {"sin arrastre bajo la franja, a 10", {fondo, sinArrastreBajoFranja}, 10, ArrastreEnPunto::fondo},
        {"sin arrastre bajo la franja, a 40", {fondo, sinArrastreBajoFranja}, 40, ArrastreEnPunto::no},
        {"sin arrastre pesa sobre la mano", {mano, sinArrastre}, 10, ArrastreEnPunto::no},
    };
    // Here 86 is the height that drags, exclusive, and 30 the strip's height. An integrado part
    // lowers the limit: 59 drags but 70 doesn't, though both are under 86. A sinArrastre part
    // under the strip drags at 10 and not at 40. Without that flag it forbids dragging wherever it
    // stands in the path, even after a hand cursor.
    for (const auto& c : casos) EXPECT_EQ(arrastreEnPunto(c.camino, c.y, 86, 30), c.esperado) << c.nombre;
}

using Boton = SeguimientoDeArrastre::Boton;
using Accion = SeguimientoDeArrastre::Accion;

// The distance must exceed 4 px on the background and 18 px on something clickable, so that a
// slightly shaky click on a button doesn't move the window. It is measured in a straight line: 3
// px on both axes is about 4.24 and drags, although neither axis alone passes 4.
TEST(SeguimientoDeArrastre, UmbralesDeMovimiento) {
    struct Caso {
        const char* nombre;
        ArrastreEnPunto veredicto;
        QPointF hasta;
        bool arrastra;
    } casos[] = {
        {"fondo 4 px", ArrastreEnPunto::fondo, QPointF(104, 10), false},
        {"fondo 5 px", ArrastreEnPunto::fondo, QPointF(105, 10), true},
        {"fondo en diagonal 3,3", ArrastreEnPunto::fondo, QPointF(103, 13), true},
        {"tocable 18 px", ArrastreEnPunto::tocable, QPointF(118, 10), false},
        {"tocable 19 px", ArrastreEnPunto::tocable, QPointF(119, 10), true},
        {"no", ArrastreEnPunto::no, QPointF(200, 10), false},
    };
    for (const auto& c : casos) {
        SeguimientoDeArrastre s;
        // A press only arms the tracker; the drag is decided later, in alMover().
        EXPECT_EQ(s.alPresionar(Boton::primario, c.veredicto, 0, QPointF(100, 10)), Accion::nada);
        EXPECT_EQ(s.alMover(c.hasta), c.arrastra) << c.nombre;
    }
}

TEST(SeguimientoDeArrastre, UnArrastreEmpiezaUnaVezYSeOlvidaAlSoltar) {
    SeguimientoDeArrastre s;
    s.alPresionar(Boton::primario, ArrastreEnPunto::fondo, 0, QPointF(100, 10));
    EXPECT_TRUE(s.alMover(QPointF(120, 10)));
    // The same press reports its drag once, so the caller doesn't start the window move again on
    // each further mouse move.
    EXPECT_FALSE(s.alMover(QPointF(140, 10)));
    s.alPresionar(Boton::primario, ArrastreEnPunto::tocable, 1000, QPointF(100, 10));
    s.alSoltar();
    // Without the release this would be a drag, as 100 px is far past the 18 px limit.
    EXPECT_FALSE(s.alMover(QPointF(200, 10)));
}

// Both limits are inclusive, 300 ms and 8 px, and both presses must land on the background.
TEST(SeguimientoDeArrastre, DobleClic) {
    struct Caso {
        const char* nombre;
        int64_t ms;
        QPointF punto;
        ArrastreEnPunto segundo;
        Accion esperado;
    } casos[] = {
        {"300 ms y 8 px", 300, QPointF(108, 10), ArrastreEnPunto::fondo, Accion::dobleClic},
        {"301 ms", 301, QPointF(100, 10), ArrastreEnPunto::fondo, Accion::nada},
        {"9 px", 100, QPointF(109, 10), ArrastreEnPunto::fondo, Accion::nada},
        {"segundo sobre un botón", 100, QPointF(100, 10), ArrastreEnPunto::tocable, Accion::nada},
    };
    for (const auto& c : casos) {
        SeguimientoDeArrastre s;
        s.alPresionar(Boton::primario, ArrastreEnPunto::fondo, 1000, QPointF(100, 10));
        // The first press is at 1000, so the row's ms is the time between the two presses.
        EXPECT_EQ(s.alPresionar(Boton::primario, c.segundo, 1000 + c.ms, c.punto), c.esperado) << c.nombre;
    }
}

TEST(SeguimientoDeArrastre, TercerClicRapidoNoAlternaOtraVez) {
    SeguimientoDeArrastre s;
    s.alPresionar(Boton::primario, ArrastreEnPunto::fondo, 0, QPointF(100, 10));
    EXPECT_EQ(s.alPresionar(Boton::primario, ArrastreEnPunto::fondo, 100, QPointF(100, 10)), Accion::dobleClic);
    // Only 100 ms after the second press, yet it isn't paired with it: a double click uses up both
    // presses. Otherwise a quick triple click would toggle the window twice.
    EXPECT_EQ(s.alPresionar(Boton::primario, ArrastreEnPunto::fondo, 200, QPointF(100, 10)), Accion::nada);
    // A click on a control in between breaks the pair.
    SeguimientoDeArrastre t;
    t.alPresionar(Boton::primario, ArrastreEnPunto::fondo, 0, QPointF(100, 10));
    // The two background presses are 100 ms apart and would pair up, but this one replaces the
    // first as the last press seen.
    t.alPresionar(Boton::primario, ArrastreEnPunto::no, 50, QPointF(100, 10));
    EXPECT_EQ(t.alPresionar(Boton::primario, ArrastreEnPunto::fondo, 100, QPointF(100, 10)), Accion::nada);
}

TEST(SeguimientoDeArrastre, ClicDerecho) {
    SeguimientoDeArrastre s;
    EXPECT_EQ(s.alPresionar(Boton::secundario, ArrastreEnPunto::fondo, 0, QPointF()), Accion::menuDeVentana);
    EXPECT_EQ(s.alPresionar(Boton::secundario, ArrastreEnPunto::tocable, 0, QPointF()), Accion::nada);
    // Built with false, the tracker never offers the window menu.
    SeguimientoDeArrastre sinMenu(false);
    EXPECT_EQ(sinMenu.alPresionar(Boton::secundario, ArrastreEnPunto::fondo, 0, QPointF()), Accion::nada);
    EXPECT_EQ(s.alPresionar(Boton::otro, ArrastreEnPunto::fondo, 0, QPointF()), Accion::nada);
    // None of the presses above used the primary button, so none armed a drag, however far the
    // pointer goes.
    EXPECT_FALSE(s.alMover(QPointF(100, 100)));
}

}  // namespace
}  // namespace tolvan
