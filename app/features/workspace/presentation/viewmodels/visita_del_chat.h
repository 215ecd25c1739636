#pragma once

// What the visitor bar of the open chat reads of it: whether the user entered the group as
// a visitor, the visited team and its colour, and the name of the visitor's own team. Built
// once from the chat map whenever the screen lays the chat out.

#include "core/json.h"

#include <QString>

#include <optional>

namespace tolvan {

class WorkspaceController;

struct VisitaDelChat {
    bool visita = false;                 // "visita" is exactly true
    std::optional<QString> equipoId;     // the visited team, when the map gives it as text
    std::optional<QString> equipoColor;  // "#RRGGBB" as stored, when it is text
    std::optional<QString> visitaDesde;  // the visitor's own team's name, when it has one

    // Nothing of a visit for a map that is not a chat map.
    static VisitaDelChat de(const Json& chat);
    // The open chat's visit; nothing of a visit while no chat is open.
    static VisitaDelChat delChatActivo(const WorkspaceController& controller);
    // The bar shows only for a visit whose team is known.
    bool seMuestra() const { return visita && equipoId.has_value(); }

    bool operator==(const VisitaDelChat& otra) const = default;
};

}  // namespace tolvan
