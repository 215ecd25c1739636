#pragma once

// Drawings on a photo before it is sent: freehand strokes, rectangles, ellipses and text
// labels. Positions are fractions of the picture's width and height, and line widths and
// text sizes fractions of its shorter side, so one list paints alike on a small preview and
// on the full-size pixels. The annotations are immutable: every change makes a new value.

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <variant>
#include <vector>

class QPainter;

namespace tolvan {

enum class TipoFigura { rectangulo, circulo };

struct Trazo {
    static constexpr double kGrosor = 0.008;
    QColor color;
    std::vector<QPointF> puntos;
    double grosor = kGrosor;

    Trazo conPunto(QPointF punto) const;
};

struct Figura {
    static constexpr double kGrosor = 0.008;
    QColor color;
    TipoFigura tipo = TipoFigura::rectangulo;
    // Two opposite corners; right may be left of left (and bottom above top) while drawing.
    QPointF esquinaA;
    QPointF esquinaB;
    double grosor = kGrosor;

    QRectF rectOrdenado() const;
    Figura conRect(QPointF a, QPointF b) const;
};

struct TextoAnotado {
    static constexpr double kTamano = 0.055;
    QColor color;
    QString texto;
    QPointF posicion;
    double tamano = kTamano;

    TextoAnotado conTexto(const QString& nuevo) const;
};

class Anotacion {
public:
    Anotacion(Trazo trazo) : valor_(std::move(trazo)) {}
    Anotacion(Figura figura) : valor_(std::move(figura)) {}
    Anotacion(TextoAnotado texto) : valor_(std::move(texto)) {}

    QColor color() const;
    Anotacion movida(QPointF delta) const;
    Anotacion conColor(const QColor& color) const;

    const Trazo* comoTrazo() const { return std::get_if<Trazo>(&valor_); }
    const Figura* comoFigura() const { return std::get_if<Figura>(&valor_); }
    const TextoAnotado* comoTexto() const { return std::get_if<TextoAnotado>(&valor_); }

private:
    std::variant<Trazo, Figura, TextoAnotado> valor_;
};

// A text label laid out for one target size: bold, 0.055 of the shorter side, never wrapped.
class PintorDeTexto {
public:
    PintorDeTexto(const TextoAnotado& texto, QSizeF tamano);
    QSizeF tamano() const { return tamano_; }
    double tamanoDeLetra() const { return letra_; }
    QColor sombra() const { return sombra_; }
    void pintar(QPainter& pintor, QPointF arribaIzquierda) const;

private:
    QStringList lineas_;
    QColor color_;
    QColor sombra_;
    double letra_ = 0;
    QSizeF tamano_;
};

PintorDeTexto pintorDeTexto(const TextoAnotado& texto, QSizeF tamano);
// The halo of a text: near black for light text, near white for dark text, at 75 %.
QColor sombraDeTexto(const QColor& color);
QRectF limitesEnPantalla(const Anotacion& anotacion, QSizeF tamano);
void pintarAnotaciones(QPainter& lienzo, QSizeF tamano, const std::vector<Anotacion>& anotaciones);
// Whether a point in target pixels picks the annotation; strokes are never picked.
bool tocaAnotacion(const Anotacion& anotacion, QPointF punto, QSizeF tamano);

// Burns the annotations into the picture and gives PNG bytes of its size (the same bytes
// for an empty list); throws std::runtime_error when the bytes do not decode or no PNG comes
// out ("No se pudo generar la imagen marcada").
QByteArray aplicarAnotacionesAhora(const QByteArray& bytes, const std::vector<Anotacion>& anotaciones);
QCoro::Task<QByteArray> aplicarAnotaciones(QByteArray bytes, std::vector<Anotacion> anotaciones);

}  // namespace tolvan
