/*
 * Schedules repaints of moving zones with a single one-shot timer. pedirCuadro() records a zone
 * and its due time, programar() aims the timer at the earliest, and vencer() joins the due zones
 * into one region, re-arms for the rest and emits repintar(). An emitted zone leaves the list, so
 * its motion continues only if painting asks again.
 */
#include "features/workspace/presentation/widgets/feed/animaciones_del_feed.h"

#include "core/ui/animaciones.h"

#include <QPainter>
#include <QRectF>

#include <algorithm>
#include <limits>

namespace tolvan {

namespace {
// Frames due this close together are painted in one go.
constexpr int64_t kJuntarMs = 4;
}  // namespace

AnimacionesDelFeed::AnimacionesDelFeed(Clock& reloj, QObject* parent) : QObject(parent), reloj_(&reloj) {}

void AnimacionesDelFeed::setReloj(Clock& reloj) {
    // Stored due times are readings of the old clock and would mean nothing on the new one.
    olvidar();
    reloj_ = &reloj;
}

void AnimacionesDelFeed::pedirCuadro(const QRect& zona, int64_t enMs) {
    if (zona.isEmpty()) return;
    const int64_t vence = reloj_->now() + std::max<int64_t>(0, enMs);
    const auto igual =
        std::find_if(pendientes_.begin(), pendientes_.end(), [&zona](const Pendiente& p) { return p.zona == zona; });
    if (igual != pendientes_.end()) {
        // If the zone is due at 116, a request for 130 changes nothing, while one for 108 brings
        // it forward.
        if (igual->vence <= vence) return;
        igual->vence = vence;
    } else {
        pendientes_.push_back({zona, vence});
    }
    programar();
}

void AnimacionesDelFeed::pedirCuadro(const QPainter& p, const QRectF& caja, int64_t enMs) {
    // One pixel around: antialiased edges reach past the box.
    pedirCuadro(p.transform().mapRect(caja).toAlignedRect().adjusted(-1, -1, 1, 1), enMs);
}

void AnimacionesDelFeed::olvidar() {
    pendientes_.clear();
    proximo_.cancel();
}

void AnimacionesDelFeed::programar() {
    if (pendientes_.empty()) {
        proximo_.cancel();
        return;
    }
    int64_t primero = std::numeric_limits<int64_t>::max();
    for (const Pendiente& p : pendientes_) primero = std::min(primero, p.vence);
    // A timer firing no later than needed is kept; vencer() re-arms it.
    if (proximo_.isActive() && proximoVence_ <= primero) return;
    proximoVence_ = primero;
    proximo_ = reloj_->singleShot(std::max<int64_t>(0, primero - reloj_->now()), [this] { vencer(); });
}

void AnimacionesDelFeed::vencer() {
    proximo_ = Timer();
    const int64_t ahora = reloj_->now();
    // With animations off every zone paints its resting state now, and nothing asks again.
    const bool todas = !animacionesActivas();
    QRegion zona;
    std::vector<Pendiente> quedan;
    for (const Pendiente& p : pendientes_) {
        // At 100, zones due by 104 are painted now and one due at 105 waits.
        if (todas || p.vence <= ahora + kJuntarMs)
            zona += p.zona;
        else
            quedan.push_back(p);
    }
    pendientes_ = std::move(quedan);
    programar();
    // Emitted last, so a slot that calls pedirCuadro() finds the list and timer already updated.
    if (!zona.isEmpty()) Q_EMIT repintar(zona);
}

}  // namespace tolvan
