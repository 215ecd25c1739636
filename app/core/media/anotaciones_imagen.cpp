/*
 * Paints annotations, measures them, tells whether a point picks one, and burns them into a
 * picture as PNG. Coordinates stay fractions until aPx multiplies them by the target size, while
 * ladoCorto gives the unit for pen widths and text sizes. limitesEnPantalla is the common measure:
 * figures are drawn in the rectangle it gives and tocaAnotacion tests against the same one, so a
 * change there moves both. The functions keep no state between calls, and the methods that change
 * an annotation return altered copies.
 */
#include "core/media/anotaciones_imagen.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace tolvan {
namespace {

// Text is laid out at this pixel size and scaled, so fractional sizes paint exactly.
constexpr double kLetraDeReferencia = 200;
// Used for both the measured height and the painted baselines; the two must agree or a label's
// pick box drifts from its glyphs.
constexpr double kInterlineado = 1.15;
// Both tolerances are target pixels, not fractions, so they stay the same on a small and a large
// canvas.
constexpr double kToleranciaTexto = 7;
constexpr double kToleranciaFigura = 14;

// std::min with one NaN gives a result that depends on the argument order, so NaN is passed on
// explicitly; PintorDeTexto::pintar then draws nothing.
double ladoCorto(QSizeF tamano) {
    if (std::isnan(tamano.width()) || std::isnan(tamano.height())) return std::nan("");
    return std::min(tamano.width(), tamano.height());
}

QPointF aPx(QPointF p, QSizeF tamano) { return {p.x() * tamano.width(), p.y() * tamano.height()}; }

// QFont takes whole pixel sizes only: 0.055 of a 360 pixel side is 19.8, which would be cut to 19.
// Measuring and painting at 200 and scaling by 0.099 keeps the fraction.
QFont letraDeReferencia() {
    QFont letra;
    letra.setPixelSize(static_cast<int>(kLetraDeReferencia));
    letra.setWeight(QFont::Bold);
    return letra;
}

// "Inside": left and top inclusive, right and bottom exclusive.
bool dentro(const QRectF& r, QPointF p) {
    return r.left() <= p.x() && p.x() < r.right() && r.top() <= p.y() && p.y() < r.bottom();
}

QRectF agrandado(const QRectF& r, double margen) { return r.adjusted(-margen, -margen, margen, margen); }

}  // namespace

Trazo Trazo::conPunto(QPointF punto) const {
    Trazo copia = *this;
    copia.puntos.push_back(punto);
    return copia;
}

QRectF Figura::rectOrdenado() const {
    return QRectF(QPointF(std::min(esquinaA.x(), esquinaB.x()), std::min(esquinaA.y(), esquinaB.y())),
                  QPointF(std::max(esquinaA.x(), esquinaB.x()), std::max(esquinaA.y(), esquinaB.y())));
}

// Keeps the corners in the order given, unsorted, so a dragged corner may cross the fixed one;
// rectOrdenado sorts them when a proper rectangle is needed.
Figura Figura::conRect(QPointF a, QPointF b) const {
    Figura copia = *this;
    copia.esquinaA = a;
    copia.esquinaB = b;
    return copia;
}

TextoAnotado TextoAnotado::conTexto(const QString& nuevo) const {
    TextoAnotado copia = *this;
    copia.texto = nuevo;
    return copia;
}

QColor Anotacion::color() const {
    return std::visit([](const auto& a) { return a.color; }, valor_);
}

// The delta is in fractions, like the positions, and nothing is clamped, so a mark may leave the
// 0..1 range. The last branch relies on the variant having just three types; a fourth would make
// comoTexto() null there.
Anotacion Anotacion::movida(QPointF delta) const {
    if (const auto* trazo = comoTrazo()) {
        Trazo copia = *trazo;
        for (QPointF& p : copia.puntos) p += delta;
        return copia;
    }
    if (const auto* figura = comoFigura()) return figura->conRect(figura->esquinaA + delta, figura->esquinaB + delta);
    TextoAnotado copia = *comoTexto();
    copia.posicion += delta;
    return copia;
}

Anotacion Anotacion::conColor(const QColor& color) const {
    return std::visit(
        [&color](auto copia) -> Anotacion {
            copia.color = color;
            return copia;
        },
        valor_);
}

// Hue and saturation are kept and only the lightness flips: pure red (0.5) gets a shadow of 0.04,
// a navy of 0.25 gets one of 0.96.
QColor sombraDeTexto(const QColor& color) {
    const QColor hsl = color.toHsl();
    const double luz = hsl.lightnessF() > 0.35 ? 0.04 : 0.96;
    QColor sombra = QColor::fromHslF(hsl.hslHueF(), hsl.hslSaturationF(), luz);
    sombra.setAlphaF(0.75);
    return sombra;
}

