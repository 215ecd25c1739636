#include "features/workspace/data/local/sqlite_local_store.h"

#include "core/archivos_privados.h"
#include "core/log.h"
#include "features/workspace/data/local/sqlite_connection.h"
#include "features/workspace/data/local/sqlite_worker.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QStandardPaths>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <coroutine>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <type_traits>
#include <utility>

namespace tolvan {

// Resumes a coroutine suspended on a job exactly once: when the event loop runs it, or, if
// the application object goes away with it still queued and drops it, right then. Either
// way the task finishes instead of staying suspended with its frame never freed.
class Reanudacion {
public:
    explicit Reanudacion(std::coroutine_handle<> handle) : handle_(handle) {}
    Reanudacion(Reanudacion&& otra) noexcept : handle_(std::exchange(otra.handle_, {})) {}
    Reanudacion(const Reanudacion&) = delete;
    Reanudacion& operator=(const Reanudacion&) = delete;
    Reanudacion& operator=(Reanudacion&&) = delete;
    ~Reanudacion() { (*this)(); }

    void operator()() {
        if (handle_) std::exchange(handle_, {}).resume();
    }

private:
    std::coroutine_handle<> handle_;
};

// The worker thread of one store and the way its results get back to the UI thread.
class SqliteStoreThread {
public:
    ~SqliteStoreThread() { shutDown(); }

    // UI thread. Makes the end of `app` drain and stop the worker while the application
    // object is still whole (once per application object).
    void watch(QCoreApplication* app) {
        {
            std::lock_guard lock(mutex_);
            if (app == receiver_ || closed_) return;
            receiver_ = app;
        }
        if (!context_) context_ = std::make_unique<QObject>();
        QObject::connect(
            app, &QObject::destroyed, context_.get(), [this] { shutDown(); }, Qt::DirectConnection);
    }

    void post(SqliteWorker::Job job) { worker_.post(std::move(job)); }

    // Any thread. Resumes `handle` on the application's event loop; once the application
    // object is going away, keeps it for shutDown() to resume.
    void complete(std::coroutine_handle<> handle) {
        std::lock_guard lock(mutex_);
        if (closed_ || receiver_ == nullptr) {
            sinCamino_.push_back(handle);
            return;
        }
        QMetaObject::invokeMethod(receiver_, Reanudacion(handle), Qt::QueuedConnection);
    }

    // UI thread. Closes the way back first, so that the jobs drained here post nothing to
    // an application object in its destructor, then resumes their tasks here, in order:
    // they finish (a later store operation fails for want of an application) instead of
    // staying suspended. A resumed task may let go of the last owner of this object, so
    // nothing of it is touched after the first resumption.
    void shutDown() {
        {
            std::lock_guard lock(mutex_);
            closed_ = true;
            receiver_ = nullptr;
        }
        worker_.shutDown();
        std::deque<std::coroutine_handle<>> pendientes;
        {
            std::lock_guard lock(mutex_);
            pendientes.swap(sinCamino_);
        }
        for (const std::coroutine_handle<> handle : pendientes) handle.resume();
    }

    // Drains and stops the worker but leaves the way back open: for the store's own
    // destructor, whose drained jobs still resume their tasks while the application lives.
    void drainKeepingResults() { worker_.shutDown(); }

private:
    std::mutex mutex_;
    QObject* receiver_ = nullptr;  // the application object; guarded by mutex_
    bool closed_ = false;          // guarded by mutex_
    // Tasks whose job finished once the way back was closed; guarded by mutex_.
    std::deque<std::coroutine_handle<>> sinCamino_;
    // Owns the connection to the application's destroyed signal (UI thread).
    std::unique_ptr<QObject> context_;
    SqliteWorker worker_;  // last member: stopped before the rest goes
};

namespace {

constexpr const char* kNotOpen = "SqliteLocalStore.init() no fue llamado";

// ---- Running a job on the worker and resuming on the UI loop ----------------------------

// What a job gives back. `ready` publishes the value to the UI thread: the resumption is
// queued through Qt's event queue, whose locking the thread sanitizer cannot see, so the
// hand-over is also made explicit here.
template <typename T>
struct Outcome {
    std::optional<T> value;
    std::exception_ptr error;
    std::atomic<bool> ready{false};
};

template <>
struct Outcome<void> {
    std::exception_ptr error;
    std::atomic<bool> ready{false};
};

// Suspends the calling coroutine while the job runs on the worker thread, then resumes it
// on the application's event loop with the job's result or exception. The outcome is
// shared with the job, so nothing on the worker points into the coroutine frame.
// `co_await` takes a copy of the awaiter: the job is held once, behind a pointer that the
// copies share, so that what it captured (a batch of message maps) is neither copied on the
// UI thread when the job is posted nor kept in the frame until the job's caller resumes; it
// leaves with the job and is freed on the worker.
template <typename T>
class JobAwaiter {
public:
    using Fn = std::function<T(SqliteConnection&)>;

