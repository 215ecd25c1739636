#pragma once

// Helpers of the record tests: JSON literals and readable QString output.

#include "core/json.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <ostream>
#include <string_view>

// Lets failing expectations print texts as text.
static inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace tolvan::test {

inline Json json(std::string_view text) { return parseJson(text); }

}  // namespace tolvan::test
