#pragma once

#include <cstdint>

namespace tolvan {

// The most bytes one JSON text from the server (an HTTP answer, a socket message) may take.
// No honest answer comes near it; the transports refuse more while it arrives, before
// buffering it. Media downloads stream to disk and have their own rules.
inline constexpr int64_t kMaxJsonTextBytes = int64_t{32} * 1024 * 1024;

// The most bytes one media file may bring: the server's upload limit (60 MiB), which no
// file of a chat exceeds. A download that announces or brings more stops there.
inline constexpr int64_t kMaxBytesDeArchivo = int64_t{60} * 1024 * 1024;

}  // namespace tolvan
