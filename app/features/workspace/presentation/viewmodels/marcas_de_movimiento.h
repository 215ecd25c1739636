#pragma once

// The moved pulse: a task that was just moved is marked, and the first card of it that
// shows up within a second plays a short highlight (`markTaskMoved`, `clearTaskMoved`,
// `TaskMovedPulse`). The marks are one table for the whole process.

#ifndef Q_MOC_RUN  // moc cannot parse the C++20 headers clock.h pulls in
#include "core/clock.h"
#endif

#include <QString>

#include <cstdint>

namespace tolvan {

// Marks the task as moved now (replacing an older mark); answers the time stored.
int64_t markTaskMoved(const QString& taskId, const Clock& reloj = Clock::system());
// Drops the task's mark, if any.
void clearTaskMoved(const QString& taskId);

// The pulse of one card: made when the card shows up, it takes its task's mark (whatever its
// age) and plays when the mark was under a second old. 450 ms: the card grows from 0.96 to 1
// (ease-out-back) under an accent ring that fades out.
class TaskMovedPulse {
public:
    static constexpr int64_t kDuracionMs = 450;
    static constexpr int64_t kVentanaMs = 1000;

    explicit TaskMovedPulse(const QString& taskId, const Clock& reloj = Clock::system());

    // The mark was fresh: the pulse waits for iniciar().
    bool pendiente() const { return pendiente_; }
    // Starts the pulse, or with `animar` false (reduced motion) only consumes it.
    void iniciar(bool animar);
    bool animando() const;
    // Scale of the card and opacity of its ring now; 1 and 0 when not animating.
    double escala() const;
    double opacidadDelAnillo() const;

    // `_takeTaskMoved`: removes the task's mark; true only when there was one under a second
    // old.
    static bool _takeTaskMoved(const QString& taskId, const Clock& reloj);

private:
    double avance() const;  // 0 … 1 of the animation

    const Clock* reloj_;
    bool pendiente_ = false;
    int64_t inicio_ = -1;
};

}  // namespace tolvan
