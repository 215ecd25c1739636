/*
 * Pins how the reactions of a message are built from wire groups, put in order and summed, and how
 * the wire list itself is edited. desde() is the reading side: it merges the listed people, the id
 * list, the member directory and the user's own reaction into groups. conMiToque() and sinLasDe()
 * work on the JSON instead and return a new list, for a tap and for removing people. A group's
 * count can exceed the people it lists, and sinNombre() is that difference. The tap tests use a
 * manual clock, so the times written are known.
 */
#include "features/workspace/domain/models/reacciones_de_mensaje.h"

#include "core/clock.h"
#include "message_test_util.h"

#include <nlohmann/json.hpp>

#include <limits>

using tolvan::Json;
using tolvan::ReaccionesDeMensaje;
using tolvan::test::u8;

namespace {

// Keeps the order of grupos(), so comparing the result checks sorting and dropped groups at once.
QStringList emojisDe(const ReaccionesDeMensaje& r) {
    QStringList out;
    for (const auto& g : r.grupos()) out.append(g.emoji);
    return out;
}

TEST(ReaccionesDesde, CountIsRaisedToPeopleListedAndEmptyMapsTakeNoPlace) {
    // A keeps its count of 5 with two people listed, and B is raised from 0 to 2 because it lists
    // two. C has neither count nor people and is dropped, as are the entries with an empty or
    // missing emoji and the one that is not a map. The total is 5 + 2 + 1 = 8.
    const Json maps = Json::parse(R"([
        {"emoji": "A", "count": 5, "users": [{"userId": "u1", "name": " Ana "}, {"userId": "u2"}]},
        {"emoji": "B", "count": 0, "users": [{"userId": "u3"}, {"userId": "u4"}]},
        {"emoji": "C"},
        {"emoji": "", "count": 9},
        {"count": 9},
        "texto",
        {"emoji": "D", "count": 1}
    ])");
    const auto r = ReaccionesDeMensaje::desde(maps, std::nullopt);
    ASSERT_EQ(emojisDe(r), (QStringList{"A", "B", "D"}));
    EXPECT_EQ(r.grupos()[0].count, 5);
    EXPECT_EQ(r.grupos()[0].sinNombre(), 3);
    // Names are trimmed on reading: " Ana " comes out without its spaces.
    EXPECT_EQ(r.grupos()[0].personas[0].name, u8("Ana"));
    EXPECT_EQ(r.grupos()[1].count, 2);
    EXPECT_EQ(r.grupos()[1].sinNombre(), 0);
    EXPECT_EQ(r.grupos()[2].orden, 2);  // C was dropped and took no position
    EXPECT_EQ(r.total(), 8);
    EXPECT_EQ(r.sinNombre(), 4);  // A lists 2 of 5, D lists none of 1
    EXPECT_EQ(r.sinNombre(u8("A")), 3);
    EXPECT_EQ(r.descripcion(), u8("8 reacciones: A 5, B 2, D 1"));
}

TEST(ReaccionesDesde, IdsAreListedOnceFirstEntryWinsAndDirectoryFills) {
    // u1 appears twice and the first entry wins, even though the second has the earlier time.
    // userIds then adds u3 alone: u1 and u2 are already there, and the number 4 and the empty text
    // are skipped. Three people raise the count from 2 to 3.
    const Json maps = Json::parse(R"([
        {"emoji": "A", "count": 2,
         "users": [{"userId": "u1", "name": "Uno", "atMs": 20}, {"userId": "u1", "name": "Otro", "atMs": 5},
                   {"userId": "u2", "name": null}],
         "userIds": ["u1", "u2", "u3", 4, ""]}
    ])");
    // The directory fills gaps: u2 has a null name and u3 comes from the id list with no name at
    // all.
    tolvan::DirectorioDeMiembros dir;
    dir.insert(u8("u2"), {u8("https://x/u2.png"), u8("Dos")});
    dir.insert(u8("u3"), {std::nullopt, u8("Tres")});
    const auto r = ReaccionesDeMensaje::desde(maps, std::nullopt, u8("u3"), dir);
    ASSERT_EQ(r.grupos().size(), 1);
    const auto& p = r.grupos()[0].personas;
    ASSERT_EQ(p.size(), 3);
    EXPECT_EQ(p[0].name, u8("Uno"));
    EXPECT_EQ(p[0].atMs, 20);
    EXPECT_EQ(p[1].name, u8("Dos"));
    EXPECT_EQ(p[1].avatarUrl, u8("https://x/u2.png"));
    EXPECT_EQ(p[2].name, u8("Tres"));
    // Marked as own because its id equals the user id passed as the third argument.
    EXPECT_TRUE(p[2].esMio);
    EXPECT_EQ(r.grupos()[0].count, 3);
    EXPECT_EQ(r.miReaccion(), u8("A"));
    // Own entries first in the panel.
    EXPECT_EQ(r.personas().front().userId, u8("u3"));
}

