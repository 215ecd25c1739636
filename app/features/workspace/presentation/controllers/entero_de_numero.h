#pragma once

#include "core/json.h"

#include <cstdint>
#include <optional>

namespace tolvan {

// The whole number of a JSON number (a fraction is cut off), or nothing for any other value
// or none.
std::optional<int64_t> enteroDeNumero(const Json* v);
// The same, and also the whole number a text holds ("1700000000000", spaces around allowed),
// as chat maps from older servers carry their times.
std::optional<int64_t> enteroDeNumeroOTexto(const Json* v);

}  // namespace tolvan
