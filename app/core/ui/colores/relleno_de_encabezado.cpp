#include "core/ui/colores/relleno_de_encabezado.h"

#include "core/ui/theme/tolvan_colors.h"

#include <algorithm>

namespace tolvan {

namespace {

constexpr QRgb kTintaOscura = 0xFF14200F;
constexpr double kMinimo = 4.5;

}  // namespace

RellenoDeEncabezado RellenoDeEncabezado::de(const QColor& color) {
    QColor relleno = color;
    relleno.setAlpha(255);
    QColor tinta = TolvanColors::inkOn(relleno);
    if (TolvanColors::contrast(tinta, relleno) >= kMinimo) return {relleno, tinta};

    // The direction is chosen once, from the first ink, even if the ink flips on the way.
    const double paso = tinta.rgba() == kTintaOscura ? 0.02 : -0.02;
    float hue = 0, saturation = 0, lightness = 0;
    relleno.getHslF(&hue, &saturation, &lightness);
    double l = lightness;
    for (int i = 0; i < 50; ++i) {
        l = std::clamp(l + paso, 0.0, 1.0);
        relleno = QColor::fromHslF(hue, saturation, static_cast<float>(l));
        tinta = TolvanColors::inkOn(relleno);
        if (TolvanColors::contrast(tinta, relleno) >= kMinimo) break;
    }
    return {relleno, tinta};
}

}  // namespace tolvan
