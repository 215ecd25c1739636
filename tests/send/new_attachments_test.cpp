// What each kind of attachment looks like: the optimistic message, the chat-list preview,
// the upload name, the size checked against the limit and the envelope.

#include "core/net/corte_de_subida.h"
#include "features/workspace/presentation/controllers/send/adjuntos_nuevos.h"
#include "support/run_task.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <vector>

namespace tolvan {
namespace {

// Both upload functions give this same address, so the expected envelopes can name "/uploads/x"
// whichever way the file went up.
QCoro::Task<QString> respuestaDeSubida() { co_return QStringLiteral("/uploads/x"); }

class AdjuntosNuevosTest : public ::testing::Test {
protected:
    // The functions keep a pointer to the fixture and write into `subidas`, so an attachment built
    // with them must not be used after the test ends. Each call is written as one line of text,
    // which lets a table row state route, name and size in a single string.
    Subidor subidor() {
        Subidor s;
        s.bytes = [this](QByteArray bytes, QString name, EnvioDeAdjunto::AlAvanzar, std::shared_ptr<CorteDeSubida>) {
            subidas.push_back(QStringLiteral("bytes:") + name + QLatin1Char(':') + QString::number(bytes.size()));
            return respuestaDeSubida();
        };
        // A cut end that isn't given is written as -1, so "-1:-1" in an expected line means the
        // whole file goes up.
        s.archivo = [this](QString path, QString name, EnvioDeAdjunto::AlAvanzar, std::shared_ptr<CorteDeSubida>,
                           std::optional<int64_t> desde, std::optional<int64_t> hasta) {
            subidas.push_back(QStringLiteral("archivo:") + path + QLatin1Char(':') + name + QLatin1Char(':') +
                              QString::number(desde.value_or(-1)) + QLatin1Char(':') +
                              QString::number(hasta.value_or(-1)));
            return respuestaDeSubida();
        };
        return s;
    }
    // Follows the order of a real send: the upload runs to its end first, because the envelope
    // needs the address it returns. Each call uploads again and adds a line to `subidas`.
    Json sobreTrasSubir(const AdjuntoNuevo& a) {
        const QString url = test::runTask(a.envio->subir({}, std::make_shared<CorteDeSubida>()));
        return a.envio->armarSobre(url).at("payload");
    }

