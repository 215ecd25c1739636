// Envelopes of sends, the retry decision and explanation of failed messages, envelopes
// rebuilt from stored messages and attachment sends rebuilt after a restart.

#include "core/net/corte_de_subida.h"
#include "features/workspace/domain/models/vista_previa.h"
#include "features/workspace/presentation/controllers/send/reenvio.h"
#include "support/run_task.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <optional>
#include <vector>

namespace tolvan {
namespace {

// The first envelope is compared whole, which proves that an absent reply and an empty mention
// list leave no key at all, not a null or an empty array. The second checks just the two keys that
// are added.
TEST(SobreDeTexto, CarriesReplyAndMentionsOnlyWhenPresent) {
    const Json simple = sobreDeTexto("c1", "100", "hola", std::nullopt, {});
    EXPECT_EQ(simple, (Json{{"type", "message.send"},
                            {"chatId", "c1"},
                            {"clientTempId", "100"},
                            {"payload", Json{{"text", "hola"}, {"type", "user"}}}}));
    const Json completo = sobreDeTexto("c1", "101", "hola @ana", QStringLiteral("m9"), {"u1", "u2"});
    EXPECT_EQ(completo.at("payload").at("replyToId"), "m9");
    EXPECT_EQ(completo.at("payload").at("mentions"), Json::array({"u1", "u2"}));
}

// One row of the action table. `nombre` becomes the suffix of the test name, so it may hold only
// letters, digits and underscores, and must be unique in the table.
struct CasoDeAccion {
    const char* nombre;
    Json mensaje;
    AccionDeFallo accion;
};

class AccionParaFallido : public ::testing::TestWithParam<CasoDeAccion> {};

TEST_P(AccionParaFallido, OnlyTooLargeAndLostFilesAreJustExplained) {
    EXPECT_EQ(accionParaFallido(GetParam().mensaje), GetParam().accion);
}

// Retrying is the default for a failed message: no code and an unknown code such as "raro" both
// give it. "muy_grande" and "sin_fuente" are explained instead, as sending the same file again
// could not work. A pending message has not failed, so it gets no action.
INSTANTIATE_TEST_SUITE_P(
    Casos, AccionParaFallido,
    ::testing::Values(
        CasoDeAccion{"sinCodigo", Json{{"status", "failed"}}, AccionDeFallo::reintentar},
        CasoDeAccion{"sinConfirmar", Json{{"status", "failed"}, {"falloCodigo", "sin_confirmar"}},
                     AccionDeFallo::reintentar},
        CasoDeAccion{"codigoDesconocido", Json{{"status", "failed"}, {"falloCodigo", "raro"}},
                     AccionDeFallo::reintentar},
        CasoDeAccion{"muyGrande", Json{{"status", "failed"}, {"falloCodigo", "muy_grande"}}, AccionDeFallo::explicar},
        CasoDeAccion{"sinFuente", Json{{"status", "failed"}, {"falloCodigo", "sin_fuente"}}, AccionDeFallo::explicar},
        CasoDeAccion{"pendiente", Json{{"status", "pending"}}, AccionDeFallo::nada}),
    [](const auto& info) { return std::string(info.param.nombre); });

// The phrase is derived from the stored cause. A message that was sent and an id that is not in
// the list both give no phrase, so callers must handle the empty result.
TEST(FraseDeFalloDeMensaje, OnlyForAFailedMessageOfTheList) {
    const Json lista = Json::array(
        {Json{{"id", "1"}, {"status", "sent"}}, Json{{"id", "2"}, {"status", "failed"}, {"falloCausa", "bloqueo"}}});
    EXPECT_EQ(fraseDeFalloDeMensaje(lista, "2"), fraseDeFallo(CausaDeFallo::bloqueo));
    EXPECT_FALSE(fraseDeFalloDeMensaje(lista, "1"));
    EXPECT_FALSE(fraseDeFalloDeMensaje(lista, "3"));
}

// One row of the rebuild table: a stored message and the payload expected from it. The chat id and
// temporary id are the same check for every row, so they are left to the test body.
struct CasoDeReenvio {
    const char* nombre;
    Json mensaje;
    std::optional<Json> payload;  // none: cannot be rebuilt
};

class SobreDeReenvio : public ::testing::TestWithParam<CasoDeReenvio> {};

TEST_P(SobreDeReenvio, RebuildsTheSameEnvelopeFromTheStoredMap) {
    const auto sobre = sobreDeReenvio("c1", GetParam().mensaje);
    ASSERT_EQ(sobre.has_value(), GetParam().payload.has_value());
    // Reached without a value only when the row expects none, since the assertion above has
    // already compared the two.
    if (!sobre) return;
    // The rebuilt envelope keeps the stored id as its temporary id, so the answer to a retry can
    // still be matched to the message in the list.
    EXPECT_EQ(sobre->at("clientTempId"), GetParam().mensaje.at("id"));
    EXPECT_EQ(sobre->at("chatId"), "c1");
    EXPECT_EQ(sobre->at("payload"), *GetParam().payload);
}

// A stored reply holds the quoted sender and text too. Of all this, only the id "r1" goes into an
// envelope, as `replyToId`.
const Json kRespuesta = {{"id", "r1"}, {"sender", "Ana"}, {"text", "x"}, {"type", "user"}};

// Stored messages hold more than the server is sent. A contact with name and phone becomes its
// `userId` plus the text "Contacto: Bea", and a message with no type is sent as "user". Rows whose
// essential part is missing or has the wrong type, such as `lat` holding "x" or `options` holding
// 3, must give no envelope instead of throwing.
INSTANTIATE_TEST_SUITE_P(
    Casos, SobreDeReenvio,
    ::testing::Values(
        CasoDeReenvio{"texto",
                      Json{{"id", "5"},
                           {"type", "user"},
                           {"text", "hola"},
                           {"replyTo", kRespuesta},
                           {"mentions", Json::array({"u1"})}},
                      Json{{"text", "hola"}, {"type", "user"}, {"replyToId", "r1"}, {"mentions", Json::array({"u1"})}}},
        CasoDeReenvio{"textoSinTipo", Json{{"id", "5"}, {"text", "hola"}}, Json{{"text", "hola"}, {"type", "user"}}},
        CasoDeReenvio{"sticker", Json{{"id", "6-0"}, {"type", "sticker"}, {"mediaUrl", "/uploads/s.png"}},
                      Json{{"type", "sticker"}, {"mediaUrl", "/uploads/s.png"}}},
        CasoDeReenvio{"stickerSinUrl", Json{{"id", "6-0"}, {"type", "sticker"}}, std::nullopt},
        CasoDeReenvio{"contacto",
                      Json{{"id", "7-0"},
                           {"type", "contact"},
                           {"contact", Json{{"userId", "u3"}, {"name", "Bea"}, {"phone", "1"}}}},
                      Json{{"type", "contact"}, {"text", "Contacto: Bea"}, {"contact", Json{{"userId", "u3"}}}}},
        CasoDeReenvio{"contactoSinMapa", Json{{"id", "7-0"}, {"type", "contact"}}, std::nullopt},
        CasoDeReenvio{"ubicacionIlegible", Json{{"id", "8-0"}, {"type", "location"}, {"location", Json{{"lat", "x"}}}},
                      std::nullopt},
        CasoDeReenvio{"encuestaIlegible", Json{{"id", "9-0"}, {"type", "poll"}, {"poll", Json{{"options", 3}}}},
                      std::nullopt},
        CasoDeReenvio{"otroTipo", Json{{"id", "9-1"}, {"type", "system"}}, std::nullopt}),
    [](const auto& info) { return std::string(info.param.nombre); });

// Poll and location have a stored form that differs from the sent one, so the rebuild has to read
// them back and not copy them.
TEST(SobreDeReenvio, PollAndLocationAreReadBackIntoTheirPayloads) {
    const Json encuesta = {
        {"id", "p-1"},
        {"type", "poll"},
        {"poll",
         Json{{"question", "¿Cuándo?"},
              {"options", Json::array({Json{{"id", "a"}, {"text", "Lunes"}}, Json{{"id", "b"}, {"text", "Martes"}}})},
              {"multiple", true}}}};
    const auto sobre = sobreDeReenvio("c1", encuesta);
    ASSERT_TRUE(sobre);
    EXPECT_EQ(sobre->at("payload").at("text"), "¿Cuándo?");
    // Stored options are objects with an id and a text, and the payload carries the texts alone,
    // in the same order.
    EXPECT_EQ(sobre->at("payload").at("poll").at("options"), Json::array({"Lunes", "Martes"}));
    EXPECT_EQ(sobre->at("payload").at("poll").at("multiple"), true);

    const Json lugar = {{"id", "l-1"}, {"type", "location"}, {"location", Json{{"lat", -34.6}, {"lng", -58.4}}}};
    const auto otro = sobreDeReenvio("c1", lugar);
    ASSERT_TRUE(otro);
    EXPECT_EQ(otro->at("payload").at("type"), "location");
    // The exact wording is left open here; the test requires just that a text is present.
    EXPECT_TRUE(otro->at("payload").at("text").is_string());
    EXPECT_DOUBLE_EQ(otro->at("payload").at("location").at("lat").get<double>(), -34.6);
}

// Searching back from index 3, "3" is skipped because it failed, although it has the time 300, and
// "2" because it has no time. "1" gives 100; its missing status counts as confirmed. Index 0 has
// nothing before it, so there is no starting point.
TEST(PuntoDeVerificacion, NearestEarlierConfirmedMessageWithATime) {
    const Json lista = Json::array({Json{{"id", "1"}, {"createdAtMs", 100}}, Json{{"id", "2"}, {"status", "sent"}},
                                    Json{{"id", "3"}, {"status", "failed"}, {"createdAtMs", 300}},
                                    Json{{"id", "4"}, {"status", "pending"}}});
    EXPECT_EQ(puntoDeVerificacion(lista, 3), 100);
    EXPECT_EQ(puntoDeVerificacion(lista, 0), std::nullopt);
}

// Replaces file access and upload by fakes, so a send can be rebuilt from a stored message without
// a disk or a server. Uploads are noted in `subidas` with the name and trim range they were given.
class EnvioDesdeElMensajeTest : public ::testing::Test {
protected:
    FuentesDeArchivo fuentes() {
        FuentesDeArchivo f;
        // No size stands for a file that cannot be read. Paths ending in "falta.m4a" give that,
        // and any other path counts as 2048 bytes.
        f.pesoDelArchivo = [](const QString& path) -> std::optional<int64_t> {
            if (path.endsWith(QStringLiteral("falta.m4a"))) return std::nullopt;
            return 2048;
        };
        // Captures the fixture, so the returned functions must not be called after the test has
        // ended.
        f.subirArchivo = [this](QString path, QString name, EnvioDeAdjunto::AlAvanzar, std::shared_ptr<CorteDeSubida>,
                                std::optional<int64_t> desde, std::optional<int64_t> hasta) {
            subidas.push_back({path, name, desde, hasta});
            return subido();
        };
        return f;
    }
    // Ends without suspending, so an upload is complete as soon as it is started.
    static QCoro::Task<QString> subido() { co_return QStringLiteral("/uploads/nuevo.m4a"); }

