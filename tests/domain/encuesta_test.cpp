/*
 * Exercises polls from both ends: one received as JSON and one composed by the user. The received
 * poll is parsed from a shared sample, then changed through a tap, which gives a selection, and
 * through applying that selection, which gives a new poll with adjusted counts and voters. Time
 * comes from a manual clock, so vote stamps and closing times are exact. The composed poll is
 * validated, written as a payload, turned into a local poll and rebuilt from it.
 */
#include "features/workspace/domain/models/encuesta.h"
#include "features/workspace/domain/models/json_read.h"
#include "features/workspace/domain/models/nueva_encuesta.h"

#include "core/clock.h"
#include "message_test_util.h"

#include <nlohmann/json.hpp>

using tolvan::Encuesta;
using tolvan::Json;
using tolvan::NuevaEncuesta;
using tolvan::test::u8;

namespace {

// The sample mixes kinds on purpose: ids as number and as text, one option without a count, one
// with a count of 0 despite three voters, and one entry that is not a map. The user "me" already
// voted for option 1, which is the starting point of the Voto tests.
const char* kPoll = R"({
    "question": "¿Dónde?", "multiple": false, "hideVoters": "true", "closesAtMs": null, "closed": false,
    "options": [
        {"id": 1, "text": "Acá", "voters": [{"userId": "a", "name": "Ana"}, {"userId": "b"}, {"userId": "me"}]},
        {"id": "2", "text": "Allá", "count": 0, "voters": [{"userId": "c"}, {"userId": "d"}, {"userId": "e"}]},
        "no es una opción"
    ],
    "myVotes": [1],
    "totalVoters": 6
})";

TEST(Encuesta, ReadsLenientlyWhereTheWireAllows) {
    const Encuesta e = Encuesta::fromMap(Json::parse(kPoll));
    EXPECT_EQ(e.question, u8("¿Dónde?"));
    EXPECT_FALSE(e.hideVoters);  // only the boolean true counts
    EXPECT_FALSE(e.closesAtMs);
    // The text entry in the list is skipped. This is an ASSERT because the lines below index into
    // the list.
    ASSERT_EQ(e.options.size(), 2);
    EXPECT_EQ(e.options[0].id, u8("1"));
    EXPECT_EQ(e.options[0].count, 3);        // no count: the voters listed
    EXPECT_EQ(e.options[1].count, 0);        // an explicit 0 stays
    EXPECT_EQ(e.myVotes, QStringList{"1"});  // numbers match ids in their text form
    EXPECT_EQ(e.totalVoters, 6);
    EXPECT_EQ(Encuesta::fromMap(e.toMap()), e);
}

struct MalaCase {
    const char* name;
    const char* map;
    friend void PrintTo(const MalaCase& c, std::ostream* os) { *os << c.name; }
};

class EncuestaMala : public ::testing::TestWithParam<MalaCase> {};

// Unlike hideVoters, which reads "true" as false, these fields throw when their kind is wrong,
// even deep inside one voter of one option. The value 1e300 is a valid JSON number but fails too,
// since it fits no 64-bit integer.
TEST_P(EncuestaMala, WrongKindFailsTheWholePoll) {
    EXPECT_THROW(Encuesta::fromMap(Json::parse(GetParam().map)), tolvan::ErrorDeLectura);
}

INSTANTIATE_TEST_SUITE_P(Cases, EncuestaMala,
                         ::testing::Values(MalaCase{"closesAtText", R"({"closesAtMs": "1700000000000"})"},
                                           MalaCase{"totalVotersBool", R"({"totalVoters": true})"},
                                           MalaCase{"optionsMap", R"({"options": {"id": 1}})"},
                                           MalaCase{"myVotesText", R"({"myVotes": "1"})"},
                                           MalaCase{"countText", R"({"options": [{"id": 1, "count": "3"}]})"},
                                           MalaCase{"votersText", R"({"options": [{"id": 1, "voters": "a"}]})"},
                                           MalaCase{"votedAtText",
                                                    R"({"options": [{"voters": [{"votedAtMs": "x"}]}]})"},
                                           MalaCase{"avatarNumber", R"({"options": [{"voters": [{"avatarUrl": 3}]}]})"},
                                           MalaCase{"hugeTotal", R"({"totalVoters": 1e300})"}),
                         [](const auto& info) { return std::string(info.param.name); });

// An explicit null and a missing key must give the same result: a default poll, not an error.
TEST(Encuesta, NullsAndEmptyMapReadAsDefaults) {
    const Encuesta e =
        Encuesta::fromMap(Json::parse(R"({"question": null, "options": null, "myVotes": null, "totalVoters": null})"));
    EXPECT_EQ(e, Encuesta{});
    EXPECT_EQ(Encuesta::fromMap(Json::object()), Encuesta{});
}