TEST(ReaccionesDesde, PlaceholderForOwnReactionWithoutIdList) {
    // The group lists one person and says nothing of the user, whose reaction is known only from
    // the second argument. An own entry without an id is added for it. With two people listed
    // against a count of 3, the count does not grow.
    const Json maps = Json::parse(R"([{"emoji": "X", "count": 3, "users": [{"userId": "u9"}]}])");
    const auto r = ReaccionesDeMensaje::desde(maps, u8("X"));
    ASSERT_EQ(r.grupos().size(), 1);
    EXPECT_EQ(r.grupos()[0].count, 3);
    ASSERT_EQ(r.grupos()[0].personas.size(), 2);
    EXPECT_TRUE(r.grupos()[0].personas[1].esMio);
    EXPECT_FALSE(r.grupos()[0].personas[1].userId.has_value());
    EXPECT_EQ(r.miReaccion(), u8("X"));
    EXPECT_EQ(r.descripcion(), u8("3 reacciones: X 3. Reaccionaste con X"));

    // There is no group for Z, so the claimed reaction is ignored and no group is created for it.
    EXPECT_FALSE(ReaccionesDeMensaje::desde(maps, u8("Z")).miReaccion().has_value());
}

TEST(ReaccionesDesde, UserInTwoGroupsTakesTheLaterInWireOrder) {
    // B sorts first because of its count, so taking the last sorted group would give A. The answer
    // must follow the wire, where B comes later.
    const Json maps = Json::parse(R"([
        {"emoji": "A", "count": 1, "userIds": ["me"]},
        {"emoji": "B", "count": 5, "userIds": ["me"]}
    ])");
    EXPECT_EQ(ReaccionesDeMensaje::desde(maps, std::nullopt, u8("me")).miReaccion(), u8("B"));
}

TEST(ReaccionesDesde, PeopleByTimeUnlessOneHasNone) {
    // b and c share time 10 and keep their wire order, ahead of a at 30. With no firstAtMs on the
    // group, the earliest time of its people, 10, is used.
    const Json timed = Json::parse(R"([{"emoji": "A", "users": [
        {"userId": "a", "atMs": 30}, {"userId": "b", "atMs": 10}, {"userId": "c", "atMs": 10}]}])");
    const auto r = ReaccionesDeMensaje::desde(timed, std::nullopt);
    QStringList ids;
    for (const auto& p : r.grupos()[0].personas) ids.append(*p.userId);
    EXPECT_EQ(ids, (QStringList{"b", "c", "a"}));
    EXPECT_EQ(r.grupos()[0].firstAtMs, 10);

    // One person without a time turns sorting off for the whole group, so a stays first although c
    // is earlier.
    const Json mixed = Json::parse(R"([{"emoji": "A", "users": [
        {"userId": "a", "atMs": 30}, {"userId": "b"}, {"userId": "c", "atMs": 10}]}])");
    ids.clear();
    const auto sinOrden = ReaccionesDeMensaje::desde(mixed, std::nullopt);
    for (const auto& p : sinOrden.grupos()[0].personas) ids.append(*p.userId);
    EXPECT_EQ(ids, (QStringList{"a", "b", "c"}));
}

