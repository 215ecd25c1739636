#pragma once

// The availability shown next to people and chats: the option a person chose, shown as
// "available" while they are online and never chose one, and its colour.

#include "features/workspace/domain/models/availability.h"

#include <QColor>
#include <QString>

#include <map>
#include <optional>
#include <set>

namespace tolvan {

struct Presencias {
    const std::map<QString, AvailabilityOption>& opciones;
    const std::set<QString>& enLinea;
    // My own id (the profile's, else the availability list's) and whether my live
    // connection is up: I am online exactly while it is.
    std::optional<QString> yo;
    bool conectado = false;
};

bool estaEnLinea(const Presencias& p, const QString& userId);
// Nothing for no id or a person without a known option.
std::optional<AvailabilityOption> disponibilidadDe(const Presencias& p, const std::optional<QString>& userId);
AvailabilityOption disponibilidadMostrada(const Presencias& p, const AvailabilityPerson& persona);
// The opaque colour of the option; nothing without an option or a valid colour.
std::optional<QColor> colorDeDisponibilidad(const std::optional<AvailabilityOption>& opcion);

}  // namespace tolvan
