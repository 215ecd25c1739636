#include "features/workspace/data/live/reparto_por_turnos.h"

#include <utility>

namespace tolvan {

RepartoPorTurnos::RepartoPorTurnos(Clock& clock, std::function<void(const QString&)> manejar, int64_t presupuestoMs,
                                   std::function<int64_t()> medir)
    : clock_(clock), manejar_(std::move(manejar)), presupuestoMs_(presupuestoMs), medir_(std::move(medir)) {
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
    while (!cola_.empty()) {
        if (medir_() - inicioDelTurno_ >= presupuestoMs_) {
            // Two steps: the loop turn after this one runs what these frames asked for
            // (the views' updates and paint, the store's writes), and only the turn after
            // that takes more frames, so that one turn does not hold both.
            siguienteTurno_ = clock_.singleShot(0, [this] {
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
    vaciando_ = false;
}

void RepartoPorTurnos::descartar() {
    cola_.clear();
    siguienteTurno_.cancel();
    finDelTurno_.cancel();
    enTurno_ = false;
}

}  // namespace tolvan
