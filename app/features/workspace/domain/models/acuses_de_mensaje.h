#pragma once

// Delivery and read receipts of one message, one per recipient, grouped for the
// message-information sheet.

#include "core/json.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace tolvan {

class EstadoDeAcuse {
public:
    enum Value { leido, entregado, pendiente, sinDatos };

    constexpr EstadoDeAcuse(Value v) : value_(v) {}
    constexpr operator Value() const { return value_; }

    // "read", "delivered", "pending"; anything else (or nothing) is sinDatos.
    static EstadoDeAcuse deTexto(const Json* status);
    QString toString() const;  // "EstadoDeAcuse.leido"

private:
    Value value_;
};

struct AcuseDePersona {
    QString userId;
    QString name;
    std::optional<QString> avatarUrl;
    bool isAgent = false;
    bool isMember = true;  // false only when the person left the chat
    EstadoDeAcuse estado = EstadoDeAcuse::sinDatos;
    std::optional<int64_t> readAt;
    std::optional<int64_t> deliveredAt;

    // Throws ErrorDeFormato on a mistyped time or avatar.
    static AcuseDePersona fromMap(const Json& map);
};

struct AcusesDeMensaje {
    std::optional<int64_t> sentAt;
    std::vector<AcuseDePersona> recipients;

    // Throws ErrorDeFormato on a mistyped time or a "recipients" that is not a list.
    static AcusesDeMensaje fromMap(const Json& map);

    // Newest receipt first; a missing time counts as 0.
    std::vector<AcuseDePersona> leidos() const;
    std::vector<AcuseDePersona> entregados() const;
    // By name, without regard to case.
    std::vector<AcuseDePersona> pendientes() const;
    std::vector<AcuseDePersona> sinDatos() const;

    // The recipients in a state, in answer order; the same sorted by name.
    std::vector<AcuseDePersona> _con(EstadoDeAcuse estado) const;
    std::vector<AcuseDePersona> _porNombre(EstadoDeAcuse estado) const;
};

}  // namespace tolvan
