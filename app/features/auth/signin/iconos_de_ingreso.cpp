#include "features/auth/signin/iconos_de_ingreso.h"

#include <QPainter>

namespace tolvan {
namespace {

QPixmap lienzo(int size) {
    QPixmap pix(size * 2, size * 2);
    pix.setDevicePixelRatio(2);
    pix.fill(Qt::transparent);
    return pix;
}

}  // namespace

QPixmap pixmapQr(const QColor& color, int size) {
    QPixmap pix = lienzo(size);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    const double u = size / 24.0;
    p.setPen(QPen(color, 2 * u));
    p.setBrush(Qt::NoBrush);
    // Three finder squares with their centres, and a few modules in the fourth corner.
    for (const QPointF corner : {QPointF(3, 3), QPointF(14, 3), QPointF(3, 14)}) {
        p.setPen(QPen(color, 2 * u));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(corner.x() * u, corner.y() * u, 7 * u, 7 * u), 1.2 * u, 1.2 * u);
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawRect(QRectF((corner.x() + 2.5) * u, (corner.y() + 2.5) * u, 2 * u, 2 * u));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    for (const QPointF m : {QPointF(14, 14), QPointF(18, 14), QPointF(16, 16.5), QPointF(14, 19), QPointF(19, 19)}) {
        p.drawRect(QRectF(m.x() * u, m.y() * u, 2.5 * u, 2.5 * u));
    }
    return pix;
}

QPixmap pixmapCerrar(const QColor& color, int size) {
    QPixmap pix = lienzo(size);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    const double u = size / 24.0;
    p.setPen(QPen(color, 2.4 * u, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(6 * u, 6 * u), QPointF(18 * u, 18 * u));
    p.drawLine(QPointF(18 * u, 6 * u), QPointF(6 * u, 18 * u));
    return pix;
}

}  // namespace tolvan
