#include "features/workspace/presentation/widgets/contenido/iconos_de_contenido.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>

namespace tolvan {

namespace {

void calendarioBase(QPainter& p) {
    p.drawRoundedRect(QRectF(3.5, 5, 17, 15.5), 2.5, 2.5);
    p.drawLine(QPointF(3.5, 9.5), QPointF(20.5, 9.5));
    p.drawLine(QPointF(8, 3), QPointF(8, 6.5));
    p.drawLine(QPointF(16, 3), QPointF(16, 6.5));
}

// Draws in the 24 × 24 design box with the pen already set.
void dibujar(QPainter& p, IconoDeContenido icono, const QColor& color) {
    switch (icono) {
        case IconoDeContenido::circuloVacio:
            p.drawEllipse(QRectF(3, 3, 18, 18));
            break;
        case IconoDeContenido::circuloMarcado: {
            p.setBrush(color);
            p.setPen(Qt::NoPen);
            p.drawEllipse(QRectF(2, 2, 20, 20));
            QColor tinta = color.lightnessF() > 0.6 ? QColor(0, 0, 0) : QColor(255, 255, 255);
            p.setPen(QPen(tinta, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.setBrush(Qt::NoBrush);
            p.drawPolyline(QPolygonF({QPointF(7.5, 12.5), QPointF(10.5, 15.5), QPointF(16.5, 9)}));
            break;
        }
        case IconoDeContenido::candado:
            p.drawRoundedRect(QRectF(5, 10.5, 14, 10), 2, 2);
            p.drawArc(QRectF(8, 4, 8, 12), 0, 180 * 16);
            p.drawLine(QPointF(8, 10), QPointF(8, 10.5));
            p.drawLine(QPointF(16, 10), QPointF(16, 10.5));
            break;
        case IconoDeContenido::dobleMarca:
            p.drawPolyline(QPolygonF({QPointF(2, 12.5), QPointF(6.5, 17), QPointF(15, 7.5)}));
            p.drawPolyline(QPolygonF({QPointF(11, 16), QPointF(12, 17), QPointF(21, 7.5)}));
            break;
        case IconoDeContenido::estrella: {
            QPolygonF puntas;
            for (int i = 0; i < 10; ++i) {
                const double r = i % 2 ? 4.2 : 9.5;
                const double a = -M_PI / 2 + i * M_PI / 5;
                puntas << QPointF(12 + r * std::cos(a), 12.8 + r * std::sin(a));
            }
            p.setBrush(color);
            p.drawPolygon(puntas);
            break;
        }
        case IconoDeContenido::calendario:
            calendarioBase(p);
            break;
        case IconoDeContenido::calendarioMarcado:
            calendarioBase(p);
            p.drawPolyline(QPolygonF({QPointF(8.5, 14.5), QPointF(11, 17), QPointF(15.5, 12.5)}));
            break;
        case IconoDeContenido::calendarioTachado:
            calendarioBase(p);
            p.drawLine(QPointF(9, 12.5), QPointF(15, 18));
            p.drawLine(QPointF(15, 12.5), QPointF(9, 18));
            break;
        case IconoDeContenido::lapiz:
            p.drawPolygon(
                QPolygonF({QPointF(4, 20), QPointF(5, 15.5), QPointF(15.5, 5), QPointF(19, 8.5), QPointF(8.5, 19)}));
            p.drawLine(QPointF(13, 7.5), QPointF(16.5, 11));
            break;
        case IconoDeContenido::reloj:
            p.drawEllipse(QRectF(3, 3, 18, 18));
            p.drawPolyline(QPolygonF({QPointF(12, 7), QPointF(12, 12), QPointF(15.5, 14)}));
            break;
        case IconoDeContenido::lugar: {
            QPainterPath gota;
            gota.moveTo(12, 21.5);
            gota.cubicTo(7, 16, 5, 12.5, 5, 9.5);
            gota.arcTo(QRectF(5, 2.5, 14, 14), 180, -180);
            gota.cubicTo(19, 12.5, 17, 16, 12, 21.5);
            p.drawPath(gota);
            p.drawEllipse(QRectF(9.5, 7, 5, 5));
            break;
        }
        case IconoDeContenido::notas:
            p.drawRoundedRect(QRectF(4.5, 3.5, 15, 17), 2, 2);
            for (double y : {8.5, 12.0, 15.5}) p.drawLine(QPointF(8, y), QPointF(16, y));
            break;
        case IconoDeContenido::marca:
            p.drawPolyline(QPolygonF({QPointF(4.5, 12.5), QPointF(9.5, 17.5), QPointF(19.5, 6.5)}));
            break;
        case IconoDeContenido::enviar:
            p.setBrush(color);
            p.drawPolygon(QPolygonF({QPointF(3, 20.5), QPointF(21.5, 12), QPointF(3, 3.5), QPointF(3, 10),
                                     QPointF(14, 12), QPointF(3, 14)}));
            break;
        case IconoDeContenido::atras:
            p.drawLine(QPointF(20, 12), QPointF(4.5, 12));
            p.drawPolyline(QPolygonF({QPointF(11, 5.5), QPointF(4.5, 12), QPointF(11, 18.5)}));
            break;
        case IconoDeContenido::mover:
            for (double y : {8.0, 12.0, 16.0}) p.drawLine(QPointF(5, y), QPointF(19, y));
            break;
        case IconoDeContenido::cerrar:
            p.drawLine(QPointF(6, 6), QPointF(18, 18));
            p.drawLine(QPointF(18, 6), QPointF(6, 18));
            break;
        case IconoDeContenido::sol:
            p.drawEllipse(QRectF(8, 8, 8, 8));
            for (int i = 0; i < 8; ++i) {
                const double a = i * M_PI / 4;
                p.drawLine(QPointF(12 + 6.5 * std::cos(a), 12 + 6.5 * std::sin(a)),
                           QPointF(12 + 9.5 * std::cos(a), 12 + 9.5 * std::sin(a)));
            }
            break;
        case IconoDeContenido::sumarReaccion:
            p.drawEllipse(QRectF(2.5, 4.5, 16, 16));
            p.drawArc(QRectF(6.5, 9, 8, 7), -20 * 16, -140 * 16);
            p.drawPoint(QPointF(8, 10.5));
            p.drawPoint(QPointF(13, 10.5));
            p.drawLine(QPointF(19.5, 1.5), QPointF(19.5, 7.5));
            p.drawLine(QPointF(16.5, 4.5), QPointF(22.5, 4.5));
            break;
    }
}

}  // namespace

void pintarIconoDeContenido(QPainter& p, IconoDeContenido icono, const QRectF& cuadro, const QColor& color) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(cuadro.topLeft());
    p.scale(cuadro.width() / 24.0, cuadro.height() / 24.0);
    p.setPen(QPen(color, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    dibujar(p, icono, color);
    p.restore();
}

QIcon iconoDeContenido(IconoDeContenido icono, const QColor& color, int lado) {
    QIcon r;
    for (const qreal escala : {1.0, 2.0}) {
        QPixmap px(static_cast<int>(lado * escala), static_cast<int>(lado * escala));
        px.setDevicePixelRatio(escala);
        px.fill(Qt::transparent);
        QPainter p(&px);
        pintarIconoDeContenido(p, icono, QRectF(0, 0, lado, lado), color);
        p.end();
        r.addPixmap(px);
    }
    return r;
}

}  // namespace tolvan
