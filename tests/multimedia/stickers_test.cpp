// Sticker image jobs: squares, frame sampling of animations, circle photos, RGBA encoding,
// and the GIF writer read back by Qt's own decoder.

#include "core/media/tamano_de_imagen.h"
#include "features/multimedia/services/codificador_gif.h"
#include "features/multimedia/services/sticker_image.h"
#include "support/run_task.h"

#include <QBuffer>
#include <QImageReader>
#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace tolvan::test {
namespace {

// Encodes into memory through an open write buffer, with Qt's own writers. JPEG is lossy and has
// no alpha, so the tests that start from a JPEG look at the kind of the result or at its frames
// and not at exact colours.
QByteArray codificar(const QImage& imagen, const char* formato) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    imagen.save(&buffer, formato);
    return bytes;
}

QImage lleno(int ancho, int alto, QColor color) {
    QImage imagen(ancho, alto, QImage::Format_RGBA8888);
    imagen.fill(color);
    return imagen;
}

// A GIF of n frames of 40 × 30, frame i coloured by i, each lasting `ms`.
QByteArray gif(int n, int ms) {
    std::vector<CuadroDeGif> cuadros;
    // The hue advances 7 degrees per frame and wraps at 360, so frame 51 has hue 357 and frame 52
    // has hue 4. As 7 and 360 share no factor, no hue comes back within the 100 frames of the
    // longest animation here.
    for (int i = 0; i < n; ++i) cuadros.push_back({lleno(40, 30, QColor::fromHsv((i * 7) % 360, 255, 255)), ms});
    return codificarGif(cuadros);
}

// What Qt's decoder reports about an animation. The durations are in frame order, one per decoded
// frame, and the size is that of the last frame read.
struct Cuadros {
    int cantidad = 0;
    std::vector<int> duraciones;
    QSize tamano;
    // Starts at a value other than the -1 the tests expect, so a field that was never filled in
    // cannot pass for an endless loop.
    int repeticiones = -2;
};

// Decodes frame after frame until Qt gives a null image or says that it can read no more. Bytes
// that are no image end the loop on the first read, with a count of 0 and no durations.
Cuadros leer(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader lector(&buffer);
    Cuadros c;
    c.repeticiones = lector.loopCount();
    while (true) {
        const QImage cuadro = lector.read();
        if (cuadro.isNull()) break;
        ++c.cantidad;
        c.tamano = cuadro.size();
        // Asked after the read, so that each delay sits beside the frame it belongs to: the
        // two-frame GIF below must give 70 and then 30.
        c.duraciones.push_back(lector.nextImageDelay());
        if (!lector.canRead()) break;
    }
    return c;
}

TEST(CodificarGif, QtReadsBackEveryFrameItsDelayAndItsPixels) {
    QImage ruido(120, 90, QImage::Format_RGBA8888);
    // The fixed seed gives the same picture on every run, so a failure can be repeated.
    QRandomGenerator azar(3);
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 120; ++x) {
            // Colours on the writer's cube, so that they come back exactly.
            const int r = azar.bounded(6) * 51, g = azar.bounded(6) * 51, b = azar.bounded(6) * 51;
            // The ten leftmost columns are fully transparent, to check that transparency survives
            // beside the opaque colours.
            ruido.setPixelColor(x, y, QColor(r, g, b, x < 10 ? 0 : 255));
        }
    // GIF stores delays in hundredths of a second, so multiples of 10 ms come back unchanged: 70
    // is written as 7.
    const QByteArray bytes = codificarGif({{ruido, 70}, {lleno(120, 90, Qt::red), 30}});
    const Cuadros c = leer(bytes);
    EXPECT_EQ(c.cantidad, 2);
    EXPECT_EQ(c.duraciones, (std::vector<int>{70, 30}));
    EXPECT_EQ(c.repeticiones, -1);  // Qt's "for ever"

    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    const QImage primero = QImageReader(&buffer).read().convertToFormat(QImage::Format_RGBA8888);
    int distintos = 0;
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 120; ++x) {
            const QColor esperado = ruido.pixelColor(x, y), leido = primero.pixelColor(x, y);
            // A transparent pixel is compared by its alpha alone, because its colour means nothing
            // once it is written. Mismatches are counted so that a broken writer gives one failure
            // and not up to 10,800.
            if (x < 10 ? leido.alpha() != 0 : leido != esperado) ++distintos;
        }
    EXPECT_EQ(distintos, 0);
    EXPECT_TRUE(codificarGif({}).isEmpty());
    // Frames of different sizes are refused as a whole: the result is empty, the same answer as
    // for no frames.
    EXPECT_TRUE(codificarGif({{lleno(2, 2, Qt::red), 10}, {lleno(3, 2, Qt::red), 10}}).isEmpty());
}

