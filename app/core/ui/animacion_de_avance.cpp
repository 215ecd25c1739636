/*
 * Moves a value between 0 and 1 by elapsed clock time rather than by counting ticks, so a late
 * timer does not slow the run. Both directions share one routine that records the starting value
 * and instant; each tick works the value out again from those two, emits it and arms the next
 * single shot. State changes pass through one setter, which also records or clears the curve's
 * direction.
 */
#include "core/ui/animacion_de_avance.h"

#include "core/ui/animaciones.h"

#include <algorithm>
#include <cmath>

namespace tolvan {

AnimacionDeAvance::AnimacionDeAvance(int64_t msIda, int64_t msVuelta, Clock& reloj, QObject* parent)
    : QObject(parent), msIda_(msIda), msVuelta_(msVuelta), reloj_(reloj) {}

void AnimacionDeAvance::avanzar() { correr(true); }

void AnimacionDeAvance::retroceder() { correr(false); }

void AnimacionDeAvance::correr(bool haciaArriba) {
    tic_.cancel();
    // A duration of zero or less jumps to the end, which also keeps tic() from dividing by zero.
    if (!animacionesActivas() || (haciaArriba ? msIda_ : msVuelta_) <= 0) {
        fijar(haciaArriba ? 1.0 : 0.0);
        return;
    }
    // Already at the end: fijar settles the state and emits no new value.
    if (haciaArriba ? valor_ >= 1.0 : valor_ <= 0.0) {
        fijar(valor_);
        return;
    }
    valorInicial_ = valor_;
    inicio_ = reloj_.now();
    const double falta = haciaArriba ? 1.0 - valor_ : valor_;
    // From 0.25 with a forward time of 200 ms, 0.75 is left, so the run lasts 150 ms.
    duracion_ = static_cast<int64_t>(std::ceil(falta * static_cast<double>(haciaArriba ? msIda_ : msVuelta_)));
    ponerEstado(haciaArriba ? Estado::avanzando : Estado::volviendo);
    programar();
}

void AnimacionDeAvance::programar() {
    // The last frame falls on the end itself, not on the next tick after it.
    const int64_t restante = std::max<int64_t>(0, duracion_ - (reloj_.now() - inicio_));
    tic_ = reloj_.singleShot(std::min(kCuadroMs, restante), [this] { tic(); });
}

void AnimacionDeAvance::tic() {
    const int64_t transcurrido = reloj_.now() - inicio_;
    const auto pasado = static_cast<double>(transcurrido);
    const bool arriba = estado_ == Estado::avanzando;
    const double v = arriba ? valorInicial_ + pasado / static_cast<double>(msIda_)
                            : valorInicial_ - pasado / static_cast<double>(msVuelta_);
    // Either test ends the run, so rounding in the value cannot leave it short once the time is
    // up.
    if (transcurrido >= duracion_ || (arriba ? v >= 1.0 : v <= 0.0)) {
        fijar(arriba ? 1.0 : 0.0);
        return;
    }
    valor_ = v;
    Q_EMIT avanzo(valor_);
    programar();
}

void AnimacionDeAvance::fijar(double valor) {
    tic_.cancel();
    const double v = std::clamp(valor, 0.0, 1.0);
    const bool cambia = v != valor_;
    valor_ = v;
    if (cambia) Q_EMIT avanzo(valor_);
    if (v <= 0.0) {
        ponerEstado(Estado::cerrada);
    } else if (v >= 1.0) {
        ponerEstado(Estado::completa);
    } else if (!corriendo()) {
        // At rest between the ends: the last direction stands.
        ponerEstado(estado_ == Estado::completa ? Estado::volviendo : Estado::avanzando);
        tic_.cancel();
    }
}

void AnimacionDeAvance::detener() { tic_.cancel(); }

void AnimacionDeAvance::ponerEstado(Estado estado) {
    if (estado == Estado::cerrada || estado == Estado::completa) {
        direccionDeCurva_.reset();
    } else if (!direccionDeCurva_) {
        direccionDeCurva_ = estado == Estado::volviendo;
    }
    if (estado == estado_) return;
    estado_ = estado;
    Q_EMIT estadoCambio(estado_);
}

// At rest no direction is recorded and the state is not `volviendo`, so the forward curve applies.
bool AnimacionDeAvance::vuelveConSuCurva() const { return direccionDeCurva_.value_or(estado_ == Estado::volviendo); }

double AnimacionDeAvance::curvado(const TramoDeCurva& ida, const TramoDeCurva& vuelta) const {
    return vuelveConSuCurva() ? vuelta(valor_) : ida(valor_);
}

}  // namespace tolvan