    JobAwaiter(SqliteStoreThread& thread, Fn fn)
        : thread_(&thread), fn_(std::make_shared<Fn>(std::move(fn))), outcome_(std::make_shared<Outcome<T>>()) {}

    bool await_ready() const noexcept { return false; }

    void await_suspend(std::coroutine_handle<> handle) {
        SqliteStoreThread* thread = thread_;
        thread_->post([fn = std::move(*fn_), shared = outcome_, handle, thread](SqliteConnection& c) mutable {
            // The worker lets go of the outcome before the UI thread can resume, so the
            // result (or exception) is only ever released on the UI thread.
            {
                const std::shared_ptr<Outcome<T>> outcome = std::move(shared);
                try {
                    if constexpr (std::is_void_v<T>) {
                        fn(c);
                    } else {
                        outcome->value.emplace(fn(c));
                    }
                } catch (...) {
                    outcome->error = std::current_exception();
                }
                outcome->ready.store(true, std::memory_order_release);
            }
            fn = nullptr;
            // The job runs only while the worker, a member of `thread`, is alive.
            thread->complete(handle);
        });
    }

    T await_resume() {
        if (!outcome_->ready.load(std::memory_order_acquire)) {
            throw std::logic_error("SqliteLocalStore: resumed before the job finished");
        }
        if (outcome_->error) std::rethrow_exception(outcome_->error);
        if constexpr (!std::is_void_v<T>) return std::move(*outcome_->value);
    }

private:
    SqliteStoreThread* thread_;
    std::shared_ptr<Fn> fn_;
    std::shared_ptr<Outcome<T>> outcome_;
};

// The task of one job. Posting happens before this returns (tasks start eagerly), so the
// store's thread may be referenced here; the frame keeps nothing of the store afterwards.
template <typename T>
QCoro::Task<T> runJob(SqliteStoreThread& thread, std::function<T(SqliteConnection&)> fn) {
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr) {
        throw std::logic_error("SqliteLocalStore necesita una QCoreApplication");
    }
    thread.watch(app);
    if constexpr (std::is_void_v<T>) {
        JobAwaiter<void> awaiter(thread, std::move(fn));
        co_await awaiter;
    } else {
        JobAwaiter<T> awaiter(thread, std::move(fn));
        co_return co_await awaiter;
    }
}

QCoro::Task<void> done() { co_return; }

void requireOpen(const SqliteConnection& c) {
    if (!c.isOpen()) throw LocalStoreStateError(kNotOpen);
}

// ---- Rows ---------------------------------------------------------------------------------

// The text form of a map's id: a string as it is, another value in its JSON form (numbers
// in decimal), empty when the map has none.
std::string idText(const Json& map) {
    if (!map.is_object()) return {};
    const auto it = map.find("id");
    if (it == map.end() || it->is_null()) return {};
    if (it->is_string()) return it->get<std::string>();
    return encodeJson(*it);
}

// A time key as a whole number of milliseconds (a real number is truncated); 0 when absent,
// not a number or out of range.
int64_t wholeMs(const Json& map, const char* key) {
    if (!map.is_object()) return 0;
    const auto it = map.find(key);
    if (it == map.end()) return 0;
    if (it->is_number_unsigned()) {
        const auto v = it->get<uint64_t>();
        return v <= static_cast<uint64_t>(INT64_MAX) ? static_cast<int64_t>(v) : 0;
    }
    if (it->is_number_integer()) return it->get<int64_t>();
    if (it->is_number_float()) {
        const double v = std::trunc(it->get<double>());
        if (!std::isfinite(v) || v < -9.2233720368547758e18 || v >= 9.2233720368547758e18) return 0;
        return static_cast<int64_t>(v);
    }
    return 0;
}

bool isTrue(const Json& map, const char* key) {
    if (!map.is_object()) return false;
    const auto it = map.find(key);
    return it != map.end() && it->is_boolean() && it->get<bool>();
}

Json decodeMap(std::string_view text) {
    std::optional<Json> parsed = tryParseJson(text);
    if (!parsed || !parsed->is_object()) {
        throw LocalStoreError("la caché local tiene una fila que no es un mapa JSON");
    }
    return std::move(*parsed);
}

std::string utf8(const QString& text) { return text.toStdString(); }

// ---- Statements ---------------------------------------------------------------------------

const std::string kUpsertChatRow =
    "INSERT OR REPLACE INTO chats (id, is_group, last_message_at, data) VALUES (?1, ?2, ?3, ?4)";
const std::string kUpsertContactRow = "INSERT OR REPLACE INTO contacts (id, data) VALUES (?1, ?2)";
// A message stored again is updated in place: its row keeps its place, where a replace
// would delete it and insert it anew in the table and in both of its indexes.
const std::string kUpsertMessageRow =
    "INSERT INTO messages (id, chat_id, created_at, data) VALUES (?1, ?2, ?3, ?4) "
    "ON CONFLICT(id) DO UPDATE SET chat_id = excluded.chat_id, created_at = excluded.created_at, "
    "data = excluded.data";

// A value that is not a map is not written: its row could never be read back, and it
// would fail every later read of the chat list.
void writeChatRow(SqliteConnection& c, const Json& chat) {
    if (!chat.is_object()) return;
    Json data = chat;
    data.erase("messages");
    c.prepare(kUpsertChatRow)
        .bind(1, idText(chat))
        .bind(2, int64_t{isTrue(chat, "isGroup") ? 1 : 0})
        .bind(3, wholeMs(chat, "lastMessageAtMs"))
        .bind(4, encodeJson(data))
        .run();
}

// One statement for the whole batch, bound again for each message.
void writeMessageRows(SqliteConnection& c, const std::string& chatId, const Json* messages, size_t count) {
    auto stmt = c.prepare(kUpsertMessageRow);
    for (size_t i = 0; i < count; ++i) {
        const Json& message = messages[i];
        const std::string id = idText(message);
        if (id.empty()) continue;
        stmt.bind(1, id).bind(2, chatId).bind(3, wholeMs(message, "createdAtMs")).bind(4, encodeJson(message));
        stmt.run();
        stmt.reset();
    }
}

// Reads the single `data` column of every row, newest first, and gives the maps oldest first.
JsonList readDataColumnReversed(SqliteConnection::Statement& stmt) {
    JsonList out;
    while (stmt.step()) out.push_back(decodeMap(stmt.text(0)));
    std::reverse(out.begin(), out.end());
    return out;
}

// ---- Opening ------------------------------------------------------------------------------

void createSchema(SqliteConnection& c) {
    c.exec(
        "CREATE TABLE chats (id TEXT PRIMARY KEY, is_group INTEGER NOT NULL DEFAULT 0, "
        "last_message_at INTEGER NOT NULL DEFAULT 0, data TEXT NOT NULL)");
    c.exec("CREATE INDEX idx_chats_order ON chats(last_message_at DESC)");
    c.exec("CREATE TABLE contacts (id TEXT PRIMARY KEY, data TEXT NOT NULL)");
}

void createMessages(SqliteConnection& c) {
    c.exec(
        "CREATE TABLE messages (id TEXT PRIMARY KEY, chat_id TEXT NOT NULL, "
        "created_at INTEGER NOT NULL DEFAULT 0, data TEXT NOT NULL)");
    c.exec("CREATE INDEX idx_msg_chat_time ON messages(chat_id, created_at)");
}

void createChatPrefs(SqliteConnection& c) {
    c.exec(
        "CREATE TABLE chat_prefs (chat_id TEXT PRIMARY KEY, wallpaper TEXT, "
        "history_synced INTEGER NOT NULL DEFAULT 0, sync_cursor INTEGER, sync_desde INTEGER)");
}

void upgradeFrom(SqliteConnection& c, int64_t v) {
    if (v < 2) createMessages(c);
    if (v < 3) createChatPrefs(c);
    if (v == 3) c.exec("ALTER TABLE chat_prefs ADD COLUMN history_synced INTEGER NOT NULL DEFAULT 0");
    if (v == 3 || v == 4) c.exec("ALTER TABLE chat_prefs ADD COLUMN sync_cursor INTEGER");
    if (v >= 3 && v <= 5) c.exec("ALTER TABLE chat_prefs ADD COLUMN sync_desde INTEGER");
}

void removeOrphans(SqliteConnection& c) {
    SqliteConnection::Transaction tx(c);
    c.exec(
        "DELETE FROM messages WHERE NOT EXISTS "
        "(SELECT 1 FROM chats WHERE chats.id = messages.chat_id)");
    c.exec(
        "DELETE FROM chat_prefs WHERE chat_id <> '*' AND NOT EXISTS "
        "(SELECT 1 FROM chats WHERE chats.id = chat_prefs.chat_id)");
    tx.commit();
}

void openDatabase(SqliteConnection& c, const QString& folder, const QString& path) {
    // The account's chats and messages are its user's only; SQLite makes its log files with
    // the database file's mode.
    if (!carpetaSoloDelUsuario(folder)) {
        throw LocalStoreError("no se pudo crear la carpeta " + utf8(folder));
    }
    for (const char* sufijo : {"", "-wal", "-shm", "-journal"}) cerrarArchivoAOtros(path + QLatin1String(sufijo));
    c.open(QFile::encodeName(path).toStdString());
    try {
        c.exec("PRAGMA journal_mode=WAL");
        // In WAL mode NORMAL syncs the log only at checkpoints: a committed transaction
        // survives the program crashing or being killed; only a power cut or an OS crash may
        // lose the last ones, which the next synchronisation brings back from the server.
        c.exec("PRAGMA synchronous=NORMAL");
        SqliteConnection::Transaction tx(c);
        int64_t version = 0;
        {
            auto stmt = c.prepare("PRAGMA user_version");
            if (stmt.step()) version = stmt.int64(0);
        }
        if (version == 0) {
            createSchema(c);
            createMessages(c);
            createChatPrefs(c);
        } else if (version < SqliteLocalStore::kSchemaVersion) {
            upgradeFrom(c, version);
        }
        // A file written by a newer version keeps its version and schema: the columns read
        // here are still there, and lowering the number would replay that version's steps.
        if (version < SqliteLocalStore::kSchemaVersion) {
            c.exec("PRAGMA user_version = " + std::to_string(SqliteLocalStore::kSchemaVersion));
        }
        tx.commit();
    } catch (...) {
        c.close();
        throw;
    }
    try {
        removeOrphans(c);
    } catch (const std::exception& e) {
        logLine("local", std::string("no se pudo limpiar huérfanos: ") + e.what());
    }
}

}  // namespace

