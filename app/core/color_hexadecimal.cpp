/*
 * Reads a strict seven-character colour text digit by digit into an opaque ARGB number.
 */
#include "core/color_hexadecimal.h"

namespace tolvan {

std::optional<uint32_t> argbDeHexadecimal(QStringView texto) {
    if (texto.size() != 7 || texto.at(0) != u'#') return std::nullopt;
    uint32_t rgb = 0;
    for (qsizetype i = 1; i < 7; ++i) {
        const char16_t c = texto.at(i).unicode();
        uint32_t digito;
        if (c >= u'0' && c <= u'9') {
            digito = c - u'0';
        } else if (c >= u'a' && c <= u'f') {
            digito = c - u'a' + 10;
        } else if (c >= u'A' && c <= u'F') {
            digito = c - u'A' + 10;
        } else {
            return std::nullopt;
        }
        // Earlier digits move up four bits to make room: "#1A2b3C" goes 0x1, 0x1A, 0x1A2 and ends
        // as 0x1A2B3C.
        rgb = (rgb << 4) | digito;
    }
    return 0xFF000000u | rgb;
}

}  // namespace tolvan
