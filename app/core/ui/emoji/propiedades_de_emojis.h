#pragma once

// The emoji properties of code points, from the Unicode emoji data file: the table is
// generated at build time (generar_propiedades_de_emojis.cpp) as disjoint ranges sorted by
// code point, each with the properties its code points have.

#include <cstdint>

namespace tolvan {

enum PropiedadDeEmoji : uint8_t {
    kEsEmoji = 1,                // Emoji
    kPresentacionDeEmoji = 2,    // Emoji_Presentation: drawn as emoji without a selector
    kModificadorDeEmoji = 4,     // Emoji_Modifier: the five skin tones
    kPictograficoExtendido = 8,  // Extended_Pictographic
};

struct RangoDeEmoji {
    char32_t desde;
    char32_t hasta;  // included
    uint8_t propiedades;
};

extern const RangoDeEmoji kRangosDeEmoji[];
extern const int kCantidadDeRangosDeEmoji;

// The PropiedadDeEmoji bits of a code point (0: none).
uint8_t propiedadesDeEmoji(char32_t codigo);

}  // namespace tolvan
