/*
 * Checks how history entries and their attachments are read from JSON maps, and how several lists
 * of entries are merged into one. The reading tests pass literal JSON through desdeMapa, then look
 * at the fields, at the derived body or written map, and at ErrorDeFormato for mistyped values.
 * The merging tests build entries by hand with entrada() and give them to juntarHistorial, which
 * keeps one copy per id, drops removed ids and orders the rest. Identity rests on the id alone,
 * which is why lines stored without one need an id that comes out the same at each reading.
 */
#include "features/workspace/domain/models/entrada_de_historial.h"
#include "features/workspace/domain/models/lectura_estricta.h"

#include "registros_test_util.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <cmath>

namespace tolvan {
namespace {

using test::json;

// The id is put together from the creation time, the user and the details, with "null" where there
// is no time. It depends only on the content, so two readings of one old line can be merged as the
// same entry. The "time" text is not part of it.
TEST(EntradaDeHistorialTest, OldActivityLineGetsAMadeUpId) {
    const auto e = EntradaDeHistorial::desdeMapa(
        json(R"({"user": "Ana", "details": "creó la tarea a partir del chat", "time": "Ahora"})"));
    EXPECT_EQ(e.id, QString::fromUtf8("viejo:null:Ana:creó la tarea a partir del chat"));
    EXPECT_EQ(e.kind, QStringLiteral("evento"));
    EXPECT_EQ(e.text, QString());
    // With no text of its own, the entry shows its details as the body.
    EXPECT_EQ(e.cuerpo(), QString::fromUtf8("creó la tarea a partir del chat"));
    EXPECT_EQ(e.time, QStringLiteral("Ahora"));
    const auto conHora = EntradaDeHistorial::desdeMapa(json(R"({"user": "Ana", "details": "x", "createdAtMs": 42})"));
    EXPECT_EQ(conHora.id, QStringLiteral("viejo:42:Ana:x"));
}

TEST(EntradaDeHistorialTest, WorkEntryReadsIdAndNameAndHasEmptyBody) {
    const auto e = EntradaDeHistorial::desdeMapa(json(
        R"({"id": 15, "kind": "trabajo", "userName": "Ana", "user": "Otro", "text": "", "details": "d", "userId": "u1"})"));
    // A numeric id is turned into text, and userName is preferred to user when both are there.
    EXPECT_EQ(e.id, QStringLiteral("15"));
    EXPECT_EQ(e.kind, QStringLiteral("trabajo"));
    EXPECT_EQ(e.userName, QStringLiteral("Ana"));
    EXPECT_EQ(e.userId, QStringLiteral("u1"));
    // The details "d" do not stand in for the empty text here, unlike in the old line above, which
    // has neither a kind nor a text.
    EXPECT_EQ(e.cuerpo(), QString());
    // The kind is matched with its exact case; an unknown one becomes "evento".
    EXPECT_EQ(EntradaDeHistorial::desdeMapa(json(R"({"kind": "Trabajo"})")).kind, QStringLiteral("evento"));
}

TEST(EntradaDeHistorialTest, CreationTimeFallsBackToCreatedAtMs) {
    const auto e =
        EntradaDeHistorial::desdeMapa(json(R"({"id": "a", "createdAt": null, "createdAtMs": 99.9, "editedAt": 3})"));
    // A null createdAt counts as absent, and the fraction of 99.9 is cut off, not rounded.
    EXPECT_EQ(e.createdAt, 99);
    EXPECT_EQ(e.editedAt, 3);
    EXPECT_EQ(EntradaDeHistorial::desdeMapa(json(R"({"createdAt": 5, "createdAtMs": 9})")).createdAt, 5);
    // conTexto gives back a changed copy: the id and creation time carry over, while the text and
    // edit time are replaced.
    const auto editada = e.conTexto(QStringLiteral("nuevo"), 77);
    EXPECT_EQ(editada.text, QStringLiteral("nuevo"));
    EXPECT_EQ(editada.editedAt, 77);
    EXPECT_EQ(editada.id, e.id);
    EXPECT_EQ(editada.createdAt, e.createdAt);
}

TEST(EntradaDeHistorialTest, MistypedValuesFail) {
    // userId must be text, although id also takes a number. A bad size inside one attachment fails
    // the whole entry.
    for (const char* t : {R"({"createdAt": "hoy"})", R"({"createdAtMs": true})", R"({"editedAt": []})",
                          R"({"userId": 3})", R"({"adjuntos": [{"size": "2 KB"}]})"}) {
        EXPECT_THROW(EntradaDeHistorial::desdeMapa(json(t)), ErrorDeFormato) << t;
    }
    // NaN can't be written in JSON text, so it is put into the parsed map.
    Json nan = json(R"({"id": "a"})");
    nan["createdAt"] = std::nan("");
    EXPECT_THROW(EntradaDeHistorial::desdeMapa(nan), ErrorDeFormato);
    // texts take the text form of whatever is given
    const auto e = EntradaDeHistorial::desdeMapa(json(R"({"text": 12, "details": true, "adjuntos": "x"})"));
    EXPECT_EQ(e.text, QStringLiteral("12"));
    EXPECT_EQ(e.details, QStringLiteral("true"));
    // An attachment list of the wrong kind is read as empty instead of failing.
    EXPECT_TRUE(e.adjuntos.empty());
}

struct CasoDeAdjunto {
    const char* mapa;
    bool imagen;
};

class AdjuntoEsImagenTest : public ::testing::TestWithParam<CasoDeAdjunto> {};

// The map is printed on failure because the cases have no names of their own.
TEST_P(AdjuntoEsImagenTest, DecidesByTypeAndName) {
    EXPECT_EQ(AdjuntoDeEntrada::desdeMapa(json(GetParam().mapa)).esImagen(), GetParam().imagen) << GetParam().mapa;
}

// For "archivo", also the default type, the extension decides, ignoring case and outer spaces. It
// needs something on both sides of the dot, so ".png" and "imagen." don't count. Other types
// decide by themselves: a video named clip.png is no image, and a "captura" named x.pdf is one.
INSTANTIATE_TEST_SUITE_P(Adjuntos, AdjuntoEsImagenTest,
                         ::testing::Values(CasoDeAdjunto{R"({"mediaUrl": "/u/1", "name": "Plano.PNG"})", true},
                                           CasoDeAdjunto{R"({"type": "archivo", "name": " foto.jpeg "})", true},
                                           CasoDeAdjunto{R"({"type": "archivo", "name": ".png"})", false},
                                           CasoDeAdjunto{R"({"type": "archivo", "name": "imagen."})", false},
                                           CasoDeAdjunto{R"({"type": "archivo", "name": "informe.pdf"})", false},
                                           CasoDeAdjunto{R"({"type": "archivo", "name": "sinpunto"})", false},
                                           CasoDeAdjunto{R"({"type": "video", "name": "clip.png"})", false},
                                           CasoDeAdjunto{R"({"type": "foto"})", true},
                                           CasoDeAdjunto{R"({"type": "captura", "name": "x.pdf"})", true}));

TEST(AdjuntoDeEntradaTest, IdFallsBackToMediaUrlAndMapOmitsUnknownSize) {
    const auto a = AdjuntoDeEntrada::desdeMapa(json(R"({"mediaUrl": "/u/a.png", "name": "a.png"})"));
    EXPECT_EQ(a.id, QStringLiteral("/u/a.png"));
    EXPECT_EQ(a.type, QStringLiteral("archivo"));
    // The dumps are compared because JSON values treat 2048 and 2048.0 as equal, while their text
    // differs.
    EXPECT_EQ(a.comoMapa().dump(),
              json(R"({"id": "/u/a.png", "mediaUrl": "/u/a.png", "name": "a.png", "type": "archivo"})").dump());
    const auto b = AdjuntoDeEntrada::desdeMapa(json(R"({"id": 4, "type": "audio", "size": 2048.6})"));
    EXPECT_EQ(b.comoMapa().dump(),
              json(R"({"id": "4", "mediaUrl": "", "name": "", "type": "audio", "size": 2048})").dump());
}

// --- merging ----------------------------------------------------------------------------------

EntradaDeHistorial entrada(const QString& id, std::optional<int64_t> creada = std::nullopt,
                           std::optional<int64_t> editada = std::nullopt, const QString& texto = {}) {
    // Sets just the fields that the merging tests work with; the others keep their defaults.
    EntradaDeHistorial e;
    e.id = id;
    e.createdAt = creada;
    e.editedAt = editada;
    e.text = texto;
    return e;
}

QStringList ids(const std::vector<EntradaDeHistorial>& lista) {
    QStringList out;
    for (const auto& e : lista) out << e.id;
    return out;
}

TEST(JuntarHistorialTest, KeepsTheLatestEditAndTheFirstOnTies) {
    // Edit time 5 beats 3, so the later list does not win merely by coming second.
    const auto a = juntarHistorial({{entrada("x", 1, 5, "primera")}, {entrada("x", 1, 3, "segunda")}}, {});
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0].text, QStringLiteral("primera"));
    // A copy never edited loses to one with any positive edit time, here 1.
    const auto b = juntarHistorial({{entrada("x", 1, std::nullopt, "primera")}, {entrada("x", 1, 1, "segunda")}}, {});
    EXPECT_EQ(b[0].text, QStringLiteral("segunda"));
    const auto c = juntarHistorial({{entrada("x", 1, 2, "primera")}, {entrada("x", 1, 2, "segunda")}}, {});
    EXPECT_EQ(c[0].text, QStringLiteral("primera"));
    // An edit time of 0 against none leaves the first copy in place, as a tie does.
    const auto d = juntarHistorial({{entrada("x", 1, 0, "primera")}, {entrada("x", 1, std::nullopt, "segunda")}}, {});
    EXPECT_EQ(d[0].text, QStringLiteral("primera"));
}

