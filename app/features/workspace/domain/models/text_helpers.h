#pragma once

// Small text helpers shared by every record view: mending broken UTF-16, the letter or
// initials of an avatar, and the length limit of a message text.

#include <QString>

namespace tolvan {

// The largest text a message may carry, in UTF-16 code units (inclusive).
inline constexpr int limiteDeTexto = 8000;

// The same text when it holds no surrogate code unit (no copy is made); otherwise a copy
// of the same length in which well-formed pairs are kept and every lone surrogate is
// U+FFFD.
QString sanearUtf16(const QString& text);

// First user-perceived character (grapheme cluster) of the trimmed text, unchanged in
// case; "?" when nothing is left after trimming.
QString primerCaracter(const QString& text);
// Same as primerCaracter; the name other parts of the program know it by.
QString utf16_primerCaracter(const QString& text);

// Initials of a display name, upper-cased: first character of the first word and of the
// last word (one character for a one-word name); "?" when the name has no word.
QString inicialesDe(const QString& name);

// The text itself when it is within limiteDeTexto code units; otherwise its longest
// prefix that ends on a grapheme boundary and fits.
QString recortarAlMaximo(const QString& text);

// limiteDeTexto with a full stop between groups of three digits: "8.000".
QString conMiles();

}  // namespace tolvan