// ---- SqliteLocalStore ---------------------------------------------------------------------

SqliteLocalStore::SqliteLocalStore(QString folder)
    : folder_(std::move(folder)), thread_(std::make_unique<SqliteStoreThread>()) {}

SqliteLocalStore::~SqliteLocalStore() {
    // Queued writes reach the disk; their tasks still finish on the event loop.
    thread_->drainKeepingResults();
}

QString SqliteLocalStore::databasePath() const {
    const QString folder =
        folder_.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) : folder_;
    return QDir(folder).filePath(QString::fromLatin1(kFileName));
}

QCoro::Task<void> SqliteLocalStore::init() {
    const QString path = databasePath();
    const QString folder = QFileInfo(path).absolutePath();
    return runJob<void>(*thread_, [folder, path](SqliteConnection& c) {
        if (c.isOpen()) return;
        try {
            openDatabase(c, folder, path);
        } catch (const std::exception& e) {
            logLine("local", std::string("no se pudo abrir la base local: ") + e.what());
            throw;
        }
    });
}

QCoro::Task<JsonList> SqliteLocalStore::loadChats() {
    return runJob<JsonList>(*thread_, [](SqliteConnection& c) {
        requireOpen(c);
        auto stmt = c.prepare("SELECT data FROM chats ORDER BY last_message_at DESC");
        JsonList out;
        while (stmt.step()) out.push_back(decodeMap(stmt.text(0)));
        return out;
    });
}