struct OrdenCase {
    const char* name;
    const char* maps;
    QStringList expected;
    // GoogleTest finds this through argument-dependent lookup and prints the case name instead of
    // the raw bytes of the struct.
    friend void PrintTo(const OrdenCase& c, std::ostream* os) { *os << c.name; }
};

class OrdenDeGrupos : public ::testing::TestWithParam<OrdenCase> {};

TEST_P(OrdenDeGrupos, ByCountThenOldestThenWire) {
    const auto& c = GetParam();
    EXPECT_EQ(emojisDe(ReaccionesDeMensaje::desde(Json::parse(c.maps), std::nullopt)), c.expected);
}

// The prefix makes the suite Cases/OrdenDeGrupos, which keeps it apart from the plain TEST of the
// same suite name below. In firstTimeFromPeople neither group has firstAtMs, so their people
// decide: 3 for B comes before 9 for A.
INSTANTIATE_TEST_SUITE_P(
    Cases, OrdenDeGrupos,
    ::testing::Values(OrdenCase{"higherCountFirst", R"([{"emoji":"A","count":1},{"emoji":"B","count":2}])", {"B", "A"}},
                      OrdenCase{"equalCountsNoTimesKeepWire",
                                R"([{"emoji":"A","count":2},{"emoji":"B","count":2},{"emoji":"C","count":2}])",
                                {"A", "B", "C"}},
                      OrdenCase{"olderFirstReactionFirst",
                                R"([{"emoji":"A","count":2,"firstAtMs":50},{"emoji":"B","count":2,"firstAtMs":10}])",
                                {"B", "A"}},
                      // Mixed timed and untimed groups: the timed ones by time, then the others in wire
                      // order. Comparing by time only when both have one would make A<B, B<C and C<A.
                      OrdenCase{"mixedTimesAreConsistent",
                                R"([{"emoji":"A","count":2,"firstAtMs":30},{"emoji":"B","count":2},
                      {"emoji":"C","count":2,"firstAtMs":10}])",
                                {"C", "A", "B"}},
                      OrdenCase{"firstTimeFromPeople",
                                R"([{"emoji":"A","count":1,"users":[{"userId":"x","atMs":9}]},
                      {"emoji":"B","count":1,"users":[{"userId":"y","atMs":3}]}])",
                                {"B", "A"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OrdenDeGrupos, ManyMixedGroupsComeOutInAConsistentOrder) {
    // Many equal-count groups, some with times: the order must not depend on how the
    // sort visits them, which only a strict weak ordering guarantees.
    Json maps = Json::array();
    // Counts alternate between 1 and 2, and every third group has a time. The times fall as i
    // grows, so among timed groups of equal count the order by time is the reverse of wire order,
    // and a sort that ignored time would be noticed.
    for (int i = 0; i < 40; ++i) {
        // nlohmann builds an object here because each inner list is a pair that starts with a
        // string.
        Json m = {{"emoji", "e" + std::to_string(i)}, {"count", 1 + i % 2}};
        if (i % 3 == 0) m["firstAtMs"] = 1000 - i;
        maps.push_back(m);
    }
    const auto reference = ReaccionesDeMensaje::desde(maps, std::nullopt);
    for (qsizetype k = 0; k < reference.grupos().size(); ++k) {
        const auto& g = reference.grupos()[k];
        if (k == 0) continue;
        // Comparing each group with its neighbour is enough: if every adjacent pair is in order,
        // the whole list is.
        const auto& prev = reference.grupos()[k - 1];
        ASSERT_GE(prev.count, g.count);
        if (prev.count == g.count && prev.firstAtMs && g.firstAtMs) {
            // Strict because the generated times are all different.
            EXPECT_LT(*prev.firstAtMs, *g.firstAtMs);
        }
        if (prev.count == g.count && !prev.firstAtMs && !g.firstAtMs) {
            EXPECT_LT(prev.orden, g.orden);
        }
        if (prev.count == g.count) {
            // Within one count, a group without a time must not come before one that has it.
            EXPECT_FALSE(!prev.firstAtMs && g.firstAtMs);
        }
    }
}

