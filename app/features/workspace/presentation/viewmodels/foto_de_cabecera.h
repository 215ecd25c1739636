#pragma once

// What the open chat's header shows, as a typed snapshot taken from the workspace controller:
// the chat's name and picture, the other person's availability, who is typing and the new-task
// label.

#include <QColor>
#include <QString>

#include <optional>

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
    std::optional<QString> personaId;    // the other person of a direct chat, to block
    std::optional<QString> persona;      // the other person of a direct chat, whose presence shows
    bool bloqueado = false;
    bool conServidor = false;
};

// "Grupo de trabajo" for a group; else the other person's availability, or "Chat directo".
QString subtituloDeCabecera(bool esGrupo, const std::optional<QString>& disponibilidad);

// "Nueva tarea" for a direct chat with another person, "Nueva tarea para un grupo" otherwise.
QString textoNuevaTarea(bool privadoConTickets);

// The header of the active chat; none without an open chat.
std::optional<DatosDeCabecera> datosDeCabecera(const WorkspaceController& controller);

}  // namespace tolvan
