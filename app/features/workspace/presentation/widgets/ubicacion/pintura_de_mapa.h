#pragma once

// How the small fixed map of one point is painted (in the feed's location cards and in the
// location sheet): the background, the zoom-16 tiles, the accuracy circle, the pin and the
// attribution, clipped to a box with rounded corners.

#include "core/ui/theme/tolvan_colors.h"

#include <QFont>
#include <QRectF>
#include <QSizeF>

class QPainter;

namespace tolvan {

class Ubicacion;

struct PinturaDeMapa {
    static constexpr double kLadoDelPin = 36;
    // How much of black lies over the tiles on a dark page.
    static constexpr double kVeloOscuro = 0.35;
    // The map's tap zone and text of the attribution.
    static constexpr const char* kAtribucion = "© OpenStreetMap";
    static constexpr const char* kEtiquetaDeAtribucion = "Mapa de OpenStreetMap. Ver licencia";

    // Paints the map of the point into `caja`, its corners rounded by `radio`.
    static void pintar(QPainter& p, const QRectF& caja, const Ubicacion& ubicacion, double radio, const TolvanColors& c,
                       const QFont& base);
    // The black veil over the tiles for these colours: none on a light page.
    static double veloDeTeselas(const TolvanColors& c);
    // The attribution label inside a map of that size (bottom-right corner).
    static QRectF rectDeAtribucion(const QSizeF& mapa, const QFont& base);
    // A filled location pin whose tip is at the bottom centre of `cuadro`.
    static void pintarPin(QPainter& p, const QRectF& cuadro, const QColor& color);
};

}  // namespace tolvan
