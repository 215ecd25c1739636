#pragma once

// The arithmetic of the video trim strip: where a time sits on the track, what time a tap
// asks for, and how a handle moves. The strip keeps no state; its owner holds the bounds.

#include <QtGlobal>

#include <optional>
#include <utility>

namespace tolvan {

class GeometriaDeTira {
public:
    static constexpr double kMargen = 16;
    static constexpr double kAlto = 56;

    // `ancho`: the strip's width in logical pixels; `duracionMs`: the video's length.
    GeometriaDeTira(double ancho, qint64 duracionMs);

    double anchoDePista() const { return pista_; }
    qint64 duracionMs() const { return duracion_; }

    // The x of a time on the strip; the left end of the track while the length is unknown.
    double x(qint64 ms) const;
    // The time a tap `distancia` px into the track asks for; none while the length is unknown.
    std::optional<qint64> msDelToque(double distancia) const;
    // The milliseconds a horizontal drag of `dx` px moves a handle.
    double msDelArrastre(double dx) const;
    // New (start, end) after moving one handle by `msDelta`, each clamped against the other
    // and the ends of the video; none while the length is unknown.
    std::optional<std::pair<double, double>> mover(bool laDeInicio, double msDelta, qint64 inicioMs,
                                                   qint64 finMs) const;
    // The play head is drawn only inside the chosen part.
    static bool cabezalVisible(qint64 posicionMs, qint64 inicioMs, qint64 finMs);

private:
    double pista_;
    qint64 duracion_;
};

}  // namespace tolvan
