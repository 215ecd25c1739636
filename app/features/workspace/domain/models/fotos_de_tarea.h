#pragma once

// Which attachments of a task are its photos, and the image of an attachment read from its
// map.

#include "core/json.h"
#include "features/workspace/domain/models/adjunto_de_imagen.h"

namespace tolvan {

// `esFotoDeTarea`: the attachment's "type" is "foto" or "captura".
bool esFotoDeTarea(const Json& adjunto);
// `fotosDeTarea`: the entries of the task's "attachments" that are maps and photos, in
// order (none for a task without the list).
JsonList fotosDeTarea(const Json& tarea);

// The image of an attachment map: "bytes" as a byte array (or base64 text, as the demo
// workspace keeps a photo added without a server), "mediaUrl" and "path" when they are
// texts that are not empty.
AdjuntoDeImagen adjuntoDeImagen(const Json& adjunto);

// Removes from a task map that came from the server or another member what only this
// device may set on its attachments (a local "path"), so that no peer can make it read a
// file of the user's.
void sinClavesLocalesDeTarea(Json& tarea);

}  // namespace tolvan
