#pragma once

// The process-wide local store: chosen once (SQLite, or a store that keeps nothing when
// SQLite cannot be used), built on first use and shared by every connected workspace of
// the process. Signing out lets go of it and erases its file, so the next account starts
// from an empty cache.

#include <QString>

#include <memory>

namespace tolvan {

class LocalStore;

struct AjustesDelAlmacenDelProceso {
    // The folder of the database file; empty: the application-support folder.
    QString carpeta;
};
AjustesDelAlmacenDelProceso& ajustesDelAlmacenDelProceso();

// The store, built on first use.
std::shared_ptr<LocalStore> localStore();
// A new, not yet opened store of the chosen kind.
std::shared_ptr<LocalStore> _buildLocalStore();
// Whether the choice fell on the store that keeps nothing.
bool localStoreEsNoop();
// The path of the database file, when the choice is SQLite.
QString archivoDelLocalStore();
// Lets go of the store; the next localStore() builds a new one of the same kind. Those
// still holding the old one keep it until they let go (its destructor waits for its
// writes).
void soltarLocalStore();

}  // namespace tolvan
