#pragma once

// The message context menu as its popup shows it: which entries a message gets, in order,
// with their values, labels, keys and looks, read once from the workspace controller when the
// menu opens; and the reduced menu of the selection bar's "more" button.

#include "core/json.h"
#include "core/ui/iconos/icono.h"

#include <QString>

#include <optional>
#include <vector>

namespace tolvan {

class WorkspaceController;

struct EntradaDelMenuDeMensaje {
    QString valor;  // the action key ("copy", "reply", "fijar" …); empty for a divider
    QString etiqueta;
    std::optional<NombreDeIcono> icono;  // none for a divider
    QString clave;                       // objectName: "menu-mensaje-" and the value unless the entry has its own
    bool peligro = false;
    bool divisor = false;
};

struct MenuDeMensaje {
    QString messageId;
    QString chatId;  // the active chat when the menu was built
    bool reacciones = false;
    std::vector<EntradaDelMenuDeMensaje> entradas;

    bool tiene(const QString& valor) const;
    // The values in order, dividers as "—" (for reading in tests and logs).
    QStringList valores() const;
};

// "Pedir a otro equipo": asks another team for a task from the message.
EntradaDelMenuDeMensaje itemCrearTareaDesdeMensaje();

// The six quick reactions, in order.
const QStringList& reaccionesRapidas();

// The entries for a message of the active chat. `soloElResto`: the reduced menu;
// `equiposHabilitados`: the organisation has teams.
MenuDeMensaje menuDeMensaje(const WorkspaceController& controller, const Json& message, bool soloElResto = false,
                            bool equiposHabilitados = false);
// The same for the message with that id, as the active chat holds it now; none when the chat
// holds no such message.
std::optional<MenuDeMensaje> menuDeMensajePorId(const WorkspaceController& controller, const QString& messageId,
                                                bool soloElResto = false, bool equiposHabilitados = false);

// `_soloElResto`: drops what the selection bar already offers, and for a deleted message
// everything but the task entries; no leading, doubled or trailing divider.
std::vector<EntradaDelMenuDeMensaje> _soloElResto(const std::vector<EntradaDelMenuDeMensaje>& entradas,
                                                  const WorkspaceController& controller, const Json& message);

// `_llevaIslaDeTarea`: the chat carries tasks and the message is a sent, live, non-system one.
bool _llevaIslaDeTarea(const WorkspaceController& controller, const Json& message);

// Whether a message's copy would carry anything to another chat: not deleted, not unsent,
// and a text or media the server has.
bool sePuedeReenviar(const Json& message);

}  // namespace tolvan
