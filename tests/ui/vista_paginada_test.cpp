/*
 * Drives a paged view of five pages through jumps, animated turns, drags and wheel notches, and
 * reads the outcome from its current page, its fractional position and the geometry of the pages.
 * Mouse and wheel events go to the button on a page, so the view has to pick them up from its
 * descendants. The manual clock is stepped between moves, which sets the speed a release is judged
 * by. Whether turns are animated is a global setting: tests that switch it on count on the
 * teardown to switch it off.
 */
#include "core/clock.h"
#include "core/ui/animaciones.h"
#include "core/ui/vistas/vista_paginada.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace tolvan {
namespace {

// Five pages, each a button filling it (presses on a page land on a widget of its own,
// as they do on a column of cards).
class VistaPaginadaTest : public ::testing::Test {
protected:
    void SetUp() override {
        vista = std::make_unique<VistaPaginada>(nullptr, &reloj);
        std::vector<QWidget*> paginas;
        for (int i = 0; i < 5; ++i) {
            auto* p = new QWidget;
            auto* b = new QPushButton(QStringLiteral("Página %1").arg(i), p);
            auto* l = new QVBoxLayout(p);
            l->addWidget(b);
            botones.push_back(b);
            paginas.push_back(p);
        }
        // The pages were created without a parent; the view takes them over and deletes those a
        // later call leaves out.
        vista->setPaginas(paginas);
        vista->setFraccion(0.86);
        vista->resize(360, 400);
        vista->show();
    }
    void TearDown() override {
        restablecerAnimaciones();
        setAnimacionesActivas(false);
    }

