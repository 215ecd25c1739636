#pragma once

// The on-device cache of chats, contacts, messages and per-chat settings. Records are kept
// as JSON maps; the cache reads only the few keys it orders and looks rows up by.

#include "core/json.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <vector>

namespace tolvan {

// A list of JSON maps (the same type as Json::array_t).

// An operation used before the store was opened ("SqliteLocalStore.init() no fue llamado").
class LocalStoreStateError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// A database failure of one operation (SQLite's message), or a cached row that does not
// decode to a JSON map.
class LocalStoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Every operation is asynchronous: its task finishes on the UI event loop, and failures
// are thrown from co_await. Call the operations only from the UI thread.
class LocalStore {
public:
    virtual ~LocalStore();

    // Opens the cache; later calls do nothing once it is open.
    virtual QCoro::Task<void> init() = 0;

    // All chats, most recent last message first.
    virtual QCoro::Task<JsonList> loadChats() = 0;
    // Stores each chat (without its `messages` key) in one batch.
    virtual QCoro::Task<void> upsertChats(JsonList chats) = 0;
    virtual QCoro::Task<void> upsertChat(Json chat) = 0;
    // Forgets a chat with its messages and its settings.
    virtual QCoro::Task<void> removeChat(QString chatId) = 0;

    virtual QCoro::Task<JsonList> loadContacts() = 0;
    // Maps without an id are skipped.
    virtual QCoro::Task<void> upsertContacts(JsonList contacts) = 0;

    // The newest `limit` messages of a chat, oldest first.
    virtual QCoro::Task<JsonList> loadMessages(QString chatId, int limit) = 0;
    // The newest `limit` messages with a time in (0, beforeMs), oldest first.
    virtual QCoro::Task<JsonList> loadMessagesBefore(QString chatId, int64_t beforeMs, int limit) = 0;
    // Stores messages under a chat in one batch; maps without an id are skipped. A message
    // id is unique across chats: storing it under another chat moves it there.
    virtual QCoro::Task<void> upsertMessages(QString chatId, JsonList messages) = 0;
    // A map without an id is ignored.
    virtual QCoro::Task<void> upsertMessage(QString chatId, Json message) = 0;
    virtual QCoro::Task<void> deleteMessage(QString chatId, QString messageId) = 0;

    // Chat id -> wallpaper settings; "*" holds the wallpaper of every chat without its own.
    virtual QCoro::Task<std::map<QString, Json>> loadAllWallpapers() = 0;
    // Absent settings clear the chat's wallpaper (when the chat has settings at all).
    virtual QCoro::Task<void> setWallpaper(QString chatId, std::optional<Json> settings) = 0;

    // Whether the chat's whole history, down to its first message, is cached.
    virtual QCoro::Task<void> markHistorySynced(QString chatId) = 0;
    virtual QCoro::Task<bool> isHistorySynced(QString chatId) = 0;

    // The moment from which the next synchronisation asks the server for messages.
    virtual QCoro::Task<std::optional<int64_t>> cursorDeSync(QString chatId) = 0;
    // Raises the stored cursor to ms (never lowers it).
    virtual QCoro::Task<void> avanzarCursorDeSync(QString chatId, int64_t ms) = 0;
    // Lowers the stored cursor to ms (never raises a known cursor).
    virtual QCoro::Task<void> retrocederCursorDeSync(QString chatId, int64_t ms) = 0;

    // Start of the cached stretch of messages known to be contiguous up to the newest.
    virtual QCoro::Task<std::optional<int64_t>> inicioContiguo(QString chatId) = 0;
    // Lowers the contiguous start to ms (never raises it).
    virtual QCoro::Task<void> bajarInicioContiguo(QString chatId, int64_t ms) = 0;
};

}  // namespace tolvan
