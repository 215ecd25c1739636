#pragma once

#include "core/json.h"
#include "features/workspace/data/acceso_al_servidor.h"

#include <memory>

namespace tolvan {

// The server calls answered from a workspace held in memory: the demo workspace
// (MockWorkspaceData) or the chats and contacts it is given. Every call answers at once,
// without waiting, so that a controller over it holds its chats as soon as it is built.
// What the calls change (read marks, mute, stickers) stays in this memory; nothing reaches
// a server or the disk. Its conducta() is the demo's.
//
// The controller makes the demo's new groups in its own list, so a chat id it asks about
// need not be held here: such a chat has no messages or links, and marks on it are left
// to the controller. (The class, AccesoDeMuestra, is its source's own.)
//
// Over the demo workspace.
std::unique_ptr<AccesoAlServidor> crearAccesoDeMuestra();
// Over these chat maps (each with its "messages", oldest first) and contact maps; entries
// that are not maps are left out.
std::unique_ptr<AccesoAlServidor> crearAccesoDeMuestra(JsonList chats, JsonList contactos);

}  // namespace tolvan
