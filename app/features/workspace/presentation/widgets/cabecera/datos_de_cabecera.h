#pragma once

// What the open chat's header shows, as a typed snapshot taken from the workspace controller:
// the chat's name and picture, the subtitle that follows the other person's availability or
// who is typing, the new-task label and the entries of the narrow header's menu.

#include "core/ui/iconos/icono.h"

#include <QColor>
#include <QString>

#include <optional>
#include <vector>

namespace tolvan {

class WorkspaceController;

struct DatosDeCabecera {
    QString id;
    QString nombre;
    bool esGrupo = false;
    std::optional<QString> fotoUrl;        // full address of the chat's picture
    std::optional<QString> colorDeEquipo;  // "#RRGGBB" of a group's team
    bool silenciado = false;
    QString subtitulo;             // presence only (the narrow header's)
    std::optional<QColor> anillo;  // the other person's availability colour
    QString textoNuevaTarea;
    std::optional<QString> escribiendo;  // who is typing in the open chat
    std::optional<QString> personaId;    // the other person of a direct chat
    bool bloqueado = false;
    bool conServidor = false;
};

// "Grupo de trabajo" for a group; else the other person's availability, or "Chat directo".
QString subtituloDeCabecera(bool esGrupo, const std::optional<QString>& disponibilidad);

// The wide header's live subtitle: while someone types, their label and " está escribiendo…".
struct SubtituloVivo {
    QString texto;
    bool escribiendo = false;
};
SubtituloVivo subtituloVivo(const DatosDeCabecera& datos);

// "Nueva tarea" for a direct chat with another person, "Nueva tarea para un grupo" otherwise.
QString textoNuevaTarea(bool privadoConTickets);

// The header of the active chat; none without an open chat.
std::optional<DatosDeCabecera> datosDeCabecera(const WorkspaceController& controller);

// One entry of the narrow header's menu.
struct EntradaDeCabecera {
    QString valor;  // the key is "chat-menu-" and the value
    NombreDeIcono icono;
    QString etiqueta;
    bool peligro = false;
};

// The menu's entries in order. `conSeleccionar`: the screen has a message to start a
// selection with; `conTareas`: the board and new-task screens are there.
std::vector<EntradaDeCabecera> entradasDelMenuDeCabecera(const DatosDeCabecera& datos, bool conSeleccionar,
                                                         bool conTareas);

}  // namespace tolvan
