#include "features/workspace/presentation/widgets/tableros/glifos_de_tableros.h"

#include "core/ui/controles/icono_pintado.h"

#include <QPainter>
#include <QPainterPath>

namespace tolvan {

namespace {

// A head and shoulders centred on x, filled.
void persona(QPainter& p, double x, double escala) {
    p.drawEllipse(QPointF(x, 8), 4 * escala, 4 * escala);
    QPainterPath hombros;
    const double ancho = 8 * escala;
    hombros.moveTo(x - ancho, 21);
    hombros.cubicTo(x - ancho, 15, x - ancho / 2, 13.5, x, 13.5);
    hombros.cubicTo(x + ancho / 2, 13.5, x + ancho, 15, x + ancho, 21);
    hombros.closeSubpath();
    p.drawPath(hombros);
}

// Draws in the 24 × 24 design box with the pen already set.
void dibujar(QPainter& p, GlifoDeTablero icono, const QColor& color) {
    switch (icono) {
        case GlifoDeTablero::fijo: {
            QPainterPath cabeza;
            cabeza.moveTo(9, 3.5);
            cabeza.lineTo(15, 3.5);
            cabeza.lineTo(14, 10);
            cabeza.lineTo(17.5, 14);
            cabeza.lineTo(6.5, 14);
            cabeza.lineTo(10, 10);
            cabeza.closeSubpath();
            p.drawPath(cabeza);
            p.drawLine(QPointF(12, 14), QPointF(12, 21));
            break;
        }
        case GlifoDeTablero::reloj:
            p.drawEllipse(QRectF(3, 3, 18, 18));
            p.drawPolyline(QPolygonF({QPointF(12, 7), QPointF(12, 12), QPointF(15.5, 14)}));
            break;
        case GlifoDeTablero::lupa:
            p.drawEllipse(QRectF(4, 4, 12, 12));
            p.drawLine(QPointF(14.5, 14.5), QPointF(20, 20));
            break;
        case GlifoDeTablero::persona:
            p.setPen(Qt::NoPen);
            p.setBrush(color);
            persona(p, 12, 1);
            break;
        case GlifoDeTablero::grupo:
            p.setPen(Qt::NoPen);
            p.setBrush(color);
            persona(p, 8.5, 0.8);
            persona(p, 15.5, 0.8);
            break;
        case GlifoDeTablero::flechaAbajo:
            p.drawPolyline(QPolygonF({QPointF(6, 9.5), QPointF(12, 15.5), QPointF(18, 9.5)}));
            break;
        case GlifoDeTablero::marca:
            p.drawPolyline(QPolygonF({QPointF(4.5, 12.5), QPointF(9.5, 17.5), QPointF(19.5, 7)}));
            break;
    }
}

}  // namespace

void pintarGlifoDeTablero(QPainter& p, GlifoDeTablero icono, const QRectF& caja, const QColor& color) {
    pintarEnRejilla(p, caja, color, 2, [&](QPainter& q) { dibujar(q, icono, color); });
}

QIcon glifoDeTablero(GlifoDeTablero icono, const QColor& color, int lado) {
    return iconoPintado(lado, [&](QPainter& p, const QRectF& caja) { pintarGlifoDeTablero(p, icono, caja, color); });
}

}  // namespace tolvan
