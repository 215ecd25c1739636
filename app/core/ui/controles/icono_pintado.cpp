/*
 * Draws icons from painter callbacks, either scaled into a box or rendered into pixmaps for a
 * QIcon.
 */
#include "core/ui/controles/icono_pintado.h"

#include <QPainter>
#include <QPixmap>

namespace tolvan {

void pintarEnRejilla(QPainter& p, const QRectF& caja, const QColor& color, double grosor,
                     const std::function<void(QPainter&)>& dibujo) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(caja.topLeft());
    // The pen scales with the grid: a `grosor` of 2 in a 48 px box gives a 4 px line.
    p.scale(caja.width() / 24.0, caja.height() / 24.0);
    p.setPen(QPen(color, grosor, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    dibujo(p);
    p.restore();
}

QIcon iconoPintado(int lado, const std::function<void(QPainter&, const QRectF&)>& pintar) {
    QIcon r;
    for (const qreal escala : {1.0, 2.0}) {
        QPixmap px(static_cast<int>(lado * escala), static_cast<int>(lado * escala));
        // Lets `pintar` use the same logical box at both scales: for `lado` 24 the pixmaps are 24
        // and 48 px wide.
        px.setDevicePixelRatio(escala);
        px.fill(Qt::transparent);
        QPainter p(&px);
        pintar(p, QRectF(0, 0, lado, lado));
        p.end();
        r.addPixmap(px);
    }
    return r;
}

}  // namespace tolvan
