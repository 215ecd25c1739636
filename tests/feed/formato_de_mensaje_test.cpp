// The message text formatter: inline delimiters with the word-boundary rule, links,
// mentions, whole-line blocks and tables, and the per-message cache.

#include "features/workspace/presentation/widgets/feed/cache_de_formato.h"
#include "features/workspace/presentation/widgets/feed/formato_de_mensaje.h"

#include <gtest/gtest.h>

namespace tolvan {
namespace {

// Runs short message texts through FormatoDeMensaje and compares the styled runs with expected
// strings. The helpers fix one base style and accent and flatten the runs into a compact notation,
// so a table row can state text, run boundaries and styling together. The later tests exercise
// CacheDeFormato, whose counter of formatted texts accumulates over the calls of a test, so the
// order of those calls matters.
const QColor kTexto(20, 20, 20);
const QColor kAcento(0, 120, 200);

EstiloDeTramo base() {
    EstiloDeTramo e;
    e.tamano = 14;
    e.color = kTexto;
    return e;
}

// Runs as "[text:flags]": b bold, m mention weight, i italic, s struck, c monospace, u link,
// a accent colour, f faded accent, +N size above base.
std::string describir(const Tramos& tramos) {
    std::string s;
    for (const Tramo& t : tramos) {
        std::string f;
        if (t.estilo.peso == 700) f += 'b';
        if (t.estilo.peso == 600) f += 'm';
        if (t.estilo.cursiva) f += 'i';
        if (t.estilo.tachado) f += 's';
        if (t.estilo.monoespaciado) f += 'c';
        // Underline counts only together with a link target, so a run that is underlined but leads
        // nowhere fails to match an expected "u".
        if (t.estilo.subrayado && !t.enlace.isEmpty()) f += 'u';
        // rgb() leaves alpha out, so a faded accent still equals the accent here; alphaF() then
        // tells "f" from "a". The 0.99 limit leaves room for rounding in the stored alpha.
        if (t.estilo.color.rgb() == kAcento.rgb()) f += t.estilo.color.alphaF() < 0.99f ? 'f' : 'a';
        if (t.estilo.tamano != 14) f += "+" + std::to_string(static_cast<int>(t.estilo.tamano - 14));
        s += "[" + t.texto.toStdString() + (f.empty() ? "" : ":" + f) + "]";
    }
    return s;
}

std::string formatear(const QString& text, const QStringList& nombres = {}) {
    return describir(FormatoDeMensaje::_spansForMessage(text, base(), kAcento, nombres));
}

// A delimiter touching a word character on its outer side stays literal, as in "2*3*4", and so
// does one with a space just inside. In "a**b**" the first star follows a letter and cannot open;
// the second follows a star, opens, and closes at the next star, leaving one star of plain text at
// each end. Pairs do not reach across a newline, and empty pairs stay as text.
TEST(FormatoDeMensaje, DelimitadoresEnLinea) {
    struct Caso {
        const char* texto;
        const char* esperado;
    };
    const Caso casos[] = {
        {"**hola**", "[hola:b]"},
        {"__hola__", "[hola:b]"},
        {"*hola*", "[hola:b]"},
        {"_hola_", "[hola:i]"},
        {"~hola~", "[hola:s]"},
        {"`hola`", "[hola:c]"},
        {"mi_variable_larga", "[mi_variable_larga]"},
        {"2*3*4", "[2*3*4]"},
        {"** hola **", "[** hola **]"},
        {"a**b**", "[a*][b:b][*]"},
        {"`*x*`", "[x:bc]"},
        {"**_dos_**", "[dos:bi]"},
        {"*a\nb*", "[*a][\n][b*]"},
        {"**", "[**]"},
        {"``", "[``]"},
        {"(*ok*)", "[(][ok:b][)]"},
    };
    for (const Caso& c : casos) EXPECT_EQ(formatear(QString::fromUtf8(c.texto)), c.esperado) << c.texto;
}

TEST(FormatoDeMensaje, EnlacesYMenciones) {
    // "Ana" comes before "Ana María", so the "@Ana María!" case shows that the longest name wins
    // rather than the first listed. The empty name must match nothing, or a bare "@" would turn
    // into a mention.
    const QStringList nombres{QStringLiteral("Ana"), QStringLiteral("Ana María"), QString()};
    struct Caso {
        const char* texto;
        const char* esperado;
    };
    // A link runs to the next space, so the final dot belongs to it. A known name ends the mention
    // even inside a word ("@Ana" then "bel"), while an unknown one is styled up to the space.
    // Inside bold, the mention's weight of 600 replaces 700, hence "m" without "b".
    const Caso casos[] = {
        {"ver https://x.org/a.", "[ver ][https://x.org/a.:ua]"},
        {"HTTP://X.ORG hoy", "[HTTP://X.ORG:ua][ hoy]"},
        {"http:// nada", "[http:// nada]"},
        {"hola @", "[hola @]"},
        {"@ nadie", "[@ nadie]"},
        {"hola @Anabel", "[hola ][@Ana:ma][bel]"},
        {"hola @Ana María!", "[hola ][@Ana María:ma][!]"},
        {"a @desconocido b", "[a ][@desconocido:ma][ b]"},
        {"*@Ana*", "[@Ana:ma]"},
        {"`https://x.org`", "[https://x.org:cua]"},
    };
    for (const Caso& c : casos) EXPECT_EQ(formatear(QString::fromUtf8(c.texto), nombres), c.esperado) << c.texto;
    const Tramos t = FormatoDeMensaje::_spansForMessage(QStringLiteral("ir a https://x.org"), base(), kAcento, {});
    EXPECT_EQ(t.back().enlace, QStringLiteral("https://x.org"));
    // The scheme matches in either case, and the address comes back with its original capitals.
    EXPECT_EQ(FormatoDeMensaje::_firstUrl(QStringLiteral("a HTTPS://b.c d")), QStringLiteral("HTTPS://b.c"));
    EXPECT_FALSE(FormatoDeMensaje::_firstUrl(QStringLiteral("sin enlace")));
}

// Headings add 3, 2 or 1 to the size for one to three hashes; four stay plain text. List
// indentation is kept but limited: twelve spaces give eight. A leading star with no space after it
// is bold, not a bullet, and a four-digit number starts no list. A table needs its separator line,
// which is dropped from the output. Empty text still yields one empty run.
TEST(FormatoDeMensaje, BloquesYTablas) {
    struct Caso {
        const char* texto;
        const char* esperado;
    };
    const Caso casos[] = {
        {"## Título", "[Título:b+2]"},
        {"# Uno", "[Uno:b+3]"},
        {"### Tres", "[Tres:b+1]"},
        {"#### Cuatro", "[#### Cuatro]"},
        {"  - item", "[  •  ][item]"},
        {"            - hondo", "[        •  ][hondo]"},
        {"*negrita* al inicio", "[negrita:b][ al inicio]"},
        {"3) tres", "[3.  ][tres]"},
        {"1234. no", "[1234. no]"},
        {"> cita", "[│  :f][cita:f]"},
        {"| a | b |\n|:--|--:|\n| c | d |", "[a:b][  ·  :f][b:b][\n][c][  ·  :f][d]"},
        {"| sola |", "[| sola |]"},
        {"hola\n- uno", "[hola][\n][•  ][uno]"},
        {"", "[]"},
    };
    for (const Caso& c : casos) EXPECT_EQ(formatear(QString::fromUtf8(c.texto)), c.esperado) << c.texto;
    // A lone surrogate becomes U+FFFD.
    QString roto = QStringLiteral("a");
    roto += QChar(0xD800);
    EXPECT_EQ(FormatoDeMensaje::textoDe(FormatoDeMensaje::_spansForMessage(roto, base(), kAcento, {})),
              QStringLiteral("a") + QChar(0xFFFD));
}

TEST(FormatoDeMensaje, MatchMarkdownDaLoConsumido) {
    const auto m = FormatoDeMensaje::_matchMarkdown(QStringLiteral("x **ab** y"), 2);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->consumido, 6);
    // The inner start is an index into the whole text, not into the match: the delimiter opens at
    // 2 and is two characters long, so the content starts at 4.
    EXPECT_EQ(m->inicioInterior, 4);
    EXPECT_EQ(m->largoInterior, 2);
    EXPECT_EQ(m->delimitador, 0);
    EXPECT_FALSE(FormatoDeMensaje::_matchMarkdown(QStringLiteral("x **ab** y"), 0));
}

TEST(CacheDeFormato, FormateaUnaVezPorIdYTexto) {
    CacheDeFormato cache;
    const auto a = cache.tramosDe(QStringLiteral("m1"), QStringLiteral("**a**"), base(), kAcento, {});
    const auto b = cache.tramosDe(QStringLiteral("m1"), QStringLiteral("**a**"), base(), kAcento, {});
    EXPECT_EQ(a, b);
    EXPECT_EQ(cache.formateados(), 1);
    // An edited text, other member names or another style format again.
    cache.tramosDe(QStringLiteral("m1"), QStringLiteral("**b**"), base(), kAcento, {});
    cache.tramosDe(QStringLiteral("m1"), QStringLiteral("**b**"), base(), kAcento, {QStringLiteral("Ana")});
    EstiloDeTramo grande = base();
    grande.tamano = 15;
    cache.tramosDe(QStringLiteral("m1"), QStringLiteral("**b**"), grande, kAcento, {QStringLiteral("Ana")});
    // One format from the first pair of calls plus one for each of the three calls above, each of
    // which changes a single input. A cache keyed on id and text alone would stop at 2.
    EXPECT_EQ(cache.formateados(), 4);
    EXPECT_EQ(describir(*cache.tramosDe(QStringLiteral("m2"), QStringLiteral("@Ana"), base(), kAcento,
                                        {QStringLiteral("Ana")})),
              "[@Ana:ma]");
}

TEST(CacheDeFormato, LosEmojisSeBuscanUnaVezEnElTextoPlano) {
    // Found in the plain text the painter lays out (the delimiters gone), not in the source.
    CacheDeFormato cache;
    const QString texto = QStringLiteral("**hola 😀** y _`☺\uFE0F`_ ❤ @Ana 👍🏽");
    const auto f = cache.formateado(QStringLiteral("m1"), texto, base(), kAcento, {QStringLiteral("Ana")});
    EXPECT_EQ(f->plano, QStringLiteral("hola 😀 y ☺\uFE0F ❤ @Ana 👍🏽"));
    EXPECT_EQ(f->plano, FormatoDeMensaje::textoDe(f->tramos));
    // Each pair is a start and a length in UTF-16 units of the plain text. "hola " takes 5, so the
    // first emoji is {5, 2}; the smiley and its variation selector are {10, 2}; the thumb and its
    // skin tone, two surrogate pairs, are {20, 4}. The bare heart at 13 has no selector and is
    // left out.
    EXPECT_EQ(f->emojis, (RachasDeEmojis{{5, 2}, {10, 2}, {20, 4}}));
    // Served again for the same text: the same runs, no second scan.
    EXPECT_EQ(cache.formateado(QStringLiteral("m1"), texto, base(), kAcento, {QStringLiteral("Ana")}), f);
    EXPECT_EQ(cache.formateados(), 1);
    // The runs alone share the entry.
    EXPECT_EQ(cache.tramosDe(QStringLiteral("m1"), texto, base(), kAcento, {QStringLiteral("Ana")}).get(), &f->tramos);
}

}  // namespace
}  // namespace tolvan
