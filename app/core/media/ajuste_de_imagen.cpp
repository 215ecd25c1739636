/*
 * Keeps a picture's turn and crop as one value and renders it. The crop lives in canvas
 * coordinates, and the canvas size follows from the angle, so changing the angle also moves the
 * crop and then shrinks it until its corners lie on the turned picture. One validity test, on
 * minimum side and four corners, drives the shrinking and the limiting of drags. Rendering decodes
 * the first frame and paints it with the same angle and centre, so canvas coordinates become
 * output pixels.
 */
#include "core/media/ajuste_de_imagen.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace tolvan {
namespace {

constexpr double kToleranciaPx = 0.5;
constexpr double kToleranciaGrados = 0.01;
// Absorbs sine and cosine rounding: an untouched crop has its corners exactly on the picture's
// edge and must still count as inside.
constexpr double kToleranciaBorde = 0.000001;
// Just under 16, so that rounding cannot reject the 16 × 16 square that _encoger tries.
constexpr double kLadoMinimo = 15.99;
constexpr double kFinoMaximo = 45;

// Crossed edges give a negative width or height, which recorteValido rejects.
QRectF rectDeBordes(double izq, double sup, double der, double inf) {
    return QRectF(QPointF(izq, sup), QPointF(der, inf));
}

// Each edge moves linearly from `a` (t = 0) to `b` (t = 1).
QRectF interpolar(const QRectF& a, const QRectF& b, double t) {
    auto mezcla = [t](double x, double y) { return x + (y - x) * t; };
    return rectDeBordes(mezcla(a.left(), b.left()), mezcla(a.top(), b.top()), mezcla(a.right(), b.right()),
                        mezcla(a.bottom(), b.bottom()));
}

// The size query and the rendering both decode here, so they see the same pixel dimensions.
QImage primerCuadro(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader lector(&buffer);
    QImage cuadro = lector.read();
    if (cuadro.isNull()) throw std::runtime_error("No se pudo leer la imagen: " + lector.errorString().toStdString());
    return cuadro;
}

}  // namespace

// The absolute values make one formula serve all quadrants: 100 × 50 turned by 90° has c = 0 and s
// = 1, giving 50 × 100.
QSizeF lienzoDe(double ancho, double alto, double radianes) {
    const double c = std::abs(std::cos(radianes));
    const double s = std::abs(std::sin(radianes));
    return {ancho * c + alto * s, ancho * s + alto * c};
}

AjusteDeImagen::AjusteDeImagen(double ancho, double alto, int cuartos, double fino, QRectF recorte)
    : ancho_(ancho), alto_(alto), cuartos_(cuartos), fino_(fino), recorte_(recorte) {}

AjusteDeImagen AjusteDeImagen::inicial(double ancho, double alto) {
    return AjusteDeImagen(ancho, alto, 0, 0, QRectF(0, 0, ancho, alto));
}

// Quarter turns count against the clock, the fine angle with it: one quarter and 10 fine degrees
// give -80°.
double AjusteDeImagen::radianes() const { return (fino_ - 90.0 * cuartos_) * std::numbers::pi / 180.0; }

QSizeF AjusteDeImagen::lienzo() const { return lienzoDe(ancho_, alto_, radianes()); }

// The rectangle is stored unchecked; a later conFino or girarCuarto brings it back inside.
AjusteDeImagen AjusteDeImagen::conRecorte(const QRectF& rect) const {
    return AjusteDeImagen(ancho_, alto_, cuartos_, fino_, rect);
}

AjusteDeImagen AjusteDeImagen::restablecer() const { return inicial(ancho_, alto_); }

// The crop keeps its size and its offset from the canvas centre. Going from 0° to 45° on a 100 ×
// 100 picture grows the canvas to about 141.4, so the crop shifts by about 20.7 on both axes
// before it is shrunk.
AjusteDeImagen AjusteDeImagen::conFino(double grados) const {
    const double limitado = std::clamp(grados, -kFinoMaximo, kFinoMaximo);
    const QSizeF antes = lienzo();
    AjusteDeImagen nuevo(ancho_, alto_, cuartos_, limitado, recorte_);
    const QSizeF despues = nuevo.lienzo();
    nuevo.recorte_ =
        recorte_.translated((despues.width() - antes.width()) / 2, (despues.height() - antes.height()) / 2);
    // Called on the new value, because validity depends on the new angle and canvas.
    nuevo.recorte_ = nuevo._encoger(nuevo.recorte_);
    return nuevo;
}

