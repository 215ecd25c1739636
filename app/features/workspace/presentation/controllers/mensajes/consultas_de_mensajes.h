#pragma once

// Typed questions about the messages a chat holds, by id or by position, for the screens,
// which never read the message maps themselves.

#include <QString>
#include <QStringList>

#include <optional>

namespace tolvan {

class WorkspaceController;

// The id of the open chat's message at that position (positions as the voice-note player
// counts them), or nothing outside its messages.
std::optional<QString> idDeMensajeEn(const WorkspaceController& c, std::optional<int> posicion);
// The position of the open chat's first message with that id, or nothing.
std::optional<int> posicionDeMensaje(const WorkspaceController& c, const QString& messageId);
// The ids of that chat's loaded messages in the chat's order, an empty text for a message whose
// id is not text; none for a chat that is not held.
QStringList idsDeMensajes(const WorkspaceController& c, const QString& chatId);
// Whether that chat holds a loaded message with that id.
bool tieneMensaje(const WorkspaceController& c, const QString& chatId, const QString& messageId);
// Whether the message of that chat with that id can be selected (mensajeSeleccionable).
bool sePuedeSeleccionar(const WorkspaceController& c, const QString& chatId, const QString& messageId);

}  // namespace tolvan
