#pragma once

// A small animated-GIF writer: each frame on a fixed 6 × 6 × 6 colour cube plus one
// transparent entry (pixels under half alpha), LZW-compressed, with its own delay, and a
// loop count (0: repeat for ever).

#include <QByteArray>
#include <QImage>

#include <vector>

namespace tolvan {

struct CuadroDeGif {
    QImage imagen;         // every frame of one size
    int duracionMs = 100;  // rounded to hundredths of a second, at least 1
};

// An empty result for no frames or frames of different sizes.
QByteArray codificarGif(const std::vector<CuadroDeGif>& cuadros, int repeticiones = 0);

}  // namespace tolvan
