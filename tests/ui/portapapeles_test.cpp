/*
 * Checks the clipboard helpers from the bottom up: recognising an image by its first bytes,
 * joining a task's texts, normalising an image, reading one from the clipboard, and copying one
 * from bytes, a file or the server. The asynchronous helpers are run to completion with runTask,
 * so each expectation sees a finished result. All tests share the process-wide clipboard, so they
 * set or clear it before the step whose effect they examine. The download and write steps are
 * reached through replaceable functions, which are saved and put back around a test.
 */
#include "core/json.h"
#include "core/net/api_config.h"
#include "core/ui/portapapeles/portapapeles.h"
#include "devserver/devserver_process.h"
#include "support/run_task.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <vector>

namespace tolvan {
namespace {

// Encodes a flat 8 by 6 image with Qt's own writer, so the detection and conversion tests work on
// complete image files and not just on signatures.
QByteArray codificar(const char* formato, QColor color = Qt::red) {
    QImage imagen(8, 6, QImage::Format_RGB32);
    imagen.fill(color);
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    imagen.save(&b, formato);
    return bytes;
}

// Takes ints because values such as 137 or 255 do not fit a signed char and would be rejected as
// narrowing in a braced list of chars. The cast keeps the bit pattern.
QByteArray de(std::initializer_list<int> valores) {
    QByteArray b;
    for (int v : valores) b.append(static_cast<char>(v));
    return b;
}

TEST(FormatoDeImagen, MiraLosPrimerosBytes) {
    struct Caso {
        const char* nombre;
        QByteArray bytes;
        std::optional<QString> formato;
    };
    // The RIFF samples contain zero bytes, so their lengths are given explicitly; otherwise the
    // array would end at the first zero. Eleven bytes stop one short of the full "WEBP" mark,
    // which ends at byte 12. The cut PNG has 7 of the 8 signature bytes, while three bytes are
    // enough for JPEG. A valid BMP still gives no format, because it is not among the recognised
    // ones.
    const std::vector<Caso> casos = {
        {"png", codificar("PNG"), QStringLiteral("png")},
        {"jpg", codificar("JPG"), QStringLiteral("jpg")},
        {"gif_firma", QByteArray("GIF89a......"), QStringLiteral("gif")},
        {"webp", QByteArray("RIFF\x10\0\0\0WEBPVP8 ", 16), QStringLiteral("webp")},
        {"riff_wav_no_es_webp", QByteArray("RIFF\x10\0\0\0WAVEfmt ", 16), std::nullopt},
        {"riff_corto", QByteArray("RIFF\x10\0\0\0WEB", 11), std::nullopt},
        {"png_cortado", de({137, 80, 78, 71, 13, 10, 26}), std::nullopt},
        {"jpg_justo", de({255, 216, 255}), QStringLiteral("jpg")},
        {"bmp", codificar("BMP"), std::nullopt},
        {"vacio", QByteArray(), std::nullopt},
    };
    for (const Caso& c : casos) EXPECT_EQ(formatoDeImagen(c.bytes), c.formato) << c.nombre;
}

TEST(TextoDeTarea, JuntaLoQueHay) {
    struct Caso {
        QString titulo;
        QString descripcion;
        QString texto;
        ResultadoCopia resultado;
        QString descripcionDeCopia;
    };
    // Both texts are trimmed before they are judged, so a title of three spaces counts as missing.
    // A blank line is placed between them only when both remain. The two flags stand for title and
    // description, in that order.
    const std::vector<Caso> casos = {
        {QStringLiteral(" Comprar "),
         QStringLiteral("\nleche\n"),
         QStringLiteral("Comprar\n\nleche"),
         {true, true},
         QStringLiteral("Título y descripción")},
        {QStringLiteral("Comprar"),
         QStringLiteral("  "),
         QStringLiteral("Comprar"),
         {true, false},
         QStringLiteral("Título")},
        {QStringLiteral("   "),
         QStringLiteral("leche"),
         QStringLiteral("leche"),
         {false, true},
         QStringLiteral("Descripción")},
        {QString(),
         QStringLiteral(" \t"),
         QString(),
         {false, false},
         QStringLiteral("La tarea no tiene título ni descripción")},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(textoDeTarea(c.titulo, c.descripcion), c.texto);
        // A known text is placed first so that a clipboard left alone can be told from one that
        // was overwritten with nothing.
        QGuiApplication::clipboard()->setText(QStringLiteral("antes"));
        const ResultadoCopia r = test::runTask(copiarTareaAlPortapapeles(c.titulo, c.descripcion));
        EXPECT_EQ(r, c.resultado);
        EXPECT_EQ(descripcionDeCopia(r), c.descripcionDeCopia);
        // Nothing to copy leaves the clipboard alone.
        EXPECT_EQ(QGuiApplication::clipboard()->text(), c.texto.isEmpty() ? QStringLiteral("antes") : c.texto);
    }
}

TEST(NormalizarImagen, ConservaLoConocidoYPasaLoDemasAPng) {
    const QByteArray jpg = codificar("JPG");
    const auto comoJpg = test::runTask(normalizarImagen(jpg));
    ASSERT_TRUE(comoJpg);
    // A recognised format comes back byte for byte. Encoding a JPEG again would lose quality and
    // change the bytes.
    EXPECT_EQ(comoJpg->bytes, jpg);
    EXPECT_EQ(comoJpg->nombreArchivo(), QStringLiteral("imagen_pegada.jpg"));

    const auto deBmp = test::runTask(normalizarImagen(codificar("BMP", Qt::blue)));
    ASSERT_TRUE(deBmp);
    EXPECT_EQ(deBmp->formato, QStringLiteral("png"));
    EXPECT_EQ(deBmp->nombreArchivo(), QStringLiteral("imagen_pegada.png"));
    EXPECT_EQ(formatoDeImagen(deBmp->bytes), QStringLiteral("png"));
    // PNG is lossless, so the blue of the BMP must survive the conversion exactly.
    EXPECT_EQ(QImage::fromData(deBmp->bytes).pixelColor(0, 0), QColor(Qt::blue));

    // These 20 bytes are neither a recognised format nor something that decodes as an image, so
    // there is nothing to convert and the result is empty, as it is for no bytes at all.
    EXPECT_FALSE(test::runTask(normalizarImagen(QByteArray("RIFF\x10\0\0\0WAVEfmt data", 20))));
    EXPECT_FALSE(test::runTask(normalizarImagen(QByteArray())));
}

TEST(LeerImagenDelPortapapeles, ElTextoGana) {
    // The clipboard takes ownership of the mime data in setMimeData, so none of these objects is
    // deleted here.
    auto* ambos = new QMimeData;
    ambos->setText(QStringLiteral("hola"));
    ambos->setData(QStringLiteral("image/png"), codificar("PNG"));
    QGuiApplication::clipboard()->setMimeData(ambos);
    EXPECT_FALSE(test::runTask(leerImagenDelPortapapeles()));

    auto* blanco = new QMimeData;
    // Text made only of whitespace does not count as text, so the image next to it is returned.
    blanco->setText(QStringLiteral("  \n"));
    blanco->setData(QStringLiteral("image/png"), codificar("PNG"));
    QGuiApplication::clipboard()->setMimeData(blanco);
    const auto png = test::runTask(leerImagenDelPortapapeles());
    ASSERT_TRUE(png);
    EXPECT_EQ(png->formato, QStringLiteral("png"));

    auto* soloImagen = new QMimeData;
    // Only a decoded image is offered here, with no encoded bytes under an image type, so it has
    // to be encoded and comes back as PNG.
    soloImagen->setImageData(QImage::fromData(codificar("BMP")));
    QGuiApplication::clipboard()->setMimeData(soloImagen);
    const auto decodificada = test::runTask(leerImagenDelPortapapeles());
    ASSERT_TRUE(decodificada);
    EXPECT_EQ(decodificada->formato, QStringLiteral("png"));
}

// Saves the replaceable download function and empties the clipboard before each test, so an image
// left by an earlier test cannot satisfy an expectation here.
class CopiarImagen : public ::testing::Test {
protected:
    void SetUp() override {
        bajarOriginal = bajarImagen();
        QGuiApplication::clipboard()->clear();
    }
    void TearDown() override { bajarImagen() = bajarOriginal; }
    // Returns the raw bytes stored as image/png, or an empty array when there are none, so
    // emptiness can be read as "no image was copied".
    static QByteArray pngEnElPortapapeles() {
        const QMimeData* d = QGuiApplication::clipboard()->mimeData();
        return d ? d->data(QStringLiteral("image/png")) : QByteArray();
    }
    BajarImagen bajarOriginal;
};

TEST_F(CopiarImagen, DesdeBytesOArchivoComoPng) {
    const QByteArray jpg = codificar("JPG", Qt::green);
    Json conBytes = {{"bytes", Json::binary(std::vector<std::uint8_t>(jpg.begin(), jpg.end()))}};
    EXPECT_TRUE(test::runTask(copiarImagenAlPortapapeles(conBytes)));
    // The source was a JPEG, so finding a PNG shows that the image was converted on its way to the
    // clipboard.
    EXPECT_EQ(formatoDeImagen(pngEnElPortapapeles()), QStringLiteral("png"));

    QTemporaryDir dir;
    const QString ruta = dir.filePath(QStringLiteral("f.png"));
    const QByteArray png = codificar("PNG");
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(png);
    f.close();
    // Clears the PNG left by the first half; otherwise the next check could be looking at the old
    // image.
    QGuiApplication::clipboard()->clear();
    // "bytes" that are not a byte array are not taken; the file is, unchanged.
    EXPECT_TRUE(test::runTask(copiarImagenAlPortapapeles(Json{{"bytes", "texto"}, {"path", ruta.toStdString()}})));
    EXPECT_EQ(pngEnElPortapapeles(), png);

    // With unusable bytes and neither a path nor an address to fall back on, no source is left and
    // the copy reports false.
    EXPECT_FALSE(test::runTask(copiarImagenAlPortapapeles(Json{{"bytes", "no"}})));
}

TEST_F(CopiarImagen, UnArchivoQueYaNoEstaVaAlServidor) {
    test::DevServer server;
    ASSERT_TRUE(server.start()) << server.lastError().toStdString();
    // The base address and the token are process-wide settings and have to be in place before the
    // copy, which receives only the attachment. The token comes from signing in, so the server
    // must already be running.
    ApiConfig::setApiBaseForTesting(server.baseUrl());
    const auto sesion = server.signInDemo();
    ApiConfig::setMediaToken(sesion.token);
    struct Caso {
        const char* mediaUrl;
        bool copia;
    };
    for (const Caso c :
         {Caso{"/uploads/d0000000000000000000000000000001.png", true}, Caso{"/uploads/no_existe.png", false}}) {
        QGuiApplication::clipboard()->clear();
        // The path points to a file that does not exist, which forces the copy to go on to the
        // server address.
        const Json adjunto = {{"path", "/no/existe/ya.png"}, {"mediaUrl", c.mediaUrl}};
        EXPECT_EQ(test::runTask(copiarImagenAlPortapapeles(adjunto)), c.copia) << c.mediaUrl;
        // The clipboard must hold an image exactly when the call reported success, so a false
        // result also means nothing was written.
        EXPECT_EQ(!pngEnElPortapapeles().isEmpty(), c.copia) << c.mediaUrl;
    }
    // Without the device's credentials the server refuses: no image.
    ApiConfig::setMediaToken(std::nullopt);
    EXPECT_FALSE(
        test::runTask(copiarImagenAlPortapapeles(Json{{"mediaUrl", "/uploads/d0000000000000000000000000000001.png"}})));
    ApiConfig::setApiBaseForTesting(QString());
}

TEST_F(CopiarImagen, UnaEscrituraQueFallaDaFalso) {
    const EscribirImagen original = escribirImagen();
    // The co_return is never reached but makes the lambda a coroutine. Without it the exception
    // would escape from the call itself, whereas here it is stored in the task and thrown when the
    // task is awaited.
    escribirImagen() = [](QByteArray) -> QCoro::Task<bool> {
        throw std::runtime_error("sin portapapeles");
        co_return true;
    };
    const QByteArray png = codificar("PNG");
    EXPECT_FALSE(test::runTask(
        copiarImagenAlPortapapeles(Json{{"bytes", Json::binary(std::vector<std::uint8_t>(png.begin(), png.end()))}})));
    // TearDown restores only the download function, so the write function is put back here for the
    // tests that follow.
    escribirImagen() = original;
}

}  // namespace
}  // namespace tolvan
