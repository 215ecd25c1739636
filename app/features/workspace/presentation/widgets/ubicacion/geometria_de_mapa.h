#pragma once

// The arithmetic of the small fixed map of one point: the zoom-16 tiles of 256 px that
// cover a view centred on the point, and the radius of the accuracy circle.

#include <optional>
#include <vector>

namespace tolvan {

class Ubicacion;

// One tile to draw: its top-left corner relative to the view's, and its column and row.
struct TeselaACubrir {
    double arriba = 0;
    double izquierda = 0;
    int x = 0;
    int y = 0;
    bool operator==(const TeselaACubrir&) const = default;
};

struct GeometriaDeMapa {
    static constexpr double kLadoDeTesela = 256;
    static constexpr int kTeselasPorLado = 65536;  // 2^16
    // A circle under this radius is not drawn.
    static constexpr double kRadioMinimo = 6;

    // The tiles covering a view of `ancho` × `alto` whose centre is the point, row by row
    // from the top, each row left to right; rows outside the world are skipped, columns
    // wrap around the antimeridian.
    static std::vector<TeselaACubrir> teselasParaCubrir(double ancho, double alto, double lat, double lng);
    // The accuracy circle's radius in pixels: 0 without accuracy, or when the circle would
    // not fit in the view (larger than half its shorter side less 4 px).
    static double radioDePrecision(const Ubicacion& ubicacion, double ancho, double alto);
};

}  // namespace tolvan
