// Reads and writes of the SQLite cache: chats, contacts, messages and wallpapers, on real
// database files.

#include "local/raw_sqlite.h"
#include "local/store_fixture.h"

#include <gtest/gtest.h>

namespace tolvan::test {
namespace {

// ---- Chats --------------------------------------------------------------------------------

struct ChatRowCase {
    const char* name;
    // Parsed for the write and also the source of the expected map, so the columns and the stored
    // map are checked against the same input.
    const char* map;  // JSON of the chat map
    const char* id;
    int64_t isGroup;
    // 0 when the map has no usable number for the time.
    int64_t lastMessageAt;
};

void PrintTo(const ChatRowCase& c, std::ostream* os) { *os << c.name; }

class ChatRowTest : public SqliteStoreTest, public ::testing::WithParamInterface<ChatRowCase> {};

// Checks both halves of a chat row: the columns used for lookups, read by raw SQL, and the stored
// map, read back through loadChats.
TEST_P(ChatRowTest, StoresTheLookupColumnsAndTheMapWithoutMessages) {
    const ChatRowCase& c = GetParam();
    open();
    Json map = parseJson(c.map);
    run(store().upsertChat(map));

    RawSqlite raw(dbPath());
    EXPECT_EQ(raw.integer("SELECT COUNT(*) FROM chats"), 1);
    EXPECT_EQ(raw.text("SELECT id FROM chats"), std::string(c.id));
    EXPECT_EQ(raw.integer("SELECT is_group FROM chats"), c.isGroup);
    EXPECT_EQ(raw.integer("SELECT last_message_at FROM chats"), c.lastMessageAt);

    Json expected = map;
    // Messages have their own table, so the chat's map is stored without this key. Erasing a
    // missing key does nothing, so the cases without messages pass through here too.
    expected.erase("messages");
    const JsonList loaded = run(store().loadChats());
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded[0], expected);
    // The encoded text also shows the order of the keys, which the stored map must keep once
    // "messages" is taken out of the middle.
    EXPECT_EQ(encodeJson(loaded[0]), encodeJson(expected)) << "key order must survive";
}

// Real times lose their fraction without rounding: 1700000000999.9 gives 1700000000999. Values of
// the wrong type are not converted: the text "123" gives time 0, and isGroup counts only as a
// boolean, so both 1 and "true" give 0. The id is the exception, as 42 becomes the text "42" in
// its column while the loaded map still holds the number.
INSTANTIATE_TEST_SUITE_P(
    Rows, ChatRowTest,
    ::testing::Values(
        ChatRowCase{"Plain", R"({"id":"c1","isGroup":false,"lastMessageAtMs":1700000000123})", "c1", 0, 1700000000123},
        ChatRowCase{"GroupWithMessages",
                    R"({"id":"g","messages":[{"id":"m1"}],"isGroup":true,"lastMessageAtMs":5,"z":1})", "g", 1, 5},
        ChatRowCase{"RealTimeIsTruncated", R"({"id":"c","lastMessageAtMs":1.7e12})", "c", 0, 1700000000000},
        ChatRowCase{"FractionTruncated", R"({"id":"c","lastMessageAtMs":1700000000999.9})", "c", 0, 1700000000999},
        ChatRowCase{"NumericIdAsText", R"({"id":42,"isGroup":1})", "42", 0, 0},
        ChatRowCase{"NoIdStoredUnderEmptyId", R"({"title":"sin id"})", "", 0, 0},
        ChatRowCase{"TimeAsTextCountsAsAbsent", R"({"id":"c","lastMessageAtMs":"123"})", "c", 0, 0},
        ChatRowCase{"GroupFlagOnlyFromBoolean", R"({"id":"c","isGroup":"true"})", "c", 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SqliteStoreTest, ChatsComeBackMostRecentFirstAndUpsertReplacesTheRow) {
    open();
    run(store().upsertChats({chat("a", 100), chat("b", 300), chat("c", 200)}));
    // The times are 300, 200 and 100, so the order comes from lastMessageAtMs and not from the
    // order of writing or the ids.
    EXPECT_EQ(ids(run(store().loadChats())), (std::vector<std::string>{"b", "c", "a"}));

    // Replacing a row replaces the whole map, not a merge of keys.
    run(store().upsertChat(Json{{"id", "a"}, {"lastMessageAtMs", 400}}));
    const JsonList loaded = run(store().loadChats());
    // With its new time of 400, "a" moves from last to first.
    EXPECT_EQ(ids(loaded), (std::vector<std::string>{"a", "b", "c"}));
    // The first version of "a" had a title; the replacement did not carry one, so none may be left
    // over.
    EXPECT_FALSE(loaded[0].contains("title"));

    // An empty batch is fine.
    run(store().upsertChats({}));
    EXPECT_EQ(run(store().loadChats()).size(), 3u);
}

TEST_F(SqliteStoreTest, ValuesThatAreNotMapsAreNotWrittenAsChats) {
    open();
    // Values that are not maps are dropped without an error, and the valid chat in the same batch
    // is still written.
    run(store().upsertChats({chat("a", 1), Json("texto"), Json::array({1, 2}), Json()}));
    run(store().upsertChat(Json(42)));
    EXPECT_EQ(ids(run(store().loadChats())), (std::vector<std::string>{"a"}));
}

TEST_F(SqliteStoreTest, ReturnedMapsAreIndependentOfTheCache) {
    open();
    Json c = chat("a", 1);
    run(store().upsertChat(c));
    JsonList first = run(store().loadChats());
    // Changes only the caller's copy. The next loadChats must still give the title that was
    // written.
    first[0]["title"] = "cambiado";
    EXPECT_EQ(run(store().loadChats())[0]["title"], "Chat a");
}

TEST_F(SqliteStoreTest, RemoveChatTakesItsMessagesAndSettingsOnly) {
    open();
    run(store().upsertChats({chat("a", 1), chat("b", 2)}));
    run(store().upsertMessages("a", {message("a1", 10), message("a2", 20)}));
    run(store().upsertMessages("b", {message("b1", 10)}));
    run(store().markHistorySynced("a"));
    run(store().markHistorySynced("b"));
    // The "*" entry holds the wallpaper for all chats and belongs to none, so removing a chat must
    // leave it in place.
    run(store().setWallpaper("*", Json{{"color", "#fff"}}));

    run(store().removeChat("a"));

    EXPECT_EQ(ids(run(store().loadChats())), (std::vector<std::string>{"b"}));
    EXPECT_TRUE(run(store().loadMessages("a", 100)).empty());
    EXPECT_EQ(ids(run(store().loadMessages("b", 100))), (std::vector<std::string>{"b1"}));
    // The flag lived in the settings row of "a", which went with the chat; without a row the
    // answer is false.
    EXPECT_FALSE(run(store().isHistorySynced("a")));
    EXPECT_TRUE(run(store().isHistorySynced("b")));
    EXPECT_EQ(run(store().loadAllWallpapers()).count("*"), 1u);
}

// ---- Contacts -----------------------------------------------------------------------------

TEST_F(SqliteStoreTest, ContactsWithoutAnIdAreSkippedAndOthersKeepTableOrder) {
    open();
    // Of the six contacts, three are skipped: the id is missing, empty or null. A number is a
    // usable id, so 7 is stored.
    run(store().upsertContacts({Json{{"id", "u2"}, {"name", "Ana"}}, Json{{"name", "sin id"}},
                                Json{{"id", ""}, {"name", "id vacío"}}, Json{{"id", nullptr}, {"name", "id nulo"}},
                                Json{{"id", 7}, {"name", "numérico"}}, Json{{"id", "u1"}, {"name", "Beto"}}}));
    const JsonList contacts = run(store().loadContacts());
    ASSERT_EQ(contacts.size(), 3u);
    EXPECT_EQ(contacts[0]["name"], "Ana");
    // The column holds the text "7", but the map comes back with the number it was written with.
    EXPECT_EQ(contacts[1]["id"], 7);
    EXPECT_EQ(contacts[2]["name"], "Beto");

    RawSqlite raw(dbPath());
    // Ordering by rowid shows the table's own order, here that of insertion, which loadContacts is
    // expected to follow rather than sorting by id or name.
    EXPECT_EQ(raw.column("SELECT id FROM contacts ORDER BY rowid"),
              (std::vector<std::optional<std::string>>{"u2", "7", "u1"}));

    // Writing a known id again updates its row, so the count stays at 3 and the stored map has the
    // new name.
    run(store().upsertContacts({Json{{"id", "u2"}, {"name", "Ana María"}}}));
    EXPECT_EQ(raw.integer("SELECT COUNT(*) FROM contacts"), 3);
    EXPECT_EQ(raw.text("SELECT json_extract(data, '$.name') FROM contacts WHERE id = 'u2'"), std::string("Ana María"));
}

// ---- Messages -----------------------------------------------------------------------------

TEST_F(SqliteStoreTest, LoadMessagesGivesTheNewestPageOldestFirst) {
    open();
    JsonList batch;
    // Written in scrambled order so that the result's order comes from the times.
    for (int i = 0; i < 150; ++i) {
        // 37 and 150 have no common factor, so this visits each number from 0 to 149 exactly once:
        // 0, 37, 74, 111, 148, 35 and so on.
        const int n = (i * 37) % 150;
        batch.push_back(message("m" + std::to_string(n), 1000 + n));
    }
    run(store().upsertMessages("c", batch));

    const JsonList page = run(store().loadMessages("c", 100));
    ASSERT_EQ(page.size(), 100u);
    for (size_t i = 0; i < page.size(); ++i) {
        // The times are 1000 to 1149. The newest hundred start at 1050, and within the page they
        // rise by one.
        EXPECT_EQ(page[i]["createdAtMs"], 1050 + static_cast<int64_t>(i));
    }
    // A limit above the number of messages gives all of them, and a limit of 0 gives none.
    EXPECT_EQ(run(store().loadMessages("c", 500)).size(), 150u);
    EXPECT_TRUE(run(store().loadMessages("c", 0)).empty());
    EXPECT_TRUE(run(store().loadMessages("otro", 100)).empty());
}

TEST_F(SqliteStoreTest, LoadMessagesBeforeSkipsTimelessMessagesAndRespectsTheBound) {
    open();
    // Two messages have no usable time: one carries 0 and the other lacks the key altogether.
    run(store().upsertMessages("c", {message("sin-hora", 0), Json{{"id", "sin-clave"}}, message("m1", 100),
                                     message("m2", 200), message("m3", 300), message("m4", 400), message("m5", 500)}));
    // The bound is exclusive, so m4 at 400 is left out, and the two timeless messages do not count
    // as older than it.
    EXPECT_EQ(ids(run(store().loadMessagesBefore("c", 400, 10))), (std::vector<std::string>{"m1", "m2", "m3"}));
    // A short page takes the messages nearest to the bound and then puts them oldest first: m2 and
    // m3, not m1 and m2.
    EXPECT_EQ(ids(run(store().loadMessagesBefore("c", 400, 2))), (std::vector<std::string>{"m2", "m3"}));
    EXPECT_TRUE(run(store().loadMessagesBefore("c", 100, 10)).empty());
    // Timeless messages still come with the newest page.
    EXPECT_EQ(run(store().loadMessages("c", 10)).size(), 7u);
}

TEST_F(SqliteStoreTest, MessagesWithoutAnIdAreNotStored) {
    open();
    // An id is required both in a batch and in a single write. The ones without it are skipped
    // without an error, and the valid message beside them is kept.
    run(store().upsertMessages("c", {Json{{"text", "a"}}, Json{{"id", ""}}, message("ok", 1)}));
    run(store().upsertMessage("c", Json{{"text", "b"}, {"createdAtMs", 5}}));
    RawSqlite raw(dbPath());
    EXPECT_EQ(raw.column("SELECT id FROM messages"), (std::vector<std::optional<std::string>>{"ok"}));
}

TEST_F(SqliteStoreTest, UpsertMessageReplacesTheWholeRowAndKeepsLocalKeys) {
    open();
    Json pending = message("tmp-1", 10, "pending");
    // A key that exists only on this device. It is stored with the message, and must be gone after
    // the second write because the failed copy does not have it.
    pending["uploadProgress"] = 0.5;
    run(store().upsertMessage("c", pending));
    Json failed = message("tmp-1", 10, "failed");
    failed["falloCodigo"] = "sin_confirmar";
    run(store().upsertMessage("c", failed));
    const JsonList page = run(store().loadMessages("c", 10));
    ASSERT_EQ(page.size(), 1u);
    EXPECT_EQ(page[0], failed);
}

TEST_F(SqliteStoreTest, AMessageIdStoredUnderAnotherChatMovesThere) {
    open();
    run(store().upsertMessages("a", {message("m", 1)}));
    // Message ids are unique across all chats, so the second write replaces the row and its chat
    // rather than adding a copy under "b".
    run(store().upsertMessage("b", message("m", 2)));
    EXPECT_TRUE(run(store().loadMessages("a", 10)).empty());
    EXPECT_EQ(ids(run(store().loadMessages("b", 10))), (std::vector<std::string>{"m"}));
}

TEST_F(SqliteStoreTest, AMessageStoredAgainTakesItsNewTimeInThePages) {
    open();
    run(store().upsertMessages("c", {message("m1", 100), message("m2", 200), message("m3", 300)}));
    // Stored again with a later time, and twice in one batch: the last copy wins.
    run(store().upsertMessages("c", {message("m1", 350), message("m1", 400)}));
    EXPECT_EQ(ids(run(store().loadMessages("c", 10))), (std::vector<std::string>{"m2", "m3", "m1"}));
    // The bound excludes m1 at its new time of 400. Had the page still used the old time of 100,
    // m1 would be listed first.
    EXPECT_EQ(ids(run(store().loadMessagesBefore("c", 400, 10))), (std::vector<std::string>{"m2", "m3"}));
    EXPECT_EQ(run(store().loadMessages("c", 1))[0]["createdAtMs"], 400);
    RawSqlite raw(dbPath());
    // The column that orders the pages must follow the time in the map; the two are stored
    // separately.
    EXPECT_EQ(raw.integer("SELECT created_at FROM messages WHERE id = 'm1'"), 400);
}

TEST_F(SqliteStoreTest, DeleteMessageNeedsTheRightChat) {
    open();
    run(store().upsertMessages("a", {message("m1", 1), message("m2", 2)}));
    // The id exists but belongs to "a", so nothing is deleted and no error is raised.
    run(store().deleteMessage("b", "m1"));
    EXPECT_EQ(run(store().loadMessages("a", 10)).size(), 2u);
    run(store().deleteMessage("a", "m1"));
    EXPECT_EQ(ids(run(store().loadMessages("a", 10))), (std::vector<std::string>{"m2"}));
}

TEST_F(SqliteStoreTest, ABatchIsAllOrNothing) {
    open();
    run(store().upsertMessages("c", {message("antes", 1)}));
    {
        RawSqlite raw(dbPath());
        // Makes the database itself reject one chosen row, so that the failure comes in the middle
        // of a batch.
        raw.exec(
            "CREATE TRIGGER falla BEFORE INSERT ON messages WHEN NEW.id = 'malo' "
            "BEGIN SELECT RAISE(ABORT, 'fila rechazada'); END");
    }
    try {
        // "m1" goes in before the rejected row, so it is the one that would stay behind if the
        // batch were not undone as a whole.
        run(store().upsertMessages("c", {message("m1", 10), message("malo", 20), message("m3", 30)}));
        FAIL() << "the batch should fail";
    } catch (const LocalStoreError& e) {
        // The error must carry the database's own message, here the text raised by the trigger.
        EXPECT_NE(std::string(e.what()).find("fila rechazada"), std::string::npos) << e.what();
    }
    // Neither "m1" nor "m3" may be there; only the message from before the batch is.
    EXPECT_EQ(ids(run(store().loadMessages("c", 10))), (std::vector<std::string>{"antes"}));
    // The connection is usable after the failed batch.
    run(store().upsertMessages("c", {message("m1", 10)}));
    // "antes" and the new "m1". The trigger is still in place but only rejects the id "malo".
    EXPECT_EQ(run(store().loadMessages("c", 10)).size(), 2u);
}

// ---- Rows that do not decode --------------------------------------------------------------

struct BadRowCase {
    const char* name;
    // Placed between single quotes in the SQL below, so a new case must not contain a single
    // quote.
    const char* data;
};

void PrintTo(const BadRowCase& c, std::ostream* os) { *os << c.name; }

class BadRowTest : public SqliteStoreTest, public ::testing::WithParamInterface<BadRowCase> {};

// One row that does not decode to a map makes the read throw, even with good rows beside it. It is
// neither skipped nor returned in part.
TEST_P(BadRowTest, FailsTheWholeRead) {
    open();
    run(store().upsertChat(chat("c", 1)));
    run(store().upsertMessages("c", {message("bien", 1)}));
    {
        RawSqlite raw(dbPath());
        // The same text goes into all four tables that hold JSON, by raw SQL because the store
        // would not write such contents itself.
        raw.exec("INSERT INTO messages (id, chat_id, created_at, data) VALUES ('x', 'c', 2, '" +
                 std::string(GetParam().data) + "')");
        raw.exec("INSERT INTO chats (id, data) VALUES ('x', '" + std::string(GetParam().data) + "')");
        raw.exec("INSERT INTO contacts (id, data) VALUES ('x', '" + std::string(GetParam().data) + "')");
        raw.exec("INSERT INTO chat_prefs (chat_id, wallpaper) VALUES ('c', '" + std::string(GetParam().data) + "')");
    }
    EXPECT_THROW(run(store().loadMessages("c", 10)), LocalStoreError);
    EXPECT_THROW(run(store().loadChats()), LocalStoreError);
    EXPECT_THROW(run(store().loadContacts()), LocalStoreError);
    EXPECT_THROW(run(store().loadAllWallpapers()), LocalStoreError);
}

// "List" and "Text" are valid JSON but not maps, which must fail just as text that cannot be
// parsed does.
INSTANTIATE_TEST_SUITE_P(Rows, BadRowTest,
                         ::testing::Values(BadRowCase{"NotJson", "no es json"}, BadRowCase{"List", "[1,2]"},
                                           BadRowCase{"Text", "\"texto\""}, BadRowCase{"Truncated", "{\"id\":\"x\""}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Hostile contents ---------------------------------------------------------------------

TEST_F(SqliteStoreTest, HostileTextsRoundTripExactly) {
    open();
    // Has a quote that would end an SQL literal, a comment mark and pattern wildcards. It serves
    // as chat, message and contact id, so it passes through both writes and lookups.
    const std::string hostileId = "x'); DROP TABLE messages; --\"\\%_?*";
    Json m = Json::object();
    m["id"] = hostileId;
    m["createdAtMs"] = 5;
    // The NUL is added as a separate one-character string because building from a plain literal
    // would stop at it and lose the rest of the text.
    m["text"] =
        std::string("comillas ' \" `, barra \\, nulo ") + std::string(1, '\0') + " dentro, emoji 😀, árabe مرحبا, fin";
    // A string whose contents look like a status. It must stay plain text and not be read as the
    // status of the message.
    m["json"] = R"({"status":"failed"})";
    // More than 5 MiB, ending in a character of two bytes in UTF-8, so a cut at the end would
    // show.
    m["huge"] = std::string(5 * 1024 * 1024, 'a') + "ñ";
    m["nested"] = Json{{"a", Json::array({1, 2.5, nullptr, true, "x"})}, {"$.status", "pending"}};
    m["status"] = "sent";

    Json c = chat(hostileId, 5);
    c["title"] = "'; DELETE FROM chats; --";

    run(store().upsertChat(c));
    run(store().upsertMessages(QString::fromStdString(hostileId), {m}));
    run(store().upsertContacts({Json{{"id", hostileId}, {"name", "\"Robert'); --"}}}));
    run(store().setWallpaper(QString::fromStdString(hostileId), Json{{"path", "' OR 1=1 --"}}));

    const JsonList page = run(store().loadMessages(QString::fromStdString(hostileId), 10));
    ASSERT_EQ(page.size(), 1u);
    EXPECT_EQ(page[0], m);
    // The whole map is compared, so the title with SQL in it must come back unchanged too.
    EXPECT_EQ(run(store().loadChats()), JsonList{c});
    EXPECT_EQ(run(store().loadContacts())[0]["name"], "\"Robert'); --");
    EXPECT_EQ(run(store().loadAllWallpapers())[QString::fromStdString(hostileId)]["path"], "' OR 1=1 --");
    // The nested key that looks like a JSON path is not the status.
    EXPECT_EQ(run(store().cursorDeSync(QString::fromStdString(hostileId))), std::optional<int64_t>(4));

    run(store().deleteMessage(QString::fromStdString(hostileId), QString::fromStdString(hostileId)));
    EXPECT_TRUE(run(store().loadMessages(QString::fromStdString(hostileId), 10)).empty());
    RawSqlite raw(dbPath());
    // The chat is still there after the delete of the message with the same id, and the SQL inside
    // its title was never run.
    EXPECT_EQ(raw.integer("SELECT COUNT(*) FROM chats"), 1);
}

TEST_F(SqliteStoreTest, LoneSurrogatesDoNotBreakTheRead) {
    open();
    // One arrives as a JSON escape (the decoder marks it), one as raw bytes of an encoded
    // surrogate (not UTF-8; the encoder marks it).
    Json m = parseJson(R"({"id":"m","createdAtMs":1,"text":"a\ud83db","ok":"😀"})");
    // The literal is split because a hex escape takes every hex digit that follows, and "d" would
    // become part of \x80.
    m["raw"] = std::string(
        "c\xED\xA0\x80"
        "d");
    run(store().upsertMessage("c", m));
    const JsonList page = run(store().loadMessages("c", 10));
    ASSERT_EQ(page.size(), 1u);
    // The half pair comes back as U+FFFD, encoded as EF BF BD, with the letters on both sides
    // intact.
    EXPECT_EQ(page[0]["text"],
              "a\xEF\xBF\xBD"
              "b");
    EXPECT_EQ(page[0]["ok"], "😀");
    // Compared with a round trip of m rather than m itself, since encoding replaces the bad bytes
    // in "raw".
    EXPECT_EQ(page[0], parseJson(encodeJson(m)));
    // Only the ends are checked, which leaves open how many replacement marks stand between them.
    EXPECT_EQ(page[0]["raw"].get<std::string>().front(), 'c');
    EXPECT_EQ(page[0]["raw"].get<std::string>().back(), 'd');
}

// ---- Wallpapers ---------------------------------------------------------------------------

TEST_F(SqliteStoreTest, WallpapersAreStoredPerChatAndForAll) {
    open();
    run(store().upsertChats({chat("a", 1), chat("b", 2)}));
    run(store().setWallpaper("*", Json{{"color", "#000"}}));
    run(store().setWallpaper("a", Json{{"image", "fondo.png"}, {"blur", 3}}));
    run(store().markHistorySynced("b"));  // a settings row without wallpaper

    auto all = run(store().loadAllWallpapers());
    // Only "*" and "a" are listed; the row of "b" exists but has no wallpaper.
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all["*"], (Json{{"color", "#000"}}));
    EXPECT_EQ(all["a"], (Json{{"image", "fondo.png"}, {"blur", 3}}));

    run(store().setWallpaper("a", Json{{"color", "#123"}}));
    // The new settings replace the old ones entirely, so "image" and "blur" are gone.
    EXPECT_EQ(run(store().loadAllWallpapers())["a"], (Json{{"color", "#123"}}));
}

TEST_F(SqliteStoreTest, ClearingAWallpaperKeepsTheRowAndCreatesNone) {
    open();
    run(store().upsertChats({chat("a", 1)}));
    run(store().setWallpaper("a", Json{{"color", "#fff"}}));
    run(store().markHistorySynced("a"));
    // Clearing empties the wallpaper column only. The row has to stay because it also carries the
    // history flag, checked below.
    run(store().setWallpaper("a", std::nullopt));
    // There is no row for this chat, and clearing must not create one just to hold NULL.
    run(store().setWallpaper("sin-fila", std::nullopt));

    EXPECT_TRUE(run(store().loadAllWallpapers()).empty());
    EXPECT_TRUE(run(store().isHistorySynced("a")));
    RawSqlite raw(dbPath());
    EXPECT_EQ(raw.column("SELECT chat_id FROM chat_prefs"), (std::vector<std::optional<std::string>>{"a"}));
    EXPECT_EQ(raw.text("SELECT wallpaper FROM chat_prefs"), std::nullopt);
}

TEST_F(SqliteStoreTest, WallpaperSettingsMustBeAMap) {
    open();
    run(store().setWallpaper("a", Json{{"color", "#fff"}}));
    // Null is the same as no settings.
    run(store().setWallpaper("a", Json()));
    EXPECT_TRUE(run(store().loadAllWallpapers()).empty());

    // A value that is neither a map nor null is refused with an error, unlike upsertChat, which
    // drops it silently.
    EXPECT_THROW(run(store().setWallpaper("b", Json("rojo"))), LocalStoreError);
    EXPECT_THROW(run(store().setWallpaper("b", Json::array())), LocalStoreError);
    // The refused writes left nothing behind for "b".
    EXPECT_TRUE(run(store().loadAllWallpapers()).empty());
}

TEST_F(SqliteStoreTest, EmptyWallpaperTextIsNotAWallpaper) {
    open();
    {
        RawSqlite raw(dbPath());
        // Empty text is not NULL and is not valid JSON either, yet it counts as no wallpaper
        // instead of failing the read as the rows in BadRowTest do.
        raw.exec("INSERT INTO chat_prefs (chat_id, wallpaper) VALUES ('*', '')");
    }
    EXPECT_TRUE(run(store().loadAllWallpapers()).empty());
}

}  // namespace
}  // namespace tolvan::test
