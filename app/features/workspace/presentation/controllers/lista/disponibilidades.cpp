/*
 * Holds options and presence in memory and merges a fetched people list with the events heard
 * meanwhile. The order matters: foto before the request, cambiosDesde before tomarPersonas
 * overwrites the state it compares, and reaplicar last.
 */
#include "features/workspace/presentation/controllers/lista/disponibilidades.h"

#include <algorithm>

namespace tolvan {

bool Disponibilidades::ponerEnLinea(const QString& userId, bool enLinea) {
    const bool cambio = enLinea ? enLinea_.insert(userId).second : enLinea_.erase(userId) > 0;
    // Insert and erase report whether the set really changed, so a repeated event is not counted.
    if (cambio) ++generacion_;
    return cambio;
}

void Disponibilidades::tomarPersonas(const std::vector<AvailabilityPerson>& people) {
    miId_.reset();
    for (const auto& p : people)
        if (p.isSelf) {
            miId_ = p.userId;
            break;
        }
    porUsuario_.clear();
    for (const auto& p : people) porUsuario_[p.userId] = p.availability;
    const bool conEnLinea =
        std::any_of(people.begin(), people.end(), [](const auto& p) { return p.online.has_value(); });
    // One person with a known presence is enough to rebuild the set, and those without one then
    // count as offline. When nobody has one, the old set stays.
    if (conEnLinea) {
        enLinea_.clear();
        for (const auto& p : people)
            if (p.online.value_or(false)) enLinea_.insert(p.userId);
    }
}

Disponibilidades::Cambios Disponibilidades::cambiosDesde(const Foto& antes) const {
    Cambios cambios;
    for (const auto& id : enLinea_)
        if (!antes.enLinea.count(id)) cambios.enLinea[id] = true;
    for (const auto& id : antes.enLinea)
        if (!enLinea_.count(id)) cambios.enLinea[id] = false;
    for (const auto& [id, opcion] : porUsuario_) {
        const auto previa = antes.porUsuario.find(id);
        // The same id with a different updatedAt still counts as a change. Options that
        // disappeared since `antes` are not reported.
        if (previa == antes.porUsuario.end() ||
            !(previa->second.id == opcion.id && previa->second.updatedAt == opcion.updatedAt))
            cambios.porUsuario[id] = opcion;
    }
    return cambios;
}

void Disponibilidades::reaplicar(const Cambios& cambios) {
    for (const auto& [id, opcion] : cambios.porUsuario) porUsuario_[id] = opcion;
    for (const auto& [id, online] : cambios.enLinea) {
        if (online)
            enLinea_.insert(id);
        else
            enLinea_.erase(id);
    }
}

}  // namespace tolvan
