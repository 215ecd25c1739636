// The per-chat synchronisation marks: the history flag, the cursor and the contiguous start.

#include "local/raw_sqlite.h"
#include "local/store_fixture.h"

#include <gtest/gtest.h>

namespace tolvan::test {
namespace {

using Ms = std::optional<int64_t>;

// ---- cursorDeSync -------------------------------------------------------------------------

struct CursorCase {
    const char* name;
    // Cases with 0 or below show that such a value is treated like a missing one.
    std::optional<int64_t> storedCursor;                                   // nothing: no settings row
    std::vector<std::pair<int64_t, std::optional<std::string>>> messages;  // time, status
    Ms expected;
};

// GoogleTest finds this overload by argument lookup and prints the case name in failure messages
// instead of the raw bytes of the struct.
void PrintTo(const CursorCase& c, std::ostream* os) { *os << c.name; }

class CursorTest : public SqliteStoreTest, public ::testing::WithParamInterface<CursorCase> {};

TEST_P(CursorTest, ComesFromTheStoredCursorOrTheConfirmedMessages) {
    const CursorCase& c = GetParam();
    open();
    JsonList batch;
    int n = 0;
    for (const auto& [time, status] : c.messages) {
        // The running number gives each message its own id, so no upsert in the batch replaces an
        // earlier one.
        batch.push_back(message("m" + std::to_string(n++), time, status));
    }
    run(store().upsertMessages("c", batch));
    // Messages of another chat never count.
    run(store().upsertMessages("otro", {message("x", 1)}));
    if (c.storedCursor) {
        // Written by raw SQL so that the exact value lands in the row. The store's own methods
        // would not keep -5: on a new row avanzarCursorDeSync stores 0 for it.
        RawSqlite raw(dbPath());
        raw.exec("INSERT INTO chat_prefs (chat_id, sync_cursor) VALUES ('c', " + std::to_string(*c.storedCursor) + ")");
    }
    // A stored cursor above 0 is returned as it is. Otherwise the result is one millisecond before
    // the oldest of the newest fifty confirmed messages, or nothing when there are none.
    EXPECT_EQ(run(store().cursorDeSync("c")), c.expected);
}

// Gives count confirmed messages one millisecond apart, starting at from. With 1000 and 80 the
// times run from 1000 to 1079; the newest fifty start at 1030, hence the expected 1029.
std::vector<std::pair<int64_t, std::optional<std::string>>> confirmedRange(int64_t from, int count) {
    std::vector<std::pair<int64_t, std::optional<std::string>>> out;
    for (int i = 0; i < count; ++i) out.emplace_back(from + i, "sent");
    return out;
}

// A message without a status counts as confirmed, as do "sent" and "read"; "pending" and "failed"
// do not. In UnsentMessagesNeverMoveIt the pending message at 500 is older but skipped, so 1000
// gives 999. A time of 0 means no time and is left out as well.
const CursorCase kCursorCases[] = {
    {"StoredCursorWins", 5000, {{1000, std::nullopt}}, Ms(5000)},
    {"StoredZeroFallsBackToMessages", 0, {{1000, std::nullopt}, {2000, std::nullopt}}, Ms(999)},
    {"NegativeFallsBackToMessages", -5, {{1000, "sent"}}, Ms(999)},
    {"NoRowUsesMessages", std::nullopt, {{1000, "read"}, {2000, std::nullopt}}, Ms(999)},
    {"OnlyUnsentMessages", std::nullopt, {{1000, "pending"}, {2000, "failed"}}, std::nullopt},
    {"UnsentMessagesNeverMoveIt", std::nullopt, {{500, "pending"}, {1000, "sent"}, {2000, "failed"}}, Ms(999)},
    {"TimelessMessagesDoNotCount", std::nullopt, {{0, "sent"}, {3000, "sent"}}, Ms(2999)},
    {"NoMessages", std::nullopt, {}, std::nullopt},
    {"OnlyTheNewestFifty", std::nullopt, confirmedRange(1000, 80), Ms(1029)},
};

INSTANTIATE_TEST_SUITE_P(Cases, CursorTest, ::testing::ValuesIn(kCursorCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SqliteStoreTest, CursorSkipsUnsentMessagesWhenPickingTheNewestFifty) {
    open();
    // 50 pending messages are newer than the confirmed ones: they are not part of the 50.
    JsonList batch;
    // Times 5000 to 5049, exactly enough to fill the limit of fifty if the status were checked
    // only after the limit was applied; no confirmed message would then be left.
    for (int i = 0; i < 50; ++i) batch.push_back(message("p" + std::to_string(i), 5000 + i, "pending"));
    for (int i = 0; i < 60; ++i) batch.push_back(message("s" + std::to_string(i), 1000 + i));
    run(store().upsertMessages("c", batch));
    // The confirmed times are 1000 to 1059. The newest fifty start at 1010, and one less is 1009.
    EXPECT_EQ(run(store().cursorDeSync("c")), Ms(1009));
}

// ---- Moving the marks ---------------------------------------------------------------------

enum class Step { Avanzar, Retroceder, Bajar };

struct MarksCase {
    const char* name;
    std::vector<std::pair<Step, int64_t>> steps;
    Ms storedCursor;  // sync_cursor as stored (NULL: nothing)
    Ms inicio;        // inicioContiguo
};

// Names the case in failure messages, as for CursorCase.
void PrintTo(const MarksCase& c, std::ostream* os) { *os << c.name; }

class MarksTest : public SqliteStoreTest, public ::testing::WithParamInterface<MarksCase> {};

TEST_P(MarksTest, MoveOnlyInTheirDirection) {
    open();
    // The steps run in order on the same chat, each one finished before the next starts, so later
    // steps see the marks left by earlier ones.
    for (const auto& [step, ms] : GetParam().steps) {
        switch (step) {
            case Step::Avanzar:
                run(store().avanzarCursorDeSync("c", ms));
                break;
            case Step::Retroceder:
                run(store().retrocederCursorDeSync("c", ms));
                break;
            case Step::Bajar:
                run(store().bajarInicioContiguo("c", ms));
                break;
        }
    }
    // The column is read directly because cursorDeSync falls back to the messages when the stored
    // value is missing or 0, which would hide what was really written.
    RawSqlite raw(dbPath());
    const auto cursor = raw.text("SELECT sync_cursor FROM chat_prefs WHERE chat_id = 'c'");
    EXPECT_EQ(cursor ? Ms(std::stoll(*cursor)) : Ms(), GetParam().storedCursor);
    EXPECT_EQ(run(store().inicioContiguo("c")), GetParam().inicio);
    // Whatever the number and kind of steps, they share one settings row: the first creates it and
    // the others update it.
    EXPECT_EQ(raw.integer("SELECT COUNT(*) FROM chat_prefs"), 1);
}

// Advancing keeps the larger value and going back keeps the smaller, with NULL or 0 taken as
// unknown when going back: after Avanzar 0, Retroceder 500 stores 500 although it is higher.
// Advancing takes a missing value as 0, so -5 on a new row stores 0. For the contiguous start 0 is
// a real value, and lowering 700 to 0 keeps 0.
const MarksCase kMarksCases[] = {
    {"AdvanceNeverLowers", {{Step::Avanzar, 900}, {Step::Avanzar, 500}}, Ms(900), std::nullopt},
    {"AdvanceRaises", {{Step::Avanzar, 500}, {Step::Avanzar, 900}}, Ms(900), std::nullopt},
    {"AdvanceNewRowCountsNullAsZero", {{Step::Avanzar, -5}}, Ms(0), std::nullopt},
    {"BackLowers", {{Step::Avanzar, 900}, {Step::Retroceder, 500}}, Ms(500), std::nullopt},
    {"BackNeverRaises", {{Step::Avanzar, 300}, {Step::Retroceder, 500}}, Ms(300), std::nullopt},
    {"BackOnNewRowSets", {{Step::Retroceder, 500}}, Ms(500), std::nullopt},
    {"BackReplacesAnUnknownCursor", {{Step::Bajar, 10}, {Step::Retroceder, 500}}, Ms(500), Ms(10)},
    {"BackReplacesAZeroCursor", {{Step::Avanzar, 0}, {Step::Retroceder, 500}}, Ms(500), std::nullopt},
    {"LowerStartOnNewRowSets", {{Step::Bajar, 700}}, std::nullopt, Ms(700)},
    {"LowerStartNeverRaises", {{Step::Bajar, 700}, {Step::Bajar, 900}}, std::nullopt, Ms(700)},
    {"LowerStartLowers", {{Step::Bajar, 700}, {Step::Bajar, 0}}, std::nullopt, Ms(0)},
    {"LowerStartOnRowWithCursor", {{Step::Avanzar, 900}, {Step::Bajar, 700}}, Ms(900), Ms(700)},
};

INSTANTIATE_TEST_SUITE_P(Sequences, MarksTest, ::testing::ValuesIn(kMarksCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Every setter works on the same row, so each must touch its own column only. The wallpaper goes
// first and the flag is set again last, which would expose a setter that replaces the whole row.
TEST_F(SqliteStoreTest, MarksOfOneChatLeaveTheOtherColumnsAlone) {
    open();
    run(store().setWallpaper("c", Json{{"color", "#fff"}}));
    run(store().markHistorySynced("c"));
    run(store().avanzarCursorDeSync("c", 900));
    run(store().bajarInicioContiguo("c", 100));
    run(store().retrocederCursorDeSync("c", 800));
    run(store().markHistorySynced("c"));

    EXPECT_TRUE(run(store().isHistorySynced("c")));
    // Advanced to 900 and then taken back to 800.
    EXPECT_EQ(run(store().cursorDeSync("c")), Ms(800));
    EXPECT_EQ(run(store().inicioContiguo("c")), Ms(100));
    EXPECT_EQ(run(store().loadAllWallpapers())["c"], (Json{{"color", "#fff"}}));
    EXPECT_FALSE(run(store().isHistorySynced("otro")));
    EXPECT_EQ(run(store().inicioContiguo("otro")), std::nullopt);
}

TEST_F(SqliteStoreTest, HistoryFlagNeedsTheRowWithOne) {
    open();
    EXPECT_FALSE(run(store().isHistorySynced("c")));
    run(store().avanzarCursorDeSync("c", 5));  // a row whose flag keeps its default
    // The row alone is not enough: creating it through the cursor leaves the flag unset.
    EXPECT_FALSE(run(store().isHistorySynced("c")));
    run(store().markHistorySynced("c"));
    EXPECT_TRUE(run(store().isHistorySynced("c")));
}

}  // namespace
}  // namespace tolvan::test