TEST(ReaccionesDesde, NoGroups) {
    const auto r = ReaccionesDeMensaje::desde(Json::array(), u8("X"));
    EXPECT_EQ(r.total(), 0);
    EXPECT_EQ(r.titulo(), u8("0 reacciones"));
    EXPECT_FALSE(r.isNotEmpty());
    // One reaction takes the singular title; zero takes the plural.
    EXPECT_EQ(ReaccionesDeMensaje::desde(Json::parse(R"([{"emoji":"A","count":1}])"), std::nullopt).titulo(),
              u8("1 reacción"));
}

class Toque : public ::testing::Test {
protected:
    // Starts at 1000 ms, the value that appears as atMs and firstAtMs in the expected lists.
    tolvan::ManualClock clock{1'000};
    // Fixes the name and avatar of the tapping user. previa is the reaction held before the tap:
    // tapping the same emoji takes it back, tapping another one moves it.
    Json tocar(const Json& maps, const char* emoji, std::optional<QString> id, std::optional<QString> previa) {
        return ReaccionesDeMensaje::conMiToque(maps, u8(emoji), u8("https://a/yo.png"), id, u8("Yo"), previa, clock);
    }
};

TEST_F(Toque, TappingPreviousReactionRemovesIt) {
    // X drops from 1 to 0 and its group disappears, while Y must come through unchanged.
    const Json maps = Json::parse(R"([{"emoji":"X","count":1,"userIds":["me"],"users":[{"userId":"me"}]},
                                      {"emoji":"Y","count":2,"userIds":["a","b"]}])");
    const Json before = maps;
    const Json out = tocar(maps, "X", u8("me"), u8("X"));
    EXPECT_EQ(maps, before);  // input untouched
    EXPECT_EQ(out, Json::parse(R"([{"emoji":"Y","count":2,"userIds":["a","b"]}])"));
}

TEST_F(Toque, MovingFromXToExistingY) {
    // X goes from 2 to 1 and Y from 1 to 2. X had no users list and gets none, whereas Y's list
    // gains the full entry. Y already existed, so no firstAtMs is written to it.
    const Json maps = Json::parse(R"([{"emoji":"X","count":2,"userIds":["me","a"]},
                                      {"emoji":"Y","count":1,"userIds":["b"],"users":[{"userId":"b"}]}])");
    const Json out = tocar(maps, "Y", u8("me"), u8("X"));
    EXPECT_EQ(out, Json::parse(R"([{"emoji":"X","count":1,"userIds":["a"]},
        {"emoji":"Y","count":2,"userIds":["b","me"],
         "users":[{"userId":"b"},{"userId":"me","name":"Yo","avatarUrl":"https://a/yo.png","atMs":1000}]}])"));
}

TEST_F(Toque, MovingFromXToNewY) {
    // The last person leaves X, so it goes away. Y is created with firstAtMs taken from the clock,
    // unlike a tap on an existing group.
    const Json maps = Json::parse(R"([{"emoji":"X","count":1,"userIds":["me"]}])");
    const Json out = tocar(maps, "Y", u8("me"), u8("X"));
    EXPECT_EQ(out, Json::parse(R"([{"emoji":"Y","count":1,"userIds":["me"],"firstAtMs":1000,
        "users":[{"userId":"me","name":"Yo","avatarUrl":"https://a/yo.png","atMs":1000}]}])"));
}

TEST_F(Toque, WithoutUserIdStillCounts) {
    // With no id there is nobody to list: the count rises, userIds stays empty and no users list
    // is written. The second tap passes no previous reaction either, so it adds one more instead
    // of undoing the first.
    const Json out = tocar(Json::array(), "Z", std::nullopt, std::nullopt);
    EXPECT_EQ(out, Json::parse(R"([{"emoji":"Z","count":1,"userIds":[],"firstAtMs":1000}])"));
    const Json again = tocar(out, "Z", std::nullopt, std::nullopt);
    EXPECT_EQ(again[0]["count"], 2);
}

