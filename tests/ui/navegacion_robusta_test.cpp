// The swipe back's arithmetic, the empty-stack guard and the friendly error view.

#include "core/log.h"
#include "core/ui/navigation/guardia_de_pila_vacia.h"
#include "core/ui/navigation/navigator.h"
#include "core/ui/navigation/volver_deslizando.h"
#include "core/ui/vistas/error_amable.h"
#include "support/en_un_proceso_nuevo.h"

#include <QCoreApplication>
#include <QLabel>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace tolvan::test {
namespace {

// Each row takes one gesture through width, press, start, move and release, then checks the
// outcome. The expected durations equal 350 ms times the fraction of the width left to travel: 160
// of 400 springs back over 0.4, so 140 ms, while 240 completes over the remaining 0.4, also 140
// ms. Exactly half does not complete, and a fling decides by its direction whatever the distance.
TEST(VolverDeslizando, ReleaseCompletesOrSpringsBackByDistanceOrFling) {
    struct Caso {
        const char* nombre;
        double ancho;
        double arrastre;   // pixels
        double velocidad;  // pixels per second at the release
        bool completado;
        int duracionMs;
    } casos[] = {
        {"lento al 40 %", 400, 160, 0, false, 140},
        {"lento al 60 %", 400, 240, 0, true, 140},
        {"justo al 50 %", 400, 200, 0, false, 175},
        {"lanzado a la derecha desde el 10 %", 400, 40, 480, true, 315},
        {"lanzado a la izquierda desde el 90 %", 400, 360, -480, false, 315},
        {"pasado del ancho", 400, 900, 0, true, 1},
        {"ancho menor que un pixel", 0.2, 0.75, 0, true, 87},
    };
    for (const auto& c : casos) {
        VolverDeslizando v;
        // The last two rows pin the limits. Dragging 900 over 400 leaves nothing to travel, yet
        // the duration is 1 ms and not 0. A width of 0.2 counts as 1 pixel, so 0.75 leaves 0.25,
        // and 87.5 ms is cut to 87.
        v.ponerAncho(c.ancho);
        v.presionar(std::nullopt);
        v.empezar();
        v.mover(c.arrastre);
        const auto final = v.soltar(c.velocidad);
        // This must be an ASSERT because the next lines dereference the result; a failure ends the
        // whole test, skipping the remaining rows.
        ASSERT_TRUE(final) << c.nombre;
        EXPECT_EQ(final->completado, c.completado) << c.nombre;
        EXPECT_EQ(final->duracionMs, c.duracionMs) << c.nombre;
        EXPECT_TRUE(v.terminando()) << c.nombre;
        EXPECT_FALSE(v.soltar(0)) << c.nombre;  // a finishing swipe ignores a second release
        v.terminado();
        EXPECT_EQ(v.avance(), 0) << c.nombre;
        EXPECT_FALSE(v.arrastrando()) << c.nombre;
    }
}

// With an action given at the press, 35 % of the width is already enough, though a plain swipe
// back needs more than half.
TEST(VolverDeslizando, AnAlternativeActionRunsOnAFarEnoughSwipeInsteadOfGoingBack) {
    struct Caso {
        double arrastre;
        double velocidad;
        bool corre;
    } casos[] = {
        {140, 0, true},      // 35 % of 400
        {100, 0, false},     // 25 %
        {10, 400, true},     // a fling to the right
        {200, -400, false},  // a fling to the left
    };
    for (const auto& c : casos) {
        VolverDeslizando v;
        v.ponerAncho(400);
        int corridas = 0;
        v.presionar(VolverDeslizando::Accion([&] { ++corridas; }));
        v.empezar();
        v.mover(c.arrastre);
        EXPECT_EQ(v.avance(), 0);  // the page does not follow
        // No result comes back whether or not the action ran, as the page never moved and there is
        // nothing to animate.
        EXPECT_FALSE(v.soltar(c.velocidad));
        EXPECT_EQ(corridas, c.corre ? 1 : 0) << c.arrastre << " " << c.velocidad;
    }
}

TEST(VolverDeslizando, ACancelSpringsBackAndANewPressStartsFromZero) {
    VolverDeslizando v;
    v.ponerAncho(100);
    v.presionar(std::nullopt);
    v.empezar();
    v.mover(30);
    const auto final = v.cancelar();
    ASSERT_TRUE(final);
    EXPECT_FALSE(final->completado);
    // 30 of 100 was travelled, so the way back takes 0.3 × 350 = 105 ms.
    EXPECT_EQ(final->duracionMs, 105);
    // Pressing without calling terminado() first is deliberate: the new press must itself discard
    // the unfinished spring back.
    v.presionar(std::nullopt);
    v.empezar();
    EXPECT_EQ(v.avance(), 0);
    EXPECT_FALSE(v.terminando());
}

class GuardiaTest : public ::testing::Test {
protected:
    void SetUp() override {
        setLogSink([this](const std::string& l) { logs.push_back(l); });
    }
    // The sink captures this fixture, so it has to be replaced before the fixture is destroyed.
    void TearDown() override { setLogSink({}); }
    static Ruta::Constructor etiqueta(const QString& texto) {
        // The text is captured by value because the builder runs after etiqueta() has returned.
        return [texto](QWidget* p) { return new QLabel(texto, p); };
    }
    std::vector<std::string> logs;
};

TEST_F(GuardiaTest, AnEmptyStackGoesBackHomeUnlessAPageCameInTheSameTurn) {
    Navigator nav;
    int recuperaciones = 0;
    new GuardiaDePilaVacia(nav, [&](Navigator& n) {
        ++recuperaciones;
        volverAlInicio(&n, etiqueta(QStringLiteral("inicio")));
    });
    nav.push(std::make_unique<Ruta>(etiqueta(QStringLiteral("a"))));
    ASSERT_TRUE(nav.pop());
    // The stack was empty for a moment, but "b" arrives before events are processed, so the
    // guard's deferred check finds a page.
    nav.push(std::make_unique<Ruta>(etiqueta(QStringLiteral("b"))));
    QCoreApplication::processEvents();
    EXPECT_EQ(recuperaciones, 0);

    ASSERT_TRUE(nav.pop());
    EXPECT_EQ(recuperaciones, 0);  // not before the next turn
    QCoreApplication::processEvents();
    EXPECT_EQ(recuperaciones, 1);
    EXPECT_EQ(nav.profundidad(), 1);
    // A single line also proves that the earlier, short-lived empty stack logged nothing.
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_NE(logs.front().find("GuardiaDePilaVacia: la pila quedó vacía; se vuelve al inicio."), std::string::npos);
}

TEST(ErrorAmable, AViewThatThrowsShowsThePlaceholderOnceInstalled) {
    // The explicit return type is needed: a body that only throws would be deduced as void.
    const auto falla = [](QWidget*) -> QWidget* { throw std::runtime_error("roto"); };
    QWidget padre;
    // Not installed yet: the error passes through. Once installed it stays for the process, so
    // this is checked in a new run of the program.
    enUnProcesoNuevo([&] { EXPECT_THROW(construirVista(falla, &padre), std::runtime_error); });
    instalarErrorAmable();
    QWidget* vista = construirVista(falla, &padre);
    ASSERT_NE(vista, nullptr);
    EXPECT_EQ(vista->objectName(), QStringLiteral("error-amable"));
    EXPECT_EQ(vista->accessibleName(), QStringLiteral("No se pudo mostrar esta parte"));
    EXPECT_EQ(vista->parentWidget(), &padre);

    Navigator nav;
    // The navigator must build its pages with the same protection, so a failing route still leaves
    // a current page, showing the placeholder.
    nav.push(std::make_unique<Ruta>(falla));
    ASSERT_NE(nav.actual(), nullptr);
    EXPECT_EQ(nav.actual()->pagina()->objectName(), QStringLiteral("error-amable"));
}

}  // namespace
}  // namespace tolvan::test
