/*
 * Times event-loop gaps: every timer tick runs anotar, which updates the longest gap and the count
 * of long ones.
 */
#include "core/medidor_de_turnos.h"

#include <algorithm>

namespace tolvan {

MedidorDeTurnos::MedidorDeTurnos(int64_t largoMs) : largoMs_(largoMs) {
    tic_.setTimerType(Qt::PreciseTimer);
    tic_.setInterval(kTicMs);
    QObject::connect(&tic_, &QTimer::timeout, &tic_, [this] { anotar(); });
}

void MedidorDeTurnos::empezar() {
    maximoNs_ = 0;
    largos_ = 0;
    anteriorNs_ = 0;
    reloj_.start();
    tic_.start();
}

void MedidorDeTurnos::parar() {
    if (!tic_.isActive()) return;
    // Records the stretch since the last tick, which would otherwise be lost when stopping during
    // a long turn.
    anotar();
    tic_.stop();
}

void MedidorDeTurnos::anotar() {
    const int64_t ahora = reloj_.nsecsElapsed();
    const int64_t hueco = ahora - anteriorNs_;
    anteriorNs_ = ahora;
    maximoNs_ = std::max(maximoNs_, hueco);
    if (hueco > largoMs_ * 1'000'000) ++largos_;
}

}  // namespace tolvan
