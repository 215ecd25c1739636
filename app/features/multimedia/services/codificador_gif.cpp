/*
 * Builds the whole GIF in memory: header, shared palette and loop count, then for each frame a
 * control block, an image descriptor and compressed pixels. Pixels become palette indices through
 * indiceDe, comprimir turns those into LZW codes, and Bits packs the codes into bytes. The index
 * formula and the palette order must stay in step.
 */
#include "features/multimedia/services/codificador_gif.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>

namespace tolvan {
namespace {

// The first entry after the 6 × 6 × 6 = 216 cube colours, 0 to 215.
constexpr int kTransparente = 216;

// Low byte first, as GIF requires; only the low 16 bits are kept.
void palabra(QByteArray& salida, int valor) {
    salida.append(static_cast<char>(valor & 0xFF));
    salida.append(static_cast<char>((valor >> 8) & 0xFF));
}

uint8_t indiceDe(QRgb pixel) {
    if (qAlpha(pixel) < 128) return kTransparente;
    // Rounds a channel to the nearest of six levels: 128 gives (640 + 127) / 255 = 3, which the
    // palette shows as 3 * 51 = 153.
    const auto nivel = [](int c) { return (c * 5 + 127) / 255; };
    return static_cast<uint8_t>(nivel(qRed(pixel)) * 36 + nivel(qGreen(pixel)) * 6 + nivel(qBlue(pixel)));
}

QByteArray paleta() {
    QByteArray p;
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b) {
                p.append(static_cast<char>(r * 51));
                p.append(static_cast<char>(g * 51));
                p.append(static_cast<char>(b * 51));
            }
    // Pads the table to the 256 entries announced in the header.
    p.append(QByteArray((256 - 216) * 3, '\0'));
    return p;
}

// Variable-width LZW codes packed into 255-byte sub-blocks.
class Bits {
public:
    explicit Bits(QByteArray& salida) : salida_(salida) {}
    // Codes fill bytes from the lowest bit: a first code 256 of width 9 writes byte 0 and leaves a
    // single 1 bit for the next code. At most 7 bits remain between calls, so 32 are ample.
    void poner(int codigo, int ancho) {
        acumulado_ |= static_cast<uint32_t>(codigo) << cuenta_;
        cuenta_ += ancho;
        while (cuenta_ >= 8) {
            byte(static_cast<char>(acumulado_ & 0xFF));
            acumulado_ >>= 8;
            cuenta_ -= 8;
        }
    }
    void cerrar() {
        if (cuenta_ > 0) byte(static_cast<char>(acumulado_ & 0xFF));
        if (!bloque_.isEmpty()) volcar();
        // A zero-length block ends the pixel data.
        salida_.append('\0');
    }

private:
    void byte(char b) {
        bloque_.append(b);
        if (bloque_.size() == 255) volcar();
    }
    void volcar() {
        salida_.append(static_cast<char>(bloque_.size()));
        salida_.append(bloque_);
        bloque_.clear();
    }
    QByteArray& salida_;
    QByteArray bloque_;
    uint32_t acumulado_ = 0;
    int cuenta_ = 0;
};

void comprimir(QByteArray& salida, const std::vector<uint8_t>& indices) {
    constexpr int kMinimo = 8;
    const int limpiar = 1 << kMinimo;
    const int fin = limpiar + 1;
    salida.append(static_cast<char>(kMinimo));
    Bits bits(salida);
    std::unordered_map<uint32_t, int> tabla;
    int siguiente = fin + 1;
    int ancho = kMinimo + 1;
    bits.poner(limpiar, ancho);
    if (indices.empty()) {
        bits.poner(fin, ancho);
        bits.cerrar();
        return;
    }
    int prefijo = indices[0];
    for (size_t i = 1; i < indices.size(); ++i) {
        const uint8_t k = indices[i];
        // The prefix code stands for the run matched so far; with the next index in the low 8 bits
        // the key is unique.
        const uint32_t clave = (static_cast<uint32_t>(prefijo) << 8) | k;
        const auto it = tabla.find(clave);
        if (it != tabla.end()) {
            prefijo = it->second;
            continue;
        }
        bits.poner(prefijo, ancho);
        if (siguiente < 4096) {
            tabla.emplace(clave, siguiente++);
            // The decoder adds each entry one code later than this side, so the width goes from 9
            // to 10 when siguiente reaches 513, not 512. Codes never exceed 12 bits.
            if (siguiente > (1 << ancho) && ancho < 12) ++ancho;
        } else {
            // With the table full, the clear code must still go out at the old width, before the
            // reset to 9 bits.
            bits.poner(limpiar, ancho);
            tabla.clear();
            siguiente = fin + 1;
            ancho = kMinimo + 1;
        }
        prefijo = k;
    }
    bits.poner(prefijo, ancho);
    bits.poner(fin, ancho);
    bits.cerrar();
}

}  // namespace

QByteArray codificarGif(const std::vector<CuadroDeGif>& cuadros, int repeticiones) {
    if (cuadros.empty()) return {};
    const QSize tamano = cuadros.front().imagen.size();
    if (tamano.isEmpty()) return {};
    for (const auto& c : cuadros)
        if (c.imagen.size() != tamano) return {};

    QByteArray salida("GIF89a");
    palabra(salida, tamano.width());
    palabra(salida, tamano.height());
    salida.append(static_cast<char>(0xF7));  // global table of 256 colours
    salida.append('\0');
    salida.append('\0');
    salida.append(paleta());
    // Loop count (NETSCAPE2.0).
    salida.append(QByteArray("\x21\xFF\x0BNETSCAPE2.0\x03\x01", 16));
    // A negative count becomes 0, which repeats for ever.
    palabra(salida, std::clamp(repeticiones, 0, 65535));
    salida.append('\0');

    for (const auto& cuadro : cuadros) {
        // The rows are read as QRgb below, which needs this 32-bit layout.
        const QImage imagen = cuadro.imagen.convertToFormat(QImage::Format_ARGB32);
        salida.append(QByteArray("\x21\xF9\x04", 3));
        salida.append(static_cast<char>(0x09));  // restore to background, transparency on
        // Milliseconds to rounded hundredths: 14 gives 1, 15 gives 2, and 4 would give 0 but is
        // raised to 1.
        palabra(salida, std::max(1, (cuadro.duracionMs + 5) / 10));
        salida.append(static_cast<char>(kTransparente));
        salida.append('\0');
        salida.append(',');
        palabra(salida, 0);
        palabra(salida, 0);
        palabra(salida, tamano.width());
        palabra(salida, tamano.height());
        salida.append('\0');
        std::vector<uint8_t> indices;
        indices.reserve(static_cast<size_t>(tamano.width()) * tamano.height());
        for (int y = 0; y < tamano.height(); ++y) {
            const auto* linea = reinterpret_cast<const QRgb*>(imagen.constScanLine(y));
            for (int x = 0; x < tamano.width(); ++x) indices.push_back(indiceDe(linea[x]));
        }
        comprimir(salida, indices);
    }
    salida.append(';');
    return salida;
}

}  // namespace tolvan
