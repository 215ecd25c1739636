/*
 * Does the arithmetic for a map view centred on a point: which tiles cover it and where each one
 * goes, and how many pixels the accuracy radius takes. Nothing is drawn or loaded here.
 */
#include "features/workspace/presentation/widgets/ubicacion/geometria_de_mapa.h"

#include "features/workspace/domain/models/ubicacion.h"

#include <algorithm>
#include <cmath>

namespace tolvan {

std::vector<TeselaACubrir> GeometriaDeMapa::teselasParaCubrir(double ancho, double alto, double lat, double lng) {
    std::vector<TeselaACubrir> teselas;
    if (!(ancho > 0) || !(alto > 0) || !std::isfinite(lat) || !std::isfinite(lng)) return teselas;
    const auto [tx, ty] = teselaDe(lat, lng);
    const double izquierda = tx * kLadoDeTesela - ancho / 2;
    const double arriba = ty * kLadoDeTesela - alto / 2;
    const auto primeraFila = static_cast<int64_t>(std::floor(arriba / kLadoDeTesela));
    // Measured in tiles: a centre at 10.25 and a view one tile wide span 9.75 to 10.75, giving
    // columns 9 and 10. The -1 leaves out a tile that would only touch the edge.
    const auto ultimaFila = static_cast<int64_t>(std::ceil((arriba + alto) / kLadoDeTesela)) - 1;
    const auto primeraColumna = static_cast<int64_t>(std::floor(izquierda / kLadoDeTesela));
    const auto ultimaColumna = static_cast<int64_t>(std::ceil((izquierda + ancho) / kLadoDeTesela)) - 1;
    for (int64_t i = primeraFila; i <= ultimaFila; ++i) {
        if (i < 0 || i >= kTeselasPorLado) continue;
        for (int64_t j = primeraColumna; j <= ultimaColumna; ++j) {
            // Columns wrap around the world, so -1 becomes the last one, while the offset keeps
            // the unwrapped `j`. Rows outside the map are skipped.
            const int64_t x = ((j % kTeselasPorLado) + kTeselasPorLado) % kTeselasPorLado;
            teselas.push_back({static_cast<double>(i) * kLadoDeTesela - arriba,
                               static_cast<double>(j) * kLadoDeTesela - izquierda, static_cast<int>(x),
                               static_cast<int>(i)});
        }
    }
    return teselas;
}

double GeometriaDeMapa::radioDePrecision(const Ubicacion& ubicacion, double ancho, double alto) {
    if (!ubicacion.accuracy || !std::isfinite(*ubicacion.accuracy) || *ubicacion.accuracy <= 0) return 0;
    const double r = *ubicacion.accuracy / metrosPorPixel(ubicacion.lat);
    // On a 280 × 140 view the limit is 66 px; a larger circle gives 0, like a missing accuracy.
    if (!std::isfinite(r) || r > std::min(ancho, alto) / 2 - 4) return 0;
    return r;
}

}  // namespace tolvan
