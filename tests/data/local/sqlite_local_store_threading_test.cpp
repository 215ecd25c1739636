// The cache's statements run on their own thread: the UI loop keeps turning while SQLite
// waits, operations keep the order they were started in, results come back on the UI
// thread, a store destroyed with work queued finishes that work, and an idle store copies
// its write-ahead log into the database file.

#include "local/raw_sqlite.h"
#include "local/store_fixture.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

namespace tolvan::test {
namespace {

JsonList messages(const std::string& prefix, int count, int64_t from) {
    JsonList out;
    out.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        out.push_back(
            Json{{"id", prefix + std::to_string(i)}, {"text", std::string(200, 'x')}, {"createdAtMs", from + i}});
    }
    return out;
}

TEST_F(SqliteStoreTest, TheUiLoopKeepsRunningWhileTheDatabaseIsBusy) {
    open();
    // Another connection holds the write lock, so the batch has to wait for it.
    RawSqlite other(dbPath());
    other.exec("BEGIN IMMEDIATE");

    bool finished = false;
    std::exception_ptr error;
    // The closure outlives the coroutine, which reaches the captures through it.
    auto write = [&]() -> QCoro::Task<void> {
        try {
            co_await store().upsertMessages("c", messages("m", 2000, 1));
        } catch (...) {
            error = std::current_exception();
        }
        finished = true;
    };
    QCoro::Task<void> watcher = write();

    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(5);
    ASSERT_TRUE(waitUntil([&] { return ticks >= 20; }, 3000));
    EXPECT_FALSE(finished) << "the batch cannot have been written under the other lock";

    other.exec("COMMIT");
    ASSERT_TRUE(waitUntil([&] { return finished; }, 10000));
    if (error) std::rethrow_exception(error);
    EXPECT_EQ(other.integer("SELECT COUNT(*) FROM messages"), 2000);
}

TEST_F(SqliteStoreTest, ResultsArriveOnTheUiThread) {
    open();
    QThread* resumedOn = nullptr;
    const Json chat = Json{{"id", "a"}};
    auto check = [&]() -> QCoro::Task<void> {
        co_await store().upsertChat(chat);
        resumedOn = QThread::currentThread();
    };
    run(check());
    EXPECT_EQ(resumedOn, QCoreApplication::instance()->thread());
}

TEST_F(SqliteStoreTest, OperationsStartedWithoutWaitingRunInOrder) {
    open();
    // Started and dropped, as the controller writes through without waiting.
    (void)store().upsertChat(Json{{"id", "a"}, {"v", 1}});
    (void)store().upsertMessages("a", messages("m", 500, 1));
    (void)store().upsertChat(Json{{"id", "a"}, {"v", 2}});
    (void)store().deleteMessage("a", "m0");
    (void)store().avanzarCursorDeSync("a", 10);
    (void)store().retrocederCursorDeSync("a", 5);

    const JsonList chats = run(store().loadChats());
    ASSERT_EQ(chats.size(), 1u);
    EXPECT_EQ(chats[0]["v"], 2);
    EXPECT_EQ(run(store().loadMessages("a", 1000)).size(), 499u);
    EXPECT_EQ(run(store().cursorDeSync("a")), std::optional<int64_t>(5));
}

TEST_F(SqliteStoreTest, DestroyingTheStoreFinishesQueuedWork) {
    open();
    std::vector<QCoro::Task<void>> writes;
    for (int batch = 0; batch < 40; ++batch) {
        writes.push_back(
            store().upsertMessages("c", messages("b" + std::to_string(batch) + "-", 250, batch * 1000 + 1)));
    }
    (void)store().upsertChat(Json{{"id", "c"}});  // dropped: nobody waits for it
    QCoro::Task<JsonList> read = store().loadMessages("c", 100000);

    store_.reset();

    // Every started task still finishes on the UI loop, with its result.
    for (auto& write : writes) EXPECT_NO_THROW(run(std::move(write)));
    EXPECT_EQ(run(std::move(read)).size(), 10000u);

    open();
    EXPECT_EQ(run(store().loadChats()).size(), 1u);
    EXPECT_EQ(run(store().loadMessages("c", 100000)).size(), 10000u);
}

TEST_F(SqliteStoreTest, AnIdleStoreCopiesItsLogIntoTheDatabaseFile) {
    open();
    const qint64 emptySize = QFileInfo(dbPath()).size();
    // About 1,200 pages of 4 KiB: enough for the worker to copy the log once it is idle.
    JsonList batch = messages("m", 3000, 1);
    for (Json& m : batch) m["text"] = std::string(1500, 'x');
    run(store().upsertMessages("c", std::move(batch)));

    EXPECT_TRUE(waitUntil([&] { return QFileInfo(dbPath()).size() > 4'000'000; }, 10000))
        << "the database file stayed at " << QFileInfo(dbPath()).size() << " bytes (empty: " << emptySize << ")";
    EXPECT_EQ(run(store().loadMessages("c", 5000)).size(), 3000u);
}

TEST_F(SqliteStoreTest, AStoreDestroyedBeforeInitFailsItsQueuedWork) {
    fresh();
    QCoro::Task<JsonList> read = store().loadChats();
    store_.reset();
    EXPECT_THROW(run(std::move(read)), LocalStoreStateError);
}

}  // namespace
}  // namespace tolvan::test
