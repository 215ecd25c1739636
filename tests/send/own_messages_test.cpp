// The optimistic maps of the user's sends and the send of a recorded voice note.

#include "core/net/corte_de_subida.h"
#include "features/workspace/presentation/controllers/send/mensajes_propios.h"
#include "support/run_task.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace tolvan {
namespace {

// Copies just the fields needed for a quote: reactions are dropped and a missing type becomes
// "user". The target is emptied even when it can't be used, as with the numeric id 5, so a bad
// target doesn't stick to the next message.
TEST(TomarRespuesta, CopiesTheTargetOnceAndClearsIt) {
    std::optional<Json> objetivo =
        Json{{"id", "m1"}, {"sender", "Ana"}, {"text", "hola"}, {"mediaUrl", "/u/f.png"}, {"reactions", Json::array()}};
    EXPECT_EQ(tomarRespuesta(objetivo),
              (Json{{"id", "m1"}, {"sender", "Ana"}, {"text", "hola"}, {"type", "user"}, {"mediaUrl", "/u/f.png"}}));
    EXPECT_FALSE(objetivo);
    EXPECT_FALSE(tomarRespuesta(objetivo));
    std::optional<Json> sinId = Json{{"id", 5}, {"text", "x"}};
    EXPECT_FALSE(tomarRespuesta(sinId));
    EXPECT_FALSE(sinId);
}

// The id "1700000000005" is read as a time in milliseconds and becomes createdAtMs in the stored
// copy only; the map on screen doesn't get the key. An id such as "x" can't be read that way, so
// the copy takes the fallback 9. Without a server there is no confirmation to wait for, hence no
// status, and an empty list of mentions adds no key.
TEST(MensajeDeTexto, PendingOnlyWithAServerAndStoredWithTheTimeOfItsId) {
    const Json conServidor = mensajeDeTexto("1700000000005", "hola", true, {"u1"}, Json{{"id", "m1"}});
    EXPECT_EQ(conServidor, (Json{{"id", "1700000000005"},
                                 {"sender", "Tú"},
                                 {"text", "hola"},
                                 {"type", "user"},
                                 {"time", "Ahora"},
                                 {"isMe", true},
                                 {"status", "pending"},
                                 {"mentions", Json::array({"u1"})},
                                 {"replyTo", Json{{"id", "m1"}}}}));
    EXPECT_EQ(copiaGuardadaDeTexto(conServidor, 9).at("createdAtMs"), 1700000000005);
    EXPECT_FALSE(conServidor.contains("createdAtMs"));

    const Json demo = mensajeDeTexto("x", "hola", false, {}, std::nullopt);
    EXPECT_FALSE(demo.contains("status"));
    EXPECT_FALSE(demo.contains("mentions"));
    EXPECT_EQ(copiaGuardadaDeTexto(demo, 9).at("createdAtMs"), 9);
}

// Path and name are taken by value so the coroutine owns them. What `visto` points to must live
// until the task has run.
QCoro::Task<QString> subidaDeNota(QString path, QString name, QString* visto) {
    *visto = path + QLatin1Char('|') + name;
    co_return QStringLiteral("/uploads/voz.m4a");
}

// The upload name is "voz" plus the extension passed in, not the name of the recording on disk.
// The size is left empty, so the envelope rests on the length of 12 seconds and the address from
// the upload.
TEST(NotaGrabada, UploadsAsVozAndSendsItsLengthAndReply) {
    const Json m = mensajeDeNotaGrabada("17-0", 12, "/tmp/voice_1.m4a", Json{{"id", "m1"}});
    EXPECT_EQ(m.at("text"), "Nota de voz");
    EXPECT_EQ(m.at("localPath"), "/tmp/voice_1.m4a");
    EXPECT_EQ(m.at("status"), "pending");

    QString visto;
    auto envio =
        envioDeNotaGrabada("c1", "17-0", 12, "/tmp/voice_1.m4a", "m4a", QStringLiteral("m1"),
                           [&visto](QString path, QString name, EnvioDeAdjunto::AlAvanzar,
                                    std::shared_ptr<CorteDeSubida>) { return subidaDeNota(path, name, &visto); });
    EXPECT_FALSE(envio->tamanio);
    const QString url = test::runTask(envio->subir({}, std::make_shared<CorteDeSubida>()));
    EXPECT_EQ(visto, QStringLiteral("/tmp/voice_1.m4a|voz.m4a"));
    // Compares the whole envelope, so an extra key fails too. clientTempId must equal the id of
    // the local message, here "17-0", which is what ties the two together.
    EXPECT_EQ(envio->armarSobre(url), (Json{{"type", "message.send"},
                                            {"chatId", "c1"},
                                            {"clientTempId", "17-0"},
                                            {"payload", Json{{"text", "Nota de voz"},
                                                             {"type", "audio"},
                                                             {"mediaUrl", "/uploads/voz.m4a"},
                                                             {"duration", 12},
                                                             {"replyToId", "m1"}}}}));
}

}  // namespace
}  // namespace tolvan
