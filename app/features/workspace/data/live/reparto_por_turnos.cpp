#include "features/workspace/data/live/reparto_por_turnos.h"

#include <algorithm>
#include <utility>

#include <time.h>

namespace tolvan {

namespace {

int64_t trabajadoPorElHilo() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1'000'000;
}

}  // namespace

RepartoPorTurnos::RepartoPorTurnos(Clock& clock, std::function<void(const QString&)> manejar, int64_t presupuestoMs,
                                   std::function<int64_t()> medir, int64_t turnoMs,
                                   std::function<int64_t()> trabajado)
    : clock_(clock),
      manejar_(std::move(manejar)),
      presupuestoMs_(presupuestoMs),
      turnoMs_(turnoMs),
      medir_(std::move(medir)),
      trabajado_(std::move(trabajado)) {
    if (!medir_) medir_ = [&clock] { return clock.now(); };
    if (!trabajado_) trabajado_ = trabajadoPorElHilo;
    trabajadoAlPasar_ = trabajado_();
}

void RepartoPorTurnos::recibir(QString frame) {
    cola_.push_back(std::move(frame));
    // A later turn is already due, or a handler is running (a frame that a handler caused
    // waits behind the current one).
    if (siguienteTurno_.isActive() || vaciando_) return;
    if (!enTurno_) empezarTurno();
    vaciar();
}

void RepartoPorTurnos::empezarTurno() {
    enTurno_ = true;
    inicioDelTurno_ = medir_();
    previoMs_ = std::max<int64_t>(0, trabajado_() - trabajadoAlPasar_);
    finDelTurno_ = clock_.singleShot(0, [this] {
        enTurno_ = false;
        anotarPaso();
    });
}

void RepartoPorTurnos::anotarPaso() { trabajadoAlPasar_ = trabajado_(); }

void RepartoPorTurnos::vaciar() {
    vaciando_ = true;
    // What the frames may spend: the budget, less what the turn holds beside them beyond the
    // rest of `turnoMs` (the work before them, and what the last frames cut short asked of
    // the loop after them), but never under a quarter of the budget.
    const int64_t limiteMs = std::clamp(turnoMs_ - previoMs_ - despuesMs_, presupuestoMs_ / 4, presupuestoMs_);
    while (!cola_.empty()) {
        if (medir_() - inicioDelTurno_ >= limiteMs) {
            // Two steps: the loop turn after this one runs what these frames asked for
            // (the views' updates and paint, the store's writes), and only the turn after
            // that takes more frames, so that one turn does not hold both.
            trabajadoAlCortar_ = trabajado_();
            siguienteTurno_ = clock_.singleShot(0, [this] {
                anotarPaso();
                // What the loop ran between the cut and this timer: the views' updates and
                // the paint these frames asked for. The next frames will ask for as much.
                despuesMs_ = std::max<int64_t>(0, trabajadoAlPasar_ - trabajadoAlCortar_);
                siguienteTurno_ = clock_.singleShot(0, [this] {
                    empezarTurno();
                    vaciar();
                });
            });
            break;
        }
        const QString frame = std::move(cola_.front());
        cola_.pop_front();
        const std::weak_ptr<int> vivo = vida_;
        manejar_(frame);
        if (vivo.expired()) return;
    }
    // The burst is over: the next one is not held to what this one's aftermath cost.
    if (cola_.empty()) despuesMs_ = 0;
    vaciando_ = false;
}

void RepartoPorTurnos::descartar() {
    cola_.clear();
    siguienteTurno_.cancel();
    finDelTurno_.cancel();
    enTurno_ = false;
}

}  // namespace tolvan
