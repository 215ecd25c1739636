/*
 * Answers each cache operation with a coroutine that reaches co_return without suspending, so a
 * caller that awaits it goes straight on, with no worker or event loop involved. Arguments are
 * dropped and no state links the calls: a read gives the same answer whatever was written before
 * it, and init() need not come first.
 */
#include "features/workspace/data/local/noop_local_store.h"

#include <nlohmann/json.hpp>

namespace tolvan {

QCoro::Task<void> NoopLocalStore::init() { co_return; }

QCoro::Task<JsonList> NoopLocalStore::loadChats() { co_return JsonList{}; }

QCoro::Task<void> NoopLocalStore::upsertChats(JsonList) { co_return; }

QCoro::Task<void> NoopLocalStore::upsertChat(Json) { co_return; }

QCoro::Task<void> NoopLocalStore::removeChat(QString) { co_return; }

QCoro::Task<JsonList> NoopLocalStore::loadContacts() { co_return JsonList{}; }

QCoro::Task<void> NoopLocalStore::upsertContacts(JsonList) { co_return; }

QCoro::Task<JsonList> NoopLocalStore::loadMessages(QString, int) { co_return JsonList{}; }

QCoro::Task<JsonList> NoopLocalStore::loadMessagesBefore(QString, int64_t, int) { co_return JsonList{}; }

QCoro::Task<void> NoopLocalStore::upsertMessages(QString, JsonList) { co_return; }

QCoro::Task<void> NoopLocalStore::upsertMessage(QString, Json) { co_return; }

QCoro::Task<void> NoopLocalStore::deleteMessage(QString, QString) { co_return; }

QCoro::Task<std::map<QString, Json>> NoopLocalStore::loadAllWallpapers() { co_return std::map<QString, Json>{}; }

QCoro::Task<void> NoopLocalStore::setWallpaper(QString, std::optional<Json>) { co_return; }

QCoro::Task<void> NoopLocalStore::markHistorySynced(QString) { co_return; }

// Stays false even after markHistorySynced() for the same chat, because that mark is dropped and
// no cached history stands behind it.
QCoro::Task<bool> NoopLocalStore::isHistorySynced(QString) { co_return false; }

// An absent value, not 0, tells the caller that no synchronisation moment is known, whatever
// avanzarCursorDeSync() received earlier.
QCoro::Task<std::optional<int64_t>> NoopLocalStore::cursorDeSync(QString) { co_return std::optional<int64_t>{}; }

QCoro::Task<void> NoopLocalStore::avanzarCursorDeSync(QString, int64_t) { co_return; }

QCoro::Task<void> NoopLocalStore::retrocederCursorDeSync(QString, int64_t) { co_return; }

// Without a cache nothing is known to be missing: the contiguous stretch starts at 0.
QCoro::Task<std::optional<int64_t>> NoopLocalStore::inicioContiguo(QString) { co_return std::optional<int64_t>{0}; }

QCoro::Task<void> NoopLocalStore::bajarInicioContiguo(QString, int64_t) { co_return; }

}  // namespace tolvan