TEST(JuntarHistorialTest, DropsEveryCopyOfARemovedId) {
    // The removal also covers the copy of "a" edited later, at 9, so a newer edit can't bring the
    // entry back.
    const auto r = juntarHistorial({{entrada("a", 3), entrada("b", 2)}, {entrada("a", 3, 9), entrada("c", 1)}},
                                   {QStringLiteral("a")});
    EXPECT_EQ(ids(r), QStringList({"b", "c"}));
}

TEST(JuntarHistorialTest, NewestFirstThenFirstMetOrder) {
    EXPECT_EQ(ids(juntarHistorial({{entrada("t10", 10), entrada("t30", 30)}, {entrada("t20", 20)}}, {})),
              QStringList({"t30", "t20", "t10"}));
    // Without times there is nothing to sort by; the second "c" doesn't move the entry from its
    // first place.
    EXPECT_EQ(ids(juntarHistorial({{entrada("c"), entrada("a")}, {entrada("b"), entrada("c")}}, {})),
              QStringList({"c", "a", "b"}));
    // equal times keep the order their ids were first met
    EXPECT_EQ(ids(juntarHistorial({{entrada("p", 5)}, {entrada("q", 5), entrada("p", 5, 1)}}, {})),
              QStringList({"p", "q"}));
}

