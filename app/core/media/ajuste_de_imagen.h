#pragma once

// The crop-and-rotate setting of a picture: quarter turns, a fine angle and a crop
// rectangle on the canvas (the bounding box of the turned picture, with the picture centred
// in it). Every change makes a new value, and the operations the editor uses keep the crop
// inside the turned picture.

#include <QByteArray>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <qcoro/qcorotask.h>

namespace tolvan {

// The size of the bounding box of a w × h picture turned by `radianes`.
QSizeF lienzoDe(double ancho, double alto, double radianes);

class AjusteDeImagen {
public:
    static AjusteDeImagen inicial(double ancho, double alto);

    double ancho() const { return ancho_; }
    double alto() const { return alto_; }
    int cuartos() const { return cuartos_; }
    double fino() const { return fino_; }
    QRectF recorte() const { return recorte_; }

    // The total angle in radians; a positive angle turns clockwise on screen.
    double radianes() const;
    QSizeF lienzo() const;

    AjusteDeImagen conRecorte(const QRectF& rect) const;
    AjusteDeImagen conFino(double grados) const;
    AjusteDeImagen girarCuarto() const;
    AjusteDeImagen restablecer() const;

    bool sinCambios() const;
    bool mismoQue(const AjusteDeImagen& otro) const;

    bool puntoDentro(QPointF punto) const;
    bool recorteValido(const QRectF& rect) const;
    QRectF recorteInscripto() const;
    // A drag from `previo` towards `deseado`, applied axis by axis so that a blocked axis
    // does not stop the other.
    QRectF limitar(const QRectF& previo, const QRectF& deseado) const;

private:
    AjusteDeImagen(double ancho, double alto, int cuartos, double fino, QRectF recorte);

    QRectF _encoger(const QRectF& rect) const;
    QRectF _encogerBinario(const QRectF& rect, const QRectF& pequeno) const;
    QRectF _hastaDondeSePueda(const QRectF& desde, const QRectF& hasta) const;

    double ancho_ = 0;
    double alto_ = 0;
    int cuartos_ = 0;
    double fino_ = 0;
    QRectF recorte_;
};

// The pixel size of the first frame of encoded bytes; throws std::runtime_error for bytes
// that do not decode.
QSizeF tamanoDeImagenAhora(const QByteArray& bytes);
QCoro::Task<QSizeF> tamanoDeImagen(QByteArray bytes);

// Renders the setting into a new PNG (the same bytes when nothing changes); throws
// std::runtime_error when the bytes do not decode or the PNG cannot be made.
QByteArray aplicarAjusteAhora(const QByteArray& bytes, const AjusteDeImagen& ajuste);
QCoro::Task<QByteArray> aplicarAjuste(QByteArray bytes, AjusteDeImagen ajuste);

}  // namespace tolvan
