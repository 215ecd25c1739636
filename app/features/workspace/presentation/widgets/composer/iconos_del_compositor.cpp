#include "features/workspace/presentation/widgets/composer/iconos_del_compositor.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace tolvan {

namespace {

// Paths are drawn on a 24 by 24 grid, scaled to the box.
void trazo(QPainter& p, const QColor& color, double ancho = 2) {
    QPen pen(color, ancho, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
}

void relleno(QPainter& p, const QColor& color) {
    p.setPen(Qt::NoPen);
    p.setBrush(color);
}

void candado(QPainter& p, const QColor& color, bool cerrado) {
    relleno(p, color);
    p.drawRoundedRect(QRectF(5, 11, 14, 10), 2, 2);
    trazo(p, color, 2);
    QPainterPath arco;
    if (cerrado) {
        arco.moveTo(8, 11);
        arco.lineTo(8, 8);
        arco.arcTo(QRectF(8, 3, 8, 8), 180, -180);
        arco.lineTo(16, 11);
    } else {
        arco.moveTo(8, 11);
        arco.lineTo(8, 7);
        arco.arcTo(QRectF(8, 2, 8, 8), 180, -180);
    }
    p.drawPath(arco);
}

}  // namespace

// One case per icon, each a short drawing on the 24 by 24 grid: longer than usual, and
// clearer in one place than spread over a function per icon.
void pintarIconoDelCompositor(QPainter& p, IconoDelCompositor icono, const QRectF& cuadro, const QColor& color) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(cuadro.topLeft());
    p.scale(cuadro.width() / 24.0, cuadro.height() / 24.0);
    switch (icono) {
        case IconoDelCompositor::clip: {
            trazo(p, color, 1.8);
            QPainterPath c;
            c.moveTo(16.5, 6.5);
            c.lineTo(8.5, 14.5);
            c.arcTo(QRectF(6.5, 12.5, 4, 4), 135, 180);
            c.lineTo(17.5, 9.5);
            c.arcTo(QRectF(14, 3, 8, 8), -45, 180);
            c.lineTo(6, 14);
            c.arcTo(QRectF(3, 12, 9, 9), 135, 180);
            c.lineTo(18, 12);
            p.drawPath(c);
            break;
        }
        case IconoDelCompositor::microfono: {
            relleno(p, color);
            p.drawRoundedRect(QRectF(9, 3, 6, 11), 3, 3);
            trazo(p, color, 1.8);
            QPainterPath a;
            a.moveTo(6, 11);
            a.arcTo(QRectF(6, 5, 12, 12), 180, 180);
            p.drawPath(a);
            p.drawLine(QPointF(12, 17), QPointF(12, 21));
            p.drawLine(QPointF(9, 21), QPointF(15, 21));
            break;
        }
        case IconoDelCompositor::avion: {
            relleno(p, color);
            QPainterPath a;
            a.moveTo(3, 20.5);
            a.lineTo(21.5, 12);
            a.lineTo(3, 3.5);
            a.lineTo(3, 10);
            a.lineTo(15, 12);
            a.lineTo(3, 14);
            a.closeSubpath();
            p.drawPath(a);
            break;
        }
        case IconoDelCompositor::cerrar:
            trazo(p, color, 2);
            p.drawLine(QPointF(6, 6), QPointF(18, 18));
            p.drawLine(QPointF(18, 6), QPointF(6, 18));
            break;
        case IconoDelCompositor::bloqueo:
            trazo(p, color, 2);
            p.drawEllipse(QRectF(3.5, 3.5, 17, 17));
            p.drawLine(QPointF(6.5, 6.5), QPointF(17.5, 17.5));
            break;
        case IconoDelCompositor::basura:
            trazo(p, color, 1.8);
            p.drawLine(QPointF(4, 6.5), QPointF(20, 6.5));
            p.drawLine(QPointF(9.5, 6.5), QPointF(10, 3.5));
            p.drawLine(QPointF(10, 3.5), QPointF(14, 3.5));
            p.drawLine(QPointF(14, 3.5), QPointF(14.5, 6.5));
            p.drawRoundedRect(QRectF(6, 6.5, 12, 14), 2, 2);
            p.drawLine(QPointF(10, 10), QPointF(10, 17));
            p.drawLine(QPointF(14, 10), QPointF(14, 17));
            break;
        case IconoDelCompositor::play: {
            relleno(p, color);
            QPainterPath t;
            t.moveTo(7, 4);
            t.lineTo(20, 12);
            t.lineTo(7, 20);
            t.closeSubpath();
            p.drawPath(t);
            break;
        }
        case IconoDelCompositor::stop:
            relleno(p, color);
            p.drawRoundedRect(QRectF(6, 6, 12, 12), 1.5, 1.5);
            break;
        case IconoDelCompositor::candadoAbierto:
            candado(p, color, false);
            break;
        case IconoDelCompositor::candadoCerrado:
            candado(p, color, true);
            break;
        case IconoDelCompositor::chevronIzquierda:
            trazo(p, color, 2);
            p.drawLine(QPointF(15, 5), QPointF(8, 12));
            p.drawLine(QPointF(8, 12), QPointF(15, 19));
            break;
        case IconoDelCompositor::grupo:
            relleno(p, color);
            p.drawEllipse(QRectF(5, 4, 7, 7));
            p.drawEllipse(QRectF(14, 6, 5.5, 5.5));
            p.drawRoundedRect(QRectF(2, 13, 13, 8), 4, 4);
            p.drawRoundedRect(QRectF(13.5, 13.5, 8.5, 7), 3.5, 3.5);
            break;
        case IconoDelCompositor::carita:
            // An outlined smiling face.
            trazo(p, color, 1.8);
            p.drawEllipse(QRectF(3, 3, 18, 18));
            p.drawArc(QRectF(7.5, 9, 9, 8), 200 * 16, 140 * 16);
            relleno(p, color);
            p.drawEllipse(QPointF(9, 10), 1.3, 1.3);
            p.drawEllipse(QPointF(15, 10), 1.3, 1.3);
            break;
    }
    p.restore();
}

QIcon iconoDelCompositor(IconoDelCompositor icono, int lado, const QColor& color) {
    const qreal proporcion = qApp ? qApp->devicePixelRatio() : 1.0;
    QPixmap lienzo(QSize(lado, lado) * proporcion);
    lienzo.setDevicePixelRatio(proporcion);
    lienzo.fill(Qt::transparent);
    QPainter p(&lienzo);
    pintarIconoDelCompositor(p, icono, QRectF(0, 0, lado, lado), color);
    p.end();
    return QIcon(lienzo);
}

}  // namespace tolvan
