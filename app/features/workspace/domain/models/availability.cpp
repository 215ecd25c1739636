#include "features/workspace/domain/models/availability.h"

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

const AvailabilityOption& AvailabilityOption::available() {
    static const AvailabilityOption opcion{QStringLiteral("available"), QStringLiteral("Disponible"),
                                           QStringLiteral("#53F745"), false, std::nullopt};
    return opcion;
}

std::optional<uint32_t> AvailabilityOption::argb() const {
    if (color.size() != 7 || color.at(0) != QLatin1Char('#')) return std::nullopt;
    uint32_t rgb = 0;
    for (qsizetype i = 1; i < 7; ++i) {
        const char16_t c = color.at(i).unicode();
        uint32_t digito;
        if (c >= u'0' && c <= u'9') {
            digito = c - u'0';
        } else if (c >= u'a' && c <= u'f') {
            digito = c - u'a' + 10;
        } else if (c >= u'A' && c <= u'F') {
            digito = c - u'A' + 10;
        } else {
            return std::nullopt;
        }
        rgb = (rgb << 4) | digito;
    }
    return 0xFF000000u | rgb;
}

bool AvailabilityOption::isUnset() const { return id == QLatin1String("offline") && !updatedAt; }

AvailabilityOption AvailabilityOption::shownWhen(std::optional<bool> online) const {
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
