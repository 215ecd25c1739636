/*
 * Checks how a failed send is described: a code with a wire value and a retry rule, Spanish texts
 * for the user, and a broader cause worked out from what is stored in the message. FalloDeEnvio
 * and anotarCausa write their fields into the message's JSON, and causaDeFalloDe and
 * fraseDeFalloDe read them back to choose one sentence. Both writers must remove fields left by an
 * earlier failure, because the readers would otherwise mix two failures.
 */
#include "features/workspace/domain/models/fallo_de_envio.h"

#include "message_test_util.h"

#include <nlohmann/json.hpp>

using tolvan::CausaDeFallo;
using tolvan::CodigoDeFallo;
using tolvan::FalloDeEnvio;
using tolvan::Json;
using tolvan::test::u8;

namespace {

TEST(CodigoDeFallo, WireValuesRoundTripAndOnlyTwoAreFinal) {
    // Casting the index relies on the enumerators running from 0 to kCantidad - 1 without gaps. A
    // newly added code is covered here by itself and is expected to be retryable unless it joins
    // the two exceptions below.
    for (int i = 0; i < CodigoDeFallo::kCantidad; ++i) {
        const CodigoDeFallo codigo(static_cast<CodigoDeFallo::Valor>(i));
        EXPECT_EQ(CodigoDeFallo::desde(codigo.valor()), codigo) << codigo.valor();
        const bool final = codigo == CodigoDeFallo::muyGrande || codigo == CodigoDeFallo::sinFuente;
        EXPECT_EQ(codigo.reintentable(), !final) << codigo.valor();
    }
    EXPECT_EQ(CodigoDeFallo(CodigoDeFallo::sinConfirmar).valor(), "sin_confirmar");
    EXPECT_EQ(CodigoDeFallo(CodigoDeFallo::seCorto).toString(), u8("CodigoDeFallo.seCorto"));
}

// Text that is present but not recognised, the empty string included, still means that something
// failed, so it maps to desconocido. Only nullopt stays without a code.
TEST(CodigoDeFallo, UnknownTextIsDesconocidoAndNoneIsNone) {
    EXPECT_EQ(CodigoDeFallo::desde("SIN_CONEXION"), CodigoDeFallo::desconocido);
    EXPECT_EQ(CodigoDeFallo::desde(""), CodigoDeFallo::desconocido);
    EXPECT_FALSE(CodigoDeFallo::desde(std::nullopt).has_value());
}

struct TamanoCase {
    int64_t bytes;
    const char* texto;
    friend void PrintTo(const TamanoCase& c, std::ostream* os) { *os << c.bytes; }
};

class Tamano : public ::testing::TestWithParam<TamanoCase> {};

TEST_P(Tamano, ReadsAsTheUserDoes) { EXPECT_EQ(tolvan::textoDeTamano(GetParam().bytes), u8(GetParam().texto)); }

// The unit is chosen before rounding: 1048575 bytes is below 1 MB, so it stays in KB and rounds up
// to "1024 KB". One decimal is kept, with a comma, and dropped when it is zero: 1536 / 1024 gives
// "1,5 KB", and 2684354 / 1048576 is about 2.56 and gives "2,6 MB".
INSTANTIATE_TEST_SUITE_P(Cases, Tamano,
                         ::testing::Values(TamanoCase{0, "0 B"}, TamanoCase{1023, "1023 B"}, TamanoCase{1024, "1 KB"},
                                           TamanoCase{1536, "1,5 KB"}, TamanoCase{1048575, "1024 KB"},
                                           TamanoCase{1048576, "1 MB"}, TamanoCase{60LL * 1048576, "60 MB"},
                                           TamanoCase{2684354, "2,6 MB"}));

TEST(FalloDeEnvio, MuyGrandeTextsWithAndWithoutSize) {
    const auto sinTamano = FalloDeEnvio::muyGrande(60LL * 1048576);
    EXPECT_EQ(sinTamano.codigo(), CodigoDeFallo::muyGrande);
    EXPECT_EQ(sinTamano.texto(), u8("Supera el máximo de 60 MB"));
    EXPECT_EQ(sinTamano.detalle(), u8("El máximo por archivo es 60 MB. Probá comprimirlo o mandarlo en partes."));
    // The first argument is the limit and the optional second one the actual size. 1536 MB / 10 is
    // cut to 161061273 bytes, just under 153.6 MB, which rounds to "153,6 MB".
    const auto conTamano = FalloDeEnvio::muyGrande(60LL * 1048576, 1536LL * 1048576 / 10);
    EXPECT_EQ(conTamano.detalle(),
              u8("Pesa 153,6 MB y el máximo por archivo es 60 MB. Probá comprimirlo o mandarlo en partes."));
}

TEST(FalloDeEnvio, AnotarEnWritesKeysAndDropsStaleDetail) {
    Json message = {{"id", "m1"}, {"falloDetalle", "viejo"}};
    // This failure has no detail, so the old falloDetalle must be erased rather than left beside a
    // text it does not belong to.
    FalloDeEnvio(CodigoDeFallo::rechazado, u8("No permitido")).anotarEn(message);
    EXPECT_EQ(message.at("falloCodigo"), "rechazado");
    EXPECT_EQ(message.at("falloTexto"), "No permitido");
    EXPECT_FALSE(message.contains("falloDetalle"));

    FalloDeEnvio::sinConfirmar().anotarEn(message);
    EXPECT_EQ(message.at("falloCodigo"), "sin_confirmar");
    EXPECT_TRUE(message.at("falloDetalle").is_string());

    FalloDeEnvio::borrarDe(message);
    // Only the failure fields go; the rest of the message stays as it was.
    EXPECT_EQ(message, (Json{{"id", "m1"}}));
}

// A stored message with the cause and the full sentence expected from it.
struct CausaCase {
    const char* name;
    Json message;
    CausaDeFallo causa;
    const char* frase;
    friend void PrintTo(const CausaCase& c, std::ostream* os) { *os << c.name; }
};

class Causa : public ::testing::TestWithParam<CausaCase> {};

TEST_P(Causa, CauseAndSentenceOfAFailedMessage) {
    const auto& c = GetParam();
    EXPECT_EQ(tolvan::causaDeFalloDe(c.message), c.causa);
    EXPECT_EQ(tolvan::fraseDeFalloDe(c.message), u8(c.frase));
}

// A recognised falloCausa wins over the code; an unknown or non-text one falls back to
// falloCodigo. For "rechazado" the text is searched, ignoring case, for known phrases that give a
// narrower cause. The reason in the sentence comes from falloMotivo first, then falloTexto; it is
// trimmed and loses one final dot, so "  Cuota.. " becomes "Cuota.". File failures put the reason
// after a colon and lower its first letter. Fields of the wrong type are ignored, and a message
// that is not an object gives the general sentence.
INSTANTIATE_TEST_SUITE_P(
    Cases, Causa,
    ::testing::Values(
        CausaCase{"nothing", Json::object(), CausaDeFallo::desconocido, "No se pudo enviar. Probá de nuevo."},
        CausaCase{"storedCause",
                  {{"falloCausa", "sinInternet"}, {"falloCodigo", "servidor"}},
                  CausaDeFallo::sinInternet,
                  "No se pudo enviar: no tenés conexión a internet."},
        CausaCase{"unknownCauseFallsBackToCode",
                  {{"falloCausa", "otraCosa"}, {"falloCodigo", "sin_confirmar"}},
                  CausaDeFallo::sinServidor,
                  "No se pudo enviar: no se pudo conectar con el servidor."},
        CausaCase{"causeNotText",
                  {{"falloCausa", 3}, {"falloCodigo", "cancelado"}},
                  CausaDeFallo::desconocido,
                  "No se pudo enviar. Probá de nuevo."},
        CausaCase{"tooLongAnyCase",
                  {{"falloCodigo", "rechazado"}, {"falloTexto", "Texto DEMASIADO Largo"}},
                  CausaDeFallo::textoMuyLargo,
                  "No se pudo enviar: el texto es demasiado largo (máximo 8.000 caracteres)."},
        CausaCase{"notMember",
                  {{"falloCodigo", "rechazado"}, {"falloTexto", "Ya no sos miembro"}},
                  CausaDeFallo::yaNoEsMiembro,
                  "No se pudo enviar: ya no sos miembro de este chat."},
        CausaCase{"notMemberEres",
                  {{"falloCodigo", "rechazado"}, {"falloTexto", "no eres miembro"}},
                  CausaDeFallo::yaNoEsMiembro,
                  "No se pudo enviar: ya no sos miembro de este chat."},
        CausaCase{"blocked",
                  {{"falloCodigo", "rechazado"}, {"falloTexto", "Te bloqueó"}},
                  CausaDeFallo::bloqueo,
                  "No se pudo enviar: no podés escribirle a esta persona."},
        CausaCase{"rejectedEmptyText",
                  {{"falloCodigo", "rechazado"}, {"falloTexto", ""}},
                  CausaDeFallo::rechazado,
                  "No se pudo enviar: el servidor lo rechazó."},
        CausaCase{"rejectedWithReason",
                  {{"falloCodigo", "rechazado"}, {"falloTexto", "Spam detectado."}},
                  CausaDeFallo::rechazado,
                  "No se pudo enviar: el servidor lo rechazó (Spam detectado)."},
        CausaCase{"motivoWinsOverText",
                  {{"falloCodigo", "rechazado"}, {"falloTexto", "x"}, {"falloMotivo", "  Cuota.. "}},
                  CausaDeFallo::rechazado,
                  "No se pudo enviar: el servidor lo rechazó (Cuota.)."},
        CausaCase{"motivoNotText",
                  {{"falloCodigo", "se_corto"}, {"falloMotivo", 5}},
                  CausaDeFallo::archivo,
                  "No se pudo enviar: el archivo es demasiado grande o no se pudo subir."},
        CausaCase{"fileTooLarge",
                  {{"falloCodigo", "muy_grande"}, {"falloTexto", "Supera el máximo de 60 MB"}},
                  CausaDeFallo::archivo,
                  "No se pudo enviar el archivo: supera el máximo de 60 MB."},
        CausaCase{"sessionExpired",
                  {{"falloCodigo", "sesion_vencida"}},
                  CausaDeFallo::rechazado,
                  "No se pudo enviar: el servidor lo rechazó."},
        CausaCase{"cancelled",
                  {{"falloCodigo", "cancelado"}, {"falloTexto", "Envío cancelado"}},
                  CausaDeFallo::desconocido,
                  "No se pudo enviar. Probá de nuevo."},
        CausaCase{"codeNotText", {{"falloCodigo", 7}}, CausaDeFallo::desconocido, "No se pudo enviar. Probá de nuevo."},
        CausaCase{"notAMap", Json::array({1, 2}), CausaDeFallo::desconocido, "No se pudo enviar. Probá de nuevo."}),
    [](const auto& info) { return std::string(info.param.name); });

// Parameterised tests are registered as "Cases/Causa", so these plain tests can use the same suite
// name without mixing fixtures.
TEST(Causa, BlankReasonGivesPlainSentence) {
    EXPECT_EQ(tolvan::fraseDeFallo(CausaDeFallo::rechazado, u8("   ")),
              u8("No se pudo enviar: el servidor lo rechazó."));
    // The first letter is lowered by Unicode rules; an ASCII-only conversion would leave the Ñ as
    // it is.
    EXPECT_EQ(tolvan::fraseDeFallo(CausaDeFallo::archivo, u8(" Ñandú.")), u8("No se pudo enviar el archivo: ñandú."));
}

TEST(Causa, AnotarYBorrar) {
    Json message = {{"id", "m"}, {"falloMotivo", "viejo"}};
    // A reason made only of blanks counts as none, and the earlier falloMotivo is removed with it,
    // so the old reason cannot appear under the new cause.
    tolvan::anotarCausa(message, CausaDeFallo::bloqueo, u8("  \t "));
    EXPECT_EQ(message, (Json{{"id", "m"}, {"falloCausa", "bloqueo"}}));
    tolvan::anotarCausa(message, CausaDeFallo::rechazado, u8("  sin permiso "));
    EXPECT_EQ(message.at("falloMotivo"), "sin permiso");
    // The name written into falloCausa must be one that the reader recognises; otherwise the
    // result would be desconocido, as there is no code to fall back on.
    EXPECT_EQ(tolvan::causaDeFalloDe(message), CausaDeFallo::rechazado);
    tolvan::borrarCausa(message);
    EXPECT_EQ(message, (Json{{"id", "m"}}));
}

}  // namespace