QCoro::Task<void> SqliteLocalStore::upsertChats(JsonList chats) {
    return runJob<void>(*thread_, [chats = std::move(chats)](SqliteConnection& c) {
        requireOpen(c);
        SqliteConnection::Transaction tx(c);
        for (const Json& chat : chats) writeChatRow(c, chat);
        tx.commit();
    });
}

QCoro::Task<void> SqliteLocalStore::upsertChat(Json chat) {
    return runJob<void>(*thread_, [chat = std::move(chat)](SqliteConnection& c) {
        requireOpen(c);
        writeChatRow(c, chat);
    });
}

QCoro::Task<void> SqliteLocalStore::removeChat(QString chatId) {
    return runJob<void>(*thread_, [id = utf8(chatId)](SqliteConnection& c) {
        requireOpen(c);
        SqliteConnection::Transaction tx(c);
        c.prepare("DELETE FROM chats WHERE id = ?1").bind(1, id).run();
        c.prepare("DELETE FROM messages WHERE chat_id = ?1").bind(1, id).run();
        c.prepare("DELETE FROM chat_prefs WHERE chat_id = ?1").bind(1, id).run();
        tx.commit();
    });
}

QCoro::Task<JsonList> SqliteLocalStore::loadContacts() {
    return runJob<JsonList>(*thread_, [](SqliteConnection& c) {
        requireOpen(c);
        auto stmt = c.prepare("SELECT data FROM contacts ORDER BY rowid");
        JsonList out;
        while (stmt.step()) out.push_back(decodeMap(stmt.text(0)));
        return out;
    });
}

