/*
 * Checks the text helpers that work on UTF-16 code units without breaking visible characters:
 * replacing lone surrogates, taking the first character and the initials for an avatar, and
 * cutting text to 8000 units. Each helper has a table of named cases that runs through one
 * parameterised test. Sizes are in code units, so an emoji counts as two or more. Separate tests
 * check that text needing no change comes back with the same buffer.
 */
#include "features/workspace/domain/models/text_helpers.h"

#include "message_test_util.h"

using tolvan::test::u8;
using tolvan::test::unidades;

namespace {

struct SaneoCase {
    const char* name;
    // GoogleTest finds this friend through the argument's type and prints the case name instead of
    // the struct's contents.
    friend void PrintTo(const SaneoCase& c, std::ostream* os) { *os << c.name; }
    QString input;
    QString expected;
};

class Saneo : public ::testing::TestWithParam<SaneoCase> {};

// Each lone surrogate is replaced by one U+FFFD, unit for unit, so the length stays and positions
// in the text remain valid.
TEST_P(Saneo, RepairsLoneSurrogatesKeepingLength) {
    const auto& c = GetParam();
    const QString out = tolvan::sanearUtf16(c.input);
    EXPECT_EQ(out, c.expected);
    EXPECT_EQ(out.size(), c.input.size());
}

// In twoHighsThenLow the first high surrogate has no low one after it and is replaced, while the
// second forms a pair with 0xDE00 and stays. In lowThenHigh both are replaced, because a pair has
// to start with the high half. Broken inputs are built from raw units, as valid UTF-8 can't
// contain them.
INSTANTIATE_TEST_SUITE_P(
    Cases, Saneo,
    ::testing::Values(SaneoCase{"plain", u8("hola ñandú"), u8("hola ñandú")},
                      SaneoCase{"wellFormedEmoji", u8("a😀b"), u8("a😀b")},
                      SaneoCase{"loneHighAtEnd", unidades({u'a', 0xD83D}), unidades({u'a', 0xFFFD})},
                      SaneoCase{"highThenLetter", unidades({0xD83D, u'x'}), unidades({0xFFFD, u'x'})},
                      SaneoCase{"twoHighsThenLow", unidades({0xD83D, 0xD83D, 0xDE00}),
                                unidades({0xFFFD, 0xD83D, 0xDE00})},
                      SaneoCase{"loneLowAtStart", unidades({0xDE00, u'y'}), unidades({0xFFFD, u'y'})},
                      SaneoCase{"lowThenHigh", unidades({0xDE00, 0xD83D}), unidades({0xFFFD, 0xFFFD})},
                      SaneoCase{"empty", QString(), QString()}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Saneo, CleanTextIsReturnedWithoutCopy) {
    const QString clean = u8("texto limpio, sin surrogados");
    // Equal data pointers show that the result shares the input's buffer, so clean text costs no
    // allocation.
    EXPECT_EQ(tolvan::sanearUtf16(clean).constData(), clean.constData());
}

struct CaracterCase {
    const char* name;
    friend void PrintTo(const CaracterCase& c, std::ostream* os) { *os << c.name; }
    QString input;
    QString primero;
    QString iniciales;
};

class Avatar : public ::testing::TestWithParam<CaracterCase> {};

// Both functions for the first character must agree on each case, so a change to one has to be
// made to the other.
TEST_P(Avatar, FirstCharacterAndInitials) {
    const auto& c = GetParam();
    EXPECT_EQ(tolvan::primerCaracter(c.input), c.primero);
    EXPECT_EQ(tolvan::utf16_primerCaracter(c.input), c.primero);
    EXPECT_EQ(tolvan::inicialesDe(c.input), c.iniciales);
}

// Initials come from the first and last word in upper case, so three words give "AP", while the
// first character keeps its case. A flag, a skin tone or a joined family counts as one character.
// Blank or empty text gives "?".
INSTANTIATE_TEST_SUITE_P(
    Cases, Avatar,
    ::testing::Values(CaracterCase{"blanks", u8("   \t "), u8("?"), u8("?")},
                      CaracterCase{"empty", QString(), u8("?"), u8("?")},
                      CaracterCase{"oneWordLower", u8("  lucía "), u8("l"), u8("L")},
                      CaracterCase{"threeWords", u8("ana  maría\tpérez"), u8("a"), u8("AP")},
                      CaracterCase{"flag", u8("🇦🇷 Argentina"), u8("🇦🇷"), u8("🇦🇷A")},
                      CaracterCase{"combiningAccent", u8("e\u0301mile zola"), u8("e\u0301"), u8("E\u0301Z")},
                      CaracterCase{"skinTone", u8("👍🏽 ok"), u8("👍🏽"), u8("👍🏽O")},
                      CaracterCase{"zwjFamily", u8("👨‍👩‍👧 casa"), u8("👨‍👩‍👧"),
                                   u8("👨‍👩‍👧C")},
                      CaracterCase{"loneSurrogate", unidades({0xD83D, u'a'}), unidades({0xD83D}), unidades({0xD83D})}),
    [](const auto& info) { return std::string(info.param.name); });

struct RecorteCase {
    const char* name;
    friend void PrintTo(const RecorteCase& c, std::ostream* os) { *os << c.name; }
    QString input;
    // Counted in UTF-16 units, not in visible characters.
    qsizetype expectedSize;
};

// Each letter is one unit, which lets a case place the next character at an exact offset.
QString letras(qsizetype n) { return QString(n, QLatin1Char('a')); }

class Recorte : public ::testing::TestWithParam<RecorteCase> {};

TEST_P(Recorte, CutsOnGraphemeBoundaryWithinLimit) {
    const auto& c = GetParam();
    const QString out = tolvan::recortarAlMaximo(c.input);
    EXPECT_EQ(out.size(), c.expectedSize);
    EXPECT_LE(out.size(), tolvan::limiteDeTexto);
    // The result has to be a prefix of the input: text is dropped from the end and nothing, such
    // as an ellipsis, is added.
    EXPECT_TRUE(c.input.startsWith(out));
}

// In zwjStraddles the family takes 2+1+2+1+2 = 8 units, so 7995 + 8 = 8003 passes the limit and
// the whole family is dropped, leaving 7995. In combiningStraddles the "e" alone would fit, but it
// goes along with its accents. In wholeEmojiFits 7998 + 2 is exactly 8000, so only the "b" is
// lost.
INSTANTIATE_TEST_SUITE_P(
    Cases, Recorte,
    ::testing::Values(RecorteCase{"exactlyAtLimit", letras(8000), 8000}, RecorteCase{"oneOver", letras(8001), 8000},
                      RecorteCase{"pairStraddles", letras(7999) + u8("😀"), 7999},
                      RecorteCase{"flagStraddles", letras(7998) + u8("🇦🇷") + letras(5), 7998},
                      RecorteCase{"skinToneStraddles", letras(7997) + u8("👍🏽") + u8("x"), 7997},
                      RecorteCase{"zwjStraddles", letras(7995) + u8("👨‍👩‍👧") + u8("z"), 7995},
                      RecorteCase{"combiningStraddles", letras(7999) + u8("e\u0301\u0302") + letras(3), 7999},
                      RecorteCase{"wholeEmojiFits", letras(7998) + u8("😀") + u8("b"), 8000},
                      RecorteCase{"short", u8("hola"), 4}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Recorte, ShortTextIsTheSameText) {
    // Exactly at the limit, the largest size that must come back uncopied.
    const QString text = letras(8000);
    EXPECT_EQ(tolvan::recortarAlMaximo(text).constData(), text.constData());
}

// The thousands separator is a dot, and the figure matches the limit that the cutting cases use.
TEST(Limite, ThousandsSeparator) { EXPECT_EQ(tolvan::conMiles(), u8("8.000")); }

}  // namespace
