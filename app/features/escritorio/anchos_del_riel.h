#pragma once

// The width rules of the desktop navigation rail: clamping, the collapse/expand toggle,
// the fling at the end of a drag and what a width shows.

namespace tolvan {

inline constexpr double kAnchoDelRielMinimo = 64;
inline constexpr double kAnchoDelRielMaximo = 216;
inline constexpr double kAnchoDelRielConEtiquetas = 136;
inline constexpr double kVelocidadDeLanzamientoDelRiel = 400;
inline constexpr double kAltoDeDestinoDelRiel = 48;
inline constexpr double kPasoDelDivisor = 16;

// The width clamped into 64..216.
double anchoDelRielAjustado(double ancho);
// The collapse/expand entry and the divider's double click: 64 from 136 up, else 216.
double anchoDelRielAlAlternar(double ancho);
// The end of a drag at velocity v (px/s): a fling left collapses, right expands, else the
// width stays.
double anchoDelRielAlSoltar(double ancho, double velocidad);
// Labels are shown from 136.
bool rielMuestraEtiquetas(double ancho);
// The left and right padding of a destination: 8 with labels, else what centres the
// 48 px box (at least 8).
double margenLateralDeDestino(double ancho);

}  // namespace tolvan
