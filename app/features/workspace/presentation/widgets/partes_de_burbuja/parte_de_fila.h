#pragma once

// A part of a bubble's column and the tap zones it carries. A part knows its natural size,
// whether it stretches, how it paints into the rectangle the column gives it, and where
// inside that rectangle a tap means something (a vote, an answer, a sheet to open). The row
// layout gathers the zones in row coordinates, and the feed hit-tests clicks against them.

#include <QPainter>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <functional>
#include <vector>

namespace tolvan {

struct ZonaDeToque {
    QRectF rect;     // in the coordinates of whoever holds it (the part, then the row)
    QString accion;  // what the tap asks for: "votar", "ver-votos", …
    QString dato;    // its argument: an option id, an answer, …
};

struct Parte {
    Parte() = default;
    Parte(QSizeF t, bool e, std::function<void(QPainter&, const QRectF&)> p, std::vector<ZonaDeToque> z = {})
        : tamano(t), estirar(e), pintar(std::move(p)), zonas(std::move(z)) {}

    QSizeF tamano;
    bool estirar = false;
    std::function<void(QPainter&, const QRectF&)> pintar;
    // Relative to the part's top-left corner.
    std::vector<ZonaDeToque> zonas;
};

}  // namespace tolvan
