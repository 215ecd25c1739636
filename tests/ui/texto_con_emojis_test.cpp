/*
 * Checks how emoji are found in a UTF-16 string and how the different outputs put them in a colour
 * face. The first tests fix the runs that emojisDe reports; the later ones take text through
 * layout formats, a painter, eliding, HTML, a font choice and a label. The drawing tests count
 * coloured pixels in images painted black on white, so colour can come from nothing but an emoji
 * glyph. Most of them also paint the same text the plain way as a control, which shows that the
 * count measures the emoji path and not the platform's font fallback.
 */
#include "core/ui/emoji/etiqueta_con_emojis.h"
#include "core/ui/emoji/propiedades_de_emojis.h"
#include "core/ui/emoji/texto_con_emojis.h"
#include "support/pixeles_en_color.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QRawFont>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace tolvan {
namespace {

using Rachas = std::vector<std::pair<int, int>>;

// Plain pairs have equality and a readable gtest printout, so a failed comparison shows the start
// and length of the runs.
Rachas comoPares(const RachasDeEmojis& r) {
    Rachas pares;
    for (const RachaDeEmojis& x : r) pares.emplace_back(x.inicio, x.largo);
    return pares;
}

// Forces black text on an opaque white ground, whatever theme the application has, so that
// coloured pixels can be counted. The label keeps this palette afterwards. It need not be shown:
// grab() renders a hidden widget too.
QImage pintarEtiqueta(QLabel& l) {
    QPalette paleta = l.palette();
    paleta.setColor(QPalette::Window, Qt::white);
    paleta.setColor(QPalette::WindowText, Qt::black);
    l.setPalette(paleta);
    l.setAutoFillBackground(true);
    return l.grab().toImage();
}

// Starts and lengths count UTF-16 units, not characters. A code point above U+FFFF takes two
// units, so the family is 3 people x 2 + 2 joiners = 8, a flag is 2 indicators x 2 = 4, and the
// tag flag is 7 code points x 2 = 14. Neighbouring emoji merge into one run.
TEST(EmojisDeTexto, CadaGrafemaSegunLasReglasDeUnicode) {
    struct Caso {
        const char* nombre;
        QString texto;
        Rachas esperadas;
    };
    // The mixed case traces as a=0, 😀=1-2, b=3, ❤ with its selector=4-5, c=6, ™=7, d=8 and
    // 👍🏽=9-12, which gives {1,2}, {4,2} and {9,4}. The bare ™ stays text because no FE0F follows
    // it.
    const std::vector<Caso> casos = {
        {"cara", QStringLiteral("😀"), {{0, 2}}},
        {"caras seguidas, una racha", QStringLiteral("😀😂🥲"), {{0, 6}}},
        {"corazón sin selector: texto", QStringLiteral("❤"), {}},
        {"corazón con FE0F", QStringLiteral("❤\uFE0F"), {{0, 2}}},
        {"sonrisa sin selector: texto", QStringLiteral("☺"), {}},
        {"sonrisa con FE0F", QStringLiteral("☺\uFE0F"), {{0, 2}}},
        {"presentación de emoji en el BMP", QStringLiteral("⌚"), {{0, 1}}},
        {"FE0E pide la forma de texto", QStringLiteral("⌚\uFE0E"), {}},
        {"tono de piel", QStringLiteral("👍🏽"), {{0, 4}}},
        {"pictográfico de texto con tono", QStringLiteral("☝🏽"), {{0, 3}}},
        {"familia unida por ZWJ", QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467"), {{0, 8}}},
        {"pictográfico de texto unido por ZWJ", QStringLiteral("❤\u200D\U0001F525"), {{0, 4}}},
        {"bandera de dos indicadores", QStringLiteral("🇦🇷"), {{0, 4}}},
        {"dos banderas", QStringLiteral("🇦🇷🇺🇾"), {{0, 8}}},
        {"bandera de etiquetas",
         QStringLiteral("\U0001F3F4\U000E0067\U000E0062\U000E0073\U000E0063\U000E0074\U000E007F"),
         {{0, 14}}},
        {"tecla con FE0F", QStringLiteral("1\uFE0F\u20E3"), {{0, 3}}},
        {"tecla sin FE0F", QStringLiteral("#\u20E3"), {{0, 2}}},
        {"dígito solo", QStringLiteral("1"), {}},
        {"dígitos, numeral, asterisco y espacios", QStringLiteral("0123 #4 *5  "), {}},
        {"copyright y marca sin selector", QStringLiteral("© ® ™ ‼ ↔"), {}},
        {"copyright con FE0F", QStringLiteral("©\uFE0F"), {{0, 2}}},
        {"al principio", QStringLiteral("😀 hola"), {{0, 2}}},
        {"en el medio", QStringLiteral("hola 😀 chau"), {{5, 2}}},
        {"al final", QStringLiteral("hola 😀"), {{5, 2}}},
        {"varias con texto entre ellas", QStringLiteral("a😀b❤\uFE0Fc™d👍🏽"), {{1, 2}, {4, 2}, {9, 4}}},
        {"par sustituto que no es emoji", QStringLiteral("\U0001D49C𝔸 😀"), {{5, 2}}},
        {"sustituto suelto", QString(QChar(0xD83D)) + QStringLiteral("a"), {}},
        {"español con signos", QStringLiteral("¿Qué tal? Línea — “ñandú” … ¡sí!"), {}},
        {"vacío", QString(), {}},
    };
    // The case name goes into the failure message, and EXPECT lets the remaining cases run after
    // one fails.
    for (const Caso& c : casos) EXPECT_EQ(comoPares(emojisDe(c.texto)), c.esperadas) << c.nombre;
}

TEST(EmojisDeTexto, LasRachasCaenEnLimitesDeGrafema) {
    // A family after a skin-toned hand: each run begins and ends on a cluster boundary.
    const QString texto = QStringLiteral("x👋🏿 \U0001F469\u200D\U0001F4BB y");
    QTextBoundaryFinder limites(QTextBoundaryFinder::Grapheme, texto);
    const RachasDeEmojis r = emojisDe(texto);
    // x is unit 0, the hand with its tone 1-4, the space 5, and woman + joiner + computer 6-10.
    // The space keeps the two emoji in separate runs.
    ASSERT_EQ(comoPares(r), (Rachas{{1, 4}, {6, 5}}));
    for (const RachaDeEmojis& x : r) {
        // Both ends are tested, since a run that started or stopped inside a cluster would give
        // parts of one emoji different fonts.
        limites.setPosition(x.inicio);
        EXPECT_TRUE(limites.isAtBoundary());
        limites.setPosition(x.inicio + x.largo);
        EXPECT_TRUE(limites.isAtBoundary());
    }
}

// Compares the whole bit set, so an extra property fails as surely as a missing one. The digit 1
// carries kEsEmoji although it is text on its own; that is why the run finder cannot go by that
// bit alone.
TEST(EmojisDeTexto, PropiedadesGeneradasDelArchivoDeUnicode) {
    struct Caso {
        char32_t codigo;
        uint8_t propiedades;
    };
    const std::vector<Caso> casos = {
        {U'a', 0},
        {U'1', kEsEmoji},
        {0x00A9, kEsEmoji | kPictograficoExtendido},
        {0x2764, kEsEmoji | kPictograficoExtendido},
        {0x231A, kEsEmoji | kPresentacionDeEmoji | kPictograficoExtendido},
        {0x1F600, kEsEmoji | kPresentacionDeEmoji | kPictograficoExtendido},
        {0x1F3FD, kEsEmoji | kPresentacionDeEmoji | kModificadorDeEmoji},
        {0x1F1E6, kEsEmoji | kPresentacionDeEmoji},
        // Reserved for future pictographs: Extended_Pictographic only.
        {0x1FAF9, kPictograficoExtendido},
        {0x10FFFF, 0},
    };
    // The loop after this one demands a strict step from the end of a range to the start of the
    // next: even one shared code point fails.
    for (const Caso& c : casos)
        EXPECT_EQ(propiedadesDeEmoji(c.codigo), c.propiedades) << std::hex << static_cast<uint32_t>(c.codigo);
    // The ranges are disjoint and sorted, as the search needs.
    for (int i = 1; i < kCantidadDeRangosDeEmoji; ++i)
        EXPECT_GT(kRangosDeEmoji[i].desde, kRangosDeEmoji[i - 1].hasta) << i;
}

// The faces of the glyph runs that draw `texto.mid(desde, largo)` when laid out with
// `formatos`.
struct Cara {
    // The family that the layout settled on after font fallback, which may differ from the family
    // the format asked for.
    QString familia;
    // The weight of the face in use, on the QFont scale, where the bold checks below take 700 as
    // their limit.
    int peso = 0;
};

// Lays the text out without painting it and reads back which fonts supply the glyphs. A range can
// give several runs, as a run has a single font.
std::vector<Cara> carasDe(const QString& texto, const QList<QTextLayout::FormatRange>& formatos, int desde, int largo) {
    QFont base;
    base.setPixelSize(16);
    QTextLayout layout(texto, base);
    layout.setFormats(formatos);
    layout.beginLayout();
    // The width is ample for these short strings. One line is created and no more, so text that
    // wrapped past it would have no glyph runs to report.
    layout.createLine().setLineWidth(2000);
    layout.endLayout();
    std::vector<Cara> r;
    for (const QGlyphRun& g : layout.glyphRuns(desde, largo))
        r.push_back({g.rawFont().familyName(), g.rawFont().weight()});
    return r;
}

// An empty list counts as failure. std::all_of is true for no elements, so without the first check
// a range that drew nothing would pass.
bool todasEnColor(const std::vector<Cara>& caras) {
    return !caras.empty() &&
           std::all_of(caras.begin(), caras.end(), [](const Cara& c) { return c.familia == familiaDeEmojis(); });
}

// The same guard as above: std::none_of is also true for an empty list.
bool ningunaEnColor(const std::vector<Cara>& caras) {
    return !caras.empty() &&
           std::none_of(caras.begin(), caras.end(), [](const Cara& c) { return c.familia == familiaDeEmojis(); });
}

TEST(EmojisDeTexto, FormatosSeFundenConNegritaYCodigo) {
    // "hola 😀 chau 0123" with bold over "hola 😀" and monospace over "chau": the emoji
    // takes the colour face inside the bold range; the rest keeps its own face and weight,
    // and the digits stay text.
    const QString texto = QStringLiteral("hola 😀 chau 0123");
    // Ranges are start and length in UTF-16 units: bold covers 0-6, which includes the emoji at
    // 5-6, monospace covers "chau" at 8-11, and the digits at 13-16 have no range. The emoji
    // formats are appended last and overlap the bold one.
    QList<QTextLayout::FormatRange> formatos;
    QTextLayout::FormatRange negrita{0, 7, {}};
    negrita.format.setFontWeight(QFont::Bold);
    QTextLayout::FormatRange codigo{8, 4, {}};
    codigo.format.setFontFamilies({QStringLiteral("monospace")});
    formatos << negrita << codigo << formatosDeEmojis(texto);
    EXPECT_TRUE(todasEnColor(carasDe(texto, formatos, 5, 2)));
    const auto hola = carasDe(texto, formatos, 0, 4);
    // ASSERT, because front() on the next line needs at least one element, and ningunaEnColor() is
    // false for an empty list.
    ASSERT_TRUE(ningunaEnColor(hola));
    EXPECT_GE(hola.front().peso, 700);
    const auto chau = carasDe(texto, formatos, 8, 4);
    ASSERT_TRUE(ningunaEnColor(chau));
    EXPECT_TRUE(chau.front().familia.contains(QStringLiteral("Mono"))) << chau.front().familia.toStdString();
    EXPECT_LT(chau.front().peso, 700);
    EXPECT_TRUE(ningunaEnColor(carasDe(texto, formatos, 13, 4)));
}

TEST(EmojisDeTexto, SinFormatosElEmojiDeTextoSaleEnLaCaraNegra) {
    // The fault the formats mend: the default face has its own black glyph for 😀.
    EXPECT_TRUE(ningunaEnColor(carasDe(QStringLiteral("a 😀"), {}, 2, 2)));
}

// Both paths share the image size, font, pen, box and alignment, so two results differ by the
// drawing call alone and can be compared pixel for pixel.
QImage pintado(const QString& texto, bool conEmojis) {
    QImage imagen(240, 40, QImage::Format_ARGB32_Premultiplied);
    imagen.fill(Qt::white);
    QPainter p(&imagen);
    QFont f;
    f.setPixelSize(18);
    p.setFont(f);
    p.setPen(Qt::black);
    const QRectF caja(4, 4, 232, 32);
    if (conEmojis)
        pintarConEmojis(p, caja, Qt::AlignLeft | Qt::AlignVCenter, texto);
    else
        p.drawText(caja, Qt::AlignLeft | Qt::AlignVCenter, texto);
    return imagen;
}

TEST(EmojisDeTexto, PintarConEmojisDibujaLasCarasEnColor) {
    const QString texto = QStringLiteral("hola 😀 ☺\uFE0F ❤\uFE0F");
    // The zero is the control: plain drawing leaves no coloured pixel, so those counted on the
    // next line come from pintarConEmojis.
    EXPECT_EQ(test::pixelesEnColor(pintado(texto, false)), 0);
    EXPECT_GT(test::pixelesEnColor(pintado(texto, true)), 150);
    // Text alone is painted as the painter paints it.
    EXPECT_EQ(pintado(QStringLiteral("hola © 0123"), true), pintado(QStringLiteral("hola © 0123"), false));
}

// The text packs clusters of several units, families of 8 and flags of 4, so that a cut made by
// units or code points would soon land inside one.
TEST(EmojisDeTexto, RecortarCortaEnGrafemasYCabe) {
    QFont f;
    f.setPixelSize(16);
    const QString familia = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467");
    const QString texto = QStringLiteral("Fiesta ") + familia + familia + familia + QStringLiteral(" 🇦🇷🇦🇷🇦🇷");
    const double entero = anchoConEmojis(texto, f);
    EXPECT_GT(entero, QFontMetricsF(f).horizontalAdvance(QStringLiteral("Fiesta ")));
    // One pixel more than the full width is enough for the text to come back whole, without an
    // ellipsis.
    EXPECT_EQ(recortarConEmojis(texto, f, entero + 1), texto);
    const QString puntos(QChar(0x2026));
    // Steps of 7 pixels, narrower than an emoji at this size, move the limit through the letters,
    // the families and the flags, so many different cuts are tried.
    for (double ancho = 20; ancho < entero; ancho += 7) {
        const QString corto = recortarConEmojis(texto, f, ancho);
        // ASSERT, because the checks below drop the last character on the understanding that it is
        // the ellipsis.
        ASSERT_TRUE(corto.endsWith(puntos)) << ancho;
        // The ellipsis counts towards the width. Half a pixel is allowed for rounding between
        // measurements.
        EXPECT_LE(anchoConEmojis(corto, f), ancho + 0.5) << ancho;
        // U+2026 is a single UTF-16 unit, so removing one unit leaves just the part kept from the
        // text.
        const QString resto = corto.chopped(1);
        EXPECT_TRUE(texto.startsWith(resto));
        // Never inside a cluster: the kept part ends on a boundary of the whole text.
        QTextBoundaryFinder limites(QTextBoundaryFinder::Grapheme, texto);
        // The position is looked up in the whole text, not in the shortened one, whose end is a
        // boundary by definition.
        limites.setPosition(resto.size());
        EXPECT_TRUE(limites.isAtBoundary()) << ancho;
    }
    // Without emoji it is the font metrics' own cut.
    const QString llano = QStringLiteral("Un nombre largo de grupo para cortar");
    EXPECT_EQ(recortarConEmojis(llano, f, 90), QFontMetricsF(f).elidedText(llano, Qt::ElideRight, 90));
}

// The markup characters of the text have to be escaped while the span's own stay markup. The ☺ has
// no selector, so it remains outside the span.
TEST(EmojisDeTexto, HtmlConEmojisEscapaYPoneLaCaraEnColorSoloEnLosEmojis) {
    EXPECT_EQ(htmlConEmojis(QStringLiteral("<b>1 & 2</b>")), QStringLiteral("&lt;b&gt;1 &amp; 2&lt;/b&gt;"));
    const QString html = htmlConEmojis(QStringLiteral("a < 😀 ☺"));
    EXPECT_EQ(html, QStringLiteral("a &lt; <span style=\"font-family:'Noto Color Emoji'\">😀</span> ☺"));
    // As rich text in a label, the face comes out in colour.
    QLabel rica(html);
    rica.setTextFormat(Qt::RichText);
    rica.resize(200, 30);
    QLabel llana(QStringLiteral("a < 😀 ☺"));
    llana.resize(200, 30);
    EXPECT_GT(test::pixelesEnColor(pintarEtiqueta(rica)), 60);
    EXPECT_EQ(test::pixelesEnColor(pintarEtiqueta(llana)), 0);
}

// The font changes only if the whole text is emoji. Plain, mixed and empty texts give back the
// base font, equal to the one passed in.
TEST(EmojisDeTexto, FuenteParaTextoSoloCuandoTodoEsEmoji) {
    const QFont base;
    EXPECT_EQ(fuenteParaTexto(base, QStringLiteral("❤\uFE0F")).families(), QStringList{familiaDeEmojis()});
    EXPECT_EQ(fuenteParaTexto(base, QStringLiteral("👍🏽")).families(), QStringList{familiaDeEmojis()});
    EXPECT_EQ(fuenteParaTexto(base, QStringLiteral("+")), base);
    EXPECT_EQ(fuenteParaTexto(base, QStringLiteral("😀 a")), base);
    EXPECT_EQ(fuenteParaTexto(base, QString()), base);
}

TEST(EtiquetaConEmojis, UnaLineaYUnTextoQueSeParteSalenEnColor) {
    struct Caso {
        const char* nombre;
        bool envolver;
    };
    for (const Caso& c : {Caso{"una línea", false}, Caso{"partido en renglones", true}}) {
        const QString texto = QStringLiteral("Cumple de Sofi 😀 y la torta ☺\uFE0F de chocolate con ❤\uFE0F");
        EtiquetaConEmojis conEmojis(texto);
        QLabel llana(texto);
        // Both labels get the same wrapping and size. The cast gives the list a single element
        // type, as the two addresses have different types.
        for (QLabel* l : {static_cast<QLabel*>(&conEmojis), &llana}) {
            l->setWordWrap(c.envolver);
            // Wrapping is set first because the height depends on it: a wrapped label gets the
            // height it asks for at 180 pixels, the other its one-line hint.
            l->resize(c.envolver ? 180 : 480, c.envolver ? l->heightForWidth(180) : l->sizeHint().height());
        }
        EXPECT_EQ(test::pixelesEnColor(pintarEtiqueta(llana)), 0) << c.nombre;
        EXPECT_GT(test::pixelesEnColor(pintarEtiqueta(conEmojis)), 150) << c.nombre;
        // Every line fits the height it asks for: the last emoji is in colour too.
        const QImage abajo = pintarEtiqueta(conEmojis);
        // Looks at the lower half alone. If the wrapped text were taller than the height
        // requested, the last emoji would be cut off and this count would fall.
        EXPECT_GT(test::pixelesEnColor(abajo, QRect(0, abajo.height() / 2, abajo.width(), abajo.height() / 2)), 20)
            << c.nombre;
        // Drawing in colour leaves the stored text as the caller set it, with its selectors.
        EXPECT_EQ(conEmojis.text(), texto);
    }
    // Without emoji it is a QLabel, pixel for pixel.
    EtiquetaConEmojis sinEmojis(QStringLiteral("Equipo Producto © 2024"));
    QLabel llana(QStringLiteral("Equipo Producto © 2024"));
    sinEmojis.resize(300, 30);
    llana.resize(300, 30);
    EXPECT_EQ(pintarEtiqueta(sinEmojis), pintarEtiqueta(llana));
}

}  // namespace
}  // namespace tolvan
