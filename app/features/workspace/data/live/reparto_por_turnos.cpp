#include "features/workspace/data/live/reparto_por_turnos.h"

#include <utility>

namespace tolvan {

RepartoPorTurnos::RepartoPorTurnos(Clock& clock, std::function<void(const QString&)> manejar, int64_t presupuestoMs,
                                   std::function<int64_t()> medir, Tanda tanda)
    : clock_(clock),
      manejar_(std::move(manejar)),
      presupuestoMs_(presupuestoMs),
      medir_(std::move(medir)),
      tanda_(std::move(tanda)) {
    if (!medir_) medir_ = [&clock] { return clock.now(); };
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
    finDelTurno_ = clock_.singleShot(0, [this] { enTurno_ = false; });
}

void RepartoPorTurnos::vaciar() {
    vaciando_ = true;
    const std::weak_ptr<int> vivo = vida_;
    bool sigue = true;
    // A copy: a handler may destroy this object, and the batch still has to end.
    const Tanda tanda = quedaPresupuesto() ? tanda_ : Tanda();
    if (tanda)
        tanda([&] { sigue = manejarHastaElPresupuesto(); });
    else
        sigue = manejarHastaElPresupuesto();
    // A handler, or what the batch told at its end, may have destroyed this object.
    if (!sigue || vivo.expired()) return;
    // A frame that the batch's end caused waits in the queue like any other.
    if (!cola_.empty() && !siguienteTurno_.isActive()) {
        // Two steps: the loop turn after this one runs what these frames asked for
        // (the views' updates and paint, the store's writes), and only the turn after
        // that takes more frames, so that one turn does not hold both.
        siguienteTurno_ = clock_.singleShot(0, [this] {
            siguienteTurno_ = clock_.singleShot(0, [this] {
                empezarTurno();
                vaciar();
            });
        });
    }
    vaciando_ = false;
}

bool RepartoPorTurnos::quedaPresupuesto() const { return medir_() - inicioDelTurno_ < presupuestoMs_; }

bool RepartoPorTurnos::manejarHastaElPresupuesto() {
    const std::weak_ptr<int> vivo = vida_;
    while (!cola_.empty() && quedaPresupuesto()) {
        const QString frame = std::move(cola_.front());
        cola_.pop_front();
        manejar_(frame);
        if (vivo.expired()) return false;
    }
    return true;
}

void RepartoPorTurnos::descartar() {
    cola_.clear();
    siguienteTurno_.cancel();
    finDelTurno_.cancel();
    enTurno_ = false;
}

}  // namespace tolvan
