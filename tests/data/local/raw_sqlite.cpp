/*
 * Wraps one SQLite connection for its whole life and turns SQLite's error codes into exceptions.
 * Queries funnel through `column`, which prepares, binds, steps and finalizes; `text` takes its
 * first row, `integer` parses that text, and `columns` runs it on a table's description. No
 * statement is kept between calls.
 */
#include "local/raw_sqlite.h"

#include <QFile>
#include <sqlite3.h>

#include <stdexcept>

namespace tolvan::test {

RawSqlite::RawSqlite(const QString& path) {
    if (sqlite3_open(QFile::encodeName(path).constData(), &db_) != SQLITE_OK) {
        // The message belongs to the connection, so it is copied before the close. A failed open
        // can still leave a handle to release, and the destructor does not run when a constructor
        // throws.
        const std::string message = sqlite3_errmsg(db_);
        sqlite3_close(db_);
        db_ = nullptr;
        throw std::runtime_error("open: " + message);
    }
    // Waits up to 5 seconds for a lock held by another connection, such as the store's, before
    // reporting that the database is busy.
    sqlite3_busy_timeout(db_, 5000);
}

RawSqlite::~RawSqlite() { sqlite3_close(db_); }

void RawSqlite::exec(const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error != nullptr ? error : "error";
        sqlite3_free(error);
        throw std::runtime_error(message + " in: " + sql);
    }
}

std::vector<std::optional<std::string>> RawSqlite::column(const std::string& sql,
                                                          const std::vector<std::string>& params) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
        throw std::runtime_error(std::string(sqlite3_errmsg(db_)) + " in: " + sql);
    }
    for (size_t i = 0; i < params.size(); ++i) {
        // SQLite numbers parameters from 1, hence `i + 1`: `params[0]` fills ?1.
        sqlite3_bind_text(stmt, static_cast<int>(i + 1), params[i].data(), static_cast<int>(params[i].size()),
                          SQLITE_TRANSIENT);
    }
    std::vector<std::optional<std::string>> out;
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        if (sqlite3_column_type(stmt, 0) == SQLITE_NULL) {
            out.emplace_back();
        } else {
            const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
            // The byte count is asked for after the text, so it measures the UTF-8 form, and a
            // value with a zero byte inside is not cut short.
            out.emplace_back(std::string(data, static_cast<size_t>(sqlite3_column_bytes(stmt, 0))));
        }
    }
    sqlite3_finalize(stmt);
    // Finalizing comes first so that a failed step does not leak the statement; `rc` still holds
    // the step's error.
    if (rc != SQLITE_DONE) throw std::runtime_error(std::string(sqlite3_errstr(rc)) + " in: " + sql);
    return out;
}

std::optional<std::string> RawSqlite::text(const std::string& sql, const std::vector<std::string>& params) {
    auto rows = column(sql, params);
    if (rows.empty()) return std::nullopt;
    return rows.front();
}

int64_t RawSqlite::integer(const std::string& sql, const std::vector<std::string>& params) {
    const auto value = text(sql, params);
    if (!value) throw std::runtime_error("no integer from: " + sql);
    return std::stoll(*value);
}

std::vector<std::string> RawSqlite::columns(const std::string& table) {
    std::vector<std::string> out;
    for (const auto& name : column("SELECT name FROM pragma_table_info(?1)", {table})) {
        out.push_back(name.value_or(""));
    }
    return out;
}

}  // namespace tolvan::test
