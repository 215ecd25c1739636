#pragma once

// The selected messages of the active chat as the selection bar, its actions and the islands
// beside the only selected message read them: typed values in the chat's order, read again
// on every call.

#include <QString>

#include <optional>
#include <vector>

namespace tolvan {

class WorkspaceController;

struct MensajeSeleccionado {
    QString id;
    QString time;
    QString sender;
    QString text;
    QString mediaUrl;
    bool isMe = false;
    bool deleted = false;
    bool starred = false;
    // One of mine that never reached the server.
    bool noEnviado = false;
    // It can be pinned or starred.
    bool fijable = false;
    bool editable = false;
    // It has a text the kind lets copy.
    bool copiable = false;
    // A task was made from it already.
    bool yaEsTarea = false;
    // The chat carries tasks and it is a sent, live, non-system message.
    bool llevaIslaDeTarea = false;
    std::optional<QString> myReaction;  // none when empty
};

std::vector<MensajeSeleccionado> mensajesSeleccionados(const WorkspaceController& controller);

// Whether the active chat carries tasks.
bool chatActivoLlevaTareas(const WorkspaceController& controller);
// Whether the user may react in the active chat.
bool chatActivoAdmiteReacciones(const WorkspaceController& controller);
// Whether a task was made from the message with that id of the active chat.
bool mensajeDelChatActivoEsTarea(const WorkspaceController& controller, const QString& messageId);
// The id of the newest message of the active chat that can be selected.
std::optional<QString> ultimoMensajeSeleccionable(const WorkspaceController& controller);

}  // namespace tolvan
