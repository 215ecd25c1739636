// Ending the program with writes still queued: in every order of teardown the process ends
// normally and the next start finds every write on disk. Each case runs in its own process
// (store_teardown_helper), which has its own application object to destroy.

#include "local/raw_sqlite.h"
#include "local/store_fixture.h"

#include <QProcess>
#include <gtest/gtest.h>

#include <algorithm>

namespace tolvan::test {
namespace {

constexpr int kBatches = 20;
constexpr int kPerBatch = 250;

class TeardownTest : public SqliteStoreTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(TeardownTest, QueuedWritesReachTheDiskAndTheProcessExitsCleanly) {
    // Several runs: the failure this guards against depended on timing.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        QProcess helper;
        helper.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        helper.start(QStringLiteral(TOLVAN_STORE_TEARDOWN_HELPER),
                     {path(), QString::fromLatin1(GetParam()), QString::number(kBatches), QString::number(kPerBatch)});
        ASSERT_TRUE(helper.waitForFinished(60000)) << "the helper did not end";
        ASSERT_EQ(helper.exitStatus(), QProcess::NormalExit) << "the helper crashed";
        ASSERT_EQ(helper.exitCode(), 0);
        // The writes were still queued when the teardown began.
        EXPECT_EQ(helper.readAllStandardOutput().trimmed(), QByteArray("in flight: ") + QByteArray::number(kBatches));

        open();
        EXPECT_EQ(ids(run(store().loadChats())), std::vector<std::string>{"c"});
        const JsonList stored = run(store().loadMessages("c", kBatches * kPerBatch + 10));
        ASSERT_EQ(stored.size(), static_cast<size_t>(kBatches * kPerBatch));
        EXPECT_EQ(stored.front()["id"], "m0");
        EXPECT_EQ(stored.back()["id"], "m" + std::to_string(kBatches * kPerBatch - 1));
        store_.reset();
        RawSqlite raw(dbPath());
        raw.exec("DELETE FROM messages");
        raw.exec("DELETE FROM chats");
    }
}

INSTANTIATE_TEST_SUITE_P(Orders, TeardownTest, ::testing::Values("store-first", "app-first", "app-only"),
                         [](const auto& info) {
                             std::string name = info.param;
                             name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
                             return name;
                         });

}  // namespace
}  // namespace tolvan::test
