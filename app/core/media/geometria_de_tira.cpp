/*
 * Converts between milliseconds and pixels on a track that is the strip's width less a margin at
 * each end, and moves the trim bounds the caller passes in.
 */
#include "core/media/geometria_de_tira.h"

#include <algorithm>
#include <cmath>

namespace tolvan {

// The track is at least 1 px wide, so a strip narrower than its margins never leads to a division
// by zero.
GeometriaDeTira::GeometriaDeTira(double ancho, qint64 duracionMs)
    : pista_(std::max(1.0, ancho - 2 * kMargen)), duracion_(duracionMs) {}

double GeometriaDeTira::x(qint64 ms) const {
    if (duracion_ <= 0) return kMargen;
    return kMargen + static_cast<double>(ms) / static_cast<double>(duracion_) * pista_;
}

std::optional<qint64> GeometriaDeTira::msDelToque(double distancia) const {
    if (duracion_ <= 0) return std::nullopt;
    const auto ms = static_cast<qint64>(std::llround(distancia / pista_ * static_cast<double>(duracion_)));
    return std::clamp<qint64>(ms, 0, duracion_);
}

double GeometriaDeTira::msDelArrastre(double dx) const { return dx / pista_ * static_cast<double>(duracion_); }

std::optional<std::pair<double, double>> GeometriaDeTira::mover(bool laDeInicio, double msDelta, qint64 inicioMs,
                                                                qint64 finMs) const {
    if (duracion_ <= 0) return std::nullopt;
    const double inicio = static_cast<double>(inicioMs);
    const double fin = static_cast<double>(finMs);
    // With bounds 2000 and 5000, a delta of +4000 on the start gives (5000, 5000). The inner max
    // keeps clamp's upper limit from falling below its lower one.
    if (laDeInicio) return std::pair{std::clamp(inicio + msDelta, 0.0, std::max(0.0, fin)), fin};
    return std::pair{inicio, std::clamp(fin + msDelta, inicio, std::max(inicio, static_cast<double>(duracion_)))};
}

bool GeometriaDeTira::cabezalVisible(qint64 posicionMs, qint64 inicioMs, qint64 finMs) {
    return inicioMs <= posicionMs && posicionMs <= finMs;
}

}  // namespace tolvan
