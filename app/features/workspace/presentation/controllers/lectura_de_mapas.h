#pragma once

// Small readers of the controller's JSON maps, shared by its source files.

#include "core/json.h"
#include "core/texto_de_error.h"

#include <QString>

#include <optional>

namespace tolvan {

// The value under key when map is an object that holds it, or nullptr.
const Json* campo(const Json& map, const char* key);
// The text under key, when it is text.
std::optional<QString> textoDe(const Json& map, const char* key);
// True only when the value under key is the boolean true.
bool esVerdadero(const Json& map, const char* key);

}  // namespace tolvan
