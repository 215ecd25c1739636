/*
 * Implements the whole LocalStore interface without a single field, so code holding a LocalStore
 * can run without a database and needs no branch for that case. Since nothing is shared between
 * calls, their order does not matter.
 */
#pragma once

#include "features/workspace/data/local/local_store.h"

namespace tolvan {

// The cache used when SQLite is not available: it stores nothing, every read is empty and
// no operation fails.
class NoopLocalStore final : public LocalStore {
public:
    // Not required before the other operations: none checks for it, so LocalStoreStateError is not
    // thrown here.
    QCoro::Task<void> init() override;
    QCoro::Task<JsonList> loadChats() override;
    QCoro::Task<void> upsertChats(JsonList chats) override;
    QCoro::Task<void> upsertChat(Json chat) override;
    QCoro::Task<void> removeChat(QString chatId) override;
    QCoro::Task<JsonList> loadContacts() override;
    QCoro::Task<void> upsertContacts(JsonList contacts) override;
    // The limit is ignored, so zero or a negative number also gives an empty list.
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
    // Holds a value, unlike the cursor read: 0, which bajarInicioContiguo() does not change.
    QCoro::Task<std::optional<int64_t>> inicioContiguo(QString chatId) override;
    QCoro::Task<void> bajarInicioContiguo(QString chatId, int64_t ms) override;
};

}  // namespace tolvan
