#pragma once

// What the composer shows of the workspace controller, read once per change into a typed
// snapshot: the open chat (its kind and name), whether its person is blocked, the message
// being answered and the inline recording.

#include "features/workspace/presentation/widgets/composer/chat_input_area.h"

#include <QString>

#include <optional>

namespace tolvan {

class WorkspaceController;

struct EstadoDelCompositor {
    QString chatId;
    bool hayChat = false;
    bool esGrupo = false;
    std::optional<QString> nombre;
    // The blocked person of a direct chat, when the user blocked them.
    std::optional<QString> bloqueadoId;
    std::optional<RespuestaMostrada> respuesta;
    EstadoDeGrabacionMostrado grabacion;
    friend bool operator==(const EstadoDelCompositor&, const EstadoDelCompositor&) = default;
};

EstadoDelCompositor leerEstadoDelCompositor(const WorkspaceController& c);

}  // namespace tolvan
