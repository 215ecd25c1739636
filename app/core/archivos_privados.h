#pragma once

// Everything the program writes about an account (the local store, the media caches, the
// opened documents, recordings) is for the user alone: files 0600, folders 0700.

#include <QString>

namespace tolvan {

// From now on every file and folder the process creates is its user's only (a umask of
// 077), so nothing is readable by others between its creation and a later change of mode.
// Called first at the application's start.
void crearSoloParaElUsuario();

// A folder (made with its missing parents) closed to everybody but its user, also when an
// earlier version left it open; false when it cannot be made.
bool carpetaSoloDelUsuario(const QString& ruta);

// A file left readable by others by an earlier version is closed to them; nothing when the
// file does not exist.
void cerrarArchivoAOtros(const QString& ruta);

}  // namespace tolvan