// Turns two opposite corners a quarter against the clock about the canvas centre. On a 100 × 50
// picture, the crop from (0, 0) to (20, 10) gives (0, 100) and (10, 80), so it ends up 10 wide and
// 20 tall at the bottom left.
AjusteDeImagen AjusteDeImagen::girarCuarto() const {
    const QSizeF viejo = lienzo();
    const QPointF centroViejo(viejo.width() / 2, viejo.height() / 2);
    AjusteDeImagen nuevo(ancho_, alto_, (cuartos_ + 1) % 4, fino_, recorte_);
    const QSizeF lienzoNuevo = nuevo.lienzo();
    const QPointF centroNuevo(lienzoNuevo.width() / 2, lienzoNuevo.height() / 2);
    auto girar = [&](QPointF p) {
        const QPointF v = p - centroViejo;
        return centroNuevo + QPointF(v.y(), -v.x());
    };
    const QPointF a = girar(recorte_.topLeft());
    const QPointF b = girar(recorte_.bottomRight());
    // The turn changes which corner is the upper one, so the edges are sorted again.
    nuevo.recorte_ =
        rectDeBordes(std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::max(a.x(), b.x()), std::max(a.y(), b.y()));
    nuevo.recorte_ = nuevo._encoger(nuevo.recorte_);
    return nuevo;
}

bool AjusteDeImagen::sinCambios() const {
    return cuartos_ % 4 == 0 && std::abs(fino_) < kToleranciaGrados && std::abs(recorte_.left()) < kToleranciaPx &&
           std::abs(recorte_.top()) < kToleranciaPx && std::abs(recorte_.width() - ancho_) < kToleranciaPx &&
           std::abs(recorte_.height() - alto_) < kToleranciaPx;
}

bool AjusteDeImagen::mismoQue(const AjusteDeImagen& otro) const {
    const QRectF& a = recorte_;
    const QRectF& b = otro.recorte_;
    return std::abs(ancho_ - otro.ancho_) < kToleranciaPx && std::abs(alto_ - otro.alto_) < kToleranciaPx &&
           cuartos_ % 4 == otro.cuartos_ % 4 && std::abs(fino_ - otro.fino_) < kToleranciaGrados &&
           std::abs(a.left() - b.left()) < kToleranciaPx && std::abs(a.top() - b.top()) < kToleranciaPx &&
           std::abs(a.right() - b.right()) < kToleranciaPx && std::abs(a.bottom() - b.bottom()) < kToleranciaPx;
}

// Turns the point back by the opposite angle about the canvas centre, where the picture is upright
// and a comparison with its half sides is enough.
bool AjusteDeImagen::puntoDentro(QPointF punto) const {
    const QSizeF tam = lienzo();
    const QPointF d = punto - QPointF(tam.width() / 2, tam.height() / 2);
    const double r = -radianes();
    const double x = d.x() * std::cos(r) - d.y() * std::sin(r);
    const double y = d.x() * std::sin(r) + d.y() * std::cos(r);
    return std::abs(x) <= ancho_ / 2 + kToleranciaBorde && std::abs(y) <= alto_ / 2 + kToleranciaBorde;
}

// Four corners suffice: the turned picture is convex, so whatever lies between them is inside too.
bool AjusteDeImagen::recorteValido(const QRectF& rect) const {
    return rect.width() >= kLadoMinimo && rect.height() >= kLadoMinimo && puntoDentro(rect.topLeft()) &&
           puntoDentro(rect.topRight()) && puntoDentro(rect.bottomLeft()) && puntoDentro(rect.bottomRight());
}

// The largest centred crop with the picture's proportions. Odd quarters swap the sides, which
// leaves just the fine angle to solve. For 100 × 50 at 45° the two ratios are about 0.943 and
// 0.471; the smaller wins, giving about 47.1 × 23.6.
QRectF AjusteDeImagen::recorteInscripto() const {
    const bool impar = cuartos_ % 2 != 0;
    const double w = impar ? alto_ : ancho_;
    const double h = impar ? ancho_ : alto_;
    const double angulo = fino_ * std::numbers::pi / 180.0;
    const double c = std::abs(std::cos(angulo));
    const double s = std::abs(std::sin(angulo));
    const double k = std::min(w / (w * c + h * s), h / (w * s + h * c));
    const QSizeF tam = lienzo();
    const QSizeF interior(w * k, h * k);
    return QRectF(QPointF((tam.width() - interior.width()) / 2, (tam.height() - interior.height()) / 2), interior);
}

