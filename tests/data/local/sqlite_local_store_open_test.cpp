// Opening the cache: a new file, files of older schema versions, files that cannot be
// opened, the clean-up of orphans, and operations before init.

#include "core/log.h"
#include "local/raw_sqlite.h"
#include "local/store_fixture.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <functional>
#include <mutex>

namespace tolvan::test {
namespace {

using Strings = std::vector<std::string>;
using Column = std::vector<std::optional<std::string>>;

// The order counts, because it is compared with the table's real column order. New and upgraded
// files are both checked against this list, so a column added to the schema must go in the same
// place on both paths.
const Strings kChatPrefsColumns = {"chat_id", "wallpaper", "history_synced", "sync_cursor", "sync_desde"};

// ---- Before init --------------------------------------------------------------------------

struct OperationCase {
    // Also becomes the suffix of the test's name, so it must be unique in the table and hold only
    // characters that GoogleTest accepts there.
    const char* name;
    std::function<QCoro::Task<void>(LocalStore&)> call;
};

// GoogleTest finds this by argument type and prints the name instead of the raw bytes of the
// struct.
void PrintTo(const OperationCase& c, std::ostream* os) { *os << c.name; }

// Lets operations with different result types share the `Task<void>` signature of the table. The
// result is dropped, but an exception from the inner task still comes out of the `co_await`, which
// is what the tests look for. Taking the task by value keeps it alive in this coroutine's frame.
template <typename T>
QCoro::Task<void> discard(QCoro::Task<T> task) {
    co_await std::move(task);
}

// `SqliteStoreTest` also serves plain TEST_F tests, so the parameter is mixed in here through
// `WithParamInterface` instead of being part of the fixture.
class NotOpenTest : public SqliteStoreTest, public ::testing::WithParamInterface<OperationCase> {};

// The store has been created but not initialized, so each operation must be refused with the exact
// message, whether it reads or writes.
TEST_P(NotOpenTest, FailsWithTheStateError) {
    fresh();
    try {
        run(GetParam().call(store()));
        FAIL() << "expected the state error";
    } catch (const LocalStoreStateError& e) {
        EXPECT_STREQ(e.what(), "SqliteLocalStore.init() no fue llamado");
    }
    // A refused operation must not create the database as a side effect.
    EXPECT_FALSE(QFile::exists(dbPath()));
}

// An operation added to the interface needs a row here to be covered. The empty list and the
// absent wallpaper have rows of their own because they pin down the order of checks: having
// nothing to write must not let a call skip the open check.
const OperationCase kOperations[] = {
    {"loadChats", [](LocalStore& s) { return discard(s.loadChats()); }},
    {"upsertChats",
     [](LocalStore& s) {
         return s.upsertChats({Json{{"id", "a"}}});
     }},
    {"upsertChatsEmpty", [](LocalStore& s) { return s.upsertChats({}); }},
    {"upsertChat",
     [](LocalStore& s) {
         return s.upsertChat(Json{{"id", "a"}});
     }},
    {"removeChat", [](LocalStore& s) { return s.removeChat("a"); }},
    {"loadContacts", [](LocalStore& s) { return discard(s.loadContacts()); }},
    {"upsertContacts",
     [](LocalStore& s) {
         return s.upsertContacts({Json{{"id", "u"}}});
     }},
    {"loadMessages", [](LocalStore& s) { return discard(s.loadMessages("a", 100)); }},
    {"loadMessagesBefore", [](LocalStore& s) { return discard(s.loadMessagesBefore("a", 5, 10)); }},
    {"upsertMessages",
     [](LocalStore& s) {
         return s.upsertMessages("a", {Json{{"id", "m"}}});
     }},
    {"upsertMessage",
     [](LocalStore& s) {
         return s.upsertMessage("a", Json{{"id", "m"}});
     }},
    {"deleteMessage", [](LocalStore& s) { return s.deleteMessage("a", "m"); }},
    {"loadAllWallpapers", [](LocalStore& s) { return discard(s.loadAllWallpapers()); }},
    {"setWallpaper", [](LocalStore& s) { return s.setWallpaper("a", Json::object()); }},
    {"setWallpaperAbsent", [](LocalStore& s) { return s.setWallpaper("a", std::nullopt); }},
    {"markHistorySynced", [](LocalStore& s) { return s.markHistorySynced("a"); }},
    {"isHistorySynced", [](LocalStore& s) { return discard(s.isHistorySynced("a")); }},
    {"cursorDeSync", [](LocalStore& s) { return discard(s.cursorDeSync("a")); }},
    {"avanzarCursorDeSync", [](LocalStore& s) { return s.avanzarCursorDeSync("a", 5); }},
    {"retrocederCursorDeSync", [](LocalStore& s) { return s.retrocederCursorDeSync("a", 5); }},
    {"inicioContiguo", [](LocalStore& s) { return discard(s.inicioContiguo("a")); }},
    {"bajarInicioContiguo", [](LocalStore& s) { return s.bajarInicioContiguo("a", 5); }},
};

INSTANTIATE_TEST_SUITE_P(Operations, NotOpenTest, ::testing::ValuesIn(kOperations),
                         [](const auto& info) { return std::string(info.param.name); });

// The exception to the table above: for a message without an id, the early return comes before the
// open check, so even a closed store accepts the call quietly.
TEST_F(SqliteStoreTest, UpsertMessageWithoutIdReturnsBeforeTheOpenCheck) {
    fresh();
    EXPECT_NO_THROW(run(store().upsertMessage("a", Json{{"text", "sin id"}})));
}

// ---- A new file ---------------------------------------------------------------------------

TEST_F(SqliteStoreTest, ANewFileGetsVersionSixInWalMode) {
    open();
    // A second connection looks at the file while the store still has it open, so it sees what is
    // really in the database and not what the store remembers.
    RawSqlite raw(dbPath());
    EXPECT_EQ(raw.integer("PRAGMA user_version"), 6);
    EXPECT_EQ(raw.text("PRAGMA journal_mode"), std::string("wal"));
    // Rows of `sqlite_master` come back in creation order, so this also fixes the order in which
    // the schema is built. The filter leaves out SQLite's internal entries, such as the automatic
    // indexes behind the TEXT primary keys.
    EXPECT_EQ(raw.column("SELECT name FROM sqlite_master WHERE name NOT LIKE 'sqlite_%' ORDER BY rowid"),
              (Column{"chats", "idx_chats_order", "contacts", "messages", "idx_msg_chat_time", "chat_prefs"}));
    EXPECT_EQ(raw.columns("chats"), (Strings{"id", "is_group", "last_message_at", "data"}));
    EXPECT_EQ(raw.columns("contacts"), (Strings{"id", "data"}));
    EXPECT_EQ(raw.columns("messages"), (Strings{"id", "chat_id", "created_at", "data"}));
    EXPECT_EQ(raw.columns("chat_prefs"), kChatPrefsColumns);
    EXPECT_EQ(raw.column("SELECT name FROM pragma_index_info('idx_msg_chat_time')"), (Column{"chat_id", "created_at"}));
    // `cid` counts table columns from 0, so 2 is `last_message_at` in `chats`, and a `desc` of 1
    // means the index is in descending order.
    EXPECT_EQ(raw.integer("SELECT desc FROM pragma_index_xinfo('idx_chats_order') WHERE cid = 2"), 1);
}

TEST_F(SqliteStoreTest, ASecondInitKeepsTheOpenDatabase) {
    open();
    run(store().upsertChat(Json{{"id", "a"}}));
    // Must neither fail nor replace the open database; the chat written just before has to be
    // readable afterwards.
    run(store().init());
    EXPECT_EQ(run(store().loadChats()).size(), 1u);
}

// Uses a store of its own, built without a folder, instead of the fixture's. The path is already
// known before `init`, which is when the file has to exist.
TEST_F(SqliteStoreTest, WithoutAFolderTheFileIsInTheApplicationDataFolder) {
    SqliteLocalStore store;
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    ASSERT_FALSE(folder.isEmpty());
    EXPECT_EQ(store.databasePath(), QDir(folder).filePath("tolvan_local.db"));
    run(store.init());
    EXPECT_TRUE(QFile::exists(QDir(folder).filePath("tolvan_local.db")));
}

// ---- Older versions -----------------------------------------------------------------------

// Builds the schema a file of `version` had, with a chat, a message and settings where
// that version had a place for them.
void buildOldFile(const QString& path, int version) {
    // The connection closes when this function returns, so the store later opens a file that
    // nobody else holds.
    RawSqlite raw(path);
    raw.exec(
        "CREATE TABLE chats (id TEXT PRIMARY KEY, is_group INTEGER NOT NULL DEFAULT 0, "
        "last_message_at INTEGER NOT NULL DEFAULT 0, data TEXT NOT NULL)");
    raw.exec("CREATE INDEX idx_chats_order ON chats(last_message_at DESC)");
    raw.exec("CREATE TABLE contacts (id TEXT PRIMARY KEY, data TEXT NOT NULL)");
    raw.exec("INSERT INTO chats VALUES ('a', 0, 10, '{\"id\":\"a\",\"lastMessageAtMs\":10}')");
    raw.exec("INSERT INTO contacts VALUES ('u', '{\"id\":\"u\"}')");
    // Each version adds to the one before: messages from 2, `chat_prefs` from 3, `history_synced`
    // from 4 and `sync_cursor` from 5. `sync_desde` is in none of them, so the upgrade has to add
    // it in every case.
    if (version >= 2) {
        raw.exec(
            "CREATE TABLE messages (id TEXT PRIMARY KEY, chat_id TEXT NOT NULL, "
            "created_at INTEGER NOT NULL DEFAULT 0, data TEXT NOT NULL)");
        raw.exec("CREATE INDEX idx_msg_chat_time ON messages(chat_id, created_at)");
        raw.exec("INSERT INTO messages VALUES ('m', 'a', 10, '{\"id\":\"m\",\"createdAtMs\":10}')");
    }
    if (version >= 3) {
        // Columns are appended in the order the versions brought them. Version 4 thus gets
        // `chat_id`, `wallpaper` and `history_synced`, which is the start of `kChatPrefsColumns`.
        std::string columns = "chat_id TEXT PRIMARY KEY, wallpaper TEXT";
        if (version >= 4) columns += ", history_synced INTEGER NOT NULL DEFAULT 0";
        if (version >= 5) columns += ", sync_cursor INTEGER";
        raw.exec("CREATE TABLE chat_prefs (" + columns + ")");
        raw.exec("INSERT INTO chat_prefs (chat_id, wallpaper) VALUES ('a', '{\"color\":\"#abc\"}')");
        // The row was inserted without naming the later columns, so they are filled here. No WHERE
        // is needed, as the table holds a single row.
        if (version >= 4) raw.exec("UPDATE chat_prefs SET history_synced = 1");
        if (version >= 5) raw.exec("UPDATE chat_prefs SET sync_cursor = 900");
    }
    raw.exec("PRAGMA user_version = " + std::to_string(version));
}

class MigrationTest : public SqliteStoreTest, public ::testing::WithParamInterface<int> {};

// Runs the same checks from each older version. The expected values depend on what that version
// could store: data it had must survive, and data it had no place for must read as empty or unset.
TEST_P(MigrationTest, UpgradesToVersionSixKeepingTheCachedRows) {
    const int version = GetParam();
    buildOldFile(dbPath(), version);
    open();

    {
        RawSqlite raw(dbPath());
        EXPECT_EQ(raw.integer("PRAGMA user_version"), 6);
        EXPECT_EQ(raw.columns("messages"), (Strings{"id", "chat_id", "created_at", "data"}));
        EXPECT_EQ(raw.columns("chat_prefs"), kChatPrefsColumns);
        // Version 1 has no such index and needs it created, while later versions already have it
        // and must not fail on it.
        EXPECT_EQ(raw.integer("SELECT COUNT(*) FROM sqlite_master WHERE name = 'idx_msg_chat_time'"), 1);
    }

    EXPECT_EQ(ids(run(store().loadChats())), Strings{"a"});
    EXPECT_EQ(ids(run(store().loadContacts())), Strings{"u"});
    EXPECT_EQ(ids(run(store().loadMessages("a", 10))), version >= 2 ? Strings{"m"} : Strings{});
    const auto wallpapers = run(store().loadAllWallpapers());
    EXPECT_EQ(wallpapers.count("a"), version >= 3 ? 1u : 0u);
    EXPECT_EQ(run(store().isHistorySynced("a")), version >= 4);
    // A version 5 file keeps its stored 900. Versions 2 to 4 had no cursor, so the upgrade derives
    // one from the cached messages: the only message is from 10 and the expected cursor is 9, one
    // less. Version 1 had no messages to derive it from, so it stays unset.
    const std::optional<int64_t> expectedCursor =
        version >= 5 ? std::optional<int64_t>(900) : (version >= 2 ? std::optional<int64_t>(9) : std::nullopt);
    EXPECT_EQ(run(store().cursorDeSync("a")), expectedCursor);
    EXPECT_EQ(run(store().inicioContiguo("a")), std::nullopt);

    // The new columns work.
    run(store().bajarInicioContiguo("a", 700));
    // 1000 is above both possible earlier cursors, 900 and 9, so the advance must take effect
    // whichever version the file started from.
    run(store().avanzarCursorDeSync("a", 1000));
    run(store().markHistorySynced("a"));
    EXPECT_EQ(run(store().inicioContiguo("a")), std::optional<int64_t>(700));
    EXPECT_EQ(run(store().cursorDeSync("a")), std::optional<int64_t>(1000));
    EXPECT_TRUE(run(store().isHistorySynced("a")));

    // The next start finds version 6 and changes nothing.
    reopen();
    // Had the upgrade run again and reset the new column, this value would be lost.
    EXPECT_EQ(run(store().inicioContiguo("a")), std::optional<int64_t>(700));
}

INSTANTIATE_TEST_SUITE_P(FromVersion, MigrationTest, ::testing::Values(1, 2, 3, 4, 5),
                         [](const auto& info) { return "v" + std::to_string(info.param); });

TEST_F(SqliteStoreTest, AFileOfANewerVersionIsUsedAsItIs) {
    open();
    run(store().upsertChat(Json{{"id", "a"}}));
    // Closes the store's connection before the file is altered from outside.
    store_.reset();
    {
        RawSqlite raw(dbPath());
        // The added column allows NULL and has no default, so rows already in the table stay
        // valid.
        raw.exec("ALTER TABLE chats ADD COLUMN extra TEXT");
        raw.exec("PRAGMA user_version = 7");
    }
    open();
    EXPECT_EQ(run(store().loadChats()).size(), 1u);
    RawSqlite raw(dbPath());
    // The store must not write its own lower number back; otherwise the newer program would later
    // take the file for an old one and upgrade it again.
    EXPECT_EQ(raw.integer("PRAGMA user_version"), 7);
}

// ---- Files that cannot be opened ----------------------------------------------------------

struct BadFileCase {
    const char* name;
    std::function<void(const QString& path)> make;
    std::function<void(const QString& path)> undo;
};

void PrintTo(const BadFileCase& c, std::ostream* os) { *os << c.name; }

class BadFileTest : public SqliteStoreTest, public ::testing::WithParamInterface<BadFileCase> {};

TEST_P(BadFileTest, InitFailsAndTheStoreStaysClosed) {
    GetParam().make(dbPath());
    fresh();
    // Two error types are told apart: the failed `init` reports an open error, while later
    // operations report the state error, just as if `init` had never been called.
    EXPECT_THROW(run(store().init()), LocalStoreError);
    try {
        run(store().loadChats());
        FAIL() << "expected the state error";
    } catch (const LocalStoreStateError& e) {
        EXPECT_STREQ(e.what(), "SqliteLocalStore.init() no fue llamado");
    }
    EXPECT_THROW(run(store().upsertChat(Json{{"id", "a"}})), LocalStoreStateError);

    // Once the file is fixed, a later init opens it.
    GetParam().undo(dbPath());
    // There is no `fresh()` in between, so the same object is retried. A failed `init` must
    // therefore leave nothing behind that blocks the next one.
    run(store().init());
    run(store().upsertChat(Json{{"id", "a"}}));
    EXPECT_EQ(run(store().loadChats()).size(), 1u);
}

const BadFileCase kBadFiles[] = {
    {"NotADatabase",
     [](const QString& path) {
         QFile f(path);
         ASSERT_TRUE(f.open(QIODevice::WriteOnly));
         // A block of x's lacks the header that a SQLite file begins with, so SQLite refuses it as
         // not being a database.
         f.write(QByteArray(4096, 'x'));
     },
     [](const QString& path) {
         // The store leaves the unreadable file as it found it.
         QFile f(path);
         ASSERT_TRUE(f.open(QIODevice::ReadOnly));
         EXPECT_EQ(f.readAll(), QByteArray(4096, 'x'));
         // Closed before the removal, since Windows does not delete a file that is still open.
         f.close();
         ASSERT_TRUE(QFile::remove(path));
     }},
    {"PathIsAFolder", [](const QString& path) { ASSERT_TRUE(QDir().mkpath(path)); },
     [](const QString& path) { ASSERT_TRUE(QDir(path).removeRecursively()); }},
    {"FolderCannotBeCreated",
     [](const QString& path) {
         // The store's folder is a plain file, so no folder can be made there.
         const QString folder = QFileInfo(path).absolutePath();
         // The folder has to go first, because the plain file takes over its very path.
         ASSERT_TRUE(QDir(folder).removeRecursively());
         QFile f(folder);
         ASSERT_TRUE(f.open(QIODevice::WriteOnly));
     },
     [](const QString& path) { ASSERT_TRUE(QFile::remove(QFileInfo(path).absolutePath())); }},
};

INSTANTIATE_TEST_SUITE_P(Files, BadFileTest, ::testing::ValuesIn(kBadFiles),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Orphans ------------------------------------------------------------------------------

TEST_F(SqliteStoreTest, RestartRemovesOrphansButKeepsTheWallpaperForAll) {
    // Three chat ids are in play. "a" keeps its row in `chats`, "b" loses it below, and "fantasma"
    // never had one, so after the restart only a1 is left of the three messages. The settings of
    // "b" and "fantasma" go too.
    open();
    run(store().upsertChats({chat("a", 1), chat("b", 2)}));
    run(store().upsertMessages("a", {message("a1", 1)}));
    run(store().upsertMessages("b", {message("b1", 1)}));
    run(store().upsertMessages("fantasma", {message("f1", 1)}));
    run(store().setWallpaper("*", Json{{"color", "#000"}}));
    run(store().setWallpaper("b", Json{{"color", "#111"}}));
    run(store().markHistorySynced("fantasma"));
    {
        // A chat row that vanished without removeChat (as an older version could leave it).
        RawSqlite raw(dbPath());
        // Done behind the store's back, so the message and wallpaper of "b" remain without their
        // chat.
        raw.exec("DELETE FROM chats WHERE id = 'b'");
    }

    reopen();
    RawSqlite raw(dbPath());
    EXPECT_EQ(raw.column("SELECT id FROM messages ORDER BY id"), (Column{"a1"}));
    // "*" has no row in `chats` either, so the clean-up has to spare it by name; a plain
    // comparison with the chat list would delete it.
    EXPECT_EQ(raw.column("SELECT chat_id FROM chat_prefs ORDER BY chat_id"), (Column{"*"}));
    EXPECT_EQ(run(store().loadAllWallpapers()).count("*"), 1u);
}

TEST_F(SqliteStoreTest, AFailedCleanUpIsLoggedAndTheStoreStaysOpen) {
    open();
    // No chat "fantasma" is ever stored, so this message is an orphan that the next start will try
    // to delete.
    run(store().upsertMessages("fantasma", {message("f1", 1)}));
    store_.reset();
    {
        RawSqlite raw(dbPath());
        // The trigger is saved in the file and so also acts on the store's own connection.
        // RAISE(ABORT) makes the delete fail with the given text, which is looked for in the log
        // line below.
        raw.exec(
            "CREATE TRIGGER no_borrar BEFORE DELETE ON messages "
            "BEGIN SELECT RAISE(ABORT, 'borrado bloqueado'); END");
    }
    std::mutex mutex;
    std::vector<std::string> lines;
    setLogSink([&](const std::string& line) {
        // The lock lets the sink be called from a thread other than the test's.
        std::lock_guard lock(mutex);
        lines.push_back(line);
    });
    open();
    // The sink holds references to `mutex` and `lines`, so it is removed before they go out of
    // scope. After this the lines are read without the lock.
    setLogSink({});

    ASSERT_EQ(lines.size(), 1u);
    // `rfind` with position 0 can match only at the start, so this checks the prefix; the error's
    // own text follows it.
    EXPECT_EQ(lines[0].rfind("[local] no se pudo limpiar huérfanos: ", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find("borrado bloqueado"), std::string::npos);
    // The aborted delete must leave the orphan readable, and the write below shows that the
    // connection still works after the failure.
    EXPECT_EQ(ids(run(store().loadMessages("fantasma", 10))), Strings{"f1"});
    run(store().upsertChat(Json{{"id", "a"}}));
    EXPECT_EQ(run(store().loadChats()).size(), 1u);
}

}  // namespace
}  // namespace tolvan::test