TEST(Encuesta, WriterKeyOrder) {
    Encuesta e;
    e.question = u8("q");
    // The two voters differ in what they lack. A missing avatar is written as null, while a
    // missing vote time drops its key altogether.
    e.options.append(
        {u8("o1"), u8("Uno"), 1, {{u8("u"), u8("U"), std::nullopt, 5}, {u8("v"), u8("V"), u8("x"), std::nullopt}}});
    EXPECT_EQ(
        e.toMap().dump(),
        R"({"question":"q","multiple":false,"hideVoters":false,"closesAtMs":null,"closed":false,)"
        R"("options":[{"id":"o1","text":"Uno","count":1,"voters":[{"userId":"u","name":"U","avatarUrl":null,"votedAtMs":5},)"
        R"({"userId":"v","name":"V","avatarUrl":"x"}]}],"myVotes":[],"totalVoters":0})");
}

// Each test gets its own freshly parsed poll and a clock at 7'000, so changing either does not
// leak into other tests.
class Voto : public ::testing::Test {
protected:
    tolvan::ManualClock clock{7'000};
    Encuesta poll = Encuesta::fromMap(Json::parse(kPoll));
    // Applies a selection as the user "me". The result is a new poll and the fixture's one stays
    // as it was, so a test sets up the poll's fields before calling this.
    Encuesta votar(const QStringList& sel) {
        return poll.conMiSeleccion(sel, u8("https://a/me.png"), u8("me"), u8("Yo"), clock);
    }
};

// The tap replaces the old choice, as the poll takes one answer. Option 1 goes from 3 to 2 and
// option 2 from 0 to 1, with the user appended last and stamped 7'000. The total stays at 6
// because the user had already been counted.
TEST_F(Voto, SingleChoiceMoveFromAToB) {
    const QStringList sel = poll.seleccionAlTocar(u8("2"));
    EXPECT_EQ(sel, QStringList{"2"});
    const Encuesta e = votar(sel);
    EXPECT_EQ(e.options[0].count, 2);
    EXPECT_EQ(e.options[0].voters.size(), 2);
    EXPECT_EQ(e.options[1].count, 1);
    EXPECT_EQ(e.options[1].voters.last(), (tolvan::VotoDeEncuesta{u8("me"), u8("Yo"), u8("https://a/me.png"), 7'000}));
    EXPECT_EQ(e.totalVoters, 6);
    EXPECT_EQ(e.myVotes, QStringList{"2"});
}

// Tapping the chosen option clears the selection. The user then stops counting as a voter, so 6
// becomes 5, while a total already at 0 stays there.
TEST_F(Voto, UnchoosingTheOnlyOptionLowersVotersNotBelowZero) {
    EXPECT_TRUE(poll.seleccionAlTocar(u8("1")).isEmpty());
    EXPECT_EQ(votar({}).totalVoters, 5);
    poll.totalVoters = 0;
    EXPECT_EQ(votar({}).totalVoters, 0);
}

// Clearing myVotes makes this a first vote, although "me" is still among the voters of option 1.
// The count therefore rises from 3 to 4 and the total from 6 to 7, but the voter list keeps 3
// entries. Adding a second option later leaves the total at 7, since it counts people and not
// votes.
TEST_F(Voto, FirstVoteAndSecondOptionOfMultiple) {
    poll.myVotes.clear();
    poll.multiple = true;
    const Encuesta primero = votar({u8("1")});
    EXPECT_EQ(primero.totalVoters, 7);
    EXPECT_EQ(primero.options[0].count, 4);
    EXPECT_EQ(primero.options[0].voters.size(), 3);  // the user's old entry replaced, not doubled
    EXPECT_EQ(primero.seleccionAlTocar(u8("2")), (QStringList{"1", "2"}));
    const Encuesta segundo =
        primero.conMiSeleccion({u8("1"), u8("2"), u8("zz")}, std::nullopt, u8("me"), u8("Yo"), clock);
    EXPECT_EQ(segundo.totalVoters, 7);
    EXPECT_EQ(segundo.myVotes, (QStringList{"1", "2"}));  // unknown ids dropped
}

// At 7'000 a poll closing at 7'001 is open, and one millisecond later it is closed. With no
// closing time, the closed flag alone decides.
TEST_F(Voto, ClosingTimeIsInclusive) {
    poll.closesAtMs = 7'001;
    EXPECT_FALSE(poll.cerrada(clock));
    clock.advance(1);
    EXPECT_TRUE(poll.cerrada(clock));
    poll.closesAtMs.reset();
    EXPECT_FALSE(poll.cerrada(clock));
    poll.closed = true;
    EXPECT_TRUE(poll.cerrada(clock));
}

// One of three is 33.3 and gives 33, two of three is 66.7 and gives 67. Five of three would be
// 167, so it is capped at 100, and a total of 0 gives 0 instead of dividing by it.
TEST(Porcentaje, RoundsHalfAwayAndCaps) {
    Encuesta e;
    e.totalVoters = 3;
    const auto con = [](int64_t n) { return tolvan::OpcionDeEncuesta{u8("x"), u8("x"), n, {}}; };
    EXPECT_EQ(e.porcentaje(con(1)), 33);
    EXPECT_EQ(e.porcentaje(con(2)), 67);
    EXPECT_EQ(e.porcentaje(con(5)), 100);
    e.totalVoters = 2;
    EXPECT_EQ(e.porcentaje(con(1)), 50);
    e.totalVoters = 8;
    EXPECT_EQ(e.porcentaje(con(1)), 13);  // 12.5 rounds up
    e.totalVoters = 0;
    EXPECT_EQ(e.porcentaje(con(1)), 0);
}

// Blank options are dropped before validation, so they do not count towards the minimum of two.
// The pairs below probe both sides of the limits: 255 characters for the question, 12 options and
// 100 characters per option.
TEST(NuevaEncuesta, TrimsAndValidates) {
    const NuevaEncuesta n(u8("  ¿Qué? "), {u8(" a "), u8("   "), u8("b")}, false, true);
    EXPECT_EQ(n.question(), u8("¿Qué?"));
    EXPECT_EQ(n.options(), (QStringList{"a", "b"}));
    EXPECT_TRUE(n.valida());
    EXPECT_EQ(n.aPayload().dump(), R"({"question":"¿Qué?","options":["a","b"],"multiple":false,"hideVoters":true})");

    const QStringList dos{u8("a"), u8("b")};
    EXPECT_TRUE(NuevaEncuesta(QString(255, QLatin1Char('q')), dos, false, false).valida());
    EXPECT_FALSE(NuevaEncuesta(QString(256, QLatin1Char('q')), dos, false, false).valida());
    EXPECT_FALSE(NuevaEncuesta(u8("  "), dos, false, false).valida());
    EXPECT_FALSE(NuevaEncuesta(u8("q"), {u8("a"), u8("  ")}, false, false).valida());
    QStringList trece;
    for (int i = 0; i < 13; ++i) trece.append(QString::number(i));
    EXPECT_FALSE(NuevaEncuesta(u8("q"), trece, false, false).valida());
    trece.removeLast();
    EXPECT_TRUE(NuevaEncuesta(u8("q"), trece, false, false).valida());
    EXPECT_FALSE(NuevaEncuesta(u8("q"), {u8("a"), QString(101, QLatin1Char('o'))}, false, false).valida());
    EXPECT_TRUE(NuevaEncuesta(u8("q"), {u8("a"), QString(100, QLatin1Char('o'))}, false, false).valida());
}

// A local poll has no server ids, so its options get "local-" plus their zero-based position.
// Rebuilding from it must keep the options and the closing time to the millisecond.
TEST(NuevaEncuesta, LocalCopyAndRebuild) {
    const QDateTime cierra = QDateTime::fromMSecsSinceEpoch(1'800'000'000'000);
    const NuevaEncuesta n(u8("q"), {u8("a"), u8("b"), u8("c")}, true, false, cierra);
    EXPECT_EQ(n.aPayload()["closesAtMs"], 1'800'000'000'000);
    const Encuesta local = n.comoEncuestaLocal();
    ASSERT_EQ(local.options.size(), 3);
    EXPECT_EQ(local.options[2].id, u8("local-2"));
    EXPECT_EQ(local.options[2].count, 0);
    EXPECT_EQ(local.closesAtMs, 1'800'000'000'000);
    EXPECT_TRUE(local.multiple);
    EXPECT_EQ(local.totalVoters, 0);
    const NuevaEncuesta otra = NuevaEncuesta::desde(local);
    EXPECT_EQ(otra.options(), n.options());
    EXPECT_EQ(otra.cierra()->toMSecsSinceEpoch(), 1'800'000'000'000);
    // The question goes in untrimmed, hence the two spaces after the colon.
    EXPECT_EQ(tolvan::vistaPreviaDeEncuesta(u8(" q ")), u8("📊 Encuesta:  q "));
}

}  // namespace
