#pragma once

#include <QString>

#include <cstdint>

namespace tolvan {

// A size as the user reads it: "512 B", "1,5 KB", "60 MB" (one decimal after a comma, a
// ",0" ending dropped).
QString textoDeTamano(int64_t bytes);

}  // namespace tolvan
