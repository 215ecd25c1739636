#pragma once

// The layout of a message text with its footer (time, edited label, tick): the footer sits at
// the right end of the text's last line when it fits there, otherwise under the text, aligned
// right. Pure geometry: the caller measures both parts and says where the last line ends; the
// painter places them at the offsets given here.

#include "features/workspace/presentation/widgets/partes_de_burbuja/restricciones.h"

#include <QPointF>
#include <QSizeF>

#include <optional>

namespace tolvan {

class TextoConHora {
public:
    // Gap between the end of the last line and the footer.
    static constexpr double kSeparacion = 6;

    struct Medidas {
        // Both laid out with Restricciones::sueltas(max width).
        QSizeF texto;
        QSizeF hora;
        // Where the last line of the text ends (x in the text's coordinates); none while the
        // text has no laid-out paragraph, then the text's width counts.
        std::optional<double> finDelUltimoRenglon;
    };

    struct Resultado {
        QSizeF tamano;
        QPointF posicionTexto;
        QPointF posicionHora;
        bool horaAlLado = false;
    };

    // The real layout.
    static Resultado layout(const Restricciones& c, const Medidas& m);
    // Size without placing: always the stacked form (the end of the last line is not known
    // before the paragraph is laid out).
    static QSizeF dryLayout(const Restricciones& c, QSizeF texto, QSizeF hora);

    // Intrinsic sizes from the children's own at the same height or width.
    static double anchoMinimo(double textoMin, double horaMin) { return textoMin > horaMin ? textoMin : horaMin; }
    static double anchoMaximo(double textoMax, double horaMax) { return textoMax + kSeparacion + horaMax; }
    static double altoIntrinseco(double texto, double hora) { return texto + hora; }
};

}  // namespace tolvan
