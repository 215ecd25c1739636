/*
 * Checks how a contact card is read from a JSON map, what it answers about itself, and what it
 * writes back. One table of maps runs through a single test that reads the card, compares the
 * derived answers and then rereads the card's own output. A separate test pins the written text
 * exactly.
 */
#include "features/workspace/domain/models/contacto_compartido.h"

#include "message_test_util.h"

#include <nlohmann/json.hpp>

using tolvan::ContactoCompartido;
using tolvan::Json;
using tolvan::test::u8;

namespace {

struct ContactoCase {
    const char* name;
    Json map;
    bool sePuedeEscribir;
    std::optional<QString> detalle;
    // Rows that leave this out expect the fallback: a missing name and a name of two spaces both
    // end as "Contacto".
    QString nombre = QStringLiteral("Contacto");
    friend void PrintTo(const ContactoCase& c, std::ostream* os) { *os << c.name; }
};

class Contacto : public ::testing::TestWithParam<ContactoCase> {};

TEST_P(Contacto, CardRules) {
    const auto& c = GetParam();
    const auto card = ContactoCompartido::fromMap(c.map);
    EXPECT_EQ(card.sePuedeEscribir(), c.sePuedeEscribir);
    EXPECT_EQ(card.detalle(), c.detalle);
    EXPECT_EQ(card.name, c.nombre);
    EXPECT_EQ(ContactoCompartido::fromMap(card.toMap()), card);
}

// A number is accepted as userId (42) but not as phone (5), which leaves the card without a
// detail.
INSTANTIATE_TEST_SUITE_P(
    Cases, Contacto,
    ::testing::Values(
        ContactoCase{"availableByDefault", {{"userId", "u1"}, {"name", " Ana "}}, true, std::nullopt, u8("Ana")},
        ContactoCase{"unavailable", {{"userId", "u1"}, {"available", false}}, false, std::nullopt},
        ContactoCase{"availableZeroIsNotFalse", {{"userId", "u1"}, {"available", 0}}, true, std::nullopt},
        ContactoCase{"isMe", {{"userId", "u1"}, {"isMe", true}}, false, std::nullopt},
        ContactoCase{"emptyId", {{"userId", ""}, {"username", "ana"}}, false, u8("@ana")},
        ContactoCase{"numericId", {{"userId", 42}, {"phone", " +54 11 "}}, true, u8("+54 11")},
        ContactoCase{"both", {{"userId", "u"}, {"username", "ana"}, {"phone", "123"}}, true, u8("@ana · 123")},
        ContactoCase{"blankTexts", {{"name", "  "}, {"username", " "}, {"phone", 5}}, false, std::nullopt},
        ContactoCase{"notAMap", Json("x"), false, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Contacto, WriterOrderAndTexts) {
    ContactoCompartido c;
    c.userId = u8("u1");
    c.name = u8("Ana");
    c.phone = u8("123");
    // Comparing the dumped text pins the key order, and shows that an unset username is left out
    // instead of being written as null.
    EXPECT_EQ(c.toMap().dump(), R"({"userId":"u1","name":"Ana","phone":"123","isMe":false,"available":true})");
    EXPECT_EQ(tolvan::textoDeContacto(u8("Ana")), u8("Contacto: Ana"));
    EXPECT_EQ(tolvan::vistaPreviaDeContacto(u8(" Ana ")), u8("👤 Contacto: Ana"));
    EXPECT_EQ(tolvan::vistaPreviaDeContacto(u8("  ")), u8("👤 Contacto"));
}

}  // namespace
