#pragma once

// The arithmetic of a board's auto-scroll while something is dragged: how wide the edge
// zones are, how deep the pointer is in one, and when and how fast a zone scrolls. Pure.

#include <cstdint>

namespace tolvan {

// `zonaPara`: the edge zone of a board `ancho` wide: 7.5 % of it, between 80 and 104.
double zonaPara(double ancho);
// `intensidadEnBorde`: -1 … 0 near the left edge, 0 … 1 near the right one, 0 elsewhere
// and on a board narrower than three zones; x from the board's left edge.
double intensidadEnBorde(double x, double ancho);
// `intensidadVertical`: the same for a column `alto` high (zone: a fifth of it, at most 64;
// none under 8), y from the column's top; 0 more than 48 beyond either end.
double intensidadVertical(double y, double alto);

// `_Zona`: one edge zone. A drag that starts inside a zone does not scroll until the
// pointer has stayed 250 ms and pushed 12 px further toward the edge, or has been out of
// every zone once; staying deep (|intensity| ≥ 0.7) for more than 0.6 s speeds it up to 2.5
// times within a further 1.2 s.
class ZonaDeDesplazamiento {
public:
    static constexpr int64_t kEsperaMs = 250;
    static constexpr double kEmpuje = 12;

    // `actualizar`: the signed speed factor for this tick (direction × intensity², boosted);
    // `objetivo` names what the zone works on (a column); a new one resets it.
    double actualizar(int64_t ahoraMs, bool impulsoPermitido, double intensidad, double posicion, double dt,
                      const void* objetivo = nullptr);
    // `reiniciar`: no direction, not armed, not yet outside, no target.
    void reiniciar();

    int direccion() const { return direccion_; }
    bool armada() const { return armada_; }
    bool estuvoFuera() const { return estuvoFuera_; }
    double permanencia() const { return permanencia_; }
    const void* objetivo() const { return objetivo_; }

private:
    int direccion_ = 0;
    int64_t entrada_ = 0;
    double posicionDeEntrada_ = 0;
    bool estuvoFuera_ = false;
    bool armada_ = false;
    double permanencia_ = 0;
    const void* objetivo_ = nullptr;
};

// Px per second at full intensity: the board sideways, a column up or down.
inline constexpr double kVelocidadDelTablero = 1200;
inline constexpr double kVelocidadDeColumna = 900;

// `_alTicSuave`'s step toward a target: diff × (1 − e^(−dt / 0.045)), at most 5400 × dt.
double pasoSuave(double diferencia, double dt);

// `_anchoDeColumna`: 280; in panoramic mode, the width shared by n columns in `disponible`
// (less 32 + 16 and 16 between neighbours), at least 160.
double anchoDeColumna(bool panoramico, int columnas, double disponible);

}  // namespace tolvan
