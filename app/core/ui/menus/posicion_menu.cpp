/*
 * Works out menu corners by arithmetic alone, in coordinates that start at the window's top-left
 * corner. Callers cap the menu with tamanoMaximo first, so the size they pass fits between the
 * margins.
 */
#include "core/ui/menus/posicion_menu.h"

#include <algorithm>

namespace tolvan {

QSizeF PosicionMenu::tamanoMaximo(const QSizeF& ventana) const {
    return {std::max(0.0, ventana.width() - 16), std::max(0.0, ventana.height() - tecladoInferior - 16)};
}

QPointF PosicionMenu::posicion(const QSizeF& ventana, const QSizeF& menu) const {
    const double w = ventana.width();
    const double h = ventana.height();
    const double usable = std::clamp(h - tecladoInferior, 0.0, h);
    const double cw = menu.width();
    const double ch = menu.height();
    if (!ancla) return {(w - cw) / 2, (usable - ch) / 2};

    const QRectF& a = *ancla;
    const double debajo = usable - a.bottom() - 8;
    const double encima = a.top() - 8;
    // The 8 px margin is already off both rooms, leaving the 4 px gap. In a 600 px window with an
    // anchor from 460 to 500, a 200 px menu needs 204, finds 92 below and 452 above, and goes to y
    // = 256.
    const double necesita = ch + 4;
    double y;
    if (debajo >= necesita)
        y = a.bottom() + 4;
    else if (encima >= necesita)
        y = a.top() - ch - 4;
    else if (debajo >= encima)
        y = usable - 8 - ch;
    else
        y = 8;
    // The inner max keeps the upper bound from dropping under 8 for a wide menu, which std::clamp
    // does not allow.
    const double x = std::clamp(a.left(), 8.0, std::max(8.0, w - 8 - cw));
    // Clamped like the rule says: 8 … U, the lower bound winning when U < 8.
    y = std::max(8.0, std::min(y, usable));
    return {x, y};
}

QPointF PosicionMenu::enElPunto(const QSizeF& ventana, const QSizeF& menu, const QPointF& punto) {
    const double x = std::clamp(punto.x(), 8.0, std::max(8.0, ventana.width() - 8 - menu.width()));
    const double y = std::clamp(punto.y(), 8.0, std::max(8.0, ventana.height() - 8 - menu.height()));
    return {x, y};
}

}  // namespace tolvan