TEST(CrearSticker, AnimationsKeepAtMost48FramesAndTheirTotalTime) {
    // The expected values fit keeping every k-th frame, with k the least step that leaves 48 or
    // fewer. For 100 frames k is 3: frames 0, 3, up to 99 make 34, each lasting 3 × 40 = 120 ms,
    // except the last, which stands for itself alone and lasts 40. The sum is 33 × 120 + 40 = 4000
    // ms, as in the source. For 49 frames k is 2, and 24 × 80 + 40 = 1960. A source delay of 0
    // comes out as 100 ms.
    struct Caso {
        int fuente, ms;
        int cuadros;
        int primera, ultima;  // durations
    } casos[] = {{100, 40, 34, 120, 40}, {48, 40, 48, 40, 40}, {49, 40, 25, 80, 40}, {3, 0, 3, 100, 100}};
    for (const auto& caso : casos) {
        const auto sticker = crearSticker(PedidoDeSticker{gif(caso.fuente, caso.ms), std::nullopt});
        ASSERT_TRUE(sticker.has_value()) << caso.fuente;
        EXPECT_TRUE(sticker->animado);
        const Cuadros c = leer(sticker->bytes);
        EXPECT_EQ(c.cantidad, caso.cuadros) << caso.fuente;
        // The 40 × 30 source frames come out square, at 192 pixels a side, while still pictures
        // come out at 256.
        EXPECT_EQ(c.tamano, QSize(192, 192));
        EXPECT_EQ(c.duraciones.front(), caso.primera) << caso.fuente;
        EXPECT_EQ(c.duraciones.back(), caso.ultima) << caso.fuente;
        EXPECT_EQ(c.repeticiones, -1);
    }
}

TEST(CrearSticker, StillPicturesBecomeSquarePngs) {
    // A PNG that already has the final size is handed back untouched. The JPEG below has the same
    // size and is encoded anew, so the format counts as well as the size.
    const QByteArray png256 = codificar(lleno(256, 256, Qt::blue), "png");
    const auto igual = crearSticker(PedidoDeSticker{png256, std::nullopt});
    ASSERT_TRUE(igual.has_value());
    EXPECT_EQ(igual->bytes, png256);  // byte for byte
    EXPECT_FALSE(igual->animado);

    const QByteArray jpeg256 = codificar(lleno(256, 256, Qt::blue), "jpeg");
    const auto nuevo = crearSticker(PedidoDeSticker{jpeg256, std::nullopt});
    ASSERT_TRUE(nuevo.has_value());
    EXPECT_TRUE(_esPng(nuevo->bytes));

    // 300 × 200 without crop: the centre 200 × 200 (x = 50), scaled up.
    QImage dos(300, 200, QImage::Format_RGBA8888);
    // Red is left only in columns 0 to 49 and 250 to 299, just outside the centred square. A crop
    // that is a few pixels off would bring red into one of the corners checked below.
    dos.fill(Qt::red);
    for (int y = 0; y < 200; ++y)
        for (int x = 50; x < 250; ++x) dos.setPixelColor(x, y, Qt::green);
    const auto centrado = crearSticker(PedidoDeSticker{codificar(dos, "png"), std::nullopt});
    ASSERT_TRUE(centrado.has_value());
    QImage leido;
    ASSERT_TRUE(leido.loadFromData(centrado->bytes));
    EXPECT_EQ(leido.size(), QSize(256, 256));
    EXPECT_EQ(leido.pixelColor(0, 0), QColor(Qt::green));
    EXPECT_EQ(leido.pixelColor(255, 255), QColor(Qt::green));

    // Empty bytes and bytes that are no image both give no value.
    EXPECT_FALSE(crearSticker(PedidoDeSticker{QByteArray(), std::nullopt}).has_value());
    EXPECT_FALSE(crearSticker(PedidoDeSticker{"no es una imagen", std::nullopt}).has_value());
}

