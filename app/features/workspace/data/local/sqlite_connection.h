#pragma once

// One SQLite connection with its prepared statements kept per SQL text. Not thread-safe:
// it belongs to the one thread that runs the cache's statements.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

namespace tolvan {

class SqliteConnection {
public:
    // A cached statement in use: values are bound by position (1-based), rows are read
    // with step(). Leaving scope resets the statement and clears its bindings for the
    // next use.
    class Statement {
    public:
        Statement(SqliteConnection& connection, sqlite3_stmt* stmt);
        ~Statement();
        Statement(const Statement&) = delete;
        Statement& operator=(const Statement&) = delete;

        Statement& bind(int index, std::string_view text);
        Statement& bind(int index, int64_t value);
        Statement& bindNull(int index);

        // Advances to the next row; false when the statement is done. Throws on errors.
        bool step();
        // Runs a statement that returns no rows of interest.
        void run();
        // Makes the statement ready to run again (for a loop that binds new values each turn).
        void reset();

        bool isNull(int column) const;
        int64_t int64(int column) const;
        std::string_view text(int column) const;

    private:
        SqliteConnection& connection_;
        sqlite3_stmt* stmt_;
    };

    // Begins a write transaction; rolls it back when left without commit().
    class Transaction {
    public:
        explicit Transaction(SqliteConnection& connection);
        ~Transaction();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;
        void commit();

    private:
        SqliteConnection& connection_;
        bool done_ = false;
    };

    SqliteConnection() = default;
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    // Opens (creating when missing) the database file; throws LocalStoreError.
    void open(const std::string& path);
    void close();
    bool isOpen() const { return db_ != nullptr; }

    // The cached statement for this SQL text, prepared on first use.
    Statement prepare(const std::string& sql);
    // Runs SQL text without parameters (schema changes, pragmas, transaction control).
    void exec(const std::string& sql);

    // Throws LocalStoreError with SQLite's message for the result code.
    [[noreturn]] void fail(int resultCode, std::string_view context) const;

    // Pages written to the write-ahead log and not yet copied into the database file. The
    // connection never copies them inside a commit (no automatic checkpoints): the owner
    // calls checkpoint() when it is idle or when the log has grown large.
    int walPages() const { return walPages_; }
    // Copies what it can of the log into the database file without waiting for readers.
    void checkpoint();

private:
    static int onWalCommit(void* self, sqlite3* db, const char* name, int pages);

    sqlite3* db_ = nullptr;
    int walPages_ = 0;
    std::unordered_map<std::string, sqlite3_stmt*> statements_;
};

}  // namespace tolvan
