/*
 * Works out the option to show for a person: estaEnLinea settles presence first, then the option's
 * shownWhen turns that into what is displayed. Nothing is stored; the maps in Presencias are
 * references and must outlive it.
 */
#include "features/workspace/presentation/controllers/lista/disponibilidad_visible.h"

namespace tolvan {

bool estaEnLinea(const Presencias& p, const QString& userId) {
    if (p.enLinea.count(userId)) return true;
    // The connection is asked only about the own id, and only when the set does not already list
    // it.
    if (p.yo && *p.yo == userId) return p.conectado;
    return false;
}

std::optional<AvailabilityOption> disponibilidadDe(const Presencias& p, const std::optional<QString>& userId) {
    if (!userId) return std::nullopt;
    const auto it = p.opciones.find(*userId);
    if (it == p.opciones.end()) return std::nullopt;
    return it->second.shownWhen(estaEnLinea(p, *userId));
}

AvailabilityOption disponibilidadMostrada(const Presencias& p, const AvailabilityPerson& persona) {
    return persona.availability.shownWhen(estaEnLinea(p, persona.userId));
}

std::optional<QColor> colorDeDisponibilidad(const std::optional<AvailabilityOption>& opcion) {
    if (!opcion) return std::nullopt;
    const auto argb = opcion->argb();
    if (!argb) return std::nullopt;
    return QColor::fromRgba(*argb);
}

}  // namespace tolvan
