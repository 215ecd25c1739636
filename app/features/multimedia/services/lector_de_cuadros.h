#pragma once

// Cuts a stream of concatenated JPEG frames (the camera program's standard output) into
// whole frames: each from a start-of-image marker (FF D8) to the next end-of-image marker
// (FF D9), both included. Bytes before a start marker are dropped. The buffer is bounded:
// output without any start marker is dropped past 1 MiB, and a frame whose end marker never
// comes is dropped past kMaximoDeCuadro, so a broken stream cannot grow it without limit.

#include <QByteArray>

#include <vector>

namespace tolvan {

class LectorDeCuadros {
public:
    static constexpr qsizetype kMaximoSinInicio = 1'048'576;
    static constexpr qsizetype kMaximoDeCuadro = 8 * 1'048'576;

    // The whole frames the chunk completes, in stream order.
    std::vector<QByteArray> agregar(const QByteArray& trozo);
    qsizetype pendientes() const { return buffer_.size(); }
    const QByteArray& buffer() const { return buffer_; }

private:
    QByteArray buffer_;
};

}  // namespace tolvan
