/*
 * Reads fields of a JSON map without throwing on a missing key or a wrong type; the typed readers
 * build on the plain lookup.
 */
#include "core/lectura_de_mapas.h"

#include <nlohmann/json.hpp>

namespace tolvan {

// The pointer leads into map, so it must not outlive it.
const Json* campo(const Json& map, std::string_view key) {
    if (!map.is_object()) return nullptr;
    const auto it = map.find(key);
    return it == map.end() ? nullptr : &*it;
}

std::optional<QString> textoDe(const Json& map, const char* key) {
    const Json* v = campo(map, key);
    if (!v || !v->is_string()) return std::nullopt;
    return QString::fromStdString(v->get<std::string>());
}

bool esVerdadero(const Json& map, const char* key) {
    const Json* v = campo(map, key);
    return v && v->is_boolean() && v->get<bool>();
}

}  // namespace tolvan
