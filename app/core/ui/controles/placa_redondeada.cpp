/*
 * Paints outlined rounded plates, directly or through a cache of finished images shared by all
 * callers.
 */
#include "core/ui/controles/placa_redondeada.h"

#include <QImage>
#include <QPainter>
#include <QPen>

#include <cmath>
#include <map>
#include <tuple>

namespace tolvan {

void pintarPlacaRedondeada(QPainter& p, const QRect& caja, const QColor& borde, const QBrush& fondo, double radio) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(borde, 1));
    p.setBrush(fondo);
    // Half a pixel in: the 1 px line falls on whole pixels inside the box.
    p.drawRoundedRect(QRectF(caja).adjusted(0.5, 0.5, -0.5, -0.5), radio, radio);
}

void pintarPlacaGuardada(QPainter& p, const QRect& caja, const QColor& borde, const QColor& fondo, double radio,
                         qreal dpr) {
    using Clave = std::tuple<int, int, QRgb, QRgb, double, qreal>;
    static std::map<Clave, QImage> hechas;
    // Everything that changes the pixels must be in the key, or a plate would be reused with the
    // wrong look; the position is left out because it only matters when copying.
    const Clave clave{caja.width(), caja.height(), borde.rgba(), fondo.rgba(), radio, dpr};
    auto it = hechas.find(clave);
    if (it == hechas.end()) {
        constexpr size_t kGuardadas = 32;
        // The 33rd distinct plate empties the whole cache first, which bounds its memory.
        if (hechas.size() >= kGuardadas) hechas.clear();
        // Rounded up so that a fractional ratio cuts no edge: 101 px at 1.5 needs 151.5, so 152.
        QImage imagen(static_cast<int>(std::ceil(caja.width() * dpr)), static_cast<int>(std::ceil(caja.height() * dpr)),
                      QImage::Format_ARGB32_Premultiplied);
        imagen.fill(Qt::transparent);
        // Set before the painter opens, so the plate is drawn in logical units.
        imagen.setDevicePixelRatio(dpr);
        QPainter q(&imagen);
        pintarPlacaRedondeada(q, QRect(QPoint(0, 0), caja.size()), borde, fondo, radio);
        q.end();
        it = hechas.emplace(clave, std::move(imagen)).first;
    }
    p.drawImage(caja.topLeft(), it->second);
}

}  // namespace tolvan
