#pragma once

#include <cstdint>

namespace tolvan {

// The most bytes one JSON text from the server (an HTTP answer, a socket message) may take.
// No honest answer comes near it; the transports refuse more while it arrives, before
// buffering it. Media downloads stream to disk and have their own rules.
inline constexpr int64_t kMaxJsonTextBytes = int64_t{32} * 1024 * 1024;

}  // namespace tolvan
