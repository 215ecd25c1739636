/*
 * Stateless arithmetic that maps a rail width, and a drag's final speed, to the next width or to
 * what that width displays.
 */
#include "features/escritorio/anchos_del_riel.h"

#include <algorithm>

namespace tolvan {

double anchoDelRielAjustado(double ancho) { return std::clamp(ancho, kAnchoDelRielMinimo, kAnchoDelRielMaximo); }

double anchoDelRielAlAlternar(double ancho) {
    return ancho >= kAnchoDelRielConEtiquetas ? kAnchoDelRielMinimo : kAnchoDelRielMaximo;
}

double anchoDelRielAlSoltar(double ancho, double velocidad) {
    // The limits are inclusive: -400 already collapses and 399 only clamps.
    if (velocidad <= -kVelocidadDeLanzamientoDelRiel) return kAnchoDelRielMinimo;
    if (velocidad >= kVelocidadDeLanzamientoDelRiel) return kAnchoDelRielMaximo;
    return anchoDelRielAjustado(ancho);
}

bool rielMuestraEtiquetas(double ancho) { return ancho >= kAnchoDelRielConEtiquetas; }

double margenLateralDeDestino(double ancho) {
    if (rielMuestraEtiquetas(ancho)) return 8;
    // Width 64 gives (64 - 48) / 2 = 8, and width 100 gives 26.
    return std::max(8.0, (ancho - kAltoDeDestinoDelRiel) / 2);
}

}  // namespace tolvan
