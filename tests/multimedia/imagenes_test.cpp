// Decode sizes, photo shrinking, measuring, and the memory of decoded pictures.

#include "core/media/imagen_de_red.h"
#include "core/media/tamano_de_imagen.h"
#include "support/run_task.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QRandomGenerator>
#include <QThreadPool>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <vector>
#include <limits>

namespace tolvan::test {
namespace {

// Checks the picture helpers on images built in memory, from choosing a decode width to keeping
// decoded pictures within a budget. The helpers at the top make encoded input and read the size of
// an encoded result back through QImageReader, so the expected sizes do not rest on the code being
// tested. Most coroutines are driven to their end with runTask(); the background decoding test
// turns the event loop by hand instead, because it counts turns. Tests that load pictures or
// record original sizes share one memory, so they empty it before and after themselves.
QByteArray codificar(const QImage& imagen, const char* formato, int calidad = -1) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    imagen.save(&buffer, formato, calidad);
    return bytes;
}

// A picture with detail, so that encoders cannot make it tiny.
QImage foto(int ancho, int alto) {
    QImage imagen(ancho, alto, QImage::Format_RGB32);
    for (int y = 0; y < alto; ++y) {
        // Format_RGB32 stores four bytes a pixel, which is what makes viewing a scan line as QRgb
        // valid.
        auto* linea = reinterpret_cast<QRgb*>(imagen.scanLine(y));
        // The masks wrap each channel into 0 to 255: at x = 40, y = 0 red is 280 & 0xFF = 24.
        // Nothing is random, so a given size yields the same picture in every run.
        for (int x = 0; x < ancho; ++x) linea[x] = qRgb((x * 7 + y) & 0xFF, (y * 3) & 0xFF, ((x ^ y) * 5) & 0xFF);
    }
    return imagen;
}

QSize tamanoDe(const QByteArray& bytes) {
    QBuffer buffer;
    // The data must be set before opening: QBuffer ignores setData() on an open device.
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return QImageReader(&buffer).size();
}

TEST(AnchoDeDecodificacion, PicksTheFirstBucketThatCovers) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The bucket must cover width times ratio: 100 × 1.5 = 150 gives 256 and 330 × 2 = 660 gives
    // 1024. An exact match is enough (512), while 64.5 already needs 128, so the product may not
    // be truncated first. Zero or negative widths and a NaN ratio get the largest bucket, as does
    // anything above it.
    struct Caso {
        double ancho;
        double proporcion;
        int balde;
    } casos[] = {{0, 2, 2048},   {5000, 1, 2048}, {100, nan, 2048}, {64, 1, 64},     {64.5, 1, 128},  {100, 1.5, 256},
                 {330, 2, 1024}, {-3, 1, 2048},   {1, 1, 64},       {2048, 1, 2048}, {1025, 1, 2048}, {512, 1, 512}};
    for (const auto& caso : casos) {
        EXPECT_EQ(anchoDeDecodificacion(caso.ancho, caso.proporcion), caso.balde)
            << caso.ancho << " × " << caso.proporcion;
    }
}

TEST(TamanoObjetivo, CoversTheBoxAndNeverEnlarges) {
    // With a height given, the larger of the two scales wins, so the box is covered: 4000×3000
    // into 256×256 scales by 256/3000, and the width of 341.3 is rounded up to 342. No value means
    // the picture stays as it is, because it is already small enough or has a side that is not
    // positive. A side never falls to 0: 10000×1 at 64 keeps a height of 1.
    struct Caso {
        int a, b, ancho;
        std::optional<int> alto;
        std::optional<QSize> esperado;
    } casos[] = {
        {4000, 3000, 1280, {}, QSize(1280, 960)}, {1000, 800, 1280, {}, std::nullopt},
        {4000, 3000, 256, 256, QSize(342, 256)},  {3000, 4000, 256, 256, QSize(256, 342)},
        {200, 100, 256, 256, std::nullopt},       {10000, 1, 64, {}, QSize(64, 1)},
        {1, 10000, 64, {}, std::nullopt},         {0, 100, 64, {}, std::nullopt},
        {100, -1, 64, {}, std::nullopt},          {1281, 1, 1280, {}, QSize(1280, 1)},
    };
    for (const auto& caso : casos) {
        EXPECT_EQ(tamanoObjetivo(caso.a, caso.b, caso.ancho, caso.alto), caso.esperado)
            << caso.a << "×" << caso.b << " at " << caso.ancho;
    }
}