    struct Subida {
        QString path, name;
        std::optional<int64_t> desde, hasta;
    };
    std::vector<Subida> subidas;
};

// A stored `mediaUrl` means the upload was already done, so the send carries the url and no size.
// The payload keeps `width`, reduces the reply to its id, and has an empty `text` even though the
// stored message has none.
TEST_F(EnvioDesdeElMensajeTest, UploadedFileOnlyNeedsItsEnvelope) {
    const Json m = {
        {"id", "1-0"}, {"type", "image"}, {"mediaUrl", "/uploads/f.png"}, {"width", 10}, {"replyTo", kRespuesta}};
    auto envio = envioDesdeElMensaje("c1", m, fuentes());
    ASSERT_NE(envio, nullptr);
    EXPECT_EQ(envio->mediaUrl, QStringLiteral("/uploads/f.png"));
    EXPECT_FALSE(envio->tamanio);
    // The url is passed in and not read from the message, because a send that still has to upload
    // learns it only afterwards.
    const Json sobre = envio->armarSobre(*envio->mediaUrl);
    EXPECT_EQ(
        sobre.at("payload"),
        (Json{{"text", ""}, {"type", "image"}, {"mediaUrl", "/uploads/f.png"}, {"width", 10}, {"replyToId", "r1"}}));
}

// With a local path and no url, the file has to be uploaded again. The name is the last part of
// the path, "clip.mp4", and the stored trim from 1000 to 5000 ms is passed on; losing it would
// send the whole video.
TEST_F(EnvioDesdeElMensajeTest, FileOnDiskIsUploadedAgainUnderItsName) {
    const Json m = {{"id", "1-1"},
                    {"type", "video"},
                    {"text", "mirá"},
                    {"localPath", "C:\\videos\\clip.mp4"},
                    {"recorteDesdeMs", 1000},
                    {"recorteHastaMs", 5000}};
    auto envio = envioDesdeElMensaje("c1", m, fuentes());
    ASSERT_NE(envio, nullptr);
    // This size comes from asking for the file while rebuilding, before any upload, which is also
    // how an unreadable file is noticed.
    EXPECT_EQ(envio->tamanio, 2048);
    const QString url = test::runTask(envio->subir({}, std::make_shared<CorteDeSubida>()));
    EXPECT_EQ(url, QStringLiteral("/uploads/nuevo.m4a"));
    ASSERT_EQ(subidas.size(), 1u);
    EXPECT_EQ(subidas[0].name, QStringLiteral("clip.mp4"));
    EXPECT_EQ(subidas[0].desde, 1000);
    EXPECT_EQ(subidas[0].hasta, 5000);
}

// Two ways to have nothing to send: neither url nor path, and a path whose size cannot be read.
// Both give a null pointer, so callers must check before using the result.
TEST_F(EnvioDesdeElMensajeTest, NothingToSendWithoutUrlOrReadableFile) {
    EXPECT_EQ(envioDesdeElMensaje("c1", Json{{"id", "1-2"}, {"type", "image"}}, fuentes()), nullptr);
    EXPECT_EQ(
        envioDesdeElMensaje("c1", Json{{"id", "1-3"}, {"type", "audio"}, {"localPath", "/tmp/falta.m4a"}}, fuentes()),
        nullptr);
}

}  // namespace
}  // namespace tolvan

