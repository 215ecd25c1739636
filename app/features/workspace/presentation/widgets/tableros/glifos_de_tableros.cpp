#include "features/workspace/presentation/widgets/tableros/glifos_de_tableros.h"
#include "features/workspace/presentation/widgets/tableros/pintura_en_cache.h"

#include "core/ui/controles/icono_pintado.h"

#include <QPainter>
#include <QPainterPath>
#include <QHash>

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

void relleno(QPainter& p, const QColor& color) {
    p.setPen(Qt::NoPen);
    p.setBrush(color);
}

void esquinas(QPainter& p, bool haciaAfuera) {
    const double a = haciaAfuera ? 4 : 9, b = haciaAfuera ? 9 : 4;
    p.drawPolyline(QPolygonF({QPointF(a, b), QPointF(a, a), QPointF(b, a)}));
    p.drawPolyline(QPolygonF({QPointF(24 - b, a), QPointF(24 - a, a), QPointF(24 - a, b)}));
    p.drawPolyline(QPolygonF({QPointF(a, 24 - b), QPointF(a, 24 - a), QPointF(b, 24 - a)}));
    p.drawPolyline(QPolygonF({QPointF(24 - b, 24 - a), QPointF(24 - a, 24 - a), QPointF(24 - a, 24 - b)}));
}

void calendario(QPainter& p) {
    p.drawRoundedRect(QRectF(4, 5.5, 16, 14.5), 2, 2);
    p.drawLine(QPointF(4, 10), QPointF(20, 10));
    p.drawLine(QPointF(8.5, 3.5), QPointF(8.5, 7));
    p.drawLine(QPointF(15.5, 3.5), QPointF(15.5, 7));
}

void burbuja(QPainter& p) {
    QPainterPath b;
    b.addRoundedRect(QRectF(3.5, 4, 17, 12.5), 3, 3);
    b.moveTo(8, 16.5);
    b.lineTo(7, 20.5);
    b.lineTo(12, 16.5);
    p.drawPath(b.simplified());
}

// The glyphs of cards, sheets and dialogs.
void dibujarDeTarjeta(QPainter& p, GlifoDeTablero icono) {
    switch (icono) {
        case GlifoDeTablero::fotos:
            p.drawRoundedRect(QRectF(7, 3.5, 13.5, 13.5), 2, 2);
            p.drawPolyline(QPolygonF({QPointF(4, 7), QPointF(4, 20), QPointF(17, 20)}));
            p.drawPolyline(QPolygonF(
                {QPointF(9, 14.5), QPointF(12, 11), QPointF(14, 13), QPointF(15.5, 11.5), QPointF(18.5, 14.5)}));
            break;
        case GlifoDeTablero::evento:
            calendario(p);
            break;
        case GlifoDeTablero::eventoVencido:
            calendario(p);
            p.drawLine(QPointF(9.5, 12.5), QPointF(14.5, 17.5));
            p.drawLine(QPointF(14.5, 12.5), QPointF(9.5, 17.5));
            break;
        case GlifoDeTablero::lista:
            p.drawPolyline(QPolygonF({QPointF(3.5, 7), QPointF(5, 8.5), QPointF(8, 5.5)}));
            p.drawPolyline(QPolygonF({QPointF(3.5, 15.5), QPointF(5, 17), QPointF(8, 14)}));
            p.drawLine(QPointF(11, 7), QPointF(20.5, 7));
            p.drawLine(QPointF(11, 15.5), QPointF(20.5, 15.5));
            break;
        case GlifoDeTablero::importante:
            p.drawEllipse(QRectF(3, 3, 18, 18));
            p.drawLine(QPointF(12, 7.5), QPointF(12, 13));
            p.drawPoint(QPointF(12, 16.5));
            break;
        case GlifoDeTablero::pregunta: {
            p.drawEllipse(QRectF(3, 3, 18, 18));
            QPainterPath q;
            q.moveTo(9.5, 9.8);
            q.cubicTo(9.5, 6.5, 14.5, 6.5, 14.5, 9.8);
            q.cubicTo(14.5, 12, 12, 11.8, 12, 14);
            p.drawPath(q);
            p.drawPoint(QPointF(12, 17));
            break;
        }
        case GlifoDeTablero::respondida:
            burbuja(p);
            p.drawPolyline(QPolygonF({QPointF(8.5, 10.5), QPointF(11, 13), QPointF(15.5, 8)}));
            break;
        case GlifoDeTablero::chat:
            burbuja(p);
            break;
        case GlifoDeTablero::imagenRota:
            p.drawPolyline(QPolygonF({QPointF(11, 4), QPointF(4, 4), QPointF(4, 20), QPointF(10, 20)}));
            p.drawPolyline(QPolygonF({QPointF(14, 20), QPointF(20, 20), QPointF(20, 4), QPointF(15, 4)}));
            p.drawPolyline(QPolygonF({QPointF(13, 4), QPointF(11.5, 10), QPointF(13.5, 14), QPointF(12, 20)}));
            break;
        case GlifoDeTablero::papelera:
            p.drawLine(QPointF(4, 6.5), QPointF(20, 6.5));
            p.drawPolyline(QPolygonF({QPointF(9.5, 6.5), QPointF(9.5, 3.5), QPointF(14.5, 3.5), QPointF(14.5, 6.5)}));
            p.drawPolyline(QPolygonF({QPointF(6, 6.5), QPointF(7, 20.5), QPointF(17, 20.5), QPointF(18, 6.5)}));
            p.drawLine(QPointF(10, 10.5), QPointF(10, 16.5));
            p.drawLine(QPointF(14, 10.5), QPointF(14, 16.5));
            break;
        case GlifoDeTablero::reabrir: {
            QPainterPath arco;
            arco.arcMoveTo(QRectF(4.5, 4.5, 15, 15), 150);
            arco.arcTo(QRectF(4.5, 4.5, 15, 15), 150, -300);
            p.drawPath(arco);
            p.drawPolyline(QPolygonF({QPointF(3.5, 6.5), QPointF(5.5, 9.5), QPointF(8.8, 8)}));
            break;
        }
        case GlifoDeTablero::columna:
            p.drawRoundedRect(QRectF(6, 3.5, 12, 17), 2, 2);
            p.drawLine(QPointF(6, 8), QPointF(18, 8));
            break;
        default:
            break;
    }
}

