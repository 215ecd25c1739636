#include "features/workspace/presentation/widgets/mensaje_a_tarea/iconos_de_hito.h"

#include "core/ui/controles/icono_pintado.h"
#include "core/ui/controles/iconos_de_acciones.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace tolvan {
namespace {

void bandera(QPainter& q, bool llena, const QColor& color) {
    q.drawLine(QPointF(6, 3.5), QPointF(6, 21));
    QPainterPath tela;
    tela.moveTo(6, 4.5);
    tela.lineTo(18.5, 4.5);
    tela.lineTo(15.5, 9);
    tela.lineTo(18.5, 13.5);
    tela.lineTo(6, 13.5);
    if (llena) q.setBrush(color);
    q.drawPath(tela);
}

void persona(QPainter& q, double x) {
    q.drawEllipse(QPointF(x, 8), 3.6, 3.6);
    QPainterPath cuerpo;
    cuerpo.moveTo(x - 6.5, 20);
    cuerpo.cubicTo(x - 6.5, 14.5, x + 6.5, 14.5, x + 6.5, 20);
    q.drawPath(cuerpo);
}

void calendario(QPainter& q) {
    q.drawRoundedRect(QRectF(4, 5.5, 16, 14.5), 2.2, 2.2);
    q.drawLine(QPointF(4, 10), QPointF(20, 10));
    q.drawLine(QPointF(8.5, 3.5), QPointF(8.5, 7));
    q.drawLine(QPointF(15.5, 3.5), QPointF(15.5, 7));
}

void dibujar(QPainter& q, IconoDeHito icono, const QColor& color) {
    switch (icono) {
        case IconoDeHito::bandera:
        case IconoDeHito::banderaLlena:
            bandera(q, icono == IconoDeHito::banderaLlena, color);
            break;
        case IconoDeHito::cerrar:
            q.drawLine(QPointF(6.5, 6.5), QPointF(17.5, 17.5));
            q.drawLine(QPointF(17.5, 6.5), QPointF(6.5, 17.5));
            break;
        case IconoDeHito::tarea:
            q.drawRoundedRect(QRectF(4, 4, 16, 16), 3, 3);
            q.drawPolyline(QPolygonF({QPointF(8, 12.2), QPointF(10.8, 15), QPointF(16, 9.3)}));
            break;
        case IconoDeHito::pregunta: {
            q.drawEllipse(QPointF(12, 12), 8.5, 8.5);
            QPainterPath p;
            p.moveTo(9.5, 9.6);
            p.cubicTo(9.5, 6.6, 14.6, 6.6, 14.6, 9.6);
            p.cubicTo(14.6, 11.6, 12, 11.6, 12, 13.8);
            q.drawPath(p);
            q.drawPoint(QPointF(12, 16.8));
            break;
        }
        case IconoDeHito::exclamacion:
            q.drawEllipse(QPointF(12, 12), 8.5, 8.5);
            q.drawLine(QPointF(12, 7.5), QPointF(12, 13));
            q.drawPoint(QPointF(12, 16.3));
            break;
        case IconoDeHito::calendario:
            calendario(q);
            break;
        case IconoDeHito::calendarioTachado:
            calendario(q);
            q.drawLine(QPointF(3, 3), QPointF(21, 21));
            break;
        case IconoDeHito::tilde:
            q.drawPolyline(QPolygonF({QPointF(5, 12.5), QPointF(9.8, 17.2), QPointF(19, 7.5)}));
            break;
        case IconoDeHito::mano: {
            QPainterPath p;
            p.moveTo(8, 13);
            p.lineTo(8, 6.5);
            p.moveTo(11, 12);
            p.lineTo(11, 4.5);
            p.moveTo(14, 12);
            p.lineTo(14, 5.5);
            p.moveTo(17, 12.5);
            p.lineTo(17, 8);
            p.moveTo(17, 12.5);
            p.cubicTo(17, 19, 14, 21, 11.5, 21);
            p.cubicTo(8.5, 21, 7, 19.5, 5, 15.5);
            p.lineTo(8, 13);
            q.drawPath(p);
            break;
        }
        case IconoDeHito::persona:
            persona(q, 12);
            break;
        case IconoDeHito::personaMas:
            persona(q, 10);
            q.drawLine(QPointF(19.5, 8), QPointF(19.5, 14));
            q.drawLine(QPointF(16.5, 11), QPointF(22.5, 11));
            break;
        case IconoDeHito::candado: {
            q.drawRoundedRect(QRectF(5, 10.5, 14, 10), 2, 2);
            QPainterPath arco;
            arco.moveTo(8, 10.5);
            arco.lineTo(8, 7.5);
            arco.cubicTo(8, 2.5, 16, 2.5, 16, 7.5);
            arco.lineTo(16, 10.5);
            q.drawPath(arco);
            break;
        }
        case IconoDeHito::grupo: {
            persona(q, 9);
            QPainterPath otra;
            otra.addEllipse(QPointF(16.5, 8.5), 2.8, 2.8);
            otra.moveTo(17, 14.6);
            otra.cubicTo(20.5, 15, 21.5, 17.5, 21.5, 19.5);
            q.drawPath(otra);
            break;
        }
        case IconoDeHito::flechaArriba:
            q.drawPolyline(QPolygonF({QPointF(6.5, 14.5), QPointF(12, 9), QPointF(17.5, 14.5)}));
            break;
        case IconoDeHito::flechaAbajo:
            q.drawPolyline(QPolygonF({QPointF(6.5, 9.5), QPointF(12, 15), QPointF(17.5, 9.5)}));
            break;
        case IconoDeHito::agregar:
            q.drawEllipse(QPointF(12, 12), 8.5, 8.5);
            q.drawLine(QPointF(12, 8), QPointF(12, 16));
            q.drawLine(QPointF(8, 12), QPointF(16, 12));
            break;
        case IconoDeHito::enter:
            q.drawPolyline(QPolygonF({QPointF(19, 5), QPointF(19, 14), QPointF(6, 14)}));
            q.drawPolyline(QPolygonF({QPointF(10, 10), QPointF(6, 14), QPointF(10, 18)}));
            break;
        case IconoDeHito::arrastre:
            for (double x : {9.0, 15.0})
                for (double y : {6.0, 12.0, 18.0}) q.drawPoint(QPointF(x, y));
            break;
        case IconoDeHito::casilla:
            q.drawRoundedRect(QRectF(4.5, 4.5, 15, 15), 2.5, 2.5);
            break;
        case IconoDeHito::foto:
            q.drawRoundedRect(QRectF(3.5, 5, 17, 14), 2.5, 2.5);
            q.drawEllipse(QPointF(9, 10), 1.7, 1.7);
            q.drawPolyline(QPolygonF(
                {QPointF(4, 17.5), QPointF(10, 12.5), QPointF(13.5, 15.5), QPointF(16, 13.5), QPointF(20, 17)}));
            break;
        case IconoDeHito::cajaConMas:
            break;  // the message menu's own icon (iconoDeHito)
        case IconoDeHito::enlace:
            q.drawRoundedRect(QRectF(2.5, 8.5, 10, 7), 3.5, 3.5);
            q.drawRoundedRect(QRectF(11.5, 8.5, 10, 7), 3.5, 3.5);
            break;
        case IconoDeHito::historial: {
            QPainterPath arco;
            arco.arcMoveTo(QRectF(3.5, 3.5, 17, 17), 160);
            arco.arcTo(QRectF(3.5, 3.5, 17, 17), 160, -320);
            q.drawPath(arco);
            q.drawPolyline(QPolygonF({QPointF(2.5, 7.5), QPointF(4, 10.9), QPointF(7.5, 9.5)}));
            q.drawPolyline(QPolygonF({QPointF(12, 8), QPointF(12, 12.5), QPointF(15, 14.5)}));
            break;
        }
        case IconoDeHito::burbuja: {
            QPainterPath p;
            p.addRoundedRect(QRectF(3.5, 4.5, 17, 12), 3, 3);
            q.drawPath(p);
            q.drawPolyline(QPolygonF({QPointF(8, 16.5), QPointF(7, 20.5), QPointF(12, 16.5)}));
            break;
        }
    }
}

double grosorDe(IconoDeHito icono) { return icono == IconoDeHito::arrastre ? 3.2 : 1.8; }

}  // namespace

QIcon iconoDeHito(IconoDeHito icono, const QColor& color, int lado) {
    // The request's box with a plus is the one "Pedir a otro equipo" has in the message menu.
    if (icono == IconoDeHito::cajaConMas) return iconoDeAccion(IconoDeAccion::agregarEnCaja, lado, color);
    return iconoPintado(lado, [icono, color](QPainter& p, const QRectF& caja) {
        pintarEnRejilla(p, caja, color, grosorDe(icono), [icono, color](QPainter& q) { dibujar(q, icono, color); });
    });
}

}  // namespace tolvan
