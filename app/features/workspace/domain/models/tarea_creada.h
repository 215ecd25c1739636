#pragma once

// One task made from a message for another group or team (an entry of the message's
// "tareasCreadas"), with the line shown for it under the message.

#include "core/json.h"

#include <QString>

#include <optional>
#include <vector>

namespace tolvan {

struct TareaCreada {
    QString id;
    QString titulo;
    QString chatId;
    std::optional<QString> columna;  // the visible column name
    std::optional<QString> equipoNombre;
    std::optional<QString> equipoColor;
    QString estado;  // workflow state as a wire text
    QString vence;

    // The entries of "tareasCreadas" that are maps with an id, in order. Throws
    // ErrorDeFormato when an entry's column map is mistyped.
    static std::vector<TareaCreada> deMensaje(const Json& message);
    static TareaCreada fromJson(const Json& map);

    QString estadoTexto() const;
    // "Tarea para <equipo>" · state[ / column] [· due text]
    QString texto() const;
};

}  // namespace tolvan
