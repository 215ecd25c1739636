// The crop-and-rotate model: quarter turns, the fine angle, validity, dragging, rendering.

#include "core/media/ajuste_de_imagen.h"

#include <QBuffer>
#include <QImage>
#include <gtest/gtest.h>

#include <stdexcept>

namespace tolvan::test {
namespace {

// Exercises the crop-and-rotate value model and the functions that apply it to encoded images.
// Changes return a new AjusteDeImagen, so the cases chain from an initial one and compare crop,
// canvas and angle. Quarter turns remap the crop, a fine angle shrinks it until its corners lie
// inside the turned image, and limitar holds a drag to valid places. The rendering tests encode a
// tiny picture as PNG, apply an adjustment and read single pixels back.
QRectF bordes(double l, double t, double r, double b) { return QRectF(QPointF(l, t), QPointF(r, b)); }

void esperarRect(const QRectF& real, const QRectF& esperado, double tolerancia = 0.01) {
    EXPECT_NEAR(real.left(), esperado.left(), tolerancia);
    EXPECT_NEAR(real.top(), esperado.top(), tolerancia);
    EXPECT_NEAR(real.right(), esperado.right(), tolerancia);
    EXPECT_NEAR(real.bottom(), esperado.bottom(), tolerancia);
}

// Asks puntoDentro about each corner and leaves out the minimum size that recorteValido also
// demands. A turned image is still convex, so four corners inside mean the whole crop is inside.
bool todasLasEsquinasDentro(const AjusteDeImagen& a) {
    const QRectF r = a.recorte();
    return a.puntoDentro(r.topLeft()) && a.puntoDentro(r.topRight()) && a.puntoDentro(r.bottomLeft()) &&
           a.puntoDentro(r.bottomRight());
}

QByteArray png(const QImage& imagen) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    imagen.save(&buffer, "PNG");
    return bytes;
}

QImage leer(const QByteArray& bytes) { return QImage::fromData(bytes, "PNG"); }

TEST(AjusteDeImagen, WhatCountsAsUnchanged) {
    const AjusteDeImagen base = AjusteDeImagen::inicial(400, 300);
    // The crop slack is half a pixel: edges 0.4 off still count as unchanged, 0.6 does not.
    struct Caso {
        const char* nombre;
        AjusteDeImagen ajuste;
        bool sinCambios;
    } casos[] = {
        {"initial", base, true},
        {"crop within half a pixel", base.conRecorte(bordes(0.4, -0.4, 400.4, 299.6)), true},
        {"crop off by 0.6", base.conRecorte(bordes(0.6, 0, 400, 300)), false},
        {"fine angle 0.009 with the full crop", base.conFino(0.009), true},
        {"one quarter turn", base.girarCuarto(), false},
        {"four quarter turns", base.girarCuarto().girarCuarto().girarCuarto().girarCuarto(), true},
        {"reset after turning and cropping", base.conFino(12).conRecorte(bordes(150, 120, 200, 180)).restablecer(),
         true},
    };
    for (const auto& caso : casos) EXPECT_EQ(caso.ajuste.sinCambios(), caso.sinCambios) << caso.nombre;
}

TEST(AjusteDeImagen, QuarterTurnsTurnTheCanvasAndTheCrop) {
    const AjusteDeImagen base = AjusteDeImagen::inicial(400, 300);
    const AjusteDeImagen uno = base.girarCuarto();
    EXPECT_EQ(uno.cuartos(), 1);
    EXPECT_NEAR(uno.lienzo().width(), 300, 1e-9);
    EXPECT_NEAR(uno.lienzo().height(), 400, 1e-9);
    esperarRect(uno.recorte(), bordes(0, 0, 300, 400));

    // A crop in the top-left quarter ends in the bottom-left after a counter-clockwise turn.
    const AjusteDeImagen recortado = base.conRecorte(bordes(0, 0, 200, 150)).girarCuarto();
    // On the 400 px wide image a counter-clockwise turn takes (x, y) to (y, 400 - x). The crop's x
    // range 0 to 200 becomes y 200 to 400, and its y range 0 to 150 becomes x 0 to 150.
    esperarRect(recortado.recorte(), bordes(0, 200, 150, 400));

    const AjusteDeImagen cuatro = base.girarCuarto().girarCuarto().girarCuarto().girarCuarto();
    EXPECT_EQ(cuatro.cuartos(), 0);
    EXPECT_TRUE(cuatro.mismoQue(base));
}

TEST(AjusteDeImagen, FineAngleIsClampedAndShrinksTheCropIntoTheTurnedImage) {
    const AjusteDeImagen base = AjusteDeImagen::inicial(400, 300);
    struct Caso {
        double pedido;
        double fino;
    } casos[] = {{60, 45}, {-60, -45}, {45, 45}, {12.5, 12.5}, {-0.6, -0.6}};
    for (const auto& caso : casos) EXPECT_DOUBLE_EQ(base.conFino(caso.pedido).fino(), caso.fino) << caso.pedido;

    for (double grados : {0.6, 5.0, -20.0, 45.0}) {
        const AjusteDeImagen girado = base.conFino(grados);
        EXPECT_TRUE(girado.recorteValido(girado.recorte())) << grados;
        EXPECT_LT(girado.recorte().width(), 400) << grados;
        // Shrunk towards its centre, which stays at the canvas centre.
        const QSizeF lienzo = girado.lienzo();
        EXPECT_NEAR(girado.recorte().center().x(), lienzo.width() / 2, 0.01) << grados;
        EXPECT_NEAR(girado.recorte().center().y(), lienzo.height() / 2, 0.01) << grados;
        // And it is the largest on the way: a little bigger no longer fits.
        const QRectF mayor = girado.recorte().adjusted(-0.5, -0.5, 0.5, 0.5);
        EXPECT_FALSE(girado.recorteValido(mayor)) << grados;
    }
}

TEST(AjusteDeImagen, ACropCentredOutsideTheTurnedImageBecomesTheInscribedOne) {
    const AjusteDeImagen girado = AjusteDeImagen::inicial(400, 300).conFino(30);
    // The canvas corner lies outside the image turned by 30°.
    const AjusteDeImagen fuera = girado.conRecorte(bordes(0, 0, 20, 20)).conFino(30.5);
    esperarRect(fuera.recorte(), fuera.recorteInscripto());
    EXPECT_TRUE(fuera.recorteValido(fuera.recorte()));
}

TEST(AjusteDeImagen, ValidityNeedsSixteenPixelsAndAllCornersInside) {
    const AjusteDeImagen base = AjusteDeImagen::inicial(400, 300);
    // The rows mix two notations: QRectF takes x, y, width and height, while bordes takes the four
    // edges. The 16 px minimum has a little slack, as 15.995 passes and 15.98 fails, but 0.1 px
    // beyond the image is already too much.
    struct Caso {
        QRectF rect;
        bool valido;
    } casos[] = {
        {QRectF(10, 10, 15.995, 40), true}, {QRectF(10, 10, 15.98, 40), false}, {QRectF(10, 10, 40, 15.98), false},
        {bordes(0, 0, 400, 300), true},     {bordes(0, 0, 400.1, 300), false},  {bordes(-0.1, 0, 100, 100), false},
    };
    for (const auto& caso : casos) EXPECT_EQ(base.recorteValido(caso.rect), caso.valido) << caso.rect.width();
    const AjusteDeImagen girado = base.conFino(20);
    EXPECT_FALSE(girado.recorteValido(QRectF(QPointF(0, 0), girado.lienzo()))) << "canvas corners lie outside";
}

TEST(AjusteDeImagen, DraggingStopsAtTheImageEdgeAndSlidesAlongIt) {
    const AjusteDeImagen base = AjusteDeImagen::inicial(400, 300);
    const QRectF lleno = base.recorte();

    // The right edge pulled 50 px beyond the image stops at the edge.
    esperarRect(base.limitar(lleno, bordes(0, 0, 450, 300)), lleno);

    // A box moved diagonally into the right edge keeps going down.
    const QRectF caja = bordes(100, 100, 200, 200);
    // The target is (400, 150) to (500, 250), 100 px past the right edge. Only x is cut back, to
    // 300 to 400, while y keeps its full 50 px.
    esperarRect(base.limitar(caja, caja.translated(300, 50)), bordes(300, 150, 400, 250));

    // Allowed moves pass unchanged.
    esperarRect(base.limitar(caja, caja.translated(-20, 30)), caja.translated(-20, 30), 1e-9);
}

TEST(AjusteDeImagen, ImagesUnderSixteenPixelsKeepDragsStillAndTurnsInscribe) {
    // At 10 px wide even the full crop misses the 16 px minimum, so no valid crop exists. limitar
    // then has to return its starting rectangle.
    const AjusteDeImagen chico = AjusteDeImagen::inicial(10, 30);
    EXPECT_FALSE(chico.recorteValido(chico.recorte()));
    const QRectF lleno = chico.recorte();
    esperarRect(chico.limitar(lleno, lleno.translated(3, 3)), lleno, 1e-9);

    const AjusteDeImagen girado = chico.girarCuarto();
    esperarRect(girado.recorte(), girado.recorteInscripto());
    const AjusteDeImagen fino = chico.conFino(10);
    esperarRect(fino.recorte(), fino.recorteInscripto());
}

TEST(AjusteDeImagen, TurnsAndFineAnglesKeepEveryCornerInside) {
    // The crop touches the right edge, so turning the image pushes corners out at once. The loop
    // feeds each result into the next pass, which also checks crops that have already been shrunk
    // and turned.
    AjusteDeImagen a = AjusteDeImagen::inicial(640, 480).conRecorte(bordes(500, 20, 640, 200));
    for (double grados : {7.0, -33.0, 44.0}) {
        a = a.conFino(grados).girarCuarto();
        EXPECT_TRUE(todasLasEsquinasDentro(a)) << grados;
        EXPECT_GE(a.recorte().width(), 15.99);
    }
}

TEST(AplicarAjuste, UnchangedSettingsReturnTheSameBytesWithoutDecoding) {
    const QByteArray basura("no es una imagen");
    const QByteArray salida = aplicarAjusteAhora(basura, AjusteDeImagen::inicial(400, 300));
    // constData gives pointers, so this demands the same shared buffer and not merely equal
    // contents. Copying or encoding again would fail.
    EXPECT_EQ(salida.constData(), basura.constData());
    EXPECT_THROW(aplicarAjusteAhora(basura, AjusteDeImagen::inicial(400, 300).girarCuarto()), std::runtime_error);
    EXPECT_THROW(tamanoDeImagenAhora(basura), std::runtime_error);
}

TEST(AplicarAjuste, QuarterTurnIsCounterClockwiseAndCropsCutPixels) {
    // 4 × 2: the top row red, green, blue, white; the bottom row black.
    QImage imagen(4, 2, QImage::Format_ARGB32);
    imagen.fill(Qt::black);
    const QRgb fila[] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 255)};
    for (int x = 0; x < 4; ++x) imagen.setPixel(x, 0, fila[x]);
    const QByteArray bytes = png(imagen);
    EXPECT_EQ(tamanoDeImagenAhora(bytes), QSizeF(4, 2));

    const AjusteDeImagen base = AjusteDeImagen::inicial(4, 2);
    // Pixel (x, y) lands on (y, 3 - x): red goes from (0, 0) to (0, 3), and the black bottom row
    // becomes the right column.
    const QImage girada = leer(aplicarAjusteAhora(bytes, base.girarCuarto()));
    ASSERT_EQ(girada.size(), QSize(2, 4));
    // Turned counter-clockwise, the top-right pixel comes to the top left.
    EXPECT_EQ(girada.pixel(0, 0), fila[3]);
    EXPECT_EQ(girada.pixel(0, 3), fila[0]);
    EXPECT_EQ(girada.pixel(1, 0), qRgb(0, 0, 0));

    const QImage recortada = leer(aplicarAjusteAhora(bytes, base.conRecorte(bordes(1, 0, 3, 1))));
    ASSERT_EQ(recortada.size(), QSize(2, 1));
    EXPECT_EQ(recortada.pixel(0, 0), fila[1]);
    EXPECT_EQ(recortada.pixel(1, 0), fila[2]);

    // The crop is 0.3 px wide, which would round to an empty image; the output keeps at least one
    // pixel.
    const QImage finita = leer(aplicarAjusteAhora(bytes, base.conRecorte(bordes(1, 0, 1.3, 1))));
    EXPECT_EQ(finita.size(), QSize(1, 1));
}

}  // namespace
}  // namespace tolvan::test
