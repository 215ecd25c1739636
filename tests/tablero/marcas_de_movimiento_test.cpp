// The moved pulse on a manual clock: a card built within a second of its task's mark pulses
// once; later the mark is gone without a pulse; with reduced motion the mark is consumed and
// nothing animates; the pulse's scale and ring over its 450 ms.

#include "core/clock.h"
#include "features/workspace/presentation/viewmodels/marcas_de_movimiento.h"

#include <gtest/gtest.h>

namespace tolvan {
namespace {

TEST(TaskMovedPulse, LaVentanaDeUnSegundo) {
    const struct {
        int64_t despuesMs;
        bool pulsa;
    } casos[] = {{0, true}, {500, true}, {999, true}, {1000, false}, {1500, false}};
    for (const auto& c : casos) {
        ManualClock reloj;
        markTaskMoved(QStringLiteral("t"), reloj);
        reloj.advance(c.despuesMs);
        TaskMovedPulse primera(QStringLiteral("t"), reloj);
        EXPECT_EQ(primera.pendiente(), c.pulsa) << c.despuesMs;
        // Taken by the first card: a second card of the task does not pulse.
        TaskMovedPulse segunda(QStringLiteral("t"), reloj);
        EXPECT_FALSE(segunda.pendiente()) << c.despuesMs;
    }
}

TEST(TaskMovedPulse, UnaMarcaBorradaOReemplazada) {
    ManualClock reloj;
    markTaskMoved(QStringLiteral("t"), reloj);
    clearTaskMoved(QStringLiteral("t"));
    EXPECT_FALSE(TaskMovedPulse(QStringLiteral("t"), reloj).pendiente());
    markTaskMoved(QStringLiteral("t"), reloj);
    reloj.advance(900);
    markTaskMoved(QStringLiteral("t"), reloj);  // a newer move replaces the older mark
    reloj.advance(900);
    EXPECT_TRUE(TaskMovedPulse(QStringLiteral("t"), reloj).pendiente());
    EXPECT_FALSE(TaskMovedPulse(QStringLiteral("otra"), reloj).pendiente());
}

TEST(TaskMovedPulse, EscalaYAnilloDuranteElPulso) {
    ManualClock reloj;
    markTaskMoved(QStringLiteral("t"), reloj);
    TaskMovedPulse pulso(QStringLiteral("t"), reloj);
    // Before it starts: no scale, no ring.
    EXPECT_DOUBLE_EQ(pulso.escala(), 1);
    EXPECT_DOUBLE_EQ(pulso.opacidadDelAnillo(), 0);
    pulso.iniciar(true);
    EXPECT_FALSE(pulso.pendiente());
    EXPECT_TRUE(pulso.animando());
    EXPECT_NEAR(pulso.escala(), 0.96, 1e-9);
    EXPECT_DOUBLE_EQ(pulso.opacidadDelAnillo(), 1);
    reloj.advance(225);
    EXPECT_NEAR(pulso.opacidadDelAnillo(), 0.5, 1e-9);
    EXPECT_GT(pulso.escala(), 0.96);
    reloj.advance(225);
    EXPECT_FALSE(pulso.animando());
    EXPECT_DOUBLE_EQ(pulso.escala(), 1);
    EXPECT_DOUBLE_EQ(pulso.opacidadDelAnillo(), 0);
}

TEST(TaskMovedPulse, ConMovimientoReducidoSeConsumeSinAnimar) {
    ManualClock reloj;
    markTaskMoved(QStringLiteral("t"), reloj);
    TaskMovedPulse pulso(QStringLiteral("t"), reloj);
    ASSERT_TRUE(pulso.pendiente());
    pulso.iniciar(false);
    EXPECT_FALSE(pulso.pendiente());
    EXPECT_FALSE(pulso.animando());
    EXPECT_DOUBLE_EQ(pulso.escala(), 1);
    EXPECT_FALSE(TaskMovedPulse(QStringLiteral("t"), reloj).pendiente());
}

}  // namespace
}  // namespace tolvan
