#pragma once

// Emoji in colour wherever text is drawn. The default face has black outline glyphs for
// many emoji (faces, ❤, ☺), and Qt takes a glyph from the text's own face when it has one,
// so those would come out black. The colour emoji face cannot simply go first in a font's
// families either: it also has digits, '#', '*', the space, ©, ™ …, which would then come
// out as emoji. So the emoji of a text are found grapheme by grapheme, following the
// Unicode emoji rules, and only those get the colour face:
//
// - the first code point has Emoji_Presentation (😀 👍 ⌚), unless U+FE0E asks for text;
// - the cluster carries U+FE0F after an Emoji code point (❤️ ☺️ ©️);
// - a keycap sequence ([0-9#*] … U+20E3), a flag (a pair of regional indicators, or a
//   tag sequence);
// - an Extended_Pictographic code point with a skin tone or joined by U+200D (☝🏽 ❤‍🔥).
//
// Everything else stays text: ©, ™, ↔, ☺ and ❤ without U+FE0F, digits.

#include <QFont>
#include <QList>
#include <QString>
#include <QStringView>
#include <QTextLayout>

#include <vector>

class QPainter;
class QRectF;

namespace tolvan {

// The colour emoji face ("Noto Color Emoji").
QString familiaDeEmojis();

// A run of the text drawn as emoji, in UTF-16 code units.
struct RachaDeEmojis {
    int inicio = 0;
    int largo = 0;

    bool operator==(const RachaDeEmojis&) const = default;
};
using RachasDeEmojis = std::vector<RachaDeEmojis>;

// Whether one grapheme cluster is drawn as emoji.
bool esGrafemaDeEmoji(QStringView grafema);
// The emoji of a text in order; neighbouring emoji clusters make one run. Linear in the
// length of the text; a text with no code unit that can begin an emoji is not split at all.
RachasDeEmojis emojisDe(const QString& texto);
// Whether the text is not empty and all of it is emoji.
bool esSoloEmojis(const QString& texto);

// Text layout formats that put the colour face on each run, to be given after the text's
// own formats (a later range's font family wins where ranges overlap; weight, slant,
// colour and lines of the earlier ones stay).
QList<QTextLayout::FormatRange> formatosDeEmojis(const RachasDeEmojis& rachas);
QList<QTextLayout::FormatRange> formatosDeEmojis(const QString& texto);
// `base` in the colour face, for a control whose whole text is one emoji.
QFont fuenteDeEmojis(QFont base);
// `base`, or `base` in the colour face when `texto` is all emoji.
QFont fuenteParaTexto(const QFont& base, const QString& texto);

// `texto` escaped for rich text, each emoji run in a span of the colour face.
QString htmlConEmojis(const QString& texto);

// One line of plain text (a name, a preview, a label) in `fuente` with its emoji in
// colour: its width, the text cut at a grapheme to fit `ancho` with "…" at the end, and
// painting it in the painter's font and pen within `caja` (Qt::Alignment flags; clipped
// to the box when it overflows). Without emoji these are the font metrics' and the
// painter's own.
double anchoConEmojis(const QString& texto, const QFont& fuente);
QString recortarConEmojis(const QString& texto, const QFont& fuente, double ancho);
void pintarConEmojis(QPainter& p, const QRectF& caja, int alineacion, const QString& texto);

}  // namespace tolvan
