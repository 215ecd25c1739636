#pragma once

// The column of a bubble's parts (sender line, quote, picture, caption, card, text, footer):
// as wide as its widest part within the bubble's maximum width. Parts marked to stretch (the
// reply quote) count towards the widest part like any other and are then laid out again at
// the column's final width. Pure geometry: each part is a function from constraints to size.

#include "features/workspace/presentation/widgets/partes_de_burbuja/restricciones.h"

#include <QPointF>
#include <QSizeF>

#include <functional>
#include <vector>

namespace tolvan {

class ColumnaDeBurbuja {
public:
    struct Hijo {
        // The part's size under the given constraints.
        std::function<QSizeF(const Restricciones&)> medir;
        // Wrapped in AlAnchoDeLaBurbuja: takes the column's width.
        bool alAnchoDeLaBurbuja = false;
    };

    struct Resultado {
        QSizeF tamano;
        // One per child, in order.
        std::vector<QPointF> posiciones;
        std::vector<QSizeF> tamanos;
    };

    // Real layout and dry layout give the same size; the dry one needs only `tamano`.
    static Resultado layout(const Restricciones& c, const std::vector<Hijo>& hijos);
    static QSizeF dryLayout(const Restricciones& c, const std::vector<Hijo>& hijos) { return layout(c, hijos).tamano; }

    // Intrinsic sizes from the children's own: widths are the largest, heights the sum.
    static double anchoIntrinseco(const std::vector<double>& deLosHijos);
    static double altoIntrinseco(const std::vector<double>& deLosHijos);
};

}  // namespace tolvan
