#pragma once

// A member of the workspace shared as a card in a message.

#include "core/json.h"

#include <QString>

#include <optional>

namespace tolvan {

class ContactoCompartido {
public:
    QString userId;
    QString name = QStringLiteral("Contacto");
    std::optional<QString> username;
    std::optional<QString> avatarUrl;
    std::optional<QString> phone;
    bool isMe = false;
    bool available = true;

    // Reads a contact map; missing or unusable parts take their defaults.
    static ContactoCompartido fromMap(const Json& map);
    Json toMap() const;

    // Not the user, available and with an id: the card may open a chat.
    bool sePuedeEscribir() const;
    // "@username · phone", either part alone, or nothing.
    std::optional<QString> detalle() const;

    friend bool operator==(const ContactoCompartido&, const ContactoCompartido&) = default;
};

// "Contacto: " followed by the name: the fallback text of a contact message.
QString textoDeContacto(const QString& name);
// "👤 Contacto: " followed by the trimmed name, or "👤 Contacto".
QString vistaPreviaDeContacto(const QString& name);

}  // namespace tolvan
