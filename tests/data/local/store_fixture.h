#pragma once

#include "features/workspace/data/local/sqlite_local_store.h"
#include "support/fixtures.h"
#include "support/run_task.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>

namespace tolvan::test {

// A SqliteLocalStore on a database file in a fresh temporary folder.
class SqliteStoreTest : public TempDirTest {
protected:
    QString dbPath() const { return filePath(QString::fromLatin1(SqliteLocalStore::kFileName)); }

    // A new, not yet opened store on the test's folder (replacing any previous one).
    SqliteLocalStore& fresh() {
        store_.reset();
        store_ = std::make_unique<SqliteLocalStore>(path());
        return *store_;
    }
    // A new store on the test's folder, opened.
    SqliteLocalStore& open() {
        fresh();
        runTask(store_->init());
        return *store_;
    }
    // Closes the store and opens the same file again, as the next start of the program does.
    SqliteLocalStore& reopen() { return open(); }

    SqliteLocalStore& store() { return *store_; }

    template <typename T>
    static T run(QCoro::Task<T> task) {
        return runTask(std::move(task), 15000);
    }

    static Json message(const std::string& id, int64_t createdAtMs, std::optional<std::string> status = std::nullopt) {
        Json m = Json::object();
        m["id"] = id;
        m["text"] = "texto " + id;
        m["createdAtMs"] = createdAtMs;
        if (status) m["status"] = *status;
        return m;
    }

    static Json chat(const std::string& id, int64_t lastMessageAtMs, bool isGroup = false) {
        return Json{{"id", id}, {"title", "Chat " + id}, {"isGroup", isGroup}, {"lastMessageAtMs", lastMessageAtMs}};
    }

    static std::vector<std::string> ids(const JsonList& maps) {
        std::vector<std::string> out;
        for (const Json& m : maps) out.push_back(m.value("id", std::string("?")));
        return out;
    }

    std::unique_ptr<SqliteLocalStore> store_;
};

}  // namespace tolvan::test