QRectF AjusteDeImagen::_encoger(const QRectF& rect) const {
    if (recorteValido(rect)) return rect;
    // Shrinking keeps the crop's centre. When not even this small square fits there, the inscribed
    // crop replaces it.
    const QRectF cuadrado(rect.center() - QPointF(8, 8), QSizeF(16, 16));
    if (recorteValido(cuadrado)) return _encogerBinario(rect, cuadrado);
    return recorteInscripto();
}

// Requires `rect` invalid and `pequeno` valid. Twenty halvings close in on the border, and
// returning the valid end guarantees a valid crop.
QRectF AjusteDeImagen::_encogerBinario(const QRectF& rect, const QRectF& pequeno) const {
    double invalido = 0;
    double valido = 1;
    for (int paso = 0; paso < 20; ++paso) {
        const double medio = (invalido + valido) / 2;
        if (recorteValido(interpolar(rect, pequeno, medio))) {
            valido = medio;
        } else {
            invalido = medio;
        }
    }
    return interpolar(rect, pequeno, valido);
}

QRectF AjusteDeImagen::_hastaDondeSePueda(const QRectF& desde, const QRectF& hasta) const {
    if (recorteValido(hasta)) return hasta;
    // An invalid start offers nothing to search from, so it comes back unchanged.
    if (!recorteValido(desde)) return desde;
    double valido = 0;
    double invalido = 1;
    for (int paso = 0; paso < 16; ++paso) {
        const double medio = (valido + invalido) / 2;
        if (recorteValido(interpolar(desde, hasta, medio))) {
            valido = medio;
        } else {
            invalido = medio;
        }
    }
    return interpolar(desde, hasta, valido);
}

QRectF AjusteDeImagen::limitar(const QRectF& previo, const QRectF& deseado) const {
    const QRectF horizontal = rectDeBordes(deseado.left(), previo.top(), deseado.right(), previo.bottom());
    const QRectF a = _hastaDondeSePueda(previo, horizontal);
    // Starts from the horizontal edges already limited, so the final crop is valid on both axes
    // together.
    const QRectF vertical = rectDeBordes(a.left(), deseado.top(), a.right(), deseado.bottom());
    return _hastaDondeSePueda(a, vertical);
}

QSizeF tamanoDeImagenAhora(const QByteArray& bytes) {
    const QImage cuadro = primerCuadro(bytes);
    return QSizeF(cuadro.width(), cuadro.height());
}

// Never suspends: the decoding runs on the calling thread.
QCoro::Task<QSizeF> tamanoDeImagen(QByteArray bytes) { co_return tamanoDeImagenAhora(bytes); }

QByteArray aplicarAjusteAhora(const QByteArray& bytes, const AjusteDeImagen& ajuste) {
    if (ajuste.sinCambios()) return bytes;
    const QImage cuadro = primerCuadro(bytes);
    const QRectF recorte = ajuste.recorte();
    // Rounded to whole pixels, and at least one, since an image without area cannot be painted or
    // saved.
    const int anchoSalida = std::max(1, static_cast<int>(std::lround(recorte.width())));
    const int altoSalida = std::max(1, static_cast<int>(std::lround(recorte.height())));
    QImage salida(anchoSalida, altoSalida, QImage::Format_ARGB32_Premultiplied);
    salida.fill(Qt::transparent);
    {
        // The block ends the painter before the image is saved.
        QPainter pintor(&salida);
        // Pure quarter turns map pixels onto pixels, so smoothing is kept for fine angles.
        pintor.setRenderHint(QPainter::SmoothPixmapTransform, std::abs(ajuste.fino()) >= kToleranciaGrados);
        const QSizeF lienzo = ajuste.lienzo();
        // Painter transforms act on the picture in reverse order: it is centred on the origin,
        // turned, moved to the canvas centre, then shifted so the crop's corner lands at (0, 0).
        pintor.translate(-recorte.left(), -recorte.top());
        pintor.translate(lienzo.width() / 2, lienzo.height() / 2);
        pintor.rotate(ajuste.radianes() * 180.0 / std::numbers::pi);
        pintor.drawImage(QPointF(-cuadro.width() / 2.0, -cuadro.height() / 2.0), cuadro);
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!salida.save(&buffer, "PNG") || png.isEmpty())
        throw std::runtime_error("No se pudo generar la imagen recortada");
    return png;
}

QCoro::Task<QByteArray> aplicarAjuste(QByteArray bytes, AjusteDeImagen ajuste) {
    co_return aplicarAjusteAhora(bytes, ajuste);
}

}  // namespace tolvan