QCoro::Task<void> SqliteLocalStore::upsertContacts(JsonList contacts) {
    return runJob<void>(*thread_, [contacts = std::move(contacts)](SqliteConnection& c) {
        requireOpen(c);
        SqliteConnection::Transaction tx(c);
        for (const Json& contact : contacts) {
            const std::string id = idText(contact);
            if (id.empty()) continue;
            c.prepare(kUpsertContactRow).bind(1, id).bind(2, encodeJson(contact)).run();
        }
        tx.commit();
    });
}

QCoro::Task<JsonList> SqliteLocalStore::loadMessages(QString chatId, int limit) {
    return runJob<JsonList>(*thread_, [id = utf8(chatId), limit](SqliteConnection& c) {
        requireOpen(c);
        if (limit <= 0) return JsonList{};
        auto stmt = c.prepare("SELECT data FROM messages WHERE chat_id = ?1 ORDER BY created_at DESC LIMIT ?2");
        stmt.bind(1, id).bind(2, int64_t{limit});
        return readDataColumnReversed(stmt);
    });
}

QCoro::Task<JsonList> SqliteLocalStore::loadMessagesBefore(QString chatId, int64_t beforeMs, int limit) {
    return runJob<JsonList>(*thread_, [id = utf8(chatId), beforeMs, limit](SqliteConnection& c) {
        requireOpen(c);
        if (limit <= 0) return JsonList{};
        auto stmt = c.prepare(
            "SELECT data FROM messages WHERE chat_id = ?1 AND created_at > 0 AND created_at < ?2 "
            "ORDER BY created_at DESC LIMIT ?3");
        stmt.bind(1, id).bind(2, beforeMs).bind(3, int64_t{limit});
        return readDataColumnReversed(stmt);
    });
}

