// A small program for the teardown tests: opens the cache in the given folder, starts
// fire-and-forget writes that cannot finish yet (another connection holds the write lock),
// lets go of the lock and ends at once, tearing down in the order asked for:
//   store-first  the store is destroyed, then the application object;
//   app-first    the application object is destroyed, then the store;
//   app-only     the application object is destroyed and the store never is (as when the
//                store's last owner lives until the process ends).
// Exits 0 when it got that far and the task of every write has finished by the end of the
// teardown (none is left suspended); writes "in flight: N" with the writes not finished
// when the teardown began.
//
// Usage: store_teardown_helper <folder> <order> <batches> <per batch>

#include "features/workspace/data/local/sqlite_local_store.h"
#include "support/run_task.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>
#include <string>

namespace {

using tolvan::Json;
using tolvan::JsonList;

QCoro::Task<void> count(QCoro::Task<void> write, int& finished) {
    co_await std::move(write);
    ++finished;
}

// The store of "app-only", never destroyed; a global still reaches it, so the leak checker
// does not count it.
tolvan::SqliteLocalStore* volatile nuncaDestruido = nullptr;

int fail(const char* what) {
    std::fprintf(stderr, "store_teardown_helper: %s\n", what);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) return fail("usage: <folder> <store-first|app-first|app-only> <batches> <per batch>");
    const std::string order = argv[2];
    const int batches = std::atoi(argv[3]);
    const int perBatch = std::atoi(argv[4]);
    if (order != "store-first" && order != "app-first" && order != "app-only") return fail("unknown order");

    auto app = std::make_unique<QCoreApplication>(argc, argv);
    const QString folder = QString::fromLocal8Bit(argv[1]);
    auto store = std::make_unique<tolvan::SqliteLocalStore>(folder);
    try {
        tolvan::test::runTask(store->init());
    } catch (const std::exception& e) {
        return fail(e.what());
    }

    // Holds the write lock so that none of the writes below can reach the disk before the
    // teardown starts.
    sqlite3* lock = nullptr;
    const QByteArray path = QFile::encodeName(store->databasePath());
    if (sqlite3_open(path.constData(), &lock) != SQLITE_OK ||
        sqlite3_exec(lock, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
        return fail("could not take the write lock");
    }

    int finished = 0;
    std::vector<QCoro::Task<void>> watchers;
    (void)store->upsertChat(Json{{"id", "c"}, {"title", "Chat c"}});
    for (int b = 0; b < batches; ++b) {
        JsonList batch;
        for (int i = 0; i < perBatch; ++i) {
            const int n = b * perBatch + i;
            batch.push_back(Json{
                {"id", "m" + std::to_string(n)}, {"text", "mensaje " + std::to_string(n)}, {"createdAtMs", 1000 + n}});
        }
        watchers.push_back(count(store->upsertMessages("c", std::move(batch)), finished));
    }
    std::printf("in flight: %d\n", batches - finished);
    std::fflush(stdout);

    sqlite3_exec(lock, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(lock);

    if (order == "store-first") {
        store.reset();
        app.reset();
    } else if (order == "app-first") {
        app.reset();
        store.reset();
    } else {
        app.reset();
        nuncaDestruido = store.release();
    }
    if (finished != batches) {
        std::fprintf(stderr, "store_teardown_helper: %d of %d writes never finished\n", batches - finished, batches);
        return 3;
    }
    return 0;
}
