/*
 * Keeps the process's one local store together with the choice of its kind. The first build tries
 * SQLite and fixes the answer; later builds reuse it, so `soltarLocalStore` changes the instance
 * and not the kind. The folder setting is read when a store is built, so it must be set before the
 * first `localStore`.
 */
#include "inicio/almacen_del_proceso.h"

#include "core/log.h"
#include "features/workspace/data/local/noop_local_store.h"
#include "features/workspace/data/local/sqlite_local_store.h"

#include <QDir>
#include <QStandardPaths>

#include <sqlite3.h>

#include <optional>
#include <stdexcept>

namespace tolvan {
namespace {

struct Eleccion {
    // Empty until the first build; false means that SQLite could not be used.
    std::optional<bool> sqlite;  // made once, never revisited
    std::shared_ptr<LocalStore> almacen;
};

Eleccion& eleccion() {
    static Eleccion e;
    return e;
}

QString carpeta() {
    QString c = ajustesDelAlmacenDelProceso().carpeta;
    if (c.isEmpty()) c = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return c;
}

}  // namespace

AjustesDelAlmacenDelProceso& ajustesDelAlmacenDelProceso() {
    static AjustesDelAlmacenDelProceso a;
    return a;
}

std::shared_ptr<LocalStore> _buildLocalStore() {
    Eleccion& e = eleccion();
    if (!e.sqlite) {
        try {
            if (sqlite3_initialize() != SQLITE_OK) throw std::runtime_error("sqlite3_initialize falló");
            // SQLite reports 0 when it was built without its mutexes. Both checks throw into the
            // same handler, which settles on the store that keeps nothing.
            if (sqlite3_threadsafe() == 0) throw std::runtime_error("SQLite sin soporte de hilos");
            e.sqlite = true;
        } catch (const std::exception& error) {
            logLine("local", std::string("LocalStore no disponible, sin caché local: ") + error.what());
            e.sqlite = false;
        }
    }
    if (*e.sqlite) return std::make_shared<SqliteLocalStore>(carpeta());
    return std::make_shared<NoopLocalStore>();
}

std::shared_ptr<LocalStore> localStore() {
    Eleccion& e = eleccion();
    if (!e.almacen) e.almacen = _buildLocalStore();
    return e.almacen;
}

bool localStoreEsNoop() {
    // Called for its effect: it makes sure the choice has been made. Asking for the kind, or for
    // the file's path, therefore builds a store if there is none, also right after
    // `soltarLocalStore`.
    localStore();
    return !eleccion().sqlite.value_or(false);
}

QString archivoDelLocalStore() {
    if (localStoreEsNoop()) return {};
    // Worked out from the current setting, so it names the store's file only while the folder
    // stays as it was when the store was built.
    return QDir(carpeta()).filePath(QString::fromLatin1(SqliteLocalStore::kFileName));
}

void soltarLocalStore() { eleccion().almacen.reset(); }

}  // namespace tolvan
