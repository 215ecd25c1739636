/*
 * Wraps one SQLite handle and turns its error codes into LocalStoreError. open() must come first;
 * prepare() then compiles each SQL text once and lends it out as a Statement, whose destructor
 * readies it for the next borrower, while transactions go through exec(). A commit hook records
 * the log's size for the owner to decide on a checkpoint. Statements must be out of use before
 * close(), which finalizes them all.
 */
#include "features/workspace/data/local/sqlite_connection.h"

#include "features/workspace/data/local/local_store.h"

#include <sqlite3.h>

#include <limits>

namespace tolvan {

SqliteConnection::Statement::Statement(SqliteConnection& connection, sqlite3_stmt* stmt)
    : connection_(connection), stmt_(stmt) {}

// A reset alone would keep the bound values for the next borrower. It also ends a read abandoned
// before its last row, which would otherwise hold its read transaction open.
SqliteConnection::Statement::~Statement() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

SqliteConnection::Statement& SqliteConnection::Statement::bind(int index, std::string_view text) {
    // The length is passed as an int: a text of 2147483648 bytes would turn negative, which SQLite
    // takes as "read up to the terminator".
    if (text.size() > static_cast<size_t>(std::numeric_limits<int>::max())) {
        connection_.fail(SQLITE_TOOBIG, "bind");
    }
    // SQLITE_TRANSIENT: SQLite copies the text, so the caller's buffer may go away.
    const int rc = sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    if (rc != SQLITE_OK) connection_.fail(rc, "bind");
    return *this;
}

SqliteConnection::Statement& SqliteConnection::Statement::bind(int index, int64_t value) {
    const int rc = sqlite3_bind_int64(stmt_, index, static_cast<sqlite3_int64>(value));
    if (rc != SQLITE_OK) connection_.fail(rc, "bind");
    return *this;
}

SqliteConnection::Statement& SqliteConnection::Statement::bindNull(int index) {
    const int rc = sqlite3_bind_null(stmt_, index);
    if (rc != SQLITE_OK) connection_.fail(rc, "bind");
    return *this;
}

bool SqliteConnection::Statement::step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    connection_.fail(rc, "step");
}

void SqliteConnection::Statement::run() {
    while (step()) {}
}

// Bindings survive this, so a parameter not bound again keeps its previous value.
void SqliteConnection::Statement::reset() { sqlite3_reset(stmt_); }

bool SqliteConnection::Statement::isNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

int64_t SqliteConnection::Statement::int64(int column) const {
    return static_cast<int64_t>(sqlite3_column_int64(stmt_, column));
}

// The view points into SQLite's memory and lasts only until the next step or reset; copy it to
// keep it. NULL and empty text both give an empty view, and isNull() tells them apart.
std::string_view SqliteConnection::Statement::text(int column) const {
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    if (data == nullptr) return {};
    return std::string_view(data, static_cast<size_t>(sqlite3_column_bytes(stmt_, column)));
}

SqliteConnection::Transaction::Transaction(SqliteConnection& connection) : connection_(connection) {
    // IMMEDIATE takes the write lock here, so waiting for another writer happens before any work
    // is done.
    connection_.exec("BEGIN IMMEDIATE");
}

SqliteConnection::Transaction::~Transaction() {
    // Some errors make SQLite roll back by itself; autocommit is then on again and a second
    // ROLLBACK would fail. The raw call is used because exec() throws, which a destructor must not
    // do.
    if (!done_ && connection_.db_ != nullptr && !sqlite3_get_autocommit(connection_.db_)) {
        sqlite3_exec(connection_.db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
}

void SqliteConnection::Transaction::commit() {
    connection_.exec("COMMIT");
    // Set only after COMMIT succeeds: if it throws, the destructor still rolls back.
    done_ = true;
}

SqliteConnection::~SqliteConnection() { close(); }

void SqliteConnection::open(const std::string& path) {
    close();
    sqlite3* db = nullptr;
    const int rc =
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite usually hands over a handle even when opening fails. The message is copied before
        // closing because it belongs to that handle.
        std::string message = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close(db);
        throw LocalStoreError("open: " + message + " (" + std::to_string(rc) + ")");
    }
    db_ = db;
    sqlite3_extended_result_codes(db_, 1);
    // Another process holding the write lock (a second instance shutting down) is waited for
    // instead of failing at once.
    sqlite3_busy_timeout(db_, 5000);
    // Replaces SQLite's own hook, so commits never run a checkpoint (see walPages()).
    sqlite3_wal_hook(db_, &SqliteConnection::onWalCommit, this);
    walPages_ = 0;
}

// Runs after each commit in WAL mode; `pages` is the log's current total, not an increment, so it
// replaces the old value.
int SqliteConnection::onWalCommit(void* self, sqlite3*, const char*, int pages) {
    static_cast<SqliteConnection*>(self)->walPages_ = pages;
    return SQLITE_OK;
}

void SqliteConnection::checkpoint() {
    if (db_ == nullptr) return;
    // A failure, or pages a reader of another connection still holds, are left to the next
    // checkpoint: the next commit reports the log's size again.
    sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    walPages_ = 0;
}

void SqliteConnection::close() {
    // Statements go first: sqlite3_close() refuses with SQLITE_BUSY while one is still
    // unfinalized.
    for (auto& [sql, stmt] : statements_) sqlite3_finalize(stmt);
    statements_.clear();
    if (db_ != nullptr) {
        sqlite3_close(db_);
        db_ = nullptr;
    }
    walPages_ = 0;
}

SqliteConnection::Statement SqliteConnection::prepare(const std::string& sql) {
    auto found = statements_.find(sql);
    if (found == statements_.end()) {
        sqlite3_stmt* stmt = nullptr;
        const int rc = sqlite3_prepare_v3(db_, sql.c_str(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                                          &stmt, nullptr);
        if (rc != SQLITE_OK) {
            sqlite3_finalize(stmt);
            fail(rc, "prepare");
        }
        // Only a successful compilation is stored, so a text that failed is compiled again on the
        // next call.
        found = statements_.emplace(sql, stmt).first;
    }
    // The same text gives the same underlying statement, so two live Statements for it would share
    // bindings and row position.
    return Statement(*this, found->second);
}

void SqliteConnection::exec(const std::string& sql) {
    char* error = nullptr;
    const int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        std::string message = error != nullptr ? error : sqlite3_errstr(rc);
        sqlite3_free(error);
        throw LocalStoreError(message + " (" + std::to_string(rc) + ")");
    }
}

void SqliteConnection::fail(int resultCode, std::string_view context) const {
    // The connection's message describes its latest error, so it is used only when the codes
    // match. SQLITE_TOOBIG raised by bind() before calling SQLite normally gets the generic text
    // instead.
    std::string message =
        (db_ != nullptr && sqlite3_errcode(db_) == resultCode) ? sqlite3_errmsg(db_) : sqlite3_errstr(resultCode);
    throw LocalStoreError(std::string(context) + ": " + message + " (" + std::to_string(resultCode) + ")");
}

}  // namespace tolvan
