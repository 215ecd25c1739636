// How failures are written into message maps: marking failed, the missing confirmation,
// the server's rejection, the stored copy and the way a failure is announced.

#include "features/workspace/presentation/controllers/send/marcas_de_fallo.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <optional>

namespace tolvan {
namespace {

std::string str(const Json& m, const char* key) {
    const auto it = m.find(key);
    return it != m.end() && it->is_string() ? it->get<std::string>() : std::string("<none>");
}

// No cause is handed in (the second argument is nullopt), yet falloCausa ends as "archivo": the
// failure record supplies it. The result is false because the map was still "pending" on entry; it
// tells whether the message had already failed, not whether the marking worked.
TEST(MarcarFallido, UploadFailureRecordsCodeAndItsCauseAndDropsProgress) {
    Json m = {{"id", "1-0"}, {"type", "image"}, {"isMe", true}, {"status", "pending"}, {"uploadProgress", 0.4}};
    const bool ya = marcarFallido(m, std::nullopt, FalloDeEnvio::muyGrande(100, 101));
    EXPECT_FALSE(ya);
    EXPECT_EQ(str(m, "status"), "failed");
    EXPECT_FALSE(m.contains("uploadProgress"));
    EXPECT_EQ(str(m, "falloCodigo"), "muy_grande");
    EXPECT_EQ(str(m, "falloCausa"), "archivo");
}

// The map comes in already "failed", so the result is true. The old "sinServidor" must not
// survive, because modoDeAnuncio reads falloCausa to choose how the failure is told. The last
// check asks only that the old cause is gone; it doesn't fix which one replaces it.
TEST(MarcarFallido, NewRecordDecidesTheCauseOverOneLeftFromAnEarlierFailure) {
    Json m = {{"id", "1-0"}, {"type", "image"}, {"status", "failed"}, {"falloCausa", "sinServidor"}};
    const bool ya = marcarFallido(m, std::nullopt, FalloDeEnvio::sesionVencida());
    EXPECT_TRUE(ya);
    EXPECT_EQ(str(m, "falloCodigo"), "sesion_vencida");
    EXPECT_NE(str(m, "falloCausa"), "sinServidor");
}

// With a cancelled record, cause and reason are erased and not just left unset. Both keys are
// planted beforehand so that the test fails if marking only skips writing them.
TEST(MarcarFallido, CutUploadCarriesNoCause) {
    Json m = {{"id", "1-0"}, {"status", "pending"}, {"falloCausa", "sinServidor"}, {"falloMotivo", "x"}};
    marcarFallido(m, std::nullopt, FalloDeEnvio::cancelado());
    EXPECT_EQ(str(m, "falloCodigo"), "cancelado");
    EXPECT_FALSE(m.contains("falloCausa"));
    EXPECT_FALSE(m.contains("falloMotivo"));
}

// A reason is stored without its outer spaces. The second call marks the same map again with
// blanks only, which counts as no reason and removes the "te bloqueó" stored by the first call.
TEST(MarcarFallido, GivenCauseAndTrimmedReason) {
    Json m = {{"id", "5"}, {"status", "pending"}};
    marcarFallido(m, CausaDeFallo::bloqueo, std::nullopt, QStringLiteral("  te bloqueó  "));
    EXPECT_EQ(str(m, "falloCausa"), "bloqueo");
    EXPECT_EQ(str(m, "falloMotivo"), "te bloqueó");
    marcarFallido(m, CausaDeFallo::bloqueo, std::nullopt, QStringLiteral("   "));
    EXPECT_FALSE(m.contains("falloMotivo"));
}

struct CasoSinConfirmar {
    const char* nombre;
    const char* type;
    const char* status;
    bool cambia;
    const char* codigo;
};

class SinConfirmar : public ::testing::TestWithParam<CasoSinConfirmar> {};

// The cause and the code are decided apart: a pending text or poll gets "sinServidor" with no
// code, while a pending image or audio also gets "sin_confirmar". When the status is "sent" or
// "failed" the call returns false and leaves status, cause and code as they were.
TEST_P(SinConfirmar, OnlyPendingChangesAndOnlyAttachmentsGetACode) {
    const auto& c = GetParam();
    Json m = {{"id", "9"}, {"type", c.type}, {"status", c.status}, {"isMe", true}};
    EXPECT_EQ(marcarSinConfirmar(m), c.cambia);
    if (c.cambia) {
        EXPECT_EQ(str(m, "status"), "failed");
        EXPECT_EQ(str(m, "falloCausa"), "sinServidor");
    } else {
        EXPECT_EQ(str(m, "status"), c.status);
        EXPECT_FALSE(m.contains("falloCausa"));
    }
    EXPECT_EQ(str(m, "falloCodigo"), c.codigo);
}

// The last argument names each case from `nombre`. GoogleTest accepts only unique names made of
// letters, digits and underscores, so a new row needs a name without spaces or accents.
INSTANTIATE_TEST_SUITE_P(Casos, SinConfirmar,
                         ::testing::Values(CasoSinConfirmar{"texto", "user", "pending", true, "<none>"},
                                           CasoSinConfirmar{"foto", "image", "pending", true, "sin_confirmar"},
                                           CasoSinConfirmar{"nota", "audio", "pending", true, "sin_confirmar"},
                                           CasoSinConfirmar{"encuesta", "poll", "pending", true, "<none>"},
                                           CasoSinConfirmar{"yaConfirmado", "user", "sent", false, "<none>"},
                                           CasoSinConfirmar{"yaFallido", "image", "failed", false, "<none>"}),
                         [](const auto& info) { return std::string(info.param.nombre); });

// The parameterized cases run under the suite name "Casos/SinConfirmar", so this plain test with
// the same base name stays separate from their fixture.
TEST(SinConfirmar, AttachmentRecordSaysTheFileArrived) {
    Json m = {{"id", "9"}, {"type", "file"}, {"status", "pending"}};
    marcarSinConfirmar(m);
    EXPECT_EQ(str(m, "falloTexto"), "Se subió, pero el servidor no confirmó el mensaje");
}

// The record and the reason depend on a usable "error" text, but the cause is filled in each time.
// It is compared with causaDeMotivoDelServer for the untrimmed text, so outer spaces must not
// change the cause, while the record's text is trimmed.
TEST(RechazoDelServidor, BuildsRecordCauseAndReasonFromTheError) {
    const auto conTexto = rechazoDelServidor(Json{{"error", "  no sos miembro de este chat "}});
    ASSERT_TRUE(conTexto.fallo);
    EXPECT_EQ(conTexto.fallo->codigo(), CodigoDeFallo::rechazado);
    EXPECT_EQ(conTexto.fallo->texto(), QStringLiteral("no sos miembro de este chat"));
    EXPECT_EQ(conTexto.causa, causaDeMotivoDelServer(QStringLiteral("  no sos miembro de este chat ")));
    ASSERT_TRUE(conTexto.motivo);

    // An "error" of blanks gives no record, and one that isn't a string, here 5, is treated as
    // absent: no record, no reason, and the cause that goes with nullopt.
    const auto enBlanco = rechazoDelServidor(Json{{"error", "   "}});
    EXPECT_FALSE(enBlanco.fallo);
    const auto sinError = rechazoDelServidor(Json{{"error", 5}});
    EXPECT_FALSE(sinError.fallo);
    EXPECT_FALSE(sinError.motivo);
    EXPECT_EQ(sinError.causa, causaDeMotivoDelServer(std::nullopt));

    // Passes the three parts on to marcarFallido as one rejection, which proves they fit together:
    // the code comes from the record and falloMotivo from the trimmed reason.
    Json m = {{"id", "3"}, {"status", "pending"}};
    marcarFallido(m, conTexto.causa, conTexto.fallo, conTexto.motivo);
    EXPECT_EQ(str(m, "falloCodigo"), "rechazado");
    EXPECT_EQ(str(m, "falloMotivo"), "no sos miembro de este chat");
}

// A createdAtMs of null counts as missing and takes the fallback 42, while an existing 7 is kept.
// The source map is const, so dropping the bytes affects the copy alone.
TEST(CopiaNoEnviada, DropsBytesAndFillsAMissingTime) {
    const Json m = {{"id", "1"}, {"bytes", "AAAA"}, {"createdAtMs", nullptr}};
    const Json copia = copiaNoEnviada(m, 42);
    EXPECT_FALSE(copia.contains("bytes"));
    EXPECT_EQ(copia.at("createdAtMs"), 42);
    const Json conHora = copiaNoEnviada(Json{{"id", "1"}, {"createdAtMs", 7}}, 42);
    EXPECT_EQ(conHora.at("createdAtMs"), 7);
}

struct CasoDeAnuncio {
    const char* nombre;
    const char* codigo;  // nullptr: none
    const char* causa;
    bool conectado;
    ModoDeAnuncio modo;
};

class ModoDeAnuncioTest : public ::testing::TestWithParam<CasoDeAnuncio> {};

// The map has an id and is failed in each row, so the outcome rests on code, cause and connection
// alone.
TEST_P(ModoDeAnuncioTest, ProbesTheNetworkOnlyForServerSilenceWhileDown) {
    const auto& c = GetParam();
    Json m = {{"id", "1"}, {"status", "failed"}, {"falloCausa", c.causa}};
    // The key is left out when there is no code, since a null char pointer can't be made into a
    // JSON string.
    if (c.codigo) m["falloCodigo"] = c.codigo;
    EXPECT_EQ(modoDeAnuncio(m, c.conectado), c.modo);
}

// "cancelado" silences the notice even though a cause is present. "bloqueo" is told at once even
// while disconnected, as the network has no bearing on it. "sinServidor" without a code depends on
// the connection, but together with the code "sin_conexion" it asks for the probe even while
// connected.
INSTANTIATE_TEST_SUITE_P(
    Casos, ModoDeAnuncioTest,
    ::testing::Values(
        CasoDeAnuncio{"cortadoPorElUsuario", "cancelado", "archivo", true, ModoDeAnuncio::ninguno},
        CasoDeAnuncio{"bloqueo", nullptr, "bloqueo", false, ModoDeAnuncio::ahora},
        CasoDeAnuncio{"sinServidorConectado", nullptr, "sinServidor", true, ModoDeAnuncio::ahora},
        CasoDeAnuncio{"sinServidorDesconectado", nullptr, "sinServidor", false, ModoDeAnuncio::trasProbarInternet},
        CasoDeAnuncio{"sinConexionConectado", "sin_conexion", "sinServidor", true, ModoDeAnuncio::trasProbarInternet}),
    [](const auto& info) { return std::string(info.param.nombre); });

// The cause "bloqueo" is announced at once in the table above, so here the absent id alone leads
// to `ninguno`.
TEST(ModoDeAnuncio, MessageWithoutIdIsNotAnnounced) {
    EXPECT_EQ(modoDeAnuncio(Json{{"status", "failed"}, {"falloCausa", "bloqueo"}}, true), ModoDeAnuncio::ninguno);
}

// The status is checked again at this point because the answer about the internet comes later than
// the failure: a message confirmed in between must keep its map untouched, and false tells the
// caller so.
TEST(AplicarSinInternet, OnlyAStillFailedMessageChanges) {
    Json fallido = {{"id", "1"}, {"status", "failed"}, {"falloCausa", "sinServidor"}};
    EXPECT_TRUE(aplicarSinInternet(fallido));
    EXPECT_EQ(str(fallido, "falloCausa"), "sinInternet");
    Json confirmado = {{"id", "1"}, {"status", "sent"}};
    EXPECT_FALSE(aplicarSinInternet(confirmado));
    EXPECT_FALSE(confirmado.contains("falloCausa"));
}

// A map without isMe counts as somebody else's and gives false instead of throwing.
TEST(EsNoEnviado, OwnPendingOrFailedOnly) {
    EXPECT_TRUE(esNoEnviado(Json{{"isMe", true}, {"status", "failed"}}));
    EXPECT_TRUE(esNoEnviado(Json{{"isMe", true}, {"status", "pending"}}));
    EXPECT_FALSE(esNoEnviado(Json{{"isMe", true}, {"status", "sent"}}));
    EXPECT_FALSE(esNoEnviado(Json{{"isMe", false}, {"status", "failed"}}));
    EXPECT_FALSE(esNoEnviado(Json{{"status", "failed"}}));
}

}  // namespace
}  // namespace tolvan
