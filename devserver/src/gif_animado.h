#pragma once

#include <QByteArray>

#include <cstdint>
#include <functional>

namespace tolvan::devserver {

// An animated GIF that loops for ever: `cuadros` frames of ancho × alto, each shown for
// `centesimas` hundredths of a second, painted by `color(cuadro, x, y)` as an index into a
// palette of 16 colours (0xRRGGBB); colour 0 is transparent. The picture data is stored
// without compression (plain LZW literals, the code table reset before it grows), which
// every decoder reads.
QByteArray gifAnimado(int ancho, int alto, int cuadros, int centesimas, const uint32_t (&paleta)[16],
                      const std::function<int(int cuadro, int x, int y)>& color);

}  // namespace tolvan::devserver