    std::vector<QString> subidas;
    const Json respuesta = {{"id", "m1"}, {"sender", "Ana"}, {"text", "x"}, {"type", "user"}};
};

// `armar` is a function and not a finished attachment because the table is built before any
// fixture exists, and the attachment needs the fixture's upload functions.
struct CasoDeAdjunto {
    const char* nombre;
    std::function<AdjuntoNuevo(const Subidor&)> armar;
    const char* texto;
    const char* vistaPrevia;
    const char* subida;
    std::optional<int64_t> tamanio;
    Json payload;
};

class PorTipo : public AdjuntosNuevosTest, public ::testing::WithParamInterface<CasoDeAdjunto> {};

// Joins the four views of one attachment, since each may treat an empty name or caption in its own
// way. The count of uploads is asserted before subidas[0] is read, so a lost upload ends the test
// there.
TEST_P(PorTipo, MessagePreviewUploadAndEnvelope) {
    const auto& c = GetParam();
    const AdjuntoNuevo a = c.armar(subidor());
    EXPECT_EQ(a.mensaje->at("text"), c.texto);
    EXPECT_EQ(a.mensaje->at("status"), "pending");
    EXPECT_EQ(a.mensaje->at("uploadProgress"), 0.0);
    EXPECT_EQ(a.mensaje->at("isMe"), true);
    EXPECT_EQ(a.vistaPrevia, QString::fromUtf8(c.vistaPrevia));
    // An image, a screenshot or a file in memory has the size of its bytes. A video has the size
    // it was given, and the audio has none.
    EXPECT_EQ(a.envio->tamanio, c.tamanio);
    EXPECT_EQ(a.envio->chatId, QStringLiteral("c1"));
    EXPECT_EQ(sobreTrasSubir(a), c.payload);
    ASSERT_EQ(subidas.size(), 1u);
    EXPECT_EQ(subidas[0], QString::fromUtf8(c.subida));
}

// The audio row has a length of 75 seconds, which the preview shows as 1:15 while the payload
// keeps the plain number 75. Its empty name becomes "audio.m4a" in the message, the upload and the
// payload alike.
INSTANTIATE_TEST_SUITE_P(
    Casos, PorTipo,
    ::testing::Values(
        CasoDeAdjunto{"imagenSinLeyenda",
                      [](const Subidor& s) {
                          // A caption of blanks counts as none, so the text falls back to "Foto".
                          // The empty name is replaced by "imagen.jpg" only for the upload; the
                          // preview still shows it empty.
                          return adjuntoDeImagen("c1", "1-0", QByteArray(10, 'i'), "", "   ", std::nullopt, nullptr, s);
                      },
                      "Foto", "[Imagen: ]", "bytes:imagen.jpg:10", 10,
                      Json{{"text", "Foto"}, {"type", "image"}, {"mediaUrl", "/uploads/x"}}},
        CasoDeAdjunto{"imagenConLeyenda",
                      [](const Subidor& s) {
                          // With a caption the preview shows the trimmed words in place of the
                          // file name.
                          return adjuntoDeImagen("c1", "1-0", QByteArray(10, 'i'), "a.png", " hola ", std::nullopt,
                                                 nullptr, s);
                      },
                      "hola", "[Imagen] hola", "bytes:a.png:10", 10,
                      Json{{"text", "hola"}, {"type", "image"}, {"mediaUrl", "/uploads/x"}}},
        CasoDeAdjunto{"captura",
                      [](const Subidor& s) {
                          return adjuntoDeCaptura("c1", "1-0", QByteArray(4, 'c'), std::nullopt, nullptr, s);
                      },
                      "Foto", "[Imagen: Captura de pantalla]", "bytes:captura.png:4", 4,
                      Json{{"text", "Foto"}, {"type", "image"}, {"mediaUrl", "/uploads/x"}}},
        CasoDeAdjunto{"archivoSinNombre",
                      [](const Subidor& s) {
                          // The message keeps its empty text while the upload and the payload both
                          // use "archivo.bin". The size label "3 KB" is sent just as it was given
                          // and not worked out from the 3 bytes.
                          return adjuntoDeArchivo("c1", "1-0", "", "3 KB", QByteArray(3, 'f'), std::nullopt, s);
                      },
                      "", "[Archivo: ]", "bytes:archivo.bin:3", 3,
                      Json{{"text", "archivo.bin"}, {"type", "file"}, {"mediaUrl", "/uploads/x"}, {"size", "3 KB"}}},
        CasoDeAdjunto{"videoRecortado",
                      [](const Subidor& s) {
                          // The cut from 100 to 900 goes to the upload function and doesn't appear
                          // in the payload. The size stays at the 5000 passed in, whatever the
                          // cut.
                          return adjuntoDeVideo("c1", "1-0", "/v/c.mp4", "c.mp4", "", 100, 900, 5000, std::nullopt, s);
                      },
                      "Video", "[Video]", "archivo:/v/c.mp4:c.mp4:100:900", 5000,
                      Json{{"text", "Video"}, {"type", "video"}, {"mediaUrl", "/uploads/x"}}},
        CasoDeAdjunto{"audioSinNombre",
                      [](const Subidor& s) { return adjuntoDeAudio("c1", "1-0", "", "/a/n.m4a", 75, std::nullopt, s); },
                      "audio.m4a", "🎤 Nota de voz (1:15)", "archivo:/a/n.m4a:audio.m4a:-1:-1", std::nullopt,
                      Json{{"text", "audio.m4a"}, {"type", "audio"}, {"mediaUrl", "/uploads/x"}, {"duration", 75}}}),
    [](const auto& info) { return std::string(info.param.nombre); });

// The local message holds the whole quoted message so that it can be drawn, while the envelope
// names it by id only. With no cut given, the key recorteDesdeMs is left out and not stored as
// null.
TEST_F(AdjuntosNuevosTest, ReplyIsStoredAndSentAsItsId) {
    const AdjuntoNuevo a = adjuntoDeVideo("c1", "1-0", "/v/c.mp4", "c.mp4", "mirá", std::nullopt, std::nullopt,
                                          std::nullopt, respuesta, subidor());
    EXPECT_EQ(a.mensaje->at("replyTo"), respuesta);
    EXPECT_FALSE(a.mensaje->contains("recorteDesdeMs"));
    EXPECT_EQ(sobreTrasSubir(a).at("replyToId"), "m1");
}

// The measurements sit in a shared object that is read when the envelope is built, not when the
// attachment is made. They are empty for the first envelope, which goes out without width, and
// filled in before the second, which carries 640 and 480.
TEST_F(AdjuntosNuevosTest, ImageDimensionsTravelOnlyWhenMeasuredBeforeTheUploadEnded) {
    auto medidas = std::make_shared<MedidasDeImagen>();
    const AdjuntoNuevo a =
        adjuntoDeImagen("c1", "1-0", QByteArray(3, 'i'), "a.png", "", std::nullopt, medidas, subidor());
    EXPECT_TRUE(a.mensaje->at("bytes").is_binary());
    EXPECT_FALSE(sobreTrasSubir(a).contains("width"));
    medidas->anchoYAlto = std::make_pair(640, 480);
    const Json payload = sobreTrasSubir(a);
    EXPECT_EQ(payload.at("width"), 640);
    EXPECT_EQ(payload.at("height"), 480);
}

// 62914561 is one byte over 60 * 1024 * 1024, and the label still says "60 MB". The map has no
// status because this message isn't a send in progress.
TEST(MensajeDeArchivoMuyGrande, ShowsTheFileWithItsSize) {
    const Json m = mensajeDeArchivoMuyGrande("1-0", "peli.mkv", 62'914'561);
    EXPECT_EQ(m.at("type"), "file");
    EXPECT_EQ(m.at("text"), "peli.mkv");
    EXPECT_EQ(m.at("size"), "60 MB");
    EXPECT_FALSE(m.contains("status"));
}

}  // namespace
}  // namespace tolvan
