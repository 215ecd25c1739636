/*
 * Converts a shared contact card between its map and its typed form, and derives the texts shown
 * for it. Reading goes through the lenient readers and keeps the struct's defaults where they find
 * nothing, while writing leaves out the optional parts that are not set. The detail line and the
 * preview are computed on each call, so they follow later changes to the public fields.
 */
#include "features/workspace/domain/models/contacto_compartido.h"

#include "features/workspace/domain/models/json_read.h"

#include <nlohmann/json.hpp>

#include <QStringList>

namespace tolvan {

ContactoCompartido ContactoCompartido::fromMap(const Json& map) {
    ContactoCompartido c;
    c.userId = textoDeCualquierValor(campo(map, "userId"));
    // Assigned only when a text was found, since a plain assignment would lose the default
    // "Contacto".
    if (auto n = textoLimpio(campo(map, "name"))) c.name = std::move(*n);
    c.username = textoLimpio(campo(map, "username"));
    c.avatarUrl = textoLimpio(campo(map, "avatarUrl"));
    c.phone = textoLimpio(campo(map, "phone"));
    c.isMe = esTrue(campo(map, "isMe"));
    c.available = noEsFalse(campo(map, "available"));
    return c;
}

Json ContactoCompartido::toMap() const {
    Json m = Json::object();
    m["userId"] = utf8DeTexto(userId);
    m["name"] = utf8DeTexto(name);
    if (username) m["username"] = utf8DeTexto(*username);
    if (avatarUrl) m["avatarUrl"] = utf8DeTexto(*avatarUrl);
    if (phone) m["phone"] = utf8DeTexto(*phone);
    m["isMe"] = isMe;
    m["available"] = available;
    return m;
}

bool ContactoCompartido::sePuedeEscribir() const { return !isMe && available && !userId.isEmpty(); }

std::optional<QString> ContactoCompartido::detalle() const {
    QStringList partes;
    // The fields are public and may hold an empty text, which would otherwise show a lone "@".
    if (username && !username->isEmpty()) partes.append(QLatin1Char('@') + *username);
    if (phone && !phone->isEmpty()) partes.append(*phone);
    if (partes.isEmpty()) return std::nullopt;
    return partes.join(QStringLiteral(" · "));
}

QString textoDeContacto(const QString& name) { return QStringLiteral("Contacto: ") + name; }

QString vistaPreviaDeContacto(const QString& name) {
    // A name of spaces only counts as none, and "  Ana " gives "👤 Contacto: Ana".
    const QString t = name.trimmed();
    if (t.isEmpty()) return QStringLiteral("👤 Contacto");
    return QStringLiteral("👤 Contacto: ") + t;
}

}  // namespace tolvan
