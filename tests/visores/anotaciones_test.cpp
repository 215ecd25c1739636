// Image annotations: sizes relative to the picture, hit tests, painting and burning in.

#include "core/media/anotaciones_imagen.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

namespace tolvan::test {
namespace {

// Checks annotations whose positions and thicknesses are fractions of the picture, so the same
// mark fits a preview and the full-size image. The tests convert them to pixels for a given size,
// probe hit areas at measured distances, and read painted pixels back. Changes such as conPunto
// and movida return new values and leave the source alone. The last test runs the whole path, from
// JPEG bytes through painting to PNG bytes.
const QSizeF kVista(400, 400);

// Takes pixels on the 400 × 400 view and stores fractions, so 100 px becomes 0.25. The hit-test
// table can then give its points in the same pixels.
Figura figura(TipoFigura tipo, QRectF enPx) {
    Figura f;
    f.color = Qt::red;
    f.tipo = tipo;
    f.esquinaA = QPointF(enPx.left() / kVista.width(), enPx.top() / kVista.height());
    f.esquinaB = QPointF(enPx.right() / kVista.width(), enPx.bottom() / kVista.height());
    return f;
}

QByteArray codificar(const QImage& imagen, const char* formato) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    imagen.save(&buffer, formato);
    return bytes;
}

TEST(Anotaciones, SizesFollowTheShorterSide) {
    TextoAnotado texto;
    texto.color = Qt::white;
    texto.texto = QStringLiteral("Hola");
    // Letters are 5.5 % of the shorter side: 0.055 × 3000 = 165 and 0.055 × 300 = 16.5. Landscape
    // and portrait of the same size must agree.
    struct Caso {
        QSizeF tamano;
        double letra;
    } casos[] = {{QSizeF(4000, 3000), 165}, {QSizeF(400, 300), 16.5}, {QSizeF(300, 400), 16.5}};
    for (const auto& caso : casos) {
        const PintorDeTexto pintor = pintorDeTexto(texto, caso.tamano);
        EXPECT_NEAR(pintor.tamanoDeLetra(), caso.letra, 1e-9) << caso.tamano.width();
        EXPECT_NEAR(pintor.tamano().height(), 1.15 * caso.letra, 1e-9);
        EXPECT_GT(pintor.tamano().width(), caso.letra) << "four bold letters are wider than one em";
    }
    // The default thickness is 0.008 of the shorter side, giving 24 px for 3000 and 2.4 px for
    // 300.
    EXPECT_NEAR(Trazo{}.grosor * 3000, 24, 1e-9);
    EXPECT_NEAR(Figura{}.grosor * 300, 2.4, 1e-9);
}

TEST(Anotaciones, TextShadowIsTheOppositeLightness) {
    // The switch lies between lightness 0.35 and 0.36, well below the middle, so pure yellow at
    // 0.5 still gets the dark shadow.
    struct Caso {
        QColor color;
        double luz;
    } casos[] = {{QColor(Qt::white), 0.04},
                 {QColor(Qt::yellow), 0.04},
                 {QColor(Qt::black), 0.96},
                 {QColor::fromHslF(0.6, 0.8, 0.35), 0.96},
                 {QColor::fromHslF(0.6, 0.8, 0.36), 0.04}};
    for (const auto& caso : casos) {
        const QColor sombra = sombraDeTexto(caso.color);
        EXPECT_NEAR(sombra.toHsl().lightnessF(), caso.luz, 0.01) << caso.color.name().toStdString();
        EXPECT_NEAR(sombra.alphaF(), 0.75, 0.01);
    }
}

TEST(Anotaciones, HitTests) {
    TextoAnotado texto;
    texto.color = Qt::white;
    texto.texto = QStringLiteral("Mirá");
    texto.posicion = QPointF(0.25, 0.25);
    // The box comes from the model itself, since the text's width depends on the font in use. The
    // rows below measure from its edges.
    const QRectF caja = limitesEnPantalla(texto, kVista);
    Trazo trazo;
    // On the view this runs from (40, 40) to (200, 200), so (120, 120) is right on it. Strokes
    // still must not react to a touch.
    trazo.puntos = {QPointF(0.1, 0.1), QPointF(0.5, 0.5)};
    const Anotacion grande = figura(TipoFigura::rectangulo, QRectF(100, 100, 200, 200));
    const Anotacion chica = figura(TipoFigura::rectangulo, QRectF(100, 100, 20, 20));
    const Anotacion elipse = figura(TipoFigura::circulo, QRectF(100, 100, 200, 100));
    // With no width, an ellipse formula that divides by the half-width would divide by zero. Its
    // axis must still be touchable and far points must not.
    const Anotacion sinAncho = figura(TipoFigura::circulo, QRectF(200, 100, 0, 100));

    // Text reacts up to a margin between 6 and 8 px. Shapes react in a band around the outline
    // that ends between 13 and 15 px outside. In the 20 × 20 rectangle the centre is 10 px from
    // each side, so the bands meet and cover the inside.
    struct Caso {
        const char* nombre;
        Anotacion anotacion;
        QPointF punto;
        bool toca;
    } casos[] = {
        {"stroke, on its own point", trazo, QPointF(40, 40), false},
        {"stroke, on its line", trazo, QPointF(120, 120), false},
        {"text, inside", texto, caja.center(), true},
        {"text, 6 px left", texto, QPointF(caja.left() - 6, caja.center().y()), true},
        {"text, 8 px left", texto, QPointF(caja.left() - 8, caja.center().y()), false},
        {"text, 8 px below", texto, QPointF(caja.center().x(), caja.bottom() + 8), false},
        {"200 × 200 rectangle, centre", grande, QPointF(200, 200), false},
        {"200 × 200 rectangle, 10 px inside", grande, QPointF(110, 200), true},
        {"200 × 200 rectangle, 13 px outside", grande, QPointF(87, 200), true},
        {"200 × 200 rectangle, 15 px outside", grande, QPointF(85, 200), false},
        {"20 × 20 rectangle, centre", chica, QPointF(110, 110), true},
        {"ellipse, on its outline", elipse, QPointF(100, 150), true},
        {"ellipse, 12 px outside the outline", elipse, QPointF(88, 150), true},
        {"ellipse, centre", elipse, QPointF(200, 150), false},
        {"zero-width ellipse, on its axis", sinAncho, QPointF(200, 150), true},
        {"zero-width ellipse, far beside", sinAncho, QPointF(260, 150), false},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(tocaAnotacion(caso.anotacion, caso.punto, kVista), caso.toca) << caso.nombre;
}

TEST(Anotaciones, ChangesMakeNewValues) {
    Trazo trazo;
    trazo.color = Qt::red;
    const Trazo largo = trazo.conPunto(QPointF(0.1, 0.2)).conPunto(QPointF(0.3, 0.4));
    EXPECT_TRUE(trazo.puntos.empty());
    const Anotacion movido = Anotacion(largo).movida(QPointF(0.1, 0.1)).conColor(Qt::blue);
    ASSERT_NE(movido.comoTrazo(), nullptr);
    EXPECT_EQ(movido.color(), QColor(Qt::blue));
    ASSERT_EQ(movido.comoTrazo()->puntos.size(), 2u);
    // The second point's x goes from 0.3 to 0.4, while largo, the source of the move, keeps 0.3.
    EXPECT_NEAR(movido.comoTrazo()->puntos[1].x(), 0.4, 1e-12);
    EXPECT_NEAR(largo.puntos[1].x(), 0.3, 1e-12);

    // A shape drawn up and to the left orders its corners; moving keeps its size.
    Figura f;
    f = f.conRect(QPointF(0.6, 0.7), QPointF(0.2, 0.1));
    EXPECT_EQ(f.rectOrdenado(), QRectF(QPointF(0.2, 0.1), QPointF(0.6, 0.7)));
    // On a 100 px view the left edge is (0.2 + 0.1) × 100 = 30 and the width (0.6 - 0.2) × 100 =
    // 40.
    const QRectF movida = limitesEnPantalla(Anotacion(f).movida(QPointF(0.1, 0)), QSizeF(100, 100));
    EXPECT_NEAR(movida.left(), 30, 1e-9);
    EXPECT_NEAR(movida.width(), 40, 1e-9);
    // A stroke without points has no first point to start a box from, so it must give an empty
    // rectangle at the origin.
    EXPECT_EQ(limitesEnPantalla(Trazo{}, kVista), QRectF(0, 0, 0, 0));
}

TEST(Anotaciones, AOnePointStrokeIsADotAsWideAsALine) {
    QImage imagen(1000, 1000, QImage::Format_ARGB32);
    imagen.fill(Qt::white);
    Trazo punto;
    punto.color = Qt::red;
    punto.puntos = {QPointF(0.5, 0.5)};
    {
        // The inner scope destroys the painter, which ends painting on the image before its pixels
        // are read.
        QPainter pintor(&imagen);
        pintarAnotaciones(pintor, QSizeF(1000, 1000), {Anotacion(punto)});
    }
    // Diameter 8 px: red at the centre and 3 px out, white 5 px out, round (not square).
    EXPECT_EQ(imagen.pixel(500, 500), qRgb(255, 0, 0));
    EXPECT_EQ(imagen.pixel(497, 500), qRgb(255, 0, 0));
    EXPECT_EQ(imagen.pixel(494, 500), qRgb(255, 255, 255));
    EXPECT_EQ(imagen.pixel(506, 500), qRgb(255, 255, 255));
    // This pixel is 4 px away on both axes, about 5.7 px from the centre, and so beyond the 4 px
    // radius.
    EXPECT_EQ(imagen.pixel(496, 496), qRgb(255, 255, 255)) << "a square would cover its corner";
}

TEST(AplicarAnotaciones, BurnsIntoAPngOfTheSourceSize) {
    QImage imagen(320, 200, QImage::Format_RGB32);
    imagen.fill(Qt::white);
    const QByteArray jpeg = codificar(imagen, "JPEG");

    const QByteArray igual = aplicarAnotacionesAhora(jpeg, {});
    EXPECT_EQ(igual.constData(), jpeg.constData()) << "an empty list hands back the very bytes";

    Figura marco;
    marco.color = Qt::blue;
    marco.esquinaA = QPointF(0.25, 0.25);
    marco.esquinaB = QPointF(0.75, 0.75);
    const QByteArray marcada = aplicarAnotacionesAhora(jpeg, {Anotacion(marco)});
    ASSERT_TRUE(marcada.startsWith("\x89PNG"));
    const QImage salida = QImage::fromData(marcada, "PNG");
    ASSERT_EQ(salida.size(), QSize(320, 200));
    // The frame's left side is at 0.25 × 320 = 80 and spans y 50 to 150. White is also full in
    // blue, so the drop in red is what proves that the line was painted. The line is only 1.6 px
    // thick and may cover a pixel partly, hence limits instead of an exact colour.
    const QColor borde(salida.pixel(80, 100));
    EXPECT_GT(borde.blue(), 200) << "the outline runs along x = 80";
    EXPECT_LT(borde.red(), 128);
    EXPECT_EQ(salida.pixel(160, 100), imagen.pixel(160, 100)) << "the inside stays untouched";

    // With something to paint the bytes have to be decoded, so unreadable ones throw.
    EXPECT_THROW(aplicarAnotacionesAhora(QByteArray("roto"), {Anotacion(marco)}), std::runtime_error);
}

}  // namespace
}  // namespace tolvan::test
