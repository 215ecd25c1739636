#include "features/escritorio/iconos_de_escritorio.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>
#include <numbers>

namespace tolvan {

namespace {

constexpr double kTrazo = 1.8;

QPainterPath burbuja() {
    QPainterPath p;
    p.addRoundedRect(QRectF(3, 4, 18, 13), 3.5, 3.5);
    QPainterPath cola;
    cola.moveTo(7, 16);
    cola.lineTo(7, 21);
    cola.lineTo(12.5, 16);
    cola.closeSubpath();
    return p.united(cola);
}

QPainterPath columnas() {
    QPainterPath p;
    p.addRoundedRect(QRectF(3.5, 4, 4.6, 16), 1.6, 1.6);
    p.addRoundedRect(QRectF(9.7, 4, 4.6, 11), 1.6, 1.6);
    p.addRoundedRect(QRectF(15.9, 4, 4.6, 14), 1.6, 1.6);
    return p;
}

// A head and shoulders; `escala` 1 is the person in front.
QPainterPath persona(QPointF cabeza, double escala) {
    QPainterPath p;
    const double r = 3.3 * escala;
    p.addEllipse(cabeza, r, r);
    const double ancho = 6.4 * escala;
    const double arriba = cabeza.y() + r + 1.6 * escala;
    QPainterPath hombros;
    hombros.moveTo(cabeza.x() - ancho, 20.5);
    hombros.lineTo(cabeza.x() - ancho, arriba + 3.5 * escala);
    hombros.quadTo(cabeza.x() - ancho, arriba, cabeza.x() - ancho + 3.5 * escala, arriba);
    hombros.lineTo(cabeza.x() + ancho - 3.5 * escala, arriba);
    hombros.quadTo(cabeza.x() + ancho, arriba, cabeza.x() + ancho, arriba + 3.5 * escala);
    hombros.lineTo(cabeza.x() + ancho, 20.5);
    hombros.closeSubpath();
    p.addPath(hombros);
    return p;
}

void chevrones(QPainter& p, bool izquierda) {
    const double s = izquierda ? 1 : -1;
    for (double x : {13.0, 19.0}) {
        QPainterPath v;
        v.moveTo(12 + s * (x - 12), 6.5);
        v.lineTo(12 + s * (x - 6 - 12), 12);
        v.lineTo(12 + s * (x - 12), 17.5);
        p.drawPath(v);
    }
}

void engranaje(QPainter& p) {
    const QPointF c(12, 12);
    constexpr int kDientes = 8;
    QPainterPath contorno;
    for (int i = 0; i < kDientes * 4; ++i) {
        // Each tooth: two points out at 9.5, two in at 7.2.
        const double paso = 2 * std::numbers::pi / (kDientes * 4);
        const double angulo = (i - 0.5) * paso;
        const double r = (i % 4 == 0 || i % 4 == 1) ? 9.6 : 7.3;
        const QPointF punto(c.x() + r * std::cos(angulo), c.y() + r * std::sin(angulo));
        if (i == 0) {
            contorno.moveTo(punto);
        } else {
            contorno.lineTo(punto);
        }
    }
    contorno.closeSubpath();
    p.drawPath(contorno);
    p.drawEllipse(c, 3, 3);
}

QPainterPath campana() {
    QPainterPath p;
    p.moveTo(6.5, 16.5);
    p.lineTo(6.5, 11);
    p.arcTo(QRectF(6.5, 5, 11, 11), 180, -180);
    p.lineTo(17.5, 16.5);
    p.lineTo(19, 18);
    p.lineTo(5, 18);
    p.closeSubpath();
    p.moveTo(12, 5);
    p.lineTo(12, 3.5);
    return p;
}

}  // namespace

void pintarIconoDeEscritorio(QPainter& p, IconoDeEscritorio icono, const QRectF& caja, const QColor& color,
                             bool relleno) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(caja.topLeft());
    p.scale(caja.width() / 24.0, caja.height() / 24.0);
    QPen pluma(color, kTrazo, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pluma);
    p.setBrush(relleno ? QBrush(color) : QBrush(Qt::NoBrush));
    switch (icono) {
        case IconoDeEscritorio::chats:
            p.drawPath(burbuja());
            break;
        case IconoDeEscritorio::tablero:
            p.drawPath(columnas());
            break;
        case IconoDeEscritorio::equipo: {
            // The one behind first, cut where the front one stands.
            const QPainterPath delante = persona({9.5, 8.5}, 1.0);
            const QPainterPath detras = persona({16.5, 7.5}, 0.8).subtracted(delante);
            p.drawPath(detras);
            p.drawPath(delante);
            break;
        }
        case IconoDeEscritorio::contraer:
        case IconoDeEscritorio::expandir:
            p.setBrush(Qt::NoBrush);
            chevrones(p, icono == IconoDeEscritorio::contraer);
            break;
        case IconoDeEscritorio::configuracion:
            p.setBrush(Qt::NoBrush);
            engranaje(p);
            break;
        case IconoDeEscritorio::campanaTachada:
        case IconoDeEscritorio::campanaSonando: {
            p.setBrush(Qt::NoBrush);
            p.drawPath(campana());
            p.drawArc(QRectF(10, 18.5, 4, 3), 180 * 16, 180 * 16);
            if (icono == IconoDeEscritorio::campanaTachada) {
                p.drawLine(QPointF(3.5, 3.5), QPointF(20.5, 20.5));
            } else {
                p.drawArc(QRectF(1.5, 6, 5, 9), 100 * 16, 160 * 16);
                p.drawArc(QRectF(17.5, 6, 5, 9), -80 * 16, 160 * 16);
            }
            break;
        }
    }
    p.restore();
}

QIcon iconoDeEscritorio(IconoDeEscritorio icono, const QColor& color, int lado, bool relleno) {
    QPixmap imagen(lado * 2, lado * 2);
    imagen.setDevicePixelRatio(2);
    imagen.fill(Qt::transparent);
    QPainter p(&imagen);
    pintarIconoDeEscritorio(p, icono, QRectF(0, 0, lado, lado), color, relleno);
    p.end();
    return QIcon(imagen);
}

QIcon iconoDeAvisoDeSilencio(bool silenciado) {
    return iconoDeEscritorio(silenciado ? IconoDeEscritorio::campanaTachada : IconoDeEscritorio::campanaSonando,
                             Qt::black, 20);
}

}  // namespace tolvan
