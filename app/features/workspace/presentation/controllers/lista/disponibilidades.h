#pragma once

// What the server told of people's availability and presence: the option each one chose,
// who is online, my own id as the people list gives it, and how many presence and
// availability events were heard, so that a people list fetched while events arrive keeps
// what they said.

#include "features/workspace/domain/models/availability.h"

#include <QString>

#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace tolvan {

class Disponibilidades {
public:
    const std::map<QString, AvailabilityOption>& porUsuario() const { return porUsuario_; }
    const std::set<QString>& enLinea() const { return enLinea_; }
    const std::optional<QString>& miId() const { return miId_; }
    // Counts the events that changed something (or named an option) since the start.
    int generacion() const { return generacion_; }

    // A presence event: true, and counted, when it changed who is online.
    bool ponerEnLinea(const QString& userId, bool enLinea);
    // An availability event was heard; it is counted even when it names no readable option.
    void anotarEvento() { ++generacion_; }
    void ponerOpcion(const QString& userId, AvailabilityOption opcion) { porUsuario_[userId] = std::move(opcion); }
    // The people list replaces the own id and every option, and who is online when any
    // person in it says whether they are.
    void tomarPersonas(const std::vector<AvailabilityPerson>& people);
    void olvidarEnLinea() { enLinea_.clear(); }

    // The state when a people list was asked for.
    struct Foto {
        int generacion = 0;
        std::set<QString> enLinea;
        std::map<QString, AvailabilityOption> porUsuario;
    };
    Foto foto() const { return Foto{generacion_, enLinea_, porUsuario_}; }
    // What the events said since `antes`: who came online (true) or went offline (false),
    // and the options set or changed (by id or time).
    struct Cambios {
        std::map<QString, bool> enLinea;
        std::map<QString, AvailabilityOption> porUsuario;
    };
    Cambios cambiosDesde(const Foto& antes) const;
    // Puts those changes back over a people list taken after them.
    void reaplicar(const Cambios& cambios);

private:
    std::map<QString, AvailabilityOption> porUsuario_;
    std::set<QString> enLinea_;
    std::optional<QString> miId_;
    int generacion_ = 0;
};

}  // namespace tolvan
