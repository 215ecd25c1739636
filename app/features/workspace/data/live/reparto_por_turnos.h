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
//
// The loop does not wait between what it had posted (the views' update and paint) and the
// frames the socket brought meanwhile: to a timer, or to input, they are one turn. So the
// work the window thread did since the loop last ran this object's timers counts against
// the frames' budget, up to `turnoMs` for both; the frames still get a quarter of the
// budget, or a costly paint would keep them from draining. The loop also runs what handled
// frames ask for (the views' updates and paint) right after them, with no timer between: so
// what the last frames cut short for the budget asked for, from the cut until the loop came
// back to this object's timers, counts against the next frames as well, whose own updates
// and paint will share their turn.
class RepartoPorTurnos {
public:
    static constexpr int64_t kPresupuestoMs = 20;
    static constexpr int64_t kTurnoMs = 35;

    // `medir` gives the time in milliseconds that the budget is measured on; the clock's
    // when absent. The clock also schedules the later turns. `trabajado` gives the calling
    // thread's time on a CPU in milliseconds (what it worked, not what it waited); the
    // thread's own clock when absent.
    RepartoPorTurnos(Clock& clock, std::function<void(const QString&)> manejar, int64_t presupuestoMs = kPresupuestoMs,
                     std::function<int64_t()> medir = {}, int64_t turnoMs = kTurnoMs,
                     std::function<int64_t()> trabajado = {});

    void recibir(QString frame);
    // The frames waiting for a later turn.
    size_t pendientes() const { return cola_.size(); }
    // Drops the waiting frames and stops.
    void descartar();

private:
    void empezarTurno();
    void vaciar();
    // This object's timer ran: the loop came back to its timers.
    void anotarPaso();

    Clock& clock_;
    std::function<void(const QString&)> manejar_;
    int64_t presupuestoMs_;
    int64_t turnoMs_;
    std::function<int64_t()> medir_;
    std::function<int64_t()> trabajado_;
    std::deque<QString> cola_;
    // When the current loop turn began to handle frames; reset on the next turn.
    int64_t inicioDelTurno_ = 0;
    // The thread's work when the loop last ran this object's timers, and the part of it done
    // in the current turn before its first frame.
    int64_t trabajadoAlPasar_ = 0;
    int64_t previoMs_ = 0;
    // The thread's work when frames were last cut short for the budget, and what the loop ran
    // after them until it came back to this object's timers.
    int64_t trabajadoAlCortar_ = 0;
    int64_t despuesMs_ = 0;
    bool enTurno_ = false;
    bool vaciando_ = false;
    Timer finDelTurno_;
    Timer siguienteTurno_;
    // Lets the loop notice that a handler destroyed this object.
    std::shared_ptr<int> vida_ = std::make_shared<int>(0);
};

}  // namespace tolvan
