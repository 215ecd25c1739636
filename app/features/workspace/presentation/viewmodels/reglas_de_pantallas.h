#pragma once

// What the new-chat and share-target pages show, apart from their widgets: the contacts and
// chats that a search leaves, in the controller's order, and which notice the share page
// shows while it has no rows.

#include "core/json.h"

#include <QString>

#include <optional>
#include <vector>

namespace tolvan {

class WorkspaceController;

// Whether the lower-cased name contains the lower-cased trimmed search (an empty search
// matches every name).
bool nombreCoincide(const QString& nombre, const QString& busqueda);

// One contact of the new-chat page.
struct ContactoDeLaLista {
    QString id;  // empty for a contact typed by hand in the demo workspace
    QString nombre;
    QString foto;  // media path; empty: none
    QString info;
};
std::vector<ContactoDeLaLista> contactosDelNuevoChat(const JsonList& contactos, const QString& busqueda);
// The controller's contacts that the search leaves.
std::vector<ContactoDeLaLista> contactosDelNuevoChat(const WorkspaceController& controller, const QString& busqueda);

// One chat of the share page.
struct ChatParaCompartir {
    QString id;
    QString nombre;
    bool esGrupo = false;
    QString foto;  // media path; empty: none
};
std::vector<ChatParaCompartir> chatsParaCompartir(const JsonList& chats, const QString& busqueda);
// The controller's chats that the search leaves.
std::vector<ChatParaCompartir> chatsParaCompartir(const WorkspaceController& controller, const QString& busqueda);

// What the share page shows in place of the chat list.
enum class AvisoDeCompartir {
    ninguno,           // the rows
    sinCoincidencias,  // "Ningún chat coincide con la búsqueda."
    sinChats,          // "Todavía no tenés chats. Creá uno y volvé a compartir."
    falloDeCarga,      // "No pudimos cargar tus chats. Revisá tu conexión." and "Reintentar"
    cargando,          // a progress ring and "Cargando tus chats…"
};
AvisoDeCompartir avisoDeCompartir(size_t chats, size_t filas, bool chatsListos, bool conError);
// The notice for the controller's chats, its loading state and its last failure.
AvisoDeCompartir avisoDeCompartir(const WorkspaceController& controller, size_t filas);
QString textoDeAviso(AvisoDeCompartir aviso);

}  // namespace tolvan
