/*
 * Turns a horizontal drag into a progress from 0 to 1 and decides at the release whether it
 * completes. The calls run presionar, empezar, mover, then soltar or cancelar; after a plain swipe
 * the caller animates the rest and ends with terminado. While an alternative is stored, mover only
 * sums the distance and the progress stays untouched.
 */
#include "core/ui/navigation/volver_deslizando.h"

#include <algorithm>
#include <cmath>

namespace tolvan {

void VolverDeslizando::ponerAncho(double ancho) { ancho_ = std::max(ancho, 1.0); }

void VolverDeslizando::presionar(std::optional<Accion> alternativa) { alternativa_ = std::move(alternativa); }

void VolverDeslizando::empezar() {
    if (alternativa_) {
        distancia_ = 0;
        return;
    }
    avance_ = 0;
    arrastrando_ = true;
    terminando_ = false;
}

void VolverDeslizando::mover(double delta) {
    if (alternativa_) {
        distancia_ += delta;
        return;
    }
    if (arrastrando_ && !terminando_) avance_ = std::clamp(avance_ + delta / ancho_, 0.0, 1.0);
}

std::optional<VolverDeslizando::Final> VolverDeslizando::soltar(double velocidad) {
    const double v = velocidad / ancho_;  // widths per second
    if (alternativa_) {
        Accion accion = std::move(*alternativa_);
        alternativa_.reset();
        // From one width per second up, direction alone decides. With a width of 400, 500 px/s
        // gives v = 1.25 and runs; 200 px/s needs more than 120 px.
        const bool corre = std::abs(v) >= 1 ? v > 0 : distancia_ > 0.3 * ancho_;
        if (corre && accion) accion();
        return std::nullopt;
    }
    if (!arrastrando_ || terminando_) return std::nullopt;
    return terminar(std::abs(v) >= 1 ? v > 0 : avance_ > 0.5);
}

std::optional<VolverDeslizando::Final> VolverDeslizando::cancelar() {
    alternativa_.reset();
    if (!arrastrando_ || terminando_) return std::nullopt;
    return terminar(false);
}

void VolverDeslizando::terminado() {
    arrastrando_ = false;
    terminando_ = false;
    avance_ = 0;
}

int VolverDeslizando::duracionPara(double restante) {
    return std::max(1, static_cast<int>(std::floor(restante * 350)));
}

VolverDeslizando::Final VolverDeslizando::terminar(bool completado) {
    terminando_ = true;
    // Completing from 0.75 leaves 0.25, so 87 ms.
    return Final{completado, duracionPara(completado ? 1 - avance_ : avance_)};
}

}  // namespace tolvan
