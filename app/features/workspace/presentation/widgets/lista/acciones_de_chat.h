#pragma once

// The chat actions menu of a row (`_showChatActionsMenu`) apart from its popup: which entries
// a chat gets, what each one asks of the controller and which toast a failure shows.

#include "features/workspace/domain/models/chat.h"

#include <QString>
#ifndef Q_MOC_RUN
#include <qcoro/qcorotask.h>
#endif

#include <optional>
#include <vector>

namespace tolvan {

class WorkspaceController;

struct EntradaDelMenuDeChat {
    QString valor;  // "archive", "unread", "pin", "mute", "delete"
    QString clave;  // the entry's key
    QString etiqueta;
    QString icono;  // a name of the row's icon set
    bool peligro = false;
};

// The entries for a chat, in the menu's order (no pin entry for an archived chat).
std::vector<EntradaDelMenuDeChat> entradasDelMenuDeChat(const Chat& chat);

// An error toast: a title of what did not happen and the controller's text.
struct AvisoDeFallo {
    QString titulo;
    QString descripcion;
};

// Runs "archive", "unread", "pin" or "mute" on the chat as it was when the menu opened;
// answers the toast of a failure, or nothing.
QCoro::Task<std::optional<AvisoDeFallo>> actuarSobreChat(WorkspaceController& controlador, QString valor, Chat chat);

// The confirmation of "delete": leaving a group, or hiding another chat.
struct PreguntaDeEliminar {
    QString titulo;
    QString texto;
    QString boton;
};
PreguntaDeEliminar preguntaDeEliminar(const Chat& chat);

}  // namespace tolvan
