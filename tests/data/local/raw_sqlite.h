#pragma once

// Direct access to a database file from tests, beside the store: to build files of older
// versions, plant rows, hold locks and look at what the store wrote.

#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace tolvan::test {

class RawSqlite {
public:
    explicit RawSqlite(const QString& path);
    ~RawSqlite();
    RawSqlite(const RawSqlite&) = delete;
    RawSqlite& operator=(const RawSqlite&) = delete;

    // Runs SQL text; throws std::runtime_error with SQLite's message.
    void exec(const std::string& sql);
    // First column of every row; NULL comes back as nothing. `params` are bound as texts.
    std::vector<std::optional<std::string>> column(const std::string& sql, const std::vector<std::string>& params = {});
    // First column of the first row (nothing for NULL or no row).
    std::optional<std::string> text(const std::string& sql, const std::vector<std::string>& params = {});
    int64_t integer(const std::string& sql, const std::vector<std::string>& params = {});
    // Names of a table's columns, in order.
    std::vector<std::string> columns(const std::string& table);

private:
    sqlite3* db_ = nullptr;
};

}  // namespace tolvan::test
