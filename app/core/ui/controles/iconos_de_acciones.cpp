#include "core/ui/controles/iconos_de_acciones.h"

#include "core/ui/controles/icono_pintado.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace tolvan {
namespace {

// A push pin leaning to the right: its head, its collar and its point.
QPainterPath cabezaDeAlfiler() {
    QPainterPath p;
    p.moveTo(9, 3.5);
    p.lineTo(15, 3.5);
    p.lineTo(14, 10);
    p.lineTo(17.5, 14);
    p.lineTo(6.5, 14);
    p.lineTo(10, 10);
    p.closeSubpath();
    return p;
}

}  // namespace

void pintarIconoDeAccion(QPainter& p, IconoDeAccion icono, const QRectF& cuadro, const QColor& color) {
    pintarEnRejilla(p, cuadro, color, 1.8, [icono, color](QPainter& q) {
        switch (icono) {
            case IconoDeAccion::copiar: {
                q.drawRoundedRect(QRectF(8.5, 8, 11.5, 13), 2.2, 2.2);
                QPainterPath atras;
                atras.moveTo(5, 16);
                atras.lineTo(5, 5.2);
                atras.quadTo(5, 3.5, 6.7, 3.5);
                atras.lineTo(15, 3.5);
                q.drawPath(atras);
                break;
            }
            case IconoDeAccion::eliminar: {
                q.drawLine(QPointF(4, 6.5), QPointF(20, 6.5));
                q.drawPolyline(
                    QPolygonF({QPointF(9.5, 6.5), QPointF(9.5, 3.8), QPointF(14.5, 3.8), QPointF(14.5, 6.5)}));
                QPainterPath cuerpo;
                cuerpo.moveTo(6.2, 6.5);
                cuerpo.lineTo(7.1, 19);
                cuerpo.quadTo(7.2, 20.5, 8.7, 20.5);
                cuerpo.lineTo(15.3, 20.5);
                cuerpo.quadTo(16.8, 20.5, 16.9, 19);
                cuerpo.lineTo(17.8, 6.5);
                q.drawPath(cuerpo);
                q.drawLine(QPointF(10.2, 10.5), QPointF(10.2, 16.5));
                q.drawLine(QPointF(13.8, 10.5), QPointF(13.8, 16.5));
                break;
            }
            case IconoDeAccion::fijar:
            case IconoDeAccion::fijado:
                if (icono == IconoDeAccion::fijado) q.setBrush(color);
                q.drawPath(cabezaDeAlfiler());
                q.drawLine(QPointF(12, 14), QPointF(12, 21));
                break;
            case IconoDeAccion::descargar:
                q.drawLine(QPointF(12, 3.5), QPointF(12, 15));
                q.drawPolyline(QPolygonF({QPointF(7, 10.5), QPointF(12, 15.5), QPointF(17, 10.5)}));
                q.drawLine(QPointF(5, 20), QPointF(19, 20));
                break;
            case IconoDeAccion::agregarEnCaja:
                q.drawRoundedRect(QRectF(4, 4, 16, 16), 2.5, 2.5);
                q.drawLine(QPointF(12, 8), QPointF(12, 16));
                q.drawLine(QPointF(8, 12), QPointF(16, 12));
                break;
        }
    });
}

QIcon iconoDeAccion(IconoDeAccion icono, int lado, const QColor& color) {
    return iconoPintado(
        lado, [icono, color](QPainter& p, const QRectF& caja) { pintarIconoDeAccion(p, icono, caja, color); });
}

}  // namespace tolvan
