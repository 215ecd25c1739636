// The rail's width rules, as tables.

#include "features/escritorio/anchos_del_riel.h"

#include <gtest/gtest.h>

namespace tolvan {
namespace {

// Checks the rail's width rules against tables of literal results. Widths stay between 64 and 216,
// and a release at speed 400 or more in either direction goes to the limit on that side, while 399
// leaves 150 where it was.
TEST(AnchosDelRiel, AlSoltarYAjustar) {
    struct Caso {
        double ancho, velocidad, esperado;
    } casos[] = {
        {150, -400, 64}, {150, -399, 150}, {150, 400, 216}, {150, 399, 150}, {40, 0, 64}, {300, 0, 216},
    };
    for (const auto& c : casos)
        EXPECT_EQ(anchoDelRielAlSoltar(c.ancho, c.velocidad), c.esperado) << c.ancho << " " << c.velocidad;
    // Arrow Right at 208: 224 clamped.
    EXPECT_EQ(anchoDelRielAjustado(208 + kPasoDelDivisor), 216);
    // The step is 16, so 70 goes down to 54 and is raised to 64.
    EXPECT_EQ(anchoDelRielAjustado(70 - kPasoDelDivisor), 64);
}

// Labels begin at 136. Below that the side margin is (width - 48) / 2, so 135 gives 43.5.
TEST(AnchosDelRiel, AlternarYEtiquetas) {
    struct Caso {
        double ancho, alAlternar;
        bool etiquetas;
        double margen;
    } casos[] = {
        {150, 64, true, 8}, {136, 64, true, 8}, {135, 216, false, 43.5}, {100, 216, false, 26}, {64, 216, false, 8},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(anchoDelRielAlAlternar(c.ancho), c.alAlternar) << c.ancho;
        EXPECT_EQ(rielMuestraEtiquetas(c.ancho), c.etiquetas) << c.ancho;
        EXPECT_EQ(margenLateralDeDestino(c.ancho), c.margen) << c.ancho;
    }
}

}  // namespace
}  // namespace tolvan
