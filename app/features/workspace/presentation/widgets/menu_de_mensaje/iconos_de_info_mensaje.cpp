#include "features/workspace/presentation/widgets/menu_de_mensaje/iconos_de_info_mensaje.h"

#include "core/ui/controles/icono_pintado.h"

#include <QPainter>
#include <QPainterPath>

namespace tolvan {
namespace {

void dibujarIconoDeInfo(QPainter& p, IconoDeInfoMensaje icono, const QColor& color) {
    switch (icono) {
        case IconoDeInfoMensaje::info:
            p.drawEllipse(QRectF(3, 3, 18, 18));
            p.drawLine(QPointF(12, 11), QPointF(12, 16.5));
            p.setBrush(color);
            p.setPen(Qt::NoPen);
            p.drawEllipse(QPointF(12, 7.8), 1.25, 1.25);
            break;
        case IconoDeInfoMensaje::dobleMarca:
            p.drawPolyline(QPolygonF({QPointF(2, 12.5), QPointF(6.5, 17), QPointF(15, 7.5)}));
            p.drawPolyline(QPolygonF({QPointF(11, 16), QPointF(12, 17), QPointF(21, 7.5)}));
            break;
        case IconoDeInfoMensaje::reloj:
            p.drawEllipse(QRectF(3, 3, 18, 18));
            p.drawPolyline(QPolygonF({QPointF(12, 7), QPointF(12, 12), QPointF(15.5, 14)}));
            break;
        case IconoDeInfoMensaje::ayuda: {
            p.drawEllipse(QRectF(3, 3, 18, 18));
            QPainterPath gancho;
            gancho.moveTo(9.3, 9.6);
            gancho.cubicTo(9.5, 7.9, 10.7, 7, 12.1, 7);
            gancho.cubicTo(13.7, 7, 14.9, 8.1, 14.9, 9.5);
            gancho.cubicTo(14.9, 11.4, 12, 11.7, 12, 13.8);
            p.drawPath(gancho);
            p.setBrush(color);
            p.setPen(Qt::NoPen);
            p.drawEllipse(QPointF(12, 16.8), 1.2, 1.2);
            break;
        }
        case IconoDeInfoMensaje::nubeTachada: {
            QPainterPath nube;
            nube.moveTo(7, 18.5);
            nube.cubicTo(4.2, 18.5, 2.5, 16.6, 2.5, 14.3);
            nube.cubicTo(2.5, 12, 4.3, 10.3, 6.4, 10.2);
            nube.cubicTo(7.2, 7.3, 9.5, 5.5, 12.3, 5.5);
            nube.cubicTo(15.6, 5.5, 18.1, 8, 18.4, 11.1);
            nube.cubicTo(20.2, 11.4, 21.5, 13, 21.5, 14.8);
            nube.cubicTo(21.5, 16.8, 20, 18.5, 17.8, 18.5);
            nube.closeSubpath();
            p.drawPath(nube);
            p.drawLine(QPointF(3.5, 3.5), QPointF(20.5, 20.5));
            break;
        }
        case IconoDeInfoMensaje::refrescar:
            p.drawArc(QRectF(4.5, 4.5, 15, 15), 40 * 16, 290 * 16);
            p.drawPolyline(QPolygonF({QPointF(18.3, 3.8), QPointF(18.3, 8.3), QPointF(13.8, 8.3)}));
            break;
        case IconoDeInfoMensaje::cerrar:
            p.drawLine(QPointF(6, 6), QPointF(18, 18));
            p.drawLine(QPointF(18, 6), QPointF(6, 18));
            break;
        case IconoDeInfoMensaje::imagen:
            p.drawRoundedRect(QRectF(3.5, 4.5, 17, 15), 2.5, 2.5);
            p.drawEllipse(QPointF(9, 9.5), 1.6, 1.6);
            p.drawPolyline(QPolygonF(
                {QPointF(4, 17.5), QPointF(9.5, 12.5), QPointF(13, 15.5), QPointF(15.5, 13.5), QPointF(20, 17.5)}));
            break;
        case IconoDeInfoMensaje::microfono:
            p.drawRoundedRect(QRectF(9, 3, 6, 11), 3, 3);
            p.drawArc(QRectF(5.5, 6.5, 13, 11), 180 * 16, 180 * 16);
            p.drawLine(QPointF(12, 17.5), QPointF(12, 21));
            p.drawLine(QPointF(9, 21), QPointF(15, 21));
            break;
        case IconoDeInfoMensaje::video:
            p.drawRoundedRect(QRectF(2.5, 6.5, 13, 11), 2, 2);
            p.drawPolygon(QPolygonF({QPointF(15.5, 10.5), QPointF(21.5, 7), QPointF(21.5, 17), QPointF(15.5, 13.5)}));
            break;
        case IconoDeInfoMensaje::carita:
            p.drawEllipse(QRectF(3, 3, 18, 18));
            p.drawArc(QRectF(7.5, 9, 9, 8), 200 * 16, 140 * 16);
            p.setBrush(color);
            p.setPen(Qt::NoPen);
            p.drawEllipse(QPointF(9, 9.8), 1.2, 1.2);
            p.drawEllipse(QPointF(15, 9.8), 1.2, 1.2);
            break;
        case IconoDeInfoMensaje::documento:
            p.drawPolygon(QPolygonF({QPointF(6, 3), QPointF(14, 3), QPointF(19, 8), QPointF(19, 21), QPointF(6, 21)}));
            p.drawPolyline(QPolygonF({QPointF(14, 3), QPointF(14, 8), QPointF(19, 8)}));
            p.drawLine(QPointF(9, 13), QPointF(16, 13));
            p.drawLine(QPointF(9, 16.5), QPointF(16, 16.5));
            break;
    }
}

}  // namespace

void pintarIconoDeInfoMensaje(QPainter& p, IconoDeInfoMensaje icono, const QRectF& caja, const QColor& color) {
    pintarEnRejilla(p, caja, color, 1.8, [icono, color](QPainter& q) { dibujarIconoDeInfo(q, icono, color); });
}

QIcon iconoDeInfoMensaje(IconoDeInfoMensaje icono, const QColor& color, int lado) {
    return iconoPintado(
        lado, [icono, color](QPainter& p, const QRectF& caja) { pintarIconoDeInfoMensaje(p, icono, caja, color); });
}

}  // namespace tolvan
