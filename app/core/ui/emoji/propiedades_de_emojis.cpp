#include "core/ui/emoji/propiedades_de_emojis.h"

#include <algorithm>

namespace tolvan {

uint8_t propiedadesDeEmoji(char32_t codigo) {
    // No emoji property below U+0023; most text never reaches the search.
    if (codigo < 0x23) return 0;
    const RangoDeEmoji* fin = kRangosDeEmoji + kCantidadDeRangosDeEmoji;
    const RangoDeEmoji* r =
        std::upper_bound(kRangosDeEmoji, fin, codigo, [](char32_t c, const RangoDeEmoji& x) { return c < x.desde; });
    if (r == kRangosDeEmoji) return 0;
    --r;
    return codigo <= r->hasta ? r->propiedades : 0;
}

}  // namespace tolvan
