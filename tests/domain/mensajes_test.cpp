/*
 * Feeds JSON maps to the pinned-message and receipt models and compares the fields, groups and
 * written maps that come out, with one test for the fixed list of pin terms. The cases separate
 * three outcomes: input that gives no record, input that throws ErrorDeFormato, and input that
 * falls back to a default. Receipts are read first and then split by state through the group
 * functions. The tests share no state and can run in any order.
 */
#include "features/workspace/domain/models/acuses_de_mensaje.h"
#include "features/workspace/domain/models/lectura_estricta.h"
#include "features/workspace/domain/models/mensaje_fijado.h"

#include "registros_test_util.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <cmath>

namespace tolvan {
namespace {

using test::json;

// --- pinned message ---------------------------------------------------------------------------

TEST(MensajeFijadoTest, ReadsAndWritesInKeyOrder) {
    // The number 42 becomes the text "42" and the fraction of 1000.9 is cut off, not rounded,
    // giving 1000.
    const auto f = MensajeFijado::fromMap(json(R"({"messageId": "m1", "expiresAt": 1000.9, "text": 42,
        "type": "image", "sender": "Ana", "pinnedAt": 500})"));
    ASSERT_TRUE(f);
    EXPECT_EQ(f->text, QStringLiteral("42"));
    EXPECT_EQ(f->expiresAt, 1000);
    EXPECT_FALSE(f->pinnedBy);
    // Comparing the dumped text makes key order part of the check: text comes before expiresAt
    // here, the reverse of the input.
    EXPECT_EQ(
        f->toMap().dump(),
        json(
            R"({"messageId": "m1", "text": "42", "expiresAt": 1000, "type": "image", "sender": "Ana", "pinnedAt": 500})")
            .dump());
    // QString's == does not tell null from empty, so this only fixes that a missing text has no
    // characters.
    EXPECT_EQ(MensajeFijado::fromMap(json(R"({"messageId": "m1", "expiresAt": 5})"))->text, QString());
}

TEST(MensajeFijadoTest, IsNoneWithoutIdOrNumericEnd) {
    // JSON text has no way to write NaN, so the value is set in code.
    Json nan = json(R"({"messageId": "m1"})");
    nan["expiresAt"] = std::nan("");
    // None of these may throw: the id has to be non-empty text and the end a number that fits an
    // integer, which 1e300 does not.
    for (const Json& m : {json(R"({"messageId": "m1"})"), json(R"({"messageId": "m1", "expiresAt": "1000"})"),
                          json(R"({"messageId": "", "expiresAt": 1})"), json(R"({"messageId": 3, "expiresAt": 1})"),
                          json(R"({"messageId": "m1", "expiresAt": 1e300})"), nan, json("[]"), json("null")}) {
        EXPECT_FALSE(MensajeFijado::fromMap(m)) << m.dump();
    }
    // Once id and end are valid, a mistyped optional field throws instead of giving no record.
    for (const char* t : {R"({"messageId": "m1", "expiresAt": 1, "pinnedAt": "ayer"})",
                          R"({"messageId": "m1", "expiresAt": 1, "sender": 9})"}) {
        EXPECT_THROW(MensajeFijado::fromMap(json(t)), ErrorDeFormato) << t;
    }
}

TEST(MensajeFijadoTest, VigenteUntilTheMillisecondOfItsEnd) {
    const auto f = MensajeFijado::fromMap(json(R"({"messageId": "m1", "expiresAt": 1000})"));
    // The end is exclusive: with expiresAt 1000 the pin holds at 999 and is over at 1000 itself.
    EXPECT_TRUE(f->vigente(999));
    EXPECT_FALSE(f->vigente(1000));
    EXPECT_FALSE(f->vigente(1001));
}

TEST(PlazoDeFijadoTest, TermsInDialogOrder) {
    const auto& v = PlazoDeFijado::values();
    QStringList etiquetas, valores;
    for (PlazoDeFijado p : v) {
        etiquetas << p.etiqueta();
        valores << p.valor();
    }
    EXPECT_EQ(etiquetas, QStringList({"24 horas", QString::fromUtf8("7 días"), QString::fromUtf8("30 días")}));
    EXPECT_EQ(valores, QStringList({"24h", "7d", "30d"}));
    EXPECT_EQ(PlazoDeFijado(PlazoDeFijado::horas24).duracionMs(), 86'400'000);
    // The LL suffix keeps the product in 64 bits: 2,592,000,000 is above the 32-bit signed maximum
    // of 2,147,483,647.
    EXPECT_EQ(PlazoDeFijado(PlazoDeFijado::dias30).duracionMs(), 30LL * 86'400'000);
    EXPECT_EQ(PlazoDeFijado(PlazoDeFijado::dias7).toString(), QStringLiteral("PlazoDeFijado.dias7"));
}

// --- receipts ---------------------------------------------------------------------------------

QStringList nombres(const std::vector<AcuseDePersona>& lista) {
    QStringList out;
    for (const auto& p : lista) out << p.name;
    return out;
}

TEST(AcusesDeMensajeTest, GroupsAndSortsRecipients) {
    const auto a = AcusesDeMensaje::fromMap(json(R"({"sentAt": 100, "recipients": [
        {"name": "Sin hora", "status": "read"},
        {"name": "Vieja", "status": "read", "readAt": 10},
        "no soy un mapa",
        {"name": "Nueva", "status": "read", "readAt": 30},
        {"name": "beto", "status": "pending"},
        {"name": "Ana", "status": "pending"},
        {"name": "Entregado", "status": "delivered", "deliveredAt": 5},
        {"name": "Zeta", "status": "READ"},
        {"name": "alfa", "status": 1},
        {"name": "Mario"}
    ]})"));
    EXPECT_EQ(a.sentAt, 100);
    // Ten entries go in and nine stay, because the plain string is skipped without an error.
    EXPECT_EQ(a.recipients.size(), 9u);
    // Newest readAt first (30, then 10); a reader without a time goes last although it came first
    // in the input.
    EXPECT_EQ(nombres(a.leidos()), QStringList({"Nueva", "Vieja", "Sin hora"}));
    EXPECT_EQ(nombres(a.entregados()), QStringList({"Entregado"}));
    EXPECT_EQ(nombres(a.pendientes()), QStringList({"Ana", "beto"}));
    // An upper-case, numeric or missing status ends up here. The sort ignores case: by character
    // code "alfa" would come after "Zeta".
    EXPECT_EQ(nombres(a.sinDatos()), QStringList({"alfa", "Mario", "Zeta"}));
    // _con filters without sorting, so beto stays ahead of Ana as in the input.
    EXPECT_EQ(nombres(a._con(EstadoDeAcuse::pendiente)), QStringList({"beto", "Ana"}));
}

TEST(AcuseDePersonaTest, ReadsFlagsAndState) {
    const auto p = AcuseDePersona::fromMap(
        json(R"({"userId": 7, "name": "Ana", "isAgent": "true", "status": "delivered", "deliveredAt": 3.7})"));
    EXPECT_EQ(p.userId, QStringLiteral("7"));
    // Flags take only real booleans: the text "true" leaves isAgent at false, and further down 0
    // leaves isMember at its default of true.
    EXPECT_FALSE(p.isAgent);
    EXPECT_TRUE(p.isMember);
    EXPECT_EQ(p.estado, EstadoDeAcuse::entregado);
    EXPECT_EQ(p.deliveredAt, 3);
    EXPECT_FALSE(p.readAt);
    EXPECT_FALSE(AcuseDePersona::fromMap(json(R"({"isMember": false})")).isMember);
    EXPECT_TRUE(AcuseDePersona::fromMap(json(R"({"isMember": 0})")).isMember);
    EXPECT_EQ(AcuseDePersona::fromMap(json("{}")).estado, EstadoDeAcuse::sinDatos);
    EXPECT_EQ(EstadoDeAcuse(EstadoDeAcuse::sinDatos).toString(), QStringLiteral("EstadoDeAcuse.sinDatos"));
}

TEST(AcusesDeMensajeTest, MistypedValuesFailAndMissingOnesDoNot) {
    // A mistyped field inside one recipient makes the whole read fail, unlike an entry that is not
    // a map, which is only skipped.
    for (const char* t : {R"({"sentAt": "ayer"})", R"({"recipients": {"name": "Ana"}})",
                          R"({"recipients": [{"readAt": "ayer"}]})", R"({"recipients": [{"avatarUrl": 3}]})"}) {
        EXPECT_THROW(AcusesDeMensaje::fromMap(json(t)), ErrorDeFormato) << t;
    }
    const auto vacio = AcusesDeMensaje::fromMap(json("{}"));
    EXPECT_FALSE(vacio.sentAt);
    EXPECT_TRUE(vacio.recipients.empty());
}

}  // namespace
}  // namespace tolvan
