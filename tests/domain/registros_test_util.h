#pragma once

// Helpers of the record tests: JSON literals, and readable QString output from
// message_test_util.h.

#include "core/json.h"
#include "message_test_util.h"

#include <nlohmann/json.hpp>

#include <string_view>

namespace tolvan::test {

inline Json json(std::string_view text) { return parseJson(text); }

}  // namespace tolvan::test