// The glyphs of the group board.
void dibujarDelTablero(QPainter& p, GlifoDeTablero icono, const QColor& color) {
    switch (icono) {
        case GlifoDeTablero::playCirculo: {
            p.drawEllipse(QRectF(3, 3, 18, 18));
            QPainterPath t;
            t.moveTo(10, 8.5);
            t.lineTo(15.5, 12);
            t.lineTo(10, 15.5);
            t.closeSubpath();
            p.drawPath(t);
            break;
        }
        case GlifoDeTablero::marcaCirculo:
            p.drawEllipse(QRectF(3, 3, 18, 18));
            p.drawPolyline(QPolygonF({QPointF(8, 12.5), QPointF(11, 15.5), QPointF(16.5, 9)}));
            break;
        case GlifoDeTablero::kanban:
            p.drawRoundedRect(QRectF(3.5, 4, 17, 16), 2, 2);
            p.drawLine(QPointF(9.2, 4), QPointF(9.2, 20));
            p.drawLine(QPointF(14.8, 4), QPointF(14.8, 20));
            p.drawLine(QPointF(5.5, 8), QPointF(7.2, 8));
            p.drawLine(QPointF(11, 8), QPointF(13, 8));
            p.drawLine(QPointF(11, 11.5), QPointF(13, 11.5));
            p.drawLine(QPointF(16.8, 8), QPointF(18.5, 8));
            break;
        case GlifoDeTablero::mas:
            p.drawLine(QPointF(12, 5), QPointF(12, 19));
            p.drawLine(QPointF(5, 12), QPointF(19, 12));
            break;
        case GlifoDeTablero::panoramico:
            esquinas(p, true);
            break;
        case GlifoDeTablero::salirPanoramico:
            esquinas(p, false);
            break;
        case GlifoDeTablero::actualizar: {
            QPainterPath arco;
            arco.arcMoveTo(QRectF(5, 5, 14, 14), 60);
            arco.arcTo(QRectF(5, 5, 14, 14), 60, 300);
            p.drawPath(arco);
            p.drawPolyline(QPolygonF({QPointF(13.5, 2.5), QPointF(15.8, 5.8), QPointF(12.2, 7.6)}));
            break;
        }
        case GlifoDeTablero::volver:
            p.drawLine(QPointF(5, 12), QPointF(19, 12));
            p.drawPolyline(QPolygonF({QPointF(11, 6), QPointF(5, 12), QPointF(11, 18)}));
            break;
        case GlifoDeTablero::masOpciones:
            relleno(p, color);
            for (double y : {5.5, 12.0, 18.5}) p.drawEllipse(QPointF(12, y), 1.9, 1.9);
            break;
        case GlifoDeTablero::asa:
            relleno(p, color);
            for (double x : {9.0, 15.0})
                for (double y : {6.0, 12.0, 18.0}) p.drawEllipse(QPointF(x, y), 1.7, 1.7);
            break;
        default:
            dibujarDeTarjeta(p, icono);
            break;
    }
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
        default:
            dibujarDelTablero(p, icono, color);
            break;
    }
}

}  // namespace

void pintarGlifoDeTablero(QPainter& p, GlifoDeTablero icono, const QRectF& caja, const QColor& color) {
    // Drawn once per glyph, size and colour, then copied: boards paint many.
    pintarConCache(p, caja, QStringLiteral("glifo|%1|%2").arg(int(icono)).arg(color.rgba()),
                   [&](QPainter& q, const QRectF& r) {
                       pintarEnRejilla(q, r, color, 2, [&](QPainter& g) { dibujar(g, icono, color); });
                   });
}

QIcon glifoDeTablero(GlifoDeTablero icono, const QColor& color, int lado) {
    // A board asks for the same few icons once per column: each is made once.
    static QHash<QString, QIcon> hechos;
    const QString clave = QStringLiteral("%1|%2|%3").arg(int(icono)).arg(color.rgba()).arg(lado);
    if (const auto it = hechos.constFind(clave); it != hechos.cend()) return *it;
    if (hechos.size() > 256) hechos.clear();
    const QIcon hecho =
        iconoPintado(lado, [&](QPainter& p, const QRectF& caja) { pintarGlifoDeTablero(p, icono, caja, color); });
    hechos.insert(clave, hecho);
    return hecho;
}

}  // namespace tolvan
