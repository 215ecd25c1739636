/*
 * Exercises the models behind an agent's delegated access: the access itself, the code or link
 * that grants it, the connection request and the chats it may reach. Each test parses a JSON
 * literal, hands it to a model's fromMap and checks the fields and the values derived from them,
 * such as the Spanish labels. Three outcomes recur: a missing key takes a default, some odd values
 * are converted or ignored, and other mistyped values throw ErrorDeFormato. No state passes from
 * one test to the next.
 */
#include "features/workspace/domain/models/acceso_delegado.h"
#include "features/workspace/domain/models/lectura_estricta.h"

#include "registros_test_util.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <cmath>

namespace tolvan {
namespace {

using test::json;

TEST(AccesoDelegadoTest, ReadsEveryField) {
    const auto a =
        AccesoDelegado::fromMap(json(R"({"id": 12, "etiqueta": "Mi asistente", "alcance": ["tablero", "escritura"],
        "estado": "activo", "creadoEn": 1.9, "canjeadoEn": 2, "ultimoUso": 3, "revocadoEn": null, "codigoVenceEn": 4,
        "clienteHost": "host.local", "chats": 3, "chatsTodos": true, "chatsDirectos": "true", "origen": "oauth"})"));
    EXPECT_EQ(a.id, QStringLiteral("12"));
    EXPECT_EQ(a.alcance, QStringList({"tablero", "escritura"}));
    EXPECT_EQ(a.creadoEn, 1);
    EXPECT_EQ(a.canjeadoEn, 2);
    EXPECT_FALSE(a.revocadoEn);
    EXPECT_EQ(a.clienteHost, QStringLiteral("host.local"));
    EXPECT_EQ(a.chats, 3);
    EXPECT_TRUE(a.chatsDisponible);
    EXPECT_TRUE(a.chatsTodos);
    EXPECT_FALSE(a.chatsDirectos);
    EXPECT_TRUE(a.chatsTodosDisponible);
    EXPECT_EQ(a.origen, QStringLiteral("oauth"));
    EXPECT_TRUE(a.puedeEscribir());
    EXPECT_EQ(a.permisoLegible(), QStringLiteral("Lee y modifica tareas"));
    EXPECT_TRUE(a.activo());
    EXPECT_TRUE(a.desconectable());
}

// An absent chats and a chats of 0 both give the number 0, so chatsDisponible is what tells them
// apart: false for the first, true for the second. An origen that is missing or not recognised
// falls back to "codigo", and the match is case-sensitive, so "LINK" falls back while "link" is
// kept.
TEST(AccesoDelegadoTest, MissingKeysFallBack) {
    const auto a = AccesoDelegado::fromMap(json("{}"));
    EXPECT_EQ(a.permisoLegible(), QStringLiteral("Solo lee"));
    EXPECT_EQ(a.chats, 0);
    EXPECT_FALSE(a.chatsDisponible);
    EXPECT_FALSE(a.chatsTodos);
    EXPECT_FALSE(a.chatsTodosDisponible);
    EXPECT_EQ(a.origen, QStringLiteral("codigo"));
    EXPECT_EQ(a.creadoEn, 0);
    EXPECT_FALSE(a.desconectable());
    const auto cero = AccesoDelegado::fromMap(json(R"({"chats": 0, "origen": "LINK"})"));
    EXPECT_TRUE(cero.chatsDisponible);
    EXPECT_EQ(cero.origen, QStringLiteral("codigo"));
    EXPECT_EQ(AccesoDelegado::fromMap(json(R"({"origen": "link"})")).origen, QStringLiteral("link"));
}

struct CasoDeEstado {
    const char* mapa;
    const char* legible;
    bool desconectable;
};

class EstadoLegibleTest : public ::testing::TestWithParam<CasoDeEstado> {};

// The labels hold accented letters as UTF-8 bytes, so they go through fromUtf8; a Latin-1
// conversion would garble "Código" and fail the comparison.
TEST_P(EstadoLegibleTest, ShowsTheSpanishState) {
    const auto a = AccesoDelegado::fromMap(json(GetParam().mapa));
    EXPECT_EQ(a.estadoLegible(), QString::fromUtf8(GetParam().legible));
    EXPECT_EQ(a.desconectable(), GetParam().desconectable);
}

// Pending and active accesses can be disconnected; the others here cannot. The reason matters for
// a revoked access, where "sin_uso" selects the longer text and "usuario" the plain one. A state
// without a label of its own, such as "suspendido", is shown as it came.
INSTANTIATE_TEST_SUITE_P(Estados, EstadoLegibleTest,
                         ::testing::Values(CasoDeEstado{R"({"estado": "pendiente"})", "Esperando el código", true},
                                           CasoDeEstado{R"({"estado": "activo"})", "Conectado", true},
                                           CasoDeEstado{R"({"estado": "revocado", "motivo": "sin_uso"})",
                                                        "Desconectado por 90 días sin uso", false},
                                           CasoDeEstado{R"({"estado": "revocado", "motivo": "usuario"})",
                                                        "Desconectado", false},
                                           CasoDeEstado{R"({"estado": "vencido"})", "Código vencido", false},
                                           CasoDeEstado{R"({"estado": "suspendido"})", "suspendido", false}));

// Fields left out of the braces keep the source's values: changing the state alone still carries
// the 2 chats and the reason "x". The second copy starts again from the original, so its state is
// "activo", not "revocado".
TEST(AccesoDelegadoTest, CopyWithReplacesOnlyWhatIsGiven) {
    const auto a = AccesoDelegado::fromMap(json(R"({"id": "a", "estado": "activo", "chats": 2, "motivo": "x"})"));
    const auto revocado = a.copyWith({.estado = QStringLiteral("revocado")});
    EXPECT_EQ(revocado.estado, QStringLiteral("revocado"));
    EXPECT_EQ(revocado.chats, 2);
    EXPECT_TRUE(revocado.chatsDisponible);
    EXPECT_EQ(revocado.motivo, QStringLiteral("x"));
    const auto conChats = a.copyWith({.chats = 3, .chatsDisponible = true});
    EXPECT_EQ(conChats.chats, 3);
    EXPECT_EQ(conChats.estado, QStringLiteral("activo"));
}

// These are the values that fromMap refuses instead of replacing with a default: a scalar where a
// list belongs, text or a boolean as a time, a number or a list as text, and text as a count.
TEST(AccesoDelegadoTest, MistypedValuesFail) {
    Json nan = json("{}");
    // JSON text has no literal for NaN, so this case has to be built by assignment. It stands for
    // a number with no integer part to take.
    nan["creadoEn"] = std::nan("");
    for (const Json& m :
         {json(R"({"alcance": "escritura"})"), json(R"({"creadoEn": "hoy"})"), json(R"({"ultimoUso": true})"),
          json(R"({"clienteHost": 1})"), json(R"({"motivo": []})"), json(R"({"chats": "3"})"), nan}) {
        // The dump identifies the failing map, except that NaN is printed as null, so that case
        // appears as a null creadoEn.
        EXPECT_THROW(AccesoDelegado::fromMap(m), ErrorDeFormato) << m.dump();
    }
}

// A numeric code is read as text, and the end time 99.5 is cut to 99. A link is accepted with no
// end time at all.
TEST(CodigoYLinkDeAgenteTest, NeedAnAccessAndForACodeItsEnd) {
    const auto c = CodigoDeAgente::fromMap(
        json(R"({"acceso": {"id": "a", "estado": "pendiente"}, "codigo": 123456, "venceEn": 99.5})"));
    EXPECT_EQ(c.acceso.id, QStringLiteral("a"));
    EXPECT_EQ(c.codigo, QStringLiteral("123456"));
    EXPECT_EQ(c.venceEn, 99);
    const auto l = LinkDeAgente::fromMap(json(R"({"acceso": {"id": "b"}, "link": "https://x/y"})"));
    EXPECT_EQ(l.link, QStringLiteral("https://x/y"));
    // In order: no access, a list in its place, an end time given as text, and no end time.
    for (const char* t : {R"({"codigo": "1", "venceEn": 1})", R"({"acceso": [], "venceEn": 1})",
                          R"({"acceso": {}, "venceEn": "1"})", R"({"acceso": {}})"}) {
        EXPECT_THROW(CodigoDeAgente::fromMap(json(t)), ErrorDeFormato) << t;
    }
    EXPECT_THROW(LinkDeAgente::fromMap(json(R"({"link": "x"})")), ErrorDeFormato);
}

TEST(SolicitudDeConexionTest, DefaultsToAnUnnamedReadOnlyAgent) {
    const auto s = SolicitudDeConexion::fromMap(json("{}"));
    EXPECT_EQ(s.nombre, QStringLiteral("Agente"));
    // Qt compares a null and an empty QString as equal, so this accepts either one for the missing
    // host.
    EXPECT_EQ(s.host, QString());
    EXPECT_FALSE(s.pideEscritura);
    const auto t =
        SolicitudDeConexion::fromMap(json(R"({"cliente": {"nombre": "Bot", "host": "h"}, "pideEscritura": true})"));
    EXPECT_EQ(t.nombre, QStringLiteral("Bot"));
    EXPECT_EQ(t.host, QStringLiteral("h"));
    EXPECT_TRUE(t.pideEscritura);
    EXPECT_THROW(SolicitudDeConexion::fromMap(json(R"({"cliente": "Bot"})")), ErrorDeFormato);
}

// A team given as plain text is ignored and leaves both team fields empty, whereas a team map with
// a numeric name throws. Without a type the chat counts as a group, and it is permitted unless the
// map says otherwise.
TEST(ChatElegibleTest, ReadsDefaultsAndTeam) {
    const auto c = ChatElegible::fromMap(json(R"({"id": 4, "equipo": "Ventas"})"));
    EXPECT_EQ(c.id, QStringLiteral("4"));
    EXPECT_EQ(c.tipo, QStringLiteral("grupo"));
    EXPECT_FALSE(c.esDirecto());
    EXPECT_TRUE(c.permitido);
    EXPECT_FALSE(c.equipoNombre);
    EXPECT_FALSE(c.equipoColor);
    const auto d = ChatElegible::fromMap(json(R"({"id": "d", "nombre": "Ana", "tipo": "directo", "fijado": true,
        "permitido": false, "elegido": true, "ultimoMensajeAt": 7.2, "equipo": {"nombre": "Ventas", "color": "#FF0000"}})"));
    EXPECT_TRUE(d.esDirecto());
    EXPECT_TRUE(d.fijado);
    EXPECT_FALSE(d.permitido);
    EXPECT_TRUE(d.elegido);
    EXPECT_EQ(d.ultimoMensajeAt, 7);
    EXPECT_EQ(d.equipoNombre, QStringLiteral("Ventas"));
    EXPECT_EQ(d.equipoColor, QStringLiteral("#FF0000"));
    EXPECT_THROW(ChatElegible::fromMap(json(R"({"ultimoMensajeAt": "ayer"})")), ErrorDeFormato);
    EXPECT_THROW(ChatElegible::fromMap(json(R"({"equipo": {"nombre": 1}})")), ErrorDeFormato);
}

}  // namespace
}  // namespace tolvan