TEST(AchicarFoto, ShrinksLargeStillJpegsAndPngsOnly) {
    // Quality 95 makes the source heavy, so that the shrunken copy is clearly smaller in bytes as
    // well as in pixels.
    const QByteArray grande = codificar(foto(4000, 3000), "jpeg", 95);
    const auto achicada = runTask(achicarFoto(grande), 30000);
    ASSERT_TRUE(achicada.has_value());
    EXPECT_TRUE(esJpeg(*achicada));
    EXPECT_EQ(tamanoDe(*achicada), QSize(1280, 960));
    EXPECT_LT(achicada->size(), grande.size());

    EXPECT_EQ(runTask(achicarFoto(codificar(foto(1000, 700), "jpeg"))), std::nullopt);  // not wider
    EXPECT_EQ(runTask(achicarFoto(codificar(foto(2000, 100), "bmp"))), std::nullopt);   // not JPEG or PNG
    EXPECT_EQ(runTask(achicarFoto(QByteArray("\xff\xd8\xff", 3))), std::nullopt);
    // Long enough to pass the signature check, unlike the three bytes above, so this one has to
    // fail in the decoder, and without throwing.
    EXPECT_EQ(runTask(achicarFoto(QByteArray("\xff\xd8\xff\x00garbage", 11))), std::nullopt);

    // A flat PNG whose re-encoding at 1280 is not smaller stays as it was.
    QImage plana(1600, 10, QImage::Format_RGB32);
    plana.fill(Qt::white);
    const QByteArray png = codificar(plana, "png");
    const auto rehecha = runTask(achicarFoto(png));
    // Whether 1280 wide beats the original depends on the PNG encoder, so both outcomes pass. The
    // rule held here is that a result is never as large as its source.
    if (rehecha) {
        EXPECT_LT(rehecha->size(), png.size());
    }
    QImage ruido(2600, 400, QImage::Format_RGB32);
    // The fixed seed repeats the same noise in each run. Noise hardly compresses, so having fewer
    // pixels reliably means having fewer bytes.
    QRandomGenerator azar(7);
    for (int y = 0; y < ruido.height(); ++y)
        for (int x = 0; x < ruido.width(); ++x) ruido.setPixel(x, y, azar.generate() | 0xFF000000u);
    const QByteArray pngDetallado = codificar(ruido, "png");
    const auto pngAchicado = runTask(achicarFoto(pngDetallado), 30000);
    ASSERT_TRUE(pngAchicado.has_value());
    EXPECT_TRUE(esPng(*pngAchicado));
    // 400 × 1280 / 2600 = 196.9, which becomes 197.
    EXPECT_EQ(tamanoDe(*pngAchicado), QSize(1280, 197));
}

TEST(Firmas, JpegAndPngNeedMoreThanTheirSignature) {
    EXPECT_FALSE(esJpeg(QByteArray("\xff\xd8\xff", 3)));
    EXPECT_TRUE(esJpeg(QByteArray("\xff\xd8\xff\xe0", 4)));
    EXPECT_FALSE(esPng(QByteArray("\x89PNG\r\n\x1a\n", 8)));
    // The explicit length keeps the final NUL, the one byte beyond the eight of the signature;
    // built from the pointer alone, the array would stop before it.
    EXPECT_TRUE(esPng(QByteArray("\x89PNG\r\n\x1a\n\x00", 9)));
}

TEST(MedirImagen, GivesHeightAndWidthOrNothing) {
    // The pair holds the height first: 30 wide by 20 high gives {20, 30}.
    EXPECT_EQ(runTask(medirImagen(codificar(foto(30, 20), "png"))), std::make_optional(std::pair<int, int>{20, 30}));
    EXPECT_EQ(runTask(medirImagen(QByteArray("no soy una imagen"))), std::nullopt);
    EXPECT_EQ(runTask(medirImagen(QByteArray())), std::nullopt);
}

TEST(CodificarRgba, PngWithoutQualityJpegWithIt) {
    QByteArray rgba;
    // Twelve opaque pixels of four bytes, 48 in all, fit 3×4 exactly; the 3×5 asked for below
    // would need 60 and must throw.
    for (int i = 0; i < 4 * 3; ++i) rgba.append(QByteArray("\x10\x20\x30\xff", 4));
    EXPECT_TRUE(esPng(codificarRgba(3, 4, std::nullopt, rgba)));
    EXPECT_TRUE(esJpeg(codificarRgba(3, 4, 82, rgba)));
    EXPECT_THROW(codificarRgba(3, 5, std::nullopt, rgba), std::invalid_argument);
}

TEST(DecodificarATamano, DecodesStraightAtTheBucketAndKeepsTheFullSize) {
    const auto decodificada = decodificarATamano(codificar(foto(4000, 3000), "jpeg"), 256, 256);
    ASSERT_TRUE(decodificada.has_value());
    EXPECT_EQ(decodificada->imagen.size(), QSize(342, 256));
    EXPECT_EQ(decodificada->original, QSize(4000, 3000));
    EXPECT_FALSE(decodificarATamano("nada", 64).has_value());
}

