#pragma once

#include "core/json.h"

#include <cstdint>

namespace tolvan {

// A 64-bit fingerprint of a JSON value: its types, sizes, keys (in their order) and values,
// fed one by one through a bijective mixer. Equal values give equal fingerprints. Values
// that differ in a single number or flag always differ here; any other difference gives
// the same fingerprint with odds of about one in 2^64. Some equal values differ here (an
// integer and a float of the same number, 0.0 and -0.0): whoever compares fingerprints
// then does again what was not needed, never less.
uint64_t huellaDeJson(const Json& valor);

}  // namespace tolvan
