#pragma once

// Small animated GIF files for tests: 2 × 2 frames, each of one colour of a four-colour
// palette (red, green, blue, white), with the delays and the loop count the test needs.

#include <QByteArray>
#include <QColor>

#include <optional>
#include <vector>

namespace tolvan::test {

inline const QColor kColoresDeGif[4] = {QColor(255, 0, 0), QColor(0, 255, 0), QColor(0, 0, 255), QColor(255, 255, 255)};

struct CuadroDeGif {
    int color = 0;       // index into kColoresDeGif
    int centesimas = 0;  // the frame's delay, in hundredths of a second
};

// `vueltas`: the loop count of the file's loop block (0: for ever); none: no loop block.
inline QByteArray gifDePrueba(const std::vector<CuadroDeGif>& cuadros, std::optional<int> vueltas) {
    const auto corto = [](QByteArray& b, int v) {
        b.append(static_cast<char>(v & 0xFF));
        b.append(static_cast<char>((v >> 8) & 0xFF));
    };
    QByteArray gif("GIF89a");
    corto(gif, 2);
    corto(gif, 2);
    gif += QByteArray("\x81\x00\x00", 3);  // a global table of four colours
    for (const QColor& c : kColoresDeGif) {
        gif.append(static_cast<char>(c.red()));
        gif.append(static_cast<char>(c.green()));
        gif.append(static_cast<char>(c.blue()));
    }
    if (vueltas) {
        gif += QByteArray("\x21\xFF\x0BNETSCAPE2.0\x03\x01", 16);
        corto(gif, *vueltas);
        gif.append('\0');
    }
    for (const CuadroDeGif& c : cuadros) {
        gif += QByteArray("\x21\xF9\x04\x00", 4);
        corto(gif, c.centesimas);
        gif += QByteArray("\x00\x00\x2C\x00\x00\x00\x00\x02\x00\x02\x00\x00\x02", 13);
        // Three-bit codes, the table cleared (4) before each of the four pixels, then the end
        // (5), packed from the lowest bit.
        uint32_t bits = 0;
        int n = 0;
        for (int i = 0; i < 4; ++i) {
            bits |= 4u << n;
            n += 3;
            bits |= static_cast<uint32_t>(c.color) << n;
            n += 3;
        }
        bits |= 5u << n;
        n += 3;
        const int bytes = (n + 7) / 8;
        gif.append(static_cast<char>(bytes));
        for (int i = 0; i < bytes; ++i) gif.append(static_cast<char>((bits >> (8 * i)) & 0xFF));
        gif.append('\0');
    }
    gif.append(static_cast<char>(0x3B));
    return gif;
}

}  // namespace tolvan::test
