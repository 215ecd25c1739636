#pragma once

#include "core/json.h"

#include <cstdint>
#include <optional>

namespace tolvan {

// The whole number of a JSON number (a fraction is cut off), or nothing for any other value
// or none.
std::optional<int64_t> enteroDeNumero(const Json* v);

}  // namespace tolvan
