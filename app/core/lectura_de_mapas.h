#pragma once

// Small readers of JSON maps: a field, a text field, a true flag.

#include "core/json.h"

#include <QString>

#include <optional>
#include <string_view>

namespace tolvan {

// The value under key when map is an object that holds it, or nullptr.
const Json* campo(const Json& map, std::string_view key);
// The text under key, when it is text.
std::optional<QString> textoDe(const Json& map, const char* key);
// True only when the value under key is the boolean true.
bool esVerdadero(const Json& map, const char* key);

}  // namespace tolvan