TEST_F(Toque, HugeAndHostileCountsStayBounded) {
    const Json maps = Json::parse(R"([{"emoji":"X","count":1e300},{"emoji":"Y","count":"3","userIds":"nope"}])");
    const Json out = tocar(maps, "X", u8("me"), std::nullopt);
    ASSERT_EQ(out.size(), 1u);      // Y has no numeric count and is dropped
    EXPECT_EQ(out[0]["count"], 1);  // an unreadable count counts as none
    // The largest 64-bit count is capped at 2^30, so adding the tap cannot overflow.
    const Json big = Json::parse(R"([{"emoji":"X","count":9223372036854775807}])");
    EXPECT_EQ(tocar(big, "X", u8("me"), std::nullopt)[0]["count"], int64_t{1} << 30);
}

TEST(ReaccionesDesde, HugeCountsDoNotOverflowTheTotal) {
    // Adding the two largest 64-bit values would overflow, which is undefined for signed integers
    // in C++. The total stops at the maximum instead, and so does sinNombre(), since no group
    // lists people.
    const Json maps = Json::parse(R"([{"emoji":"A","count":9223372036854775807},
                                      {"emoji":"B","count":9223372036854775807}, {"emoji":"C","count":1e300}])");
    const auto r = ReaccionesDeMensaje::desde(maps, std::nullopt);
    EXPECT_EQ(r.grupos().size(), 2);  // 1e300 does not fit and reads as no count
    EXPECT_EQ(r.total(), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(r.sinNombre(), std::numeric_limits<int64_t>::max());
}

TEST_F(Toque, MapsTooDeepToCopyAreLeftOut) {
    // Each pass wraps the value in one more array, to reach a nesting of about a thousand levels.
    Json hondo = Json::array();
    for (int i = 0; i < 1000; ++i) hondo = Json::array({std::move(hondo)});
    const Json maps = Json::array({{{"emoji", "X"}, {"count", 1}, {"extra", hondo}}, {{"emoji", "Y"}, {"count", 1}}});
    // X is left out whole because of its deep extra value, while the tap on Y goes ahead and
    // raises it from 1 to 2.
    EXPECT_EQ(tocar(maps, "Y", u8("me"), std::nullopt), Json::parse(R"([{"emoji":"Y","count":2,"userIds":["me"]}])"));
    // Nobody matches this id, yet a list comes back: leaving out X already makes the result differ
    // from the input.
    const auto sin = ReaccionesDeMensaje::sinLasDe(maps, {u8("nadie")});
    ASSERT_TRUE(sin.has_value());
    EXPECT_EQ(*sin, Json::parse(R"([{"emoji":"Y","count":1}])"));
}

TEST(SinLasDe, SameListWhenNothingRemoved) {
    const Json maps = Json::parse(R"([{"emoji":"X","count":2,"userIds":["a","b"]}])");
    // nullopt means nothing changed, so the caller can go on using the list it has. That holds for
    // an empty set of ids and for an id nobody has.
    EXPECT_FALSE(ReaccionesDeMensaje::sinLasDe(maps, {}).has_value());
    EXPECT_FALSE(ReaccionesDeMensaje::sinLasDe(maps, {u8("zz")}).has_value());
}

TEST(SinLasDe, RemovesBlockedPeopleAndEmptyGroups) {
    // In X, a is in both userIds and users but is taken off once, so 3 becomes 2. Y had a alone
    // and no count, so nothing is left of it. Z does not mention a and stays the same.
    const Json maps = Json::parse(R"([
        {"emoji":"X","count":3,"userIds":["a","b"],"users":[{"userId":"a"},{"userId":"c"}]},
        {"emoji":"Y","userIds":["a"]},
        {"emoji":"Z","count":1,"userIds":["c"]}])");
    const auto out = ReaccionesDeMensaje::sinLasDe(maps, {u8("a")});
    ASSERT_TRUE(out.has_value());
    EXPECT_EQ(*out, Json::parse(R"([
        {"emoji":"X","count":2,"userIds":["b"],"users":[{"userId":"c"}]},
        {"emoji":"Z","count":1,"userIds":["c"]}])"));
}

}  // namespace
