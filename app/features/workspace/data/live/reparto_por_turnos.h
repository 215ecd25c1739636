#pragma once

#include "core/clock.h"

#include <QString>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>

namespace tolvan {

// Hands the socket's frames to their handler in arrival order, spending at most a time
// budget of one loop turn on them: a burst that would take longer waits, so the loop keeps
// painting and answering input under a flood. What waits is taken up two turns later: the
// turn in between runs what the handled frames asked for (the views' updates and paint, the
// store's writes), so that no turn holds both.
class RepartoPorTurnos {
public:
    static constexpr int64_t kPresupuestoMs = 20;

    // `medir` gives the time in milliseconds that the budget is measured on; the clock's
    // when absent. The clock also schedules the later turns.
    RepartoPorTurnos(Clock& clock, std::function<void(const QString&)> manejar, int64_t presupuestoMs = kPresupuestoMs,
                     std::function<int64_t()> medir = {});

    void recibir(QString frame);
    // The frames waiting for a later turn.
    size_t pendientes() const { return cola_.size(); }
    // Drops the waiting frames and stops.
    void descartar();

private:
    void empezarTurno();
    void vaciar();

    Clock& clock_;
    std::function<void(const QString&)> manejar_;
    int64_t presupuestoMs_;
    std::function<int64_t()> medir_;
    std::deque<QString> cola_;
    // When the current loop turn began to handle frames; reset on the next turn.
    int64_t inicioDelTurno_ = 0;
    bool enTurno_ = false;
    bool vaciando_ = false;
    Timer finDelTurno_;
    Timer siguienteTurno_;
    // Lets the loop notice that a handler destroyed this object.
    std::shared_ptr<int> vida_ = std::make_shared<int>(0);
};

}  // namespace tolvan
