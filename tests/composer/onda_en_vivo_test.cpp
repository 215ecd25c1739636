// The live waveform of a recording: the newest level at the right edge, as many of the last
// levels as fit, and silence still drawn.

#include "features/workspace/presentation/widgets/composer/onda_en_vivo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace tolvan::test {
namespace {

// Feeds made-up levels to barrasDeOndaEnVivo and checks the returned rectangles by count, position
// and size. Bars are 3 px wide and start 5 px apart, so their number is the smaller of the level
// count and the width divided by 5, rounded down. The last bar starts at the width minus 5: in 12
// px two bars fit, at 2 and 7, and the spare 2 px stay on the left.
TEST(OndaEnVivo, BarsAreRightAlignedAndOnlyTheLastLevelsThatFitShow) {
    struct Caso {
        const char* nombre;
        double ancho;
        int niveles;
        size_t barras;
        double primeraX;
    };
    const Caso casos[] = {
        {"48 niveles en 100 px: los últimos 20", 100, 48, 20, 0},
        {"5 niveles: al final", 100, 5, 5, 75},
        {"ancho de 12 px: 2 barras", 12, 48, 2, 2},
        {"sin ancho", 0, 10, 0, 0},
    };
    for (const Caso& c : casos) {
        std::vector<double> niveles;
        for (int i = 0; i < c.niveles; ++i) niveles.push_back((i % 10) / 10.0);
        const auto barras = barrasDeOndaEnVivo(c.ancho, 22, niveles);
        ASSERT_EQ(barras.size(), c.barras) << c.nombre;
        // front() and back() need at least one bar, and the zero-width case has none.
        if (barras.empty()) continue;
        EXPECT_DOUBLE_EQ(barras.front().left(), c.primeraX) << c.nombre;
        EXPECT_DOUBLE_EQ(barras.back().left(), c.ancho - 5) << c.nombre << ": the newest at the right";
        for (size_t i = 0; i < barras.size(); ++i) {
            EXPECT_DOUBLE_EQ(barras[i].width(), 3) << c.nombre;
            EXPECT_DOUBLE_EQ(barras[i].center().y(), 11) << c.nombre;
            // Pairs bars with the tail of the levels: with 48 levels and 20 bars, bar 0 shows
            // level 28, which is 0.8, so it is 17.6 high.
            const double nivel = niveles[niveles.size() - barras.size() + i];
            EXPECT_DOUBLE_EQ(barras[i].height(), std::clamp(nivel, 0.05, 1.0) * 22) << c.nombre << " " << i;
        }
    }
}

TEST(OndaEnVivo, SilenceStillShowsBarsFivePercentHigh) {
    const auto barras = barrasDeOndaEnVivo(50, 20, std::vector<double>(3, 0.0));
    ASSERT_EQ(barras.size(), 3u);
    for (const auto& b : barras) EXPECT_DOUBLE_EQ(b.height(), 1.0);
    const auto fuertes = barrasDeOndaEnVivo(50, 20, {2.5});
    ASSERT_EQ(fuertes.size(), 1u);
    EXPECT_DOUBLE_EQ(fuertes[0].height(), 20) << "a level above 1 is cut at the full height";
}

}  // namespace
}  // namespace tolvan::test