QCoro::Task<void> SqliteLocalStore::upsertMessages(QString chatId, JsonList messages) {
    return runJob<void>(*thread_, [id = utf8(chatId), messages = std::move(messages)](SqliteConnection& c) {
        requireOpen(c);
        SqliteConnection::Transaction tx(c);
        writeMessageRows(c, id, messages.data(), messages.size());
        tx.commit();
    });
}

QCoro::Task<void> SqliteLocalStore::upsertMessage(QString chatId, Json message) {
    if (idText(message).empty()) return done();
    return runJob<void>(*thread_, [id = utf8(chatId), message = std::move(message)](SqliteConnection& c) {
        requireOpen(c);
        writeMessageRows(c, id, &message, 1);
    });
}

QCoro::Task<void> SqliteLocalStore::deleteMessage(QString chatId, QString messageId) {
    return runJob<void>(*thread_, [chat = utf8(chatId), id = utf8(messageId)](SqliteConnection& c) {
        requireOpen(c);
        c.prepare("DELETE FROM messages WHERE id = ?1 AND chat_id = ?2").bind(1, id).bind(2, chat).run();
    });
}

QCoro::Task<std::map<QString, Json>> SqliteLocalStore::loadAllWallpapers() {
    return runJob<std::map<QString, Json>>(*thread_, [](SqliteConnection& c) {
        requireOpen(c);
        auto stmt = c.prepare(
            "SELECT chat_id, wallpaper FROM chat_prefs "
            "WHERE typeof(wallpaper) = 'text' AND wallpaper <> ''");
        std::map<QString, Json> out;
        while (stmt.step()) {
            const std::string_view chatId = stmt.text(0);
            out[QString::fromUtf8(chatId.data(), static_cast<qsizetype>(chatId.size()))] = decodeMap(stmt.text(1));
        }
        return out;
    });
}

QCoro::Task<void> SqliteLocalStore::setWallpaper(QString chatId, std::optional<Json> settings) {
    // A null value means no settings. Anything else that is not a map is refused: stored,
    // it would fail every later read of the wallpapers.
    std::optional<std::string> text;
    if (settings && !settings->is_null()) {
        if (!settings->is_object()) {
            return [](std::string message) -> QCoro::Task<void> {
                throw LocalStoreError(message);
                co_return;
            }("los ajustes de fondo no son un mapa JSON");
        }
        text = encodeJson(*settings);
    }
    return runJob<void>(*thread_, [id = utf8(chatId), text = std::move(text)](SqliteConnection& c) {
        requireOpen(c);
        if (text) {
            c.prepare(
                 "INSERT INTO chat_prefs (chat_id, wallpaper) VALUES (?1, ?2) "
                 "ON CONFLICT(chat_id) DO UPDATE SET wallpaper = excluded.wallpaper")
                .bind(1, id)
                .bind(2, *text)
                .run();
        } else {
            c.prepare("UPDATE chat_prefs SET wallpaper = NULL WHERE chat_id = ?1").bind(1, id).run();
        }
    });
}

QCoro::Task<void> SqliteLocalStore::markHistorySynced(QString chatId) {
    return runJob<void>(*thread_, [id = utf8(chatId)](SqliteConnection& c) {
        requireOpen(c);
        c.prepare(
             "INSERT INTO chat_prefs (chat_id, history_synced) VALUES (?1, 1) "
             "ON CONFLICT(chat_id) DO UPDATE SET history_synced = 1")
            .bind(1, id)
            .run();
    });
}

QCoro::Task<bool> SqliteLocalStore::isHistorySynced(QString chatId) {
    return runJob<bool>(*thread_, [id = utf8(chatId)](SqliteConnection& c) {
        requireOpen(c);
        auto stmt = c.prepare("SELECT history_synced FROM chat_prefs WHERE chat_id = ?1");
        stmt.bind(1, id);
        return stmt.step() && !stmt.isNull(0) && stmt.int64(0) == 1;
    });
}

