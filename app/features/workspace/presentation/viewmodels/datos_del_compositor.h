#pragma once

// What the composer reads of the workspace controller besides the recording: the open chat
// and the message being answered, as typed values.

#include <QString>

#include <optional>

namespace tolvan {

class WorkspaceController;

struct ChatDelCompositor {
    QString id;
    bool esGrupo = false;
    std::optional<QString> nombre;
    // The person of a direct chat, when the user blocked them.
    std::optional<QString> bloqueadoId;
};

// The open chat; none when there is none or it was closed.
std::optional<ChatDelCompositor> chatDelCompositor(const WorkspaceController& controller);

// The message being answered: its sender and text, and its kind ("user" when it has none).
struct RespuestaEnCurso {
    QString sender;
    QString type;
    QString text;
};

std::optional<RespuestaEnCurso> respuestaEnCurso(const WorkspaceController& controller);

}  // namespace tolvan