namespace tolvan {
namespace {

// The preview "viejo" / "Ahora" matches none of the messages given. A test can therefore tell a
// rewritten preview from one left alone.
Json chatCon(const std::vector<Json>& mensajes) {
    Json lista = Json::array();
    for (const Json& m : mensajes) lista.push_back(m);
    return Json{{"id", "c1"}, {"lastMessage", "viejo"}, {"lastMessageTime", "Ahora"}, {"messages", lista}};
}

// Removing the last message makes "s1" the last one, so the label, time and `lastMessageAtMs` all
// come from it. `reordenar` is set as well, because the chat's latest time went back to 500 and
// its place in the list may change.
TEST(QuitarNoEnviado, LastMessageRewritesThePreviewFromTheOneBefore) {
    Json chat =
        chatCon({Json{{"id", "s1"}, {"type", "user"}, {"text", "hola"}, {"time", "10:00"}, {"createdAtMs", 500}},
                 Json{{"id", "17"}, {"type", "user"}, {"text", "chau"}, {"isMe", true}, {"status", "failed"}}});
    const auto r = quitarNoEnviado(chat, "17");
    EXPECT_TRUE(r.quitado);
    EXPECT_TRUE(r.reordenar);
    EXPECT_EQ(chat.at("messages").size(), 1u);
    // Compared with the shared label function and not with a literal, so this holds when the
    // wording of labels changes.
    EXPECT_EQ(chat.at("lastMessage"), etiquetaDeMensaje(chat.at("messages")[0]).toStdString());
    EXPECT_EQ(chat.at("lastMessageTime"), "10:00");
    EXPECT_EQ(chat.at("lastMessageAtMs"), 500);
}

// Pending messages can be removed as well as failed ones. With none left, the preview texts become
// empty strings and the keys stay in place.
TEST(QuitarNoEnviado, OnlyMessageLeavesAnEmptyPreviewAndSentMessagesStay) {
    Json chat = chatCon({Json{{"id", "17"}, {"type", "user"}, {"isMe", true}, {"status", "pending"}}});
    EXPECT_TRUE(quitarNoEnviado(chat, "17").vistaPreviaCambiada);
    EXPECT_EQ(chat.at("lastMessage"), "");
    EXPECT_EQ(chat.at("lastMessageTime"), "");

    Json otro = chatCon({Json{{"id", "s1"}, {"isMe", true}, {"status", "sent"}},
                         Json{{"id", "17"}, {"isMe", true}, {"status", "failed"}},
                         Json{{"id", "s2"}, {"isMe", false}, {"status", "read"}}});
    // Being one's own message is not enough: "s1" was sent, so the call refuses it and the list
    // keeps its three messages.
    EXPECT_FALSE(quitarNoEnviado(otro, "s1").quitado);
    // "17" is in the middle and "s2" is still last, so the message goes while the preview keeps
    // "viejo".
    const auto r = quitarNoEnviado(otro, "17");
    EXPECT_TRUE(r.quitado);
    EXPECT_FALSE(r.vistaPreviaCambiada);
    EXPECT_EQ(otro.at("lastMessage"), "viejo");
}

}  // namespace
}  // namespace tolvan
