/*
 * Turns a pointer position into a signed scroll speed. The two intensity functions give the depth
 * in an edge zone, and ZonaDeDesplazamiento keeps the state between ticks that decides whether
 * that depth scrolls yet and how fast. Call actualizar on every tick, also at zero intensity,
 * since that is how it learns the pointer has left.
 */
#include "features/workspace/presentation/widgets/tableros/zonas_del_tablero.h"

#include <algorithm>
#include <cmath>

namespace tolvan {

double zonaPara(double ancho) { return std::clamp(0.075 * ancho, 80.0, 104.0); }

double intensidadEnBorde(double x, double ancho) {
    const double z = zonaPara(ancho);
    // A board 1000 wide has zones of 80, so edge scrolling needs at least 240. At 1200 the zone is
    // 90 and x = 45 gives -0.5.
    if (ancho < 3 * z) return 0;
    if (x < z) return -(1 - std::clamp(x, 0.0, z) / z);
    if (x > ancho - z) return 1 - std::clamp(ancho - x, 0.0, z) / z;
    return 0;
}

double intensidadVertical(double y, double alto) {
    const double z = std::clamp(alto / 5, 0.0, 64.0);
    if (z < 8 || y < -48 || y > alto + 48) return 0;
    if (y < z) return -(1 - std::clamp(y, 0.0, z) / z);
    if (y > alto - z) return 1 - std::clamp(alto - y, 0.0, z) / z;
    return 0;
}

double ZonaDeDesplazamiento::actualizar(int64_t ahoraMs, bool impulsoPermitido, double intensidad, double posicion,
                                        double dt, const void* objetivo) {
    if (objetivo != objetivo_) {
        objetivo_ = objetivo;
        direccion_ = 0;
        armada_ = false;
        permanencia_ = 0;
    }
    const int direccion = intensidad > 0 ? 1 : intensidad < 0 ? -1 : 0;
    if (direccion == 0) {
        direccion_ = 0;
        armada_ = false;
        permanencia_ = 0;
        // Survives a change of target or direction; only reiniciar clears it.
        estuvoFuera_ = true;
        return 0;
    }
    if (direccion != direccion_) {
        direccion_ = direccion;
        entrada_ = ahoraMs;
        posicionDeEntrada_ = posicion;
        armada_ = false;
        permanencia_ = 0;
    }
    if (!armada_) {
        const bool espero = ahoraMs - entrada_ >= kEsperaMs;
        const bool empujo = (posicion - posicionDeEntrada_) * direccion_ >= kEmpuje;
        armada_ = espero && (estuvoFuera_ || empujo);
        if (!armada_) return 0;
    }
    permanencia_ = std::abs(intensidad) >= 0.7 ? permanencia_ + dt : 0;
    double factor = direccion_ * intensidad * intensidad;
    // At intensity -0.8 the factor is -0.64; after 1.2 s deep in the zone it is multiplied by
    // 1.75, giving -1.12.
    if (impulsoPermitido && permanencia_ > 0.6) factor *= 1 + 1.5 * std::clamp((permanencia_ - 0.6) / 1.2, 0.0, 1.0);
    return factor;
}

void ZonaDeDesplazamiento::reiniciar() {
    direccion_ = 0;
    estuvoFuera_ = false;
    armada_ = false;
    permanencia_ = 0;
    objetivo_ = nullptr;
}

double pasoSuave(double diferencia, double dt) {
    // The exponential makes the easing independent of the tick rate: below the cap, two half ticks
    // cover the same distance as one whole tick.
    const double paso = diferencia * (1 - std::exp(-dt / 0.045));
    return std::clamp(paso, -5400 * dt, 5400 * dt);
}

double anchoDeColumna(bool panoramico, int columnas, double disponible) {
    if (!panoramico || columnas < 1) return 280;
    const double n = columnas;
    return std::max(160.0, (disponible - 32 - 16 - (n - 1) * 16) / n);
}

}  // namespace tolvan
