// The typed access links: a link read from the map the link endpoints send, with the odd
// values of a lenient server counting as not given, and the user's own links, whose lists
// may be missing or hold entries that are not maps.

#include "features/workspace/domain/models/enlace_de_acceso.h"

#include "registros_test_util.h"

#include <gtest/gtest.h>

namespace tolvan {
namespace {

using test::json;

// The fractional 12.7 is cut to 12, not rounded to 13. A closedReason of null reads as no reason.
TEST(EnlaceDeAccesoTest, ReadsALinkOfTheLinkEndpoints) {
    const auto e = EnlaceDeAcceso::fromMap(
        json(R"({"id": "lnk-1", "label": "Bot de reportes", "status": "active", "online": true, "lastSeenAt": 12.7,
        "closedReason": null, "huerfano": false, "movimientos": 2, "chatName": "Ventas", "tipo": "externo",
        "owner": {"name": "Ana"}, "mine": false, "puedoSacar": true, "claimUrl": "tolvan://reclamar/x"})"));
    EXPECT_EQ(e.id, QStringLiteral("lnk-1"));
    EXPECT_EQ(e.label, QStringLiteral("Bot de reportes"));
    EXPECT_TRUE(e.activo());
    EXPECT_TRUE(e.online);
    EXPECT_EQ(e.lastSeenAt, 12);
    EXPECT_FALSE(e.closedReason);
    EXPECT_EQ(e.movimientos, 2);
    EXPECT_EQ(e.chatName, QStringLiteral("Ventas"));
    EXPECT_FALSE(e.asistente());
    EXPECT_EQ(e.duenoNombre, QStringLiteral("Ana"));
    EXPECT_FALSE(e.mine);
    EXPECT_TRUE(e.puedoSacar);
    EXPECT_EQ(e.claimUrl, QStringLiteral("tolvan://reclamar/x"));
}

TEST(EnlaceDeAccesoTest, ValuesOfTheWrongKindCountAsNotGiven) {
    // For the owner's name and the id only their presence is compared, not their text.
    struct Caso {
        const char* mapa;
        bool online;
        bool puedoSacar;
        bool conDueno;
        bool conId;
        int64_t movimientos;
    };
    // The first row puts the wrong kind under every key, and the second repeats the same keys with
    // the right kinds, so a misspelt key could not pass for leniency. In the third the owner is a
    // map but its name is a number, which still counts as no owner name.
    const Caso casos[] = {
        {R"({"online": "true", "puedoSacar": 1, "owner": "Ana", "id": 7, "movimientos": "2"})", false, false, false,
         false, 0},
        {R"({"online": true, "puedoSacar": true, "owner": {"name": "Ana"}, "id": "x", "movimientos": 3})", true, true,
         true, true, 3},
        {R"({"owner": {"name": 5}})", false, false, false, false, 0},
    };
    for (const auto& k : casos) {
        // A failure inside the loop prints the map that caused it.
        SCOPED_TRACE(k.mapa);
        const auto e = EnlaceDeAcceso::fromMap(json(k.mapa));
        EXPECT_EQ(e.online, k.online);
        EXPECT_EQ(e.puedoSacar, k.puedoSacar);
        EXPECT_EQ(e.duenoNombre.has_value(), k.conDueno);
        EXPECT_EQ(e.id.has_value(), k.conId);
        EXPECT_EQ(e.movimientos, k.movimientos);
    }
}

// The stray 3 and "x" leave no gap, so "Otro" moves up to index 1. The numeric token 77 becomes
// the text "77", whereas a numeric link id counts as missing in the test above.
TEST(MisEnlacesTest, ReadsBothListsAndSkipsWhatIsNotAMap) {
    const auto d =
        MisEnlaces::fromMap(json(R"({"pendientes": [{"label": "Mi Claude", "chatName": null, "token": "ab12"},
        3, {"label": "Otro", "chatName": "Ventas", "token": 77}], "links": [{"id": "l1", "status": "closed"}, "x"]})"));
    // The size must hold before the entries are indexed, so a shorter list stops the test here.
    ASSERT_EQ(d.pendientes.size(), 2u);
    EXPECT_EQ(d.pendientes[0].label, QStringLiteral("Mi Claude"));
    EXPECT_FALSE(d.pendientes[0].chatName);
    EXPECT_EQ(d.pendientes[0].token, QStringLiteral("ab12"));
    EXPECT_EQ(d.pendientes[1].chatName, QStringLiteral("Ventas"));
    EXPECT_EQ(d.pendientes[1].token, QStringLiteral("77"));
    ASSERT_EQ(d.links.size(), 1u);
    EXPECT_FALSE(d.links[0].activo());
}

// A null list, a map in place of a list and a document that is itself a list all read as empty,
// without an error.
TEST(MisEnlacesTest, MissingOrMalformedListsAreEmpty) {
    for (const char* mapa : {"{}", R"({"pendientes": null, "links": {"a": 1}})", "[]"}) {
        SCOPED_TRACE(mapa);
        EXPECT_EQ(MisEnlaces::fromMap(json(mapa)), MisEnlaces{});
    }
}

}  // namespace
}  // namespace tolvan
