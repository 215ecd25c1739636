/*
 * Checks the attendance model of an event: reading it from JSON, counting and summarising the
 * answers, writing it back and applying the user's own answer. People sit in four lists (going,
 * not going, maybe, pending) beside a map of totals, and a count comes from the list when it has
 * entries and from the total otherwise. conMiRespuesta returns a new value, so the tests chain its
 * results, and the time of an answer comes from a manual clock.
 */
#include "features/workspace/domain/models/asistencia_de_evento.h"

#include "core/clock.h"
#include "message_test_util.h"

#include <nlohmann/json.hpp>

using tolvan::AsistenciaDeEvento;
using tolvan::Json;
using tolvan::PersonaDeAsistencia;
using tolvan::RespuestaDeAsistencia;
using tolvan::test::u8;

namespace {

// Keeps the list's order, so comparing the result checks positions as well as membership.
QStringList idsDe(const QList<PersonaDeAsistencia>& personas) {
    QStringList out;
    for (const auto& p : personas) out.append(p.userId);
    return out;
}

// Bad input is dropped piece by piece and never rejects the whole event. In the maybe list, the
// empty id, the missing id and the bare 7 are skipped, which leaves u1 and u2. The answer "MAYBE"
// is not recognised because case counts.
TEST(Asistencia, ReadsPeopleSkippingUnusableEntries) {
    const auto a = AsistenciaDeEvento::fromMap(Json::parse(R"({
        "counts": {"going": 4, "maybe": "2", "notGoing": 1.9, "pending": null},
        "going": "nadie",
        "maybe": [{"userId": "u1", "name": "  ", "avatarUrl": "", "atMs": 12.7},
                  {"userId": ""}, {"name": "sin id"}, 7,
                  {"userId": "u2", "name": " Bea ", "avatarUrl": "https://a/b.png", "atMs": "5"}],
        "mine": "MAYBE"
    })"));
    // Text where a list belongs reads as an empty list, which is why the next count falls back to
    // the total of 4.
    EXPECT_TRUE(a.going.isEmpty());
    EXPECT_EQ(a.cuantosVan(), 4);           // from the totals
    EXPECT_EQ(a.cuantosTalVez(), 2);        // the list wins over the missing total
    EXPECT_EQ(a.cuantosNoVan(), 1);         // integer part
    EXPECT_EQ(a.cuantosSinResponder(), 0);  // null total skipped
    // An assertion that stops the test, since the lines below index both entries.
    ASSERT_EQ(idsDe(a.maybe), (QStringList{"u1", "u2"}));
    // A name of blanks only gets the placeholder, while " Bea " is just trimmed. Likewise an empty
    // avatar and a time given as text become absent, not errors.
    EXPECT_EQ(a.maybe[0].name, u8("Alguien"));
    EXPECT_FALSE(a.maybe[0].avatarUrl);
    EXPECT_EQ(a.maybe[0].atMs, 12);
    EXPECT_EQ(a.maybe[1].name, u8("Bea"));
    EXPECT_FALSE(a.maybe[1].atMs);
    EXPECT_FALSE(a.mine);
}

// The total says 9 but two people are listed, so the answer is 2.
TEST(Asistencia, ListLengthWinsOverTotals) {
    const auto a = AsistenciaDeEvento::fromMap(
        Json::parse(R"({"counts": {"going": 9}, "going": [{"userId": "a"}, {"userId": "b"}]})"));
    EXPECT_EQ(a.cuantosVan(), 2);
}

struct ResumenCase {
    int64_t van, talVez, noVan;
    const char* texto;
    friend void PrintTo(const ResumenCase& c, std::ostream* os) { *os << c.texto; }
};

class Resumen : public ::testing::TestWithParam<ResumenCase> {};

// The people lists stay empty, so the numbers come from the totals. The 7 pending must never show
// up in the text: with the other three at zero the summary still says that nobody has answered.
TEST_P(Resumen, JoinsNonZeroParts) {
    const auto& c = GetParam();
    AsistenciaDeEvento a;
    a.counts = {{u8("going"), c.van}, {u8("maybe"), c.talVez}, {u8("notGoing"), c.noVan}, {u8("pending"), 7}};
    EXPECT_EQ(a.resumen(), u8(c.texto));
}

// The verb follows its own number, "1 va" but "2 van" and "1 no va" but "3 no van", while "tal
// vez" does not change. Parts at zero vanish together with their separator.
INSTANTIATE_TEST_SUITE_P(Cases, Resumen,
                         ::testing::Values(ResumenCase{1, 0, 3, "1 va · 3 no van"},
                                           ResumenCase{2, 1, 1, "2 van · 1 tal vez · 1 no va"},
                                           ResumenCase{0, 4, 0, "4 tal vez"},
                                           ResumenCase{0, 0, 0, "Nadie respondió todavía"}));

// Comparing the dumped text fixes the key order, which a comparison of values might not. The
// written counts are the effective ones: 1 going comes from the list and 3 pending from the total.
// A missing avatar is written as null, but a missing time leaves its key out.
TEST(Asistencia, WriterOrderAndNullAnswer) {
    AsistenciaDeEvento a;
    a.going.append(PersonaDeAsistencia{u8("u1"), u8("Ana"), std::nullopt, std::nullopt});
    a.counts.insert(u8("pending"), 3);
    EXPECT_EQ(a.toMap().dump(),
              R"({"counts":{"going":1,"notGoing":0,"maybe":0,"pending":3},)"
              R"("going":[{"userId":"u1","name":"Ana","avatarUrl":null}],"notGoing":[],"maybe":[],"pending":[],)"
              R"("mine":null})");
    // Reading the output and writing it again must give the same map, so nothing is lost on the
    // way.
    EXPECT_EQ(AsistenciaDeEvento::fromMap(a.toMap()).toMap(), a.toMap());
}

class MiRespuesta : public ::testing::Test {
protected:
    // Starts at 5000 ms. The fixture is built anew for each test, so advancing the clock in one
    // does not affect another.
    tolvan::ManualClock clock{5'000};
    AsistenciaDeEvento base = AsistenciaDeEvento::fromMap(Json::parse(R"({
        "counts": {"going": 10},
        "going": [{"userId": "me", "name": "Yo de antes", "avatarUrl": "https://a/old.png", "atMs": 1},
                  {"userId": "x"}],
        "pending": [{"userId": "y"}]})"));
};

// Going starts as me, x. Each answer takes the user out and appends them again, giving x, me both
// times with no duplicate. The stored name and avatar win over the ones passed in, and only the
// time moves: 5000 + 10 = 5010.
TEST_F(MiRespuesta, AnsweringTwiceLeavesTheUserOnceAtTheEnd) {
    const auto una =
        base.conMiRespuesta(RespuestaDeAsistencia::voy, u8("https://a/new.png"), u8("me"), u8("Yo"), clock);
    clock.advance(10);
    const auto dos = una.conMiRespuesta(RespuestaDeAsistencia::voy, std::nullopt, u8("me"), u8("Yo"), clock);
    EXPECT_EQ(idsDe(dos.going), (QStringList{"x", "me"}));
    EXPECT_EQ(dos.going.last().name, u8("Yo de antes"));
    EXPECT_EQ(dos.going.last().avatarUrl, u8("https://a/old.png"));
    EXPECT_EQ(dos.going.last().atMs, 5'010);
    // The stored total of 10 no longer holds after an answer, so the totals are dropped and the
    // count comes from the list.
    EXPECT_TRUE(dos.counts.isEmpty());
    EXPECT_EQ(dos.cuantosVan(), 2);
    EXPECT_EQ(dos.mine, RespuestaDeAsistencia::voy);
}

// An empty answer withdraws the earlier one: the user goes to the end of pending and loses the
// answer time, since there is no answer to date.
TEST_F(MiRespuesta, WithdrawingMovesToPendingWithoutTime) {
    const auto a = base.conMiRespuesta(std::nullopt, std::nullopt, u8("me"), u8("Yo"), clock);
    EXPECT_EQ(idsDe(a.going), (QStringList{"x"}));
    EXPECT_EQ(idsDe(a.pending), (QStringList{"y", "me"}));
    EXPECT_FALSE(a.pending.last().atMs);
    EXPECT_FALSE(a.mine);
}

// With no stored entry to keep, the name and avatar passed in are used, stamped with the clock's
// initial 5000.
TEST_F(MiRespuesta, NewPersonTakesGivenNameAndAvatar) {
    const auto a =
        base.conMiRespuesta(RespuestaDeAsistencia::talVez, u8("https://a/n.png"), u8("nuevo"), u8("Nuevo"), clock);
    ASSERT_EQ(a.maybe.size(), 1);
    EXPECT_EQ(a.maybe[0], (PersonaDeAsistencia{u8("nuevo"), u8("Nuevo"), u8("https://a/n.png"), 5'000}));
}

// The wire value, the Spanish label and the debug text are three separate strings for one answer.
// Parsing gives nothing for a number or for "Yes", as only the exact lowercase value matches.
TEST(RespuestaDeAsistencia, WireValuesAndLabels) {
    EXPECT_EQ(RespuestaDeAsistencia::fromString(Json("no")), RespuestaDeAsistencia::noVoy);
    EXPECT_EQ(RespuestaDeAsistencia(RespuestaDeAsistencia::talVez).etiqueta(), u8("Tal vez"));
    EXPECT_EQ(RespuestaDeAsistencia(RespuestaDeAsistencia::voy).valor(), "yes");
    EXPECT_EQ(RespuestaDeAsistencia(RespuestaDeAsistencia::noVoy).toString(), u8("RespuestaDeAsistencia.noVoy"));
    EXPECT_FALSE(RespuestaDeAsistencia::fromString(Json(1)));
    EXPECT_FALSE(RespuestaDeAsistencia::fromString(Json("Yes")));
}

}  // namespace
