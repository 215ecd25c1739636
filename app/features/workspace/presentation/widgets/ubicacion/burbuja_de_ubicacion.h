#pragma once

// The location card inside a bubble: the 140 px map, then a row with an outlined pin, the
// title (the address, or "Ubicación") and the coordinates line with the accuracy. The card
// is a part of the bubble's column; a tap on it asks to open the point in a map, a tap on
// the attribution asks for the map data's licence page.

#include "core/ui/theme/tolvan_colors.h"
#include "features/workspace/domain/models/ubicacion.h"
#include "features/workspace/presentation/widgets/partes_de_burbuja/parte_de_fila.h"

#include <QFont>

namespace tolvan {

// The card's tap zones: the whole card, and the attribution on top of it.
inline constexpr const char* kAccionAbrirUbicacion = "abrir-ubicacion";
inline constexpr const char* kAccionVerLicenciaDelMapa = "ver-licencia-del-mapa";

class BurbujaDeUbicacion {
public:
    static constexpr double kAltoDelMapa = 140;
    static constexpr double kRadio = 14;
    static constexpr double kAnchoMaximo = 280;

    struct Entrada {
        Ubicacion ubicacion;
        double ancho = 0;  // the card's width
        TolvanColors colores;
        QFont base;
    };

    // The title: the address, or "Ubicación" without one.
    static QString titulo(const Ubicacion& u);
    // The coordinates, then " · " and the accuracy when there is one.
    static QString lineaDeCoordenadas(const Ubicacion& u);
    // "Ubicación: " + (the address, or the coordinates) + ". Tocá para abrirla en el mapa".
    static QString etiquetaAccesible(const Ubicacion& u);
    // The card's size at its width.
    static QSizeF tamano(const Entrada& e);
    static Parte parte(const Entrada& e);
};

}  // namespace tolvan
