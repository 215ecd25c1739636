#pragma once

#include <QStringView>

#include <cstdint>
#include <optional>

namespace tolvan {

// The opaque ARGB value of a colour written "#" and six hexadecimal digits (either case);
// none for any other text (no trimming, no short or alpha forms).
std::optional<uint32_t> argbDeHexadecimal(QStringView texto);

}  // namespace tolvan
