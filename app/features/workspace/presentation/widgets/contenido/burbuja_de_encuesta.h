#pragma once

// The poll inside its message bubble, as one part of the bubble's column: the question, the
// status line, one row per option (my choice, the text, the last voters' faces, the count and
// the bar), the footer, a divider and the "Ver votos" button. Option rows are tap zones that
// vote (only while voting is possible) and the button opens the votes sheet.

#include "features/workspace/domain/models/encuesta.h"
#include "features/workspace/presentation/widgets/partes_de_burbuja/parte_de_fila.h"

#include "core/ui/theme/tolvan_colors.h"

#include <QFont>

namespace tolvan {

class Clock;

struct BurbujaDeEncuesta {
    static constexpr double kAnchoMaximo = 300;
    // The tap zones' actions; a vote's datum is the option id.
    static QString accionVotar() { return QStringLiteral("votar"); }
    static QString accionVerVotos() { return QStringLiteral("ver-votos"); }

    struct Entrada {
        const Encuesta& encuesta;
        bool esMio = false;
        // The message was sent (not pending or failed): taps may vote.
        bool puedeVotar = false;
        double ancho = kAnchoMaximo;
        const TolvanColors& colores;
        QFont base;
        double tamanoMensaje = 14;
        const Clock& reloj;
    };
    // The part, with the footer `pie` painted inside it.
    static Parte parte(const Entrada& e, const Parte& pie);
};

}  // namespace tolvan
