#include "core/ui/curvas.h"

#include <algorithm>
#include <cmath>

namespace tolvan {
namespace {

// One coordinate of the Bézier at parameter s, with control values a and b.
double coordenada(double a, double b, double s) {
    const double u = 1.0 - s;
    return 3.0 * u * u * s * a + 3.0 * u * s * s * b + s * s * s;
}

double derivada(double a, double b, double s) {
    const double u = 1.0 - s;
    return 3.0 * u * u * a + 6.0 * u * s * (b - a) + 3.0 * s * s * (1.0 - b);
}

}  // namespace

double CurvaBezier::operator()(double t) const {
    t = std::clamp(t, 0.0, 1.0);
    if (t == 0.0 || t == 1.0) return t;
    // The parameter whose x is t: Newton's steps from t, then bisection if they stall.
    double s = t;
    for (int i = 0; i < 8; ++i) {
        const double error = coordenada(x1, x2, s) - t;
        if (std::abs(error) < 1e-7) return coordenada(y1, y2, s);
        const double pendiente = derivada(x1, x2, s);
        if (std::abs(pendiente) < 1e-6) break;
        s -= error / pendiente;
    }
    double bajo = 0.0;
    double alto = 1.0;
    s = t;
    for (int i = 0; i < 60; ++i) {
        const double x = coordenada(x1, x2, s);
        if (std::abs(x - t) < 1e-7) break;
        if (x < t) {
            bajo = s;
        } else {
            alto = s;
        }
        s = (bajo + alto) / 2.0;
    }
    return coordenada(y1, y2, s);
}

double TramoDeCurva::operator()(double t) const {
    if (t <= desde) return 0.0;
    if (t >= hasta) return 1.0;
    const double local = (t - desde) / (hasta - desde);
    return volteada ? 1.0 - curva(1.0 - local) : curva(local);
}

}  // namespace tolvan
