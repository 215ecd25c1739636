#include "gif_animado.h"

#include <algorithm>

namespace tolvan::devserver {
namespace {

void corto(QByteArray& out, int v) {
    out.append(static_cast<char>(v & 0xFF));
    out.append(static_cast<char>((v >> 8) & 0xFF));
}

// LZW codes of `bits` bits, least significant bit first.
class Bits {
public:
    void escribir(int codigo, int bits) {
        acumulado_ |= static_cast<uint32_t>(codigo) << cuantos_;
        cuantos_ += bits;
        while (cuantos_ >= 8) {
            bytes_.append(static_cast<char>(acumulado_ & 0xFF));
            acumulado_ >>= 8;
            cuantos_ -= 8;
        }
    }
    QByteArray terminar() {
        if (cuantos_ > 0) bytes_.append(static_cast<char>(acumulado_ & 0xFF));
        acumulado_ = 0;
        cuantos_ = 0;
        return bytes_;
    }

private:
    QByteArray bytes_;
    uint32_t acumulado_ = 0;
    int cuantos_ = 0;
};

// Four-bit pixels: the clear code is 16, the end code 17, and codes are 5 bits wide until
// the decoder's table reaches 32 entries. Each literal after the first adds an entry, so a
// clear code every 12 literals keeps the width at 5.
QByteArray datosDeImagen(int ancho, int alto, int cuadro, const std::function<int(int, int, int)>& color) {
    constexpr int kLimpiar = 16, kFin = 17, kBits = 5, kTanda = 12;
    Bits bits;
    int enTanda = kTanda;
    for (int y = 0; y < alto; ++y) {
        for (int x = 0; x < ancho; ++x) {
            if (enTanda == kTanda) {
                bits.escribir(kLimpiar, kBits);
                enTanda = 0;
            }
            bits.escribir(std::clamp(color(cuadro, x, y), 0, 15), kBits);
            ++enTanda;
        }
    }
    bits.escribir(kFin, kBits);
    const QByteArray crudo = bits.terminar();
    QByteArray bloques;
    bloques.append(static_cast<char>(4));  // the LZW minimum code size of 16 colours
    for (qsizetype i = 0; i < crudo.size(); i += 255) {
        const QByteArray trozo = crudo.mid(i, 255);
        bloques.append(static_cast<char>(trozo.size()));
        bloques += trozo;
    }
    bloques.append('\0');
    return bloques;
}

}  // namespace

QByteArray gifAnimado(int ancho, int alto, int cuadros, int centesimas, const uint32_t (&paleta)[16],
                      const std::function<int(int, int, int)>& color) {
    QByteArray gif("GIF89a");
    corto(gif, ancho);
    corto(gif, alto);
    gif.append(static_cast<char>(0xB3));  // a global table of 16 colours, 8 bits a channel
    gif.append('\0');                     // background colour
    gif.append('\0');                     // no aspect ratio
    for (const uint32_t c : paleta) {
        gif.append(static_cast<char>((c >> 16) & 0xFF));
        gif.append(static_cast<char>((c >> 8) & 0xFF));
        gif.append(static_cast<char>(c & 0xFF));
    }
    // Loop for ever.
    gif += QByteArray("\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00", 19);
    for (int cuadro = 0; cuadro < cuadros; ++cuadro) {
        // Colour 0 is transparent, and each frame is cleared before the next is drawn.
        gif += QByteArray("\x21\xF9\x04\x09", 4);
        corto(gif, centesimas);
        gif += QByteArray("\x00\x00", 2);
        gif.append(static_cast<char>(0x2C));
        corto(gif, 0);
        corto(gif, 0);
        corto(gif, ancho);
        corto(gif, alto);
        gif.append('\0');
        gif += datosDeImagen(ancho, alto, cuadro, color);
    }
    gif.append(static_cast<char>(0x3B));
    return gif;
}

}  // namespace tolvan::devserver
