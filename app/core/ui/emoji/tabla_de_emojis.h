#pragma once

// The emoji table generated at build time (generar_emojis.cpp) from the Unicode emoji test
// file: each fully-qualified emoji of the picker's categories in Unicode's order, with its
// English name and, for the emoji that take a skin tone, the index of its five toned forms.

namespace tolvan {

struct EmojiDeTabla {
    const char* texto;   // UTF-8
    const char* nombre;  // the Unicode name, in English
    int categoria;       // CategoriaDeEmoji
    int primerTono;      // index into kTonosDeEmojis of its five tones, or -1
};

extern const EmojiDeTabla kTablaDeEmojis[];
extern const int kCantidadDeEmojis;
extern const char* const kTonosDeEmojis[];

}  // namespace tolvan
