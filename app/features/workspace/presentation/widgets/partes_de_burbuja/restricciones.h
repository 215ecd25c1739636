#pragma once

// Box constraints of the feed's own layouts: a width and a height range, as the layout of a
// bubble part receives them from its parent. Unbounded maxima are infinity.

#include <QSizeF>

#include <algorithm>
#include <cmath>
#include <limits>

namespace tolvan {

struct Restricciones {
    static constexpr double kSinLimite = std::numeric_limits<double>::infinity();

    double minAncho = 0;
    double maxAncho = kSinLimite;
    double minAlto = 0;
    double maxAlto = kSinLimite;

    // Width 0..maxAncho, any height: what a child gets to find its natural size.
    static Restricciones sueltas(double maxAncho) { return {0, maxAncho, 0, kSinLimite}; }
    // Exactly `ancho` wide, any height.
    static Restricciones anchoFijo(double ancho) { return {ancho, ancho, 0, kSinLimite}; }

    // A value that is not a number stays not a number: the caller decides what that means.
    double limitarAncho(double w) const { return std::isnan(w) ? w : std::clamp(w, minAncho, maxAncho); }
    double limitarAlto(double h) const { return std::isnan(h) ? h : std::clamp(h, minAlto, maxAlto); }
    QSizeF limitar(QSizeF s) const { return {limitarAncho(s.width()), limitarAlto(s.height())}; }

    bool operator==(const Restricciones&) const = default;
};

}  // namespace tolvan
