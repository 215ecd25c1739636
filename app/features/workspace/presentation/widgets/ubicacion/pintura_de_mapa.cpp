/*
 * Paints the map from back to front: background, tiles with their veil, accuracy circle, pin over
 * its shadow, and attribution, all clipped to the rounded box. It keeps no state of its own.
 * Asking for a tile also starts its load, so whoever calls `pintar` must repaint on
 * `ImagenesPintadas::cambio` to see it arrive. `rectDeAtribucion` is shared with the widget's
 * button, which keeps the click zone on the painted label.
 */
#include "features/workspace/presentation/widgets/ubicacion/pintura_de_mapa.h"

#include "core/media/servidor_de_teselas.h"
#include "features/workspace/domain/models/ubicacion.h"
#include "features/workspace/presentation/widgets/ubicacion/geometria_de_mapa.h"
#include "features/workspace/presentation/widgets/ubicacion/imagenes_pintadas.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace tolvan {
namespace {

// The size is fixed at 11 px whatever the base font's; the family still comes from the base.
QFont fuenteDeAtribucion(QFont base) {
    base.setPixelSize(11);
    base.setWeight(QFont::Normal);
    return base;
}

QColor conAlfa(QColor c, double a) {
    c.setAlphaF(static_cast<float>(a));
    return c;
}

// The pin's outline in a 24 × 24 design box: a drop whose tip is at (12, 23).
QPainterPath gota() {
    QPainterPath camino;
    camino.moveTo(12, 23);
    camino.cubicTo(6.5, 17, 4, 13, 4, 9.5);
    // The arc starts where the curve ended, at (4, 9.5), the leftmost point of its box, and the
    // negative sweep runs clockwise over the top to (20, 9.5), where the next curve begins.
    camino.arcTo(QRectF(4, 1.5, 16, 16), 180, -180);
    camino.cubicTo(20, 13, 17.5, 17, 12, 23);
    camino.closeSubpath();
    QPainterPath agujero;
    // The hole has its centre at (12, 9.5), the same as the arc's, and is cut out of the path, so
    // what lies below shows through it.
    agujero.addEllipse(QRectF(9, 6.5, 6, 6));
    return camino.subtracted(agujero);
}

}  // namespace

// A luminance of exactly 0.5 counts as light and gets no veil.
double PinturaDeMapa::veloDeTeselas(const TolvanColors& c) {
    return TolvanColors::luminance(c.fondo) < 0.5 ? kVeloOscuro : 0;
}

// The height is ceil(13.2) + 2 = 16. The extra 8 px of width and 2 px of height are the margins
// that `pintar` takes off again around the text. The result is relative to the map's corner, so a
// map drawn elsewhere must translate it.
QRectF PinturaDeMapa::rectDeAtribucion(const QSizeF& mapa, const QFont& base) {
    const QFontMetricsF fm(fuenteDeAtribucion(base));
    const double ancho = std::ceil(fm.horizontalAdvance(QString::fromUtf8(kAtribucion))) + 8;
    const double alto = std::ceil(11 * 1.2) + 2;
    return {mapa.width() - ancho, mapa.height() - alto, ancho, alto};
}

void PinturaDeMapa::pintarPin(QPainter& p, const QRectF& cuadro, const QColor& color) {
    p.save();
    p.translate(cuadro.topLeft());
    // A box of 36 px scales the drawing by 1.5; the two sides scale separately, so a box that is
    // not square stretches the pin.
    p.scale(cuadro.width() / 24, cuadro.height() / 24);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawPath(gota());
    p.restore();
}

void PinturaDeMapa::pintar(QPainter& p, const QRectF& caja, const Ubicacion& ubicacion, double radio,
                           const TolvanColors& c, const QFont& base) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath recorte;
    recorte.addRoundedRect(caja, radio, radio);
    // Intersecting keeps whatever clip the caller had set; replacing it could let the map paint
    // outside that area.
    p.setClipPath(recorte, Qt::IntersectClip);
    p.fillRect(caja, c.superficieAlta);
    // The tiles; one still loading or failed leaves the background seen. The tiles are drawn
    // for light pages: on a dark theme a veil dims them, so the map does not glare.
    const double velo = veloDeTeselas(c);
    for (const TeselaACubrir& t :
         GeometriaDeMapa::teselasParaCubrir(caja.width(), caja.height(), ubicacion.lat, ubicacion.lng)) {
        const ImagenesPintadas::Vista v = ImagenesPintadas::instancia().tesela(ServidorDeTeselas::urlDe(t.x, t.y));
        if (v.imagen.isNull()) continue;
        const QRectF donde(caja.left() + t.izquierda, caja.top() + t.arriba, GeometriaDeMapa::kLadoDeTesela,
                           GeometriaDeMapa::kLadoDeTesela);
        // The opacity covers the veil too, so tile and veil fade in together. It goes back to 1
        // afterwards, or the layers above would inherit it.
        p.setOpacity(v.opacidad);
        p.drawImage(donde, v.imagen);
        if (velo > 0) p.fillRect(donde, conAlfa(Qt::black, velo));
        p.setOpacity(1);
    }
    const QPointF centro = caja.center();
    const double r = GeometriaDeMapa::radioDePrecision(ubicacion, caja.width(), caja.height());
    // A radius of 0 means no accuracy or a circle too large for the view; it falls under the
    // minimum, so this one test covers those cases too.
    if (r >= GeometriaDeMapa::kRadioMinimo) {
        p.setPen(QPen(conAlfa(c.acento, 0.5), 1));
        p.setBrush(conAlfa(c.acento, 0.16));
        p.drawEllipse(centro, r, r);
    }
    // The pin's tip on the point, over a soft shadow 1 px below.
    const QRectF pin(centro.x() - kLadoDelPin / 2, centro.y() - kLadoDelPin, kLadoDelPin, kLadoDelPin);
    const QColor sombra = QColor::fromRgba(0x2E000000);
    // Each pass uses half the shadow's alpha. The first grows the pin by 1 px on each side and the
    // second by 0.5 px, both moved 1 px down, so the overlap is darker than the rim and the edge
    // looks soft.
    for (const double extra : {1.0, 0.5}) {
        pintarPin(p, pin.adjusted(-extra, 1 - extra, extra, 1 + extra), conAlfa(sombra, sombra.alphaF() / 2));
    }
    pintarPin(p, pin, c.peligro);
    // The attribution at the bottom-right corner.
    const QRectF atribucion = rectDeAtribucion(caja.size(), base).translated(caja.topLeft());
    p.fillRect(atribucion, conAlfa(c.superficie, 0.85));
    p.setFont(fuenteDeAtribucion(base));
    p.setPen(c.textoSecundario);
    p.drawText(atribucion.adjusted(4, 1, -4, -1), Qt::AlignCenter, QString::fromUtf8(kAtribucion));
    p.restore();
}

}  // namespace tolvan