    // A mouse event for `w` at `enVista` (in the view's coordinates, which stay put while
    // the pages move under the pointer).
    void enviar(QWidget* w, QEvent::Type tipo, QPoint enVista, Qt::MouseButtons botonesApretados) {
        // Mapped anew for every event: once a page has moved 20 px to the left, the same point of
        // the view lies 20 px further right in its button.
        const QPointF global = vista->mapToGlobal(QPointF(enVista));
        QMouseEvent e(tipo, w->mapFromGlobal(global), global, Qt::LeftButton, botonesApretados, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
    // A press on `w`, moves by `paso` every `msPorPaso`, and the release.
    void arrastrar(QWidget* w, QPoint desde, QPoint paso, int pasos, int msPorPaso) {
        enviar(w, QEvent::MouseButtonPress, desde, Qt::LeftButton);
        QPoint p = desde;
        for (int i = 0; i < pasos; ++i) {
            // Time passes before each move, so the speed is `paso` over `msPorPaso`: 15 px every
            // 10 ms is 1.5 px/ms. The release comes at the instant and place of the last move.
            reloj.advance(msPorPaso);
            p += paso;
            enviar(w, QEvent::MouseMove, p, Qt::LeftButton);
        }
        enviar(w, QEvent::MouseButtonRelease, p, Qt::NoButton);
    }
    int xDe(int pagina) const { return vista->pagina(pagina)->geometry().x(); }

    // Declared before the view, which keeps a pointer to it, so that it is destroyed later.
    ManualClock reloj;
    std::unique_ptr<VistaPaginada> vista;
    std::vector<QPushButton*> botones;
};

TEST_F(VistaPaginadaTest, PagesAreAFractionOfTheWidthAndANewFractionKeepsThePage) {
    struct Caso {
        int ancho;
        double fraccion;
        int anchoDePagina;
    };
    // Widths are rounded to whole pixels: 360 × 0.86 = 309.6 gives 310.
    for (const Caso& c : {Caso{360, 0.86, 310}, Caso{800, 0.425, 340}, Caso{1200, 0.3, 360}, Caso{500, 1.0, 500}}) {
        vista->resize(c.ancho, 400);
        vista->setFraccion(c.fraccion);
        vista->saltarA(2);
        EXPECT_EQ(xDe(2), 0) << c.ancho;
        EXPECT_EQ(vista->pagina(2)->width(), c.anchoDePagina) << c.ancho;
        // The next page peeks in right after it, with no gap.
        EXPECT_EQ(xDe(3), vista->pagina(2)->geometry().right() + 1) << c.ancho;
        EXPECT_DOUBLE_EQ(vista->posicion(), 2.0);
    }
    // Pages shrink from 500 to 250 px, so the start of page 2 moves from 1000 to 500 along the
    // strip; the view has to scroll along to keep it at the left edge.
    vista->setFraccion(0.5);
    EXPECT_EQ(vista->paginaActual(), 2);
    EXPECT_EQ(xDe(2), 0);
}

TEST_F(VistaPaginadaTest, ADragOverAPageTurnsItAndTheButtonUnderThePressIsNotClicked) {
    QSignalSpy asentadas(vista.get(), &VistaPaginada::paginaCambiada);
    QSignalSpy clics(botones[0], &QPushButton::clicked);
    // Slowly, more than half a page to the left: the view rests on page 1.
    arrastrar(botones[0], {250, 100}, {-20, 1}, 10, 80);
    // Ten steps of 20 px make 200 px, past half of a 310 px page. The result is checked without
    // advancing the clock, which needs animations to be off.
    EXPECT_EQ(vista->paginaActual(), 1);
    EXPECT_EQ(xDe(1), 0);
    ASSERT_EQ(asentadas.size(), 1);
    EXPECT_EQ(asentadas.at(0).at(0).toInt(), 1);
    EXPECT_EQ(clics.size(), 0);
}

TEST_F(VistaPaginadaTest, ReleasesSettleOnTheNearestPageOrFollowAFlick) {
    struct Caso {
        const char* nombre;
        QPoint paso;
        int pasos;
        int msPorPaso;
        int pagina;  // where it rests, from page 2
    };
    // The first two cases both cover 60 px, about a fifth of a page, and differ only in speed: 10
    // px per 60 ms falls back, 15 px per 10 ms turns the page. The fourth is slow too, but its 240
    // px are more than half a page. The fifth goes 64 px across and 112 down, and the last only 9
    // px in all.
    const Caso casos[] = {
        {"lento y corto: vuelve", {-10, 0}, 6, 60, 2},
        {"rápido y corto: sigue", {-15, 0}, 4, 10, 3},
        {"rápido hacia atrás", {15, 0}, 4, 10, 1},
        {"lento y largo hacia atrás", {20, 0}, 12, 60, 1},
        {"más vertical que de costado: nada", {-8, 14}, 8, 10, 2},
        {"no pasa el umbral: nada", {-3, 0}, 3, 10, 2},
    };
    for (const Caso& c : casos) {
        vista->saltarA(2);
        arrastrar(botones[2], {150, 150}, c.paso, c.pasos, c.msPorPaso);
        EXPECT_EQ(vista->paginaActual(), c.pagina) << c.nombre;
        EXPECT_DOUBLE_EQ(vista->posicion(), double(c.pagina)) << c.nombre;
    }
}

TEST_F(VistaPaginadaTest, AnimatingReportsThePositionOnTheWayAndThePageAtTheEnd) {
    setAnimacionesActivas(true);
    QSignalSpy posiciones(vista.get(), &VistaPaginada::posicionCambiada);
    QSignalSpy asentadas(vista.get(), &VistaPaginada::paginaCambiada);
    vista->animarA(3, 280);
    EXPECT_TRUE(vista->animando());
    // The current page is already the target while the position is still travelling.
    EXPECT_EQ(vista->paginaActual(), 3);
    reloj.advance(140);
    EXPECT_GT(vista->posicion(), 0.0);
    EXPECT_LT(vista->posicion(), 3.0);
    EXPECT_EQ(asentadas.size(), 0);
    // 140 + 160 = 300 ms, past the 280 of the turn. Pages 1 and 2 were crossed on the way without
    // being announced: the only page signal is for 3.
    reloj.advance(160);
    EXPECT_FALSE(vista->animando());
    EXPECT_DOUBLE_EQ(vista->posicion(), 3.0);
    ASSERT_EQ(asentadas.size(), 1);
    EXPECT_EQ(asentadas.at(0).at(0).toInt(), 3);
    EXPECT_GT(posiciones.size(), 3);

    // Reduced motion: the same call lands at once.
    setAnimacionesActivas(false);
    vista->animarA(0, 280);
    EXPECT_FALSE(vista->animando());
    EXPECT_DOUBLE_EQ(vista->posicion(), 0.0);
    // Landing at once still announces the page, so the count goes from 1 to 2.
    EXPECT_EQ(asentadas.size(), 2);
}

TEST_F(VistaPaginadaTest, APressStopsATurnWhereItIs) {
    setAnimacionesActivas(true);
    vista->animarA(4, 280);
    reloj.advance(100);
    const double donde = vista->posicion();
    // Makes sure the turn was caught well between its ends; otherwise a position that stays put
    // would prove nothing.
    ASSERT_GT(donde, 0.5);
    ASSERT_LT(donde, 3.5);
    enviar(botones[1], QEvent::MouseButtonPress, {20, 20}, Qt::LeftButton);
    // Only 180 ms of the turn were left, so it would have reached page 4 by now had the press not
    // stopped it.
    reloj.advance(400);
    EXPECT_DOUBLE_EQ(vista->posicion(), donde);
    // Let go without dragging: it rests on the nearest page.
    enviar(botones[1], QEvent::MouseButtonRelease, {20, 20}, Qt::NoButton);
    reloj.advance(300);
    EXPECT_EQ(vista->paginaActual(), int(std::lround(donde)));
    EXPECT_DOUBLE_EQ(vista->posicion(), double(vista->paginaActual()));
}

TEST_F(VistaPaginadaTest, FewerPagesKeepTheCurrentOneOrTheLast) {
    vista->saltarA(4);
    // Pages 3 and 4 are left out while the view rests on 4, so it has to fall back to the last one
    // kept, index 2.
    std::vector<QWidget*> tres{vista->pagina(0), vista->pagina(1), vista->pagina(2)};
    QPointer<QWidget> cuarta = vista->pagina(3);
    vista->setPaginas(tres);
    EXPECT_EQ(vista->cantidad(), 3);
    EXPECT_EQ(vista->paginaActual(), 2);
    EXPECT_EQ(xDe(2), 0);
    // The dropped page is deleted later, not inside setPaginas(), so the pending deletions are
    // delivered before checking.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(cuarta.isNull());
    // With no pages at all the current index is 0, not -1.
    vista->setPaginas({});
    EXPECT_EQ(vista->paginaActual(), 0);
}

TEST_F(VistaPaginadaTest, ASidewaysWheelNotchTurnsOnePageAndAnUprightOneIsLeftToOthers) {
    const auto rueda = [&](QPoint angulo) {
        QWheelEvent e(QPointF(50, 50), vista->mapToGlobal(QPointF(50, 50)), QPoint(), angulo, Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        // The target is looked up on each call, so a notch goes to the page that is current by
        // then. An angle of 120 is one notch of a common wheel; a negative x goes forward.
        QApplication::sendEvent(botones[vista->paginaActual()], &e);
        return e.isAccepted();
    };
    rueda({-120, 0});
    EXPECT_EQ(vista->paginaActual(), 1);
    rueda({120, 0});
    EXPECT_EQ(vista->paginaActual(), 0);
    rueda({0, -120});
    EXPECT_EQ(vista->paginaActual(), 0);
}

}  // namespace
}  // namespace tolvan