TEST(CuadradoDe, CropsAreClampedInsideThePicture) {
    struct Caso {
        int w, h;
        std::optional<RecorteDeSticker> recorte;
        _Cuadrado esperado;
    } casos[] = {
        {300, 200, std::nullopt, {50, 0, 200}},
        {1000, 1000, RecorteDeSticker{0.9, 0, 0.5, 0.5}, {500, 0, 500}},
        {1000, 1000, RecorteDeSticker{0.1, 0.1, 0.0001, 0.0001}, {100, 100, 1}},
        {1000, 500, RecorteDeSticker{0.25, 0.5, 2, 2}, {250, 0, 500}},
        {101, 101, RecorteDeSticker{0.005, 0.005, 0.5, 0.5}, {1, 1, 51}},
    };
    for (const auto& caso : casos) {
        EXPECT_EQ(_cuadradoDe(caso.w, caso.h, caso.recorte), caso.esperado)
            << caso.w << "×" << caso.h << " " << (caso.recorte ? caso.recorte->texto().toStdString() : "");
    }
    EXPECT_EQ(RecorteDeSticker({0.5, 0.25, 0.5, 0.5}).texto(), "RecorteDeSticker(0.5, 0.25, 0.5×0.5)");
}

TEST(CrearSticker, AnAnimationWithACropIsCutFrameByFrame) {
    std::vector<CuadroDeGif> cuadros;
    for (int i = 0; i < 4; ++i) {
        QImage mitad = lleno(200, 100, Qt::red);
        for (int y = 0; y < 100; ++y)
            for (int x = 100; x < 200; ++x) mitad.setPixelColor(x, y, i % 2 ? Qt::blue : Qt::white);
        cuadros.push_back({mitad, 50});
    }
    // The crop takes the right half, a 100 × 100 square, where frames alternate white and blue.
    // Four frames are under the limit of 48, so none is dropped and the second one read is the
    // blue one.
    const auto sticker = crearSticker(PedidoDeSticker{codificarGif(cuadros), RecorteDeSticker{0.5, 0, 0.5, 1}});
    ASSERT_TRUE(sticker.has_value());
    QBuffer buffer;
    buffer.setData(sticker->bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader lector(&buffer);
    const QImage primero = lector.read(), segundo = lector.read();
    EXPECT_EQ(primero.pixelColor(96, 96), QColor(Qt::white));
    EXPECT_EQ(segundo.pixelColor(96, 96), QColor(Qt::blue));
}

TEST(RecortarEnCirculo, CutsADiscWithTransparentCorners) {
    const auto disco = recortarEnCirculo(codificar(lleno(100, 100, QColor(10, 200, 30)), "png"));
    ASSERT_TRUE(disco.has_value());
    QImage leido;
    ASSERT_TRUE(leido.loadFromData(*disco));
    EXPECT_EQ(leido.size(), QSize(160, 160));
    // The corner lies about 113 pixels from the centre of a disc whose radius is at most 80, so it
    // must be fully transparent.
    EXPECT_EQ(leido.pixelColor(0, 0).alpha(), 0);
    EXPECT_EQ(leido.pixelColor(159, 0).alpha(), 0);
    EXPECT_EQ(leido.pixelColor(80, 80), QColor(10, 200, 30));
    EXPECT_EQ(leido.pixelColor(80, 80).alpha(), 255);

    // Refused although it is a valid PNG of just 60,010 pixels.
    EXPECT_FALSE(recortarEnCirculo(codificar(lleno(6001, 10, Qt::red), "png")).has_value());
    EXPECT_FALSE(recortarEnCirculo("nada").has_value());
}

TEST(StickersEnSegundoPlano, TheFrontsAnswerOnTheUiThread) {
    const auto sticker = runTask(crearStickerEnSegundoPlano(gif(100, 40)), 30000);
    ASSERT_TRUE(sticker.has_value());
    EXPECT_EQ(leer(sticker->bytes).cantidad, 34);
    EXPECT_EQ(runTask(crearStickerEnSegundoPlano("basura")), std::nullopt);
    const auto disco = runTask(recortarEnCirculoEnSegundoPlano(codificar(lleno(300, 200, Qt::red), "jpeg")));
    ASSERT_TRUE(disco.has_value());
    EXPECT_TRUE(_esPng(*disco));
    QByteArray rgba;
    // The length is passed explicitly, four bytes per pixel; 16 pixels make the 64 bytes of a 4 ×
    // 4 picture.
    for (int i = 0; i < 16; ++i) rgba.append(QByteArray("\x01\x02\x03\xff", 4));
    // The third argument picks the format: a number gives JPEG, and no value gives PNG.
    EXPECT_TRUE(esJpeg(runTask(codificarRgbaEnSegundoPlano(4, 4, 82, rgba))));
    EXPECT_TRUE(_esPng(runTask(codificarRgbaEnSegundoPlano(4, 4, std::nullopt, rgba))));
}

}  // namespace
}  // namespace tolvan::test
