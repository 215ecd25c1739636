/*
 * Reads availability options and people from JSON and decides which option to show. A person who
 * never chose is stored as "offline" without a time, and shownWhen replaces that with the built-in
 * available option while the person is online.
 */
#include "features/workspace/domain/models/availability.h"

#include "core/color_hexadecimal.h"

#include "features/workspace/domain/models/json_read.h"
#include "features/workspace/domain/models/lectura_estricta.h"

#include <nlohmann/json.hpp>

namespace tolvan {

AvailabilityOption AvailabilityOption::fromJson(const Json& map) {
    AvailabilityOption o;
    o.id = textoRequerido(map, "id");
    o.name = textoRequerido(map, "name");
    o.color = textoRequerido(map, "color");
    o.custom = esTrue(campo(map, "custom"));
    o.updatedAt = enteroEstricto(map, "updatedAt");
    return o;
}

// Returns one shared object that lives until the program ends, so the reference can be kept.
const AvailabilityOption& AvailabilityOption::available() {
    static const AvailabilityOption opcion{QStringLiteral("available"), QStringLiteral("Disponible"),
                                           QStringLiteral("#53F745"), false, std::nullopt};
    return opcion;
}

std::optional<uint32_t> AvailabilityOption::argb() const { return argbDeHexadecimal(color); }

// Both tests matter: "offline" with an updatedAt is a choice the person made and is shown as such.
bool AvailabilityOption::isUnset() const { return id == QLatin1String("offline") && !updatedAt; }

AvailabilityOption AvailabilityOption::shownWhen(std::optional<bool> online) const {
    // An unknown online state doesn't equal true, so it leaves the option as it is, just like
    // false.
    if (isUnset() && online == true) return available();
    return *this;
}

AvailabilityPerson AvailabilityPerson::fromJson(const Json& map) {
    AvailabilityPerson p;
    p.userId = textoRequerido(map, "userId");
    p.name = textoRequerido(map, "name");
    p.avatarUrl = textoOpcionalEstricto(map, "avatarUrl");
    p.isSelf = esTrue(campo(map, "isSelf"));
    p.availability = AvailabilityOption::fromJson(mapaRequerido(map, "availability"));
    if (const Json* o = campo(map, "online"); o && o->is_boolean()) p.online = o->get<bool>();
    return p;
}

}  // namespace tolvan