// Where either of two entries has no time they keep the order their ids were first met: an
// old line without a time stays between the entries it came between.
TEST(JuntarHistorialTest, AnEntryWithoutATimeKeepsItsFirstMetPlace) {
    struct Caso {
        std::vector<std::vector<EntradaDeHistorial>> fuentes;
        QStringList esperado;
    };
    // Untimed entries hold their first-met positions and the timed ones fill the remaining
    // positions, newest first. In the second case the ids are met as viejo, t10, t20: viejo stays
    // first, and the other two places go to t20 and then t10.
    const std::vector<Caso> casos = {
        {{{entrada("t30", 30), entrada("viejo"), entrada("t10", 10)}}, {"t30", "viejo", "t10"}},
        {{{entrada("viejo"), entrada("t10", 10)}, {entrada("t20", 20)}}, {"viejo", "t20", "t10"}},
        // No order satisfies every pair here (t10 before b, b before t20, t20 before t10):
        // the untimed entry keeps its place and the timed ones are newest first around it.
        {{{entrada("t10", 10), entrada("b"), entrada("t20", 20)}}, {"t20", "b", "t10"}},
        // The copy kept decides: a later edit that carries a time sorts by it.
        {{{entrada("x"), entrada("t5", 5)}, {entrada("x", 1, 1)}}, {"t5", "x"}},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(ids(juntarHistorial(c.fuentes, {})), c.esperado) << c.esperado.join(QLatin1Char(',')).toStdString();
}

// Many entries alternating with and without a time: the untimed ones at their first-met
// places, the others newest first with equal times in first-met order.
TEST(JuntarHistorialTest, ManyMixedEntriesKeepBothRules) {
    std::vector<EntradaDeHistorial> pagina;
    for (int i = 0; i < 200; ++i) {
        const QString id = QString::number(i);
        // Times run from 0 to 100 for 133 timed entries, so repeats are certain: i = 2 and i = 103
        // both give 82. The id is the position at which the entry was first met, which the checks
        // below rely on.
        pagina.push_back(i % 3 == 0 ? entrada(id) : entrada(id, (i * 7919) % 101));  // scattered, with repeats
    }
    const auto lista = juntarHistorial({pagina}, {});
    ASSERT_EQ(lista.size(), 200u);
    // The last timed entry seen, so that timed neighbours are compared across the untimed ones
    // between them.
    const EntradaDeHistorial* anterior = nullptr;
    for (std::size_t i = 0; i < lista.size(); ++i) {
        if (i % 3 == 0) {
            EXPECT_EQ(lista[i].id, QString::number(i));
            continue;
        }
        // Stops the test before the times are dereferenced below.
        ASSERT_TRUE(lista[i].createdAt) << i;
        if (anterior) {
            ASSERT_GE(*anterior->createdAt, *lista[i].createdAt);
            // Compared as numbers, since as text "103" would sort before "2".
            if (*anterior->createdAt == *lista[i].createdAt) ASSERT_LT(anterior->id.toInt(), lista[i].id.toInt());
        }
        anterior = &lista[i];
    }
}

}  // namespace
}  // namespace tolvan