QCoro::Task<std::optional<int64_t>> SqliteLocalStore::cursorDeSync(QString chatId) {
    return runJob<std::optional<int64_t>>(*thread_, [id = utf8(chatId)](SqliteConnection& c) {
        requireOpen(c);
        {
            auto stmt = c.prepare("SELECT sync_cursor FROM chat_prefs WHERE chat_id = ?1");
            stmt.bind(1, id);
            if (stmt.step() && !stmt.isNull(0) && stmt.int64(0) > 0) {
                return std::optional<int64_t>(stmt.int64(0));
            }
        }
        // Without a cursor: just before the oldest of the newest 50 confirmed messages.
        // Messages still pending or failed are local and say nothing about the server.
        auto stmt = c.prepare(
            "SELECT MIN(created_at) FROM (SELECT created_at FROM messages "
            "WHERE chat_id = ?1 AND created_at > 0 "
            "AND COALESCE(json_extract(data, '$.status'), '') NOT IN ('pending', 'failed') "
            "ORDER BY created_at DESC LIMIT 50)");
        stmt.bind(1, id);
        if (stmt.step() && !stmt.isNull(0) && stmt.int64(0) > 0) {
            return std::optional<int64_t>(stmt.int64(0) - 1);
        }
        return std::optional<int64_t>();
    });
}

QCoro::Task<void> SqliteLocalStore::avanzarCursorDeSync(QString chatId, int64_t ms) {
    return runJob<void>(*thread_, [id = utf8(chatId), ms](SqliteConnection& c) {
        requireOpen(c);
        c.prepare(
             "INSERT INTO chat_prefs (chat_id, sync_cursor) VALUES (?1, MAX(0, ?2)) "
             "ON CONFLICT(chat_id) DO UPDATE SET "
             "sync_cursor = MAX(COALESCE(sync_cursor, 0), ?2)")
            .bind(1, id)
            .bind(2, ms)
            .run();
    });
}

QCoro::Task<void> SqliteLocalStore::retrocederCursorDeSync(QString chatId, int64_t ms) {
    return runJob<void>(*thread_, [id = utf8(chatId), ms](SqliteConnection& c) {
        requireOpen(c);
        c.prepare(
             "INSERT INTO chat_prefs (chat_id, sync_cursor) VALUES (?1, ?2) "
             "ON CONFLICT(chat_id) DO UPDATE SET sync_cursor = CASE "
             "WHEN sync_cursor IS NULL OR sync_cursor <= 0 OR sync_cursor > ?2 THEN ?2 "
             "ELSE sync_cursor END")
            .bind(1, id)
            .bind(2, ms)
            .run();
    });
}

QCoro::Task<std::optional<int64_t>> SqliteLocalStore::inicioContiguo(QString chatId) {
    return runJob<std::optional<int64_t>>(*thread_, [id = utf8(chatId)](SqliteConnection& c) {
        requireOpen(c);
        auto stmt = c.prepare("SELECT sync_desde FROM chat_prefs WHERE chat_id = ?1");
        stmt.bind(1, id);
        if (stmt.step() && !stmt.isNull(0)) return std::optional<int64_t>(stmt.int64(0));
        return std::optional<int64_t>();
    });
}

QCoro::Task<void> SqliteLocalStore::bajarInicioContiguo(QString chatId, int64_t ms) {
    return runJob<void>(*thread_, [id = utf8(chatId), ms](SqliteConnection& c) {
        requireOpen(c);
        c.prepare(
             "INSERT INTO chat_prefs (chat_id, sync_desde) VALUES (?1, ?2) "
             "ON CONFLICT(chat_id) DO UPDATE SET "
             "sync_desde = CASE WHEN sync_desde IS NULL THEN ?2 ELSE MIN(sync_desde, ?2) END")
            .bind(1, id)
            .bind(2, ms)
            .run();
    });
}

}  // namespace tolvan
