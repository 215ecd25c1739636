/*
 * Serves the buffer from the device's current position, so seeking back reads it again.
 */
#include "core/net/chunked_buffer_device.h"

#include <algorithm>
#include <cstring>

namespace tolvan {

ChunkedBufferDevice::ChunkedBufferDevice(QByteArray bytes, QObject* parent)
    : QIODevice(parent), bytes_(std::move(bytes)) {
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

qint64 ChunkedBufferDevice::readData(char* data, qint64 maxSize) {
    const qint64 at = pos();
    // A buffer of 100,000 bytes comes as 65,536 and then 34,464; at the end this is zero.
    const qint64 n = std::min({maxSize, kChunkBytes, qint64(bytes_.size()) - at});
    if (n <= 0) return 0;
    std::memcpy(data, bytes_.constData() + at, static_cast<size_t>(n));
    return n;
}

}  // namespace tolvan
