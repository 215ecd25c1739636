#pragma once

#include "features/workspace/data/local/local_store.h"

#include <memory>

namespace tolvan {

class SqliteStoreThread;

// The cache on an SQLite file, "tolvan_local.db" in the application-support folder.
// The one connection lives on its own thread; each operation's statements run there and
// the result comes back to the UI event loop (the application object's thread).
//
// Teardown, in either order: destroying the store waits for the operations already
// started (so that queued writes reach the disk) and their tasks still finish on the event
// loop afterwards. When the application object goes first, the store does the same wait
// and stops its thread then, and the tasks of those operations finish right there (as do
// tasks whose results were still queued on the loop when it went); later operations fail.
// No task of the store is left suspended for good.
class SqliteLocalStore final : public LocalStore {
public:
    static constexpr int kSchemaVersion = 6;
    static constexpr const char* kFileName = "tolvan_local.db";

    // folder: where the database file lives; empty means the application-support folder
    // (QStandardPaths::AppDataLocation), looked up by init().
    explicit SqliteLocalStore(QString folder = QString());
    ~SqliteLocalStore() override;
    SqliteLocalStore(const SqliteLocalStore&) = delete;
    SqliteLocalStore& operator=(const SqliteLocalStore&) = delete;

    // The database file's path.
    QString databasePath() const;

    QCoro::Task<void> init() override;
    QCoro::Task<JsonList> loadChats() override;
    QCoro::Task<void> upsertChats(JsonList chats) override;
    QCoro::Task<void> upsertChat(Json chat) override;
    QCoro::Task<void> removeChat(QString chatId) override;
    QCoro::Task<JsonList> loadContacts() override;
    QCoro::Task<void> upsertContacts(JsonList contacts) override;
    QCoro::Task<JsonList> loadMessages(QString chatId, int limit) override;
    QCoro::Task<JsonList> loadMessagesBefore(QString chatId, int64_t beforeMs, int limit) override;
    QCoro::Task<void> upsertMessages(QString chatId, JsonList messages) override;
    QCoro::Task<void> upsertMessage(QString chatId, Json message) override;
    QCoro::Task<void> deleteMessage(QString chatId, QString messageId) override;
    QCoro::Task<std::map<QString, Json>> loadAllWallpapers() override;
    QCoro::Task<void> setWallpaper(QString chatId, std::optional<Json> settings) override;
    QCoro::Task<void> markHistorySynced(QString chatId) override;
    QCoro::Task<bool> isHistorySynced(QString chatId) override;
    QCoro::Task<std::optional<int64_t>> cursorDeSync(QString chatId) override;
    QCoro::Task<void> avanzarCursorDeSync(QString chatId, int64_t ms) override;
    QCoro::Task<void> retrocederCursorDeSync(QString chatId, int64_t ms) override;
    QCoro::Task<std::optional<int64_t>> inicioContiguo(QString chatId) override;
    QCoro::Task<void> bajarInicioContiguo(QString chatId, int64_t ms) override;

private:
    QString folder_;
    std::unique_ptr<SqliteStoreThread> thread_;
};

}  // namespace tolvan