// Decodes that finished while the UI thread was busy come back one per turn of its loop, not
// all in the first turn, and none is lost.
TEST(DecodificarEnSegundoPlano, DecodesFinishedTogetherComeBackOnePerTurn) {
    const QByteArray bytes = codificar(foto(300, 200), "png");
    constexpr int kDecodes = 6;
    int turno = 0;
    std::vector<int> turnos;
    std::vector<QSize> tamanos;
    // Declared after the values its coroutines refer to, so that it is destroyed before them.
    std::vector<QCoro::Task<void>> tareas;
    for (int i = 0; i < kDecodes; ++i) {
        // The lambda captures nothing on purpose: it is a temporary that dies at the end of this
        // statement, while the coroutine goes on. Parameters live in the coroutine's own frame.
        tareas.push_back([](QByteArray b, const int& turno, std::vector<int>& turnos,
                            std::vector<QSize>& tamanos) -> QCoro::Task<void> {
            auto decodificacion = decodificarEnSegundoPlano(b, 64);
            const std::optional<ImagenDecodificada> d = co_await std::move(decodificacion);
            turnos.push_back(turno);
            tamanos.push_back(d ? d->imagen.size() : QSize());
        }(bytes, turno, turnos, tamanos));
    }
    // Every decode ends before the loop turns again.
    hilosDeImagenes()->waitForDone();
    // The limit of 500 turns makes a lost decode fail at the assertion below rather than hang the
    // test.
    while (static_cast<int>(turnos.size()) < kDecodes && turno < 500) {
        QCoreApplication::processEvents();
        ++turno;
    }
    ASSERT_EQ(static_cast<int>(turnos.size()), kDecodes);
    // Finds the first neighbours where the left is not below the right, so reaching the end means
    // strictly rising turns: 1, 2, 3 passes and 1, 2, 2 does not.
    EXPECT_EQ(std::adjacent_find(turnos.begin(), turnos.end(), std::greater_equal<int>()), turnos.end())
        << "two decodes came back in one turn";
    const QSize esperado = decodificarATamano(bytes, 64)->imagen.size();
    // A failed decode was recorded as an invalid QSize, so it would show up here as a mismatch.
    for (const QSize& t : tamanos) EXPECT_EQ(t, esperado);
    EXPECT_EQ(entregasEnEspera(), 0);
}

TEST(CargarImagenDeRed, LocalBytesAreDecodedAtTheirBucketAndRemembered) {
    vaciarImagenesEnMemoria();
    const PedidoDeImagen pedido{{}, nullptr, "envio_1", 256, 256, codificar(foto(800, 600), "png")};
    const QImage imagen = runTask(cargarImagenDeRed(pedido));
    EXPECT_EQ(imagen.size(), QSize(342, 256));
    EXPECT_EQ(originalDe(claveDe(pedido)), QSizeF(800, 600));
    PedidoDeImagen roto = pedido;
    // A key of its own keeps the broken request apart from the picture just loaded under the first
    // one.
    roto.clave = "envio_2";
    roto.bytes = QByteArray("no");
    EXPECT_THROW(runTask(cargarImagenDeRed(roto)), std::runtime_error);
    vaciarImagenesEnMemoria();
}

TEST(CargarImagenDeRed, DecodedPicturesInMemoryStayWithinTheirBudget) {
    vaciarImagenesEnMemoria();
    const QByteArray grande = codificar(foto(2048, 2048), "png");  // 16 MB decoded
    for (int i = 0; i < 12; ++i) {
        const PedidoDeImagen pedido{{}, nullptr, QString::number(i), std::nullopt, std::nullopt, grande};
        EXPECT_EQ(runTask(cargarImagenDeRed(pedido)).size(), QSize(2048, 2048));
    }
    EXPECT_LE(bytesDeImagenesEnMemoria(), 128LL * 1024 * 1024);
    // Each picture takes 2048 × 2048 × 4 bytes = 16 MiB, so the twelve would need 192 MiB and
    // eight fill the 128 MiB budget. The lower bound of seven catches a memory that drops far more
    // than it has to.
    EXPECT_GE(bytesDeImagenesEnMemoria(), 7LL * 2048 * 2048 * 4);
    vaciarImagenesEnMemoria();
    EXPECT_EQ(bytesDeImagenesEnMemoria(), 0);
}

TEST(Originales, KeepTheNewest512) {
    vaciarImagenesEnMemoria();
    const auto clave = [](int i) { return ClaveImagenATamano{QString::number(i), 64, std::nullopt}; };
    // Keys 0 to 511 fill the limit exactly. Recording 0 again must renew its place without taking
    // a second one, so key 512 then pushes out 1.
    for (int i = 0; i < 512; ++i) _recordarOriginal(clave(i), QSizeF(i, i));
    _recordarOriginal(clave(0), QSizeF(1, 1));  // again: now the newest
    _recordarOriginal(clave(512), QSizeF(5, 5));
    EXPECT_TRUE(originalDe(clave(0)).has_value());
    EXPECT_FALSE(originalDe(clave(1)).has_value());  // the oldest went
    EXPECT_EQ(originalDe(clave(512)), QSizeF(5, 5));
    vaciarImagenesEnMemoria();
}

}  // namespace
}  // namespace tolvan::test
