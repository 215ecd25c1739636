/*
 * Keeps a table of recent moves and times the highlight that follows. A move stores the clock's
 * time under the task's id, building a pulse removes that entry and judges its age, and iniciar()
 * sets the start from which scale and ring are computed on demand.
 */
#include "features/workspace/presentation/viewmodels/marcas_de_movimiento.h"

#include <QHash>

#include <algorithm>

namespace tolvan {

namespace {

// `_movedAt`: task id → the time of its last move mark.
QHash<QString, int64_t>& movidas() {
    static QHash<QString, int64_t> tabla;
    return tabla;
}

// Ease-out-back (overshoot 1.70158) of t in 0 … 1.
double salidaConRebote(double t) {
    // The curve gives 0 at t = 0 and 1 at t = 1 but passes 1 in between: t = 0.5 gives about
    // 1.088, a card scale of about 1.0035.
    constexpr double c1 = 1.70158;
    constexpr double c3 = c1 + 1;
    const double u = t - 1;
    return 1 + c3 * u * u * u + c1 * u * u;
}

}  // namespace

int64_t markTaskMoved(const QString& taskId, const Clock& reloj) {
    const int64_t ahora = reloj.now();
    movidas().insert(taskId, ahora);
    return ahora;
}

void clearTaskMoved(const QString& taskId) { movidas().remove(taskId); }

bool TaskMovedPulse::_takeTaskMoved(const QString& taskId, const Clock& reloj) {
    const auto it = movidas().find(taskId);
    if (it == movidas().end()) return false;
    const int64_t edad = reloj.now() - *it;
    movidas().erase(it);
    // Ages 0 to 999 pass and 1000 does not; a negative age, from a clock set back, counts as
    // stale.
    return edad >= 0 && edad < kVentanaMs;
}

TaskMovedPulse::TaskMovedPulse(const QString& taskId, const Clock& reloj)
    : reloj_(&reloj), pendiente_(_takeTaskMoved(taskId, reloj)) {}

void TaskMovedPulse::iniciar(bool animar) {
    if (!pendiente_) return;
    pendiente_ = false;
    if (animar) inicio_ = reloj_->now();
}

double TaskMovedPulse::avance() const {
    // A start below 0 means not started, which reads as finished: the card rests at scale 1
    // without a ring.
    if (inicio_ < 0) return 1;
    return std::clamp(double(reloj_->now() - inicio_) / double(kDuracionMs), 0.0, 1.0);
}

bool TaskMovedPulse::animando() const { return inicio_ >= 0 && avance() < 1; }

double TaskMovedPulse::escala() const { return 0.96 + 0.04 * salidaConRebote(avance()); }

double TaskMovedPulse::opacidadDelAnillo() const { return 1 - avance(); }

}  // namespace tolvan
