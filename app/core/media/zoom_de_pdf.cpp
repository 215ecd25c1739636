/*
 * Works out zoom stops and fit-width decisions from plain numbers, without keeping state.
 * pasosDeZoom builds the ascending list that the stepping functions and the double tap walk
 * through, and anchoDeAjuste gives the fit they compare with. The tolerances absorb rounding, so a
 * zoom that is almost at a stop or at the fit counts as being there.
 */
#include "core/media/zoom_de_pdf.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tolvan {
namespace {

constexpr std::array<double, 18> kPasosNormales = {0.25, 0.33, 0.5, 0.67, 0.75, 0.9, 1.0, 1.1, 1.25,
                                                   1.5,  1.75, 2.0, 2.5,  3.0,  4.0, 5.0, 6.0, 8.0};
constexpr double kCerca = 0.06;
constexpr double kRepetido = 0.005;
constexpr double kAjustado = 0.02;
constexpr double kAnchoChico = 0.87;

bool cerca(double a, double b) { return std::abs(a - b) / std::max(a, b) < kCerca; }

}  // namespace

std::vector<double> pasosDeZoom(const std::vector<double>& ajustes, double minimo) {
    std::vector<double> aceptados;
    for (double z : ajustes) {
        // The negated test also rejects NaN. Fits within 0.001 outside the range are let in and
        // then clamped to its edge.
        if (!(z >= minimo - 0.001 && z <= kZoomMaximoPdf + 0.001)) continue;
        aceptados.push_back(std::clamp(z, minimo, kZoomMaximoPdf));
    }
    std::vector<double> todos{minimo};
    todos.insert(todos.end(), aceptados.begin(), aceptados.end());
    for (double paso : kPasosNormales) {
        if (!(paso > minimo && paso < kZoomMaximoPdf)) continue;
        // A normal stop too near a fit gives way to it: with a fit of 1.05, 1.0 and 1.1 differ by
        // under 6 % and go, while 0.9 and 1.25 stay.
        const bool cercaDeUnAjuste =
            std::any_of(aceptados.begin(), aceptados.end(), [paso](double z) { return cerca(paso, z); });
        if (!cercaDeUnAjuste) todos.push_back(paso);
    }
    todos.push_back(kZoomMaximoPdf);
    std::sort(todos.begin(), todos.end());
    std::vector<double> pasos;
    for (double z : todos) {
        // Drops near repeats, such as a fit equal to the minimum; the lower of the two stays.
        if (pasos.empty() || std::abs(z - pasos.back()) > kRepetido) pasos.push_back(z);
    }
    return pasos;
}

double pasoSiguiente(const std::vector<double>& pasos, double actual) {
    for (double z : pasos) {
        // Without the margin, a zoom a hair below a stop would step to that same stop and seem not
        // to move.
        if (z > actual + kRepetido) return z;
    }
    return pasos.empty() ? actual : pasos.back();
}

double pasoAnterior(const std::vector<double>& pasos, double actual) {
    for (auto z = pasos.rbegin(); z != pasos.rend(); ++z) {
        if (*z < actual - kRepetido) return *z;
    }
    return pasos.empty() ? actual : pasos.front();
}

std::optional<double> anchoDeAjuste(std::optional<double> anchoDeVista, std::optional<double> anchoDelDocumento,
                                    double minimo) {
    if (!anchoDeVista || !anchoDelDocumento || !(*anchoDelDocumento > 0)) return std::nullopt;
    return std::clamp(*anchoDeVista / *anchoDelDocumento, minimo, kZoomMaximoPdf);
}

bool estaAjustado(double actual, std::optional<double> ajuste) {
    if (!ajuste) return false;
    return std::abs(actual - *ajuste) / *ajuste < kAjustado;
}

std::optional<DobleToqueDePdf> dobleToqueDePdf(double actual, std::optional<double> ajuste,
                                               const std::vector<double>& pasos) {
    if (!ajuste) return std::nullopt;
    if (!estaAjustado(actual, ajuste)) return DobleToqueDePdf{true, *ajuste};
    // A page already near full size goes to the next stop, as 1.0 would enlarge it little or even
    // shrink it. A fit of 0.5 goes to 1.0; a fit of 1.2 goes to 1.5, since 1.25 gave way to the
    // fit.
    if (*ajuste >= kAnchoChico) return DobleToqueDePdf{false, pasoSiguiente(pasos, actual)};
    return DobleToqueDePdf{false, 1.0};
}

bool reajustarAlCambiarTamano(double anchoViejo, double anchoDelDocumento, double actual) {
    if (!(anchoViejo > 0) || !(anchoDelDocumento > 0)) return false;
    // A 1200 wide view over a 1000 wide document gives 1.2: a zoom of 1.19 is refitted, 1.0 is
    // left alone.
    const double w = anchoViejo / anchoDelDocumento;
    return std::abs(actual - w) / w <= kAjustado;
}

}  // namespace tolvan
