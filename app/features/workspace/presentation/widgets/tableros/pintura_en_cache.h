#pragma once

// Small parts of a board painted once and then copied: a picture is kept per look (`clave`,
// with the box's size and the device's pixel ratio added), since the same badges, glyphs
// and rings repeat on every card.

#include <QHash>
#include <QPainter>
#include <QPixmap>
#include <QRectF>
#include <QString>

#include <cmath>

namespace tolvan {

// Paints `dibujo(painter, box at the origin)` into `caja` through the cache.
template <typename F>
void pintarConCache(QPainter& p, const QRectF& caja, const QString& clave, F dibujo) {
    static QHash<QString, QPixmap> dibujados;
    const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1;
    const QString k = clave + QStringLiteral("|%1x%2|%3").arg(caja.width()).arg(caja.height()).arg(dpr);
    auto it = dibujados.constFind(k);
    if (it == dibujados.cend()) {
        if (dibujados.size() > 512) dibujados.clear();
        QPixmap pm(QSize(int(std::ceil(caja.width() * dpr)), int(std::ceil(caja.height() * dpr))));
        pm.setDevicePixelRatio(dpr);
        pm.fill(Qt::transparent);
        QPainter q(&pm);
        q.setRenderHint(QPainter::Antialiasing);
        dibujo(q, QRectF(QPointF(0, 0), caja.size()));
        q.end();
        it = dibujados.insert(k, pm);
    }
    p.drawPixmap(caja.topLeft(), *it);
}

}  // namespace tolvan