// The width is that of the longest line. On a 1000 x 800 target a size of 0.055 gives 44 pixel
// letters, so two lines measure 2 * 1.15 * 44 = 101.2 high. An empty text still counts as one
// line.
PintorDeTexto::PintorDeTexto(const TextoAnotado& texto, QSizeF tamano)
    : lineas_(texto.texto.split(QLatin1Char('\n'))),
      color_(texto.color),
      sombra_(sombraDeTexto(texto.color)),
      letra_(texto.tamano * ladoCorto(tamano)) {
    const QFontMetricsF medidas(letraDeReferencia());
    double ancho = 0;
    for (const QString& linea : lineas_) ancho = std::max(ancho, medidas.horizontalAdvance(linea));
    const double escala = letra_ / kLetraDeReferencia;
    tamano_ = QSizeF(ancho * escala, lineas_.size() * kInterlineado * letra_);
}

void PintorDeTexto::pintar(QPainter& pintor, QPointF arribaIzquierda) const {
    // Written as a negation so that NaN is turned away along with zero and negative sizes.
    if (!(letra_ > 0)) return;
    const double escala = letra_ / kLetraDeReferencia;
    const QFontMetricsF medidas(letraDeReferencia());
    // Each line sits in a box 1.15 times the font size high, the glyphs centred in it.
    const double base = (kInterlineado * kLetraDeReferencia - medidas.height()) / 2 + medidas.ascent();
    pintor.save();
    // Translating before scaling keeps the position in target pixels; the other way round it would
    // be scaled too.
    pintor.translate(arribaIzquierda);
    pintor.scale(escala, escala);
    pintor.setFont(letraDeReferencia());
    // The blurred halo (radius 0.15 of the font size) is approximated by the text drawn in
    // the shadow colour on a ring of offsets, faint enough that the rings blend.
    const double radio = 0.15 * kLetraDeReferencia / 2;
    QColor halo = sombra_;
    // 0.75 / 3 leaves 0.25 for each of the eight copies, set 45 degrees apart and 15 reference
    // pixels out; where they overlap the halo gets denser.
    halo.setAlphaF(sombra_.alphaF() / 3);
    for (int i = 0; i < lineas_.size(); ++i) {
        const QPointF origen(0, base + i * kInterlineado * kLetraDeReferencia);
        pintor.setPen(halo);
        for (int paso = 0; paso < 8; ++paso) {
            const double angulo = paso * M_PI / 4;
            pintor.drawText(origen + QPointF(radio * std::cos(angulo), radio * std::sin(angulo)), lineas_[i]);
        }
        pintor.setPen(color_);
        pintor.drawText(origen, lineas_[i]);
    }
    pintor.restore();
}

PintorDeTexto pintorDeTexto(const TextoAnotado& texto, QSizeF tamano) { return PintorDeTexto(texto, tamano); }

// Pen width is not included, so a one-point stroke has a box of no size. Points (0.1, 0.5) and
// (0.3, 0.2) on 1000 x 500 give x 100 to 300 and y 100 to 250.
QRectF limitesEnPantalla(const Anotacion& anotacion, QSizeF tamano) {
    if (const auto* trazo = anotacion.comoTrazo()) {
        if (trazo->puntos.empty()) return QRectF(0, 0, 0, 0);
        const QPointF primero = aPx(trazo->puntos.front(), tamano);
        double izq = primero.x(), der = primero.x(), sup = primero.y(), inf = primero.y();
        for (const QPointF& p : trazo->puntos) {
            const QPointF px = aPx(p, tamano);
            izq = std::min(izq, px.x());
            der = std::max(der, px.x());
            sup = std::min(sup, px.y());
            inf = std::max(inf, px.y());
        }
        return QRectF(QPointF(izq, sup), QPointF(der, inf));
    }
    if (const auto* figura = anotacion.comoFigura()) {
        const QRectF r = figura->rectOrdenado();
        return QRectF(aPx(r.topLeft(), tamano), aPx(r.bottomRight(), tamano));
    }
    const TextoAnotado& texto = *anotacion.comoTexto();
    return QRectF(aPx(texto.posicion, tamano), pintorDeTexto(texto, tamano).tamano());
}

