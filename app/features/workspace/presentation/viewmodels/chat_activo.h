#pragma once

// What the main screen reads of the active chat beyond its row (Chat::resumen): whether it is a
// group, the wallpaper its pane shows, the task a message of it was made into, and choosing a task of its list for
// the right panel's details.

#include <QString>

#include <optional>

namespace tolvan {

class EstadoDePantallaPrincipal;
class WorkspaceController;

// Whether the active chat is a group (its "isGroup" is true); cheaper than its whole row.
bool chatActivoEsGrupo(const WorkspaceController& controller);

// A wallpaper as it was chosen: its kind ("color", "image", …) and the value of that kind.
struct FondoDelChat {
    QString tipo;
    QString valor;
    friend bool operator==(const FondoDelChat&, const FondoDelChat&) = default;
};
// The active chat's own wallpaper, else the default of all chats; nothing when neither is a
// wallpaper map (a missing or non-text part reads as empty).
std::optional<FondoDelChat> fondoDelChatActivo(const WorkspaceController& controller);

// The task made from a message, found in the active chat's task list.
struct TareaParaAbrir {
    QString id;      // empty for a task without a text id (one not stored yet)
    int indice = 0;  // its place in that list
};
// The task made from that message of the active chat; nothing when the active chat's list
// does not hold it.
std::optional<TareaParaAbrir> tareaParaAbrir(const WorkspaceController& controller, const QString& messageId);

// The active chat's task at that place becomes the one whose details show (`abrirBarra`
// also shows the right panel); false, and nothing chosen, when its list has none there.
bool elegirTareaDelChatActivo(EstadoDePantallaPrincipal& estado, const WorkspaceController& controller, int indice,
                              bool abrirBarra);

}  // namespace tolvan