// List order is stacking order: later annotations cover earlier ones, which is why EditorDeMarcas
// searches from the back.
void pintarAnotaciones(QPainter& lienzo, QSizeF tamano, const std::vector<Anotacion>& anotaciones) {
    const double m = ladoCorto(tamano);
    lienzo.save();
    lienzo.setRenderHint(QPainter::Antialiasing, true);
    for (const Anotacion& anotacion : anotaciones) {
        if (const auto* trazo = anotacion.comoTrazo()) {
            const double w = trazo->grosor * m;
            // A path of one point has no segment to stroke, so it becomes a filled dot as wide as
            // the line. The pen is off because an outline would enlarge it.
            if (trazo->puntos.size() == 1) {
                lienzo.setPen(Qt::NoPen);
                lienzo.setBrush(trazo->color);
                lienzo.drawEllipse(aPx(trazo->puntos.front(), tamano), w / 2, w / 2);
            } else if (trazo->puntos.size() > 1) {
                QPainterPath camino(aPx(trazo->puntos.front(), tamano));
                for (size_t i = 1; i < trazo->puntos.size(); ++i) camino.lineTo(aPx(trazo->puntos[i], tamano));
                lienzo.setPen(QPen(trazo->color, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
                // drawPath fills with the current brush, and a dot painted earlier leaves its own
                // set.
                lienzo.setBrush(Qt::NoBrush);
                lienzo.drawPath(camino);
            }
        } else if (const auto* figura = anotacion.comoFigura()) {
            lienzo.setPen(QPen(figura->color, figura->grosor * m, Qt::SolidLine, Qt::SquareCap, Qt::RoundJoin));
            lienzo.setBrush(Qt::NoBrush);
            const QRectF r = limitesEnPantalla(anotacion, tamano);
            if (figura->tipo == TipoFigura::rectangulo) {
                lienzo.drawRect(r);
            } else {
                lienzo.drawEllipse(r);
            }
        } else if (const auto* texto = anotacion.comoTexto()) {
            pintorDeTexto(*texto, tamano).pintar(lienzo, aPx(texto->posicion, tamano));
        }
    }
    lienzo.restore();
}

bool tocaAnotacion(const Anotacion& anotacion, QPointF punto, QSizeF tamano) {
    if (anotacion.comoTrazo()) return false;
    const QRectF r = limitesEnPantalla(anotacion, tamano);
    if (anotacion.comoTexto()) return dentro(agrandado(r, kToleranciaTexto), punto);
    const Figura& figura = *anotacion.comoFigura();
    if (figura.tipo == TipoFigura::rectangulo) {
        // Only a band of 14 pixels on either side of the outline picks, leaving the inside free
        // for marks beneath. A 100 x 20 rectangle shrinks to a height of -8, has no inside, and
        // picks all over.
        const QRectF encogido = agrandado(r, -kToleranciaFigura);
        const bool hayInterior = encogido.width() > 0 && encogido.height() > 0;
        return dentro(agrandado(r, kToleranciaFigura), punto) && !(hayInterior && dentro(encogido, punto));
    }
    const QPointF c = r.center();
    const double rx = std::max(r.width() / 2, 1.0);
    const double ry = std::max(r.height() / 2, 1.0);
    // d is 1 on the outline; the smaller radius turns the difference into rough pixels. With radii
    // 100 and 50, a point 120 right of the centre gives 0.2 * 50 = 10 and picks, so the band is
    // wider along the long axis.
    const double d = std::hypot((punto.x() - c.x()) / rx, (punto.y() - c.y()) / ry);
    return std::abs(d - 1) * std::min(rx, ry) <= kToleranciaFigura;
}

QByteArray aplicarAnotacionesAhora(const QByteArray& bytes, const std::vector<Anotacion>& anotaciones) {
    if (anotaciones.empty()) return bytes;
    QBuffer entrada;
    entrada.setData(bytes);
    entrada.open(QIODevice::ReadOnly);
    QImageReader lector(&entrada);
    const QImage cuadro = lector.read();
    if (cuadro.isNull()) throw std::runtime_error("No se pudo leer la imagen: " + lector.errorString().toStdString());
    // A canvas of a known format with alpha is used because QPainter cannot paint on some decoded
    // formats, such as indexed colour. A new QImage is uninitialised, hence the fill.
    QImage salida(cuadro.size(), QImage::Format_ARGB32_Premultiplied);
    salida.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the image is saved.
        QPainter pintor(&salida);
        pintor.drawImage(QPointF(0, 0), cuadro);
        pintarAnotaciones(pintor, QSizeF(cuadro.size()), anotaciones);
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!salida.save(&buffer, "PNG") || png.isEmpty()) throw std::runtime_error("No se pudo generar la imagen marcada");
    return png;
}

// Nothing is awaited inside, so decoding, painting and encoding all run on the calling thread; a
// failure reaches the caller when it awaits the task.
QCoro::Task<QByteArray> aplicarAnotaciones(QByteArray bytes, std::vector<Anotacion> anotaciones) {
    co_return aplicarAnotacionesAhora(bytes, anotaciones);
}

}  // namespace tolvan
