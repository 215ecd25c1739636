/*
 * Checks how the command line becomes the UTF-8 arguments handed on at launch: first the
 * conversion of a single wide string, then the splitting of a whole command line that builds on
 * the same rules. Text that is not valid UTF-16 turns into an empty string, with no partial result
 * and no replacement character.
 */
#include "launch_arguments.h"

#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <vector>

namespace tolvan {
namespace {

struct Utf8Case {
    const char* name;
    friend void PrintTo(const Utf8Case& c, std::ostream* os) { *os << c.name; }
    std::wstring input;
    std::string expected;
};

class WideToUtf8Test : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(WideToUtf8Test, Converts) { EXPECT_EQ(WideToUtf8(GetParam().input.c_str()), GetParam().expected); }

// The pair D83D DE00 is the code point U+1F600 and becomes the four bytes F0 9F 98 80. Half a
// pair, or a pair in the wrong order, empties the whole result, including the valid letters around
// it. The expected text of the second case is split in two because a hex escape would otherwise
// take in the following "a" as another digit.
INSTANTIATE_TEST_SUITE_P(
    Cases, WideToUtf8Test,
    ::testing::Values(Utf8Case{"Empty", L"", ""}, Utf8Case{"Ascii", L"tolvan://chat/42", "tolvan://chat/42"},
                      Utf8Case{"TwoAndThreeBytes", L"Ma\u00f1ana \u20ac",
                               "Ma\xc3\xb1"
                               "ana \xe2\x82\xac"},
                      Utf8Case{"SurrogatePair", std::wstring(L"a") + wchar_t(0xD83D) + wchar_t(0xDE00),
                               "a\xf0\x9f\x98\x80"},
                      Utf8Case{"UnpairedHighSurrogate", std::wstring(L"ab") + wchar_t(0xD83D) + L"c", ""},
                      Utf8Case{"UnpairedLowSurrogate", std::wstring(L"x") + wchar_t(0xDE00), ""},
                      Utf8Case{"ReversedPair", std::wstring() + wchar_t(0xDE00) + wchar_t(0xD83D), ""}),
    [](const auto& info) { return std::string(info.param.name); });

// A null pointer is a valid input and counts as empty text.
TEST(WideToUtf8NullTest, NullGivesEmptyString) { EXPECT_EQ(WideToUtf8(nullptr), ""); }

struct CommandLineCase {
    const char* name;
    friend void PrintTo(const CommandLineCase& c, std::ostream* os) { *os << c.name; }
    std::wstring commandLine;
    std::vector<std::string> expected;
};

class LaunchArgumentsTest : public ::testing::TestWithParam<CommandLineCase> {};

// The first item is the program and is dropped, whether quoted or not, so a command line with
// nothing else gives an empty list.
TEST_P(LaunchArgumentsTest, DropsTheProgramAndConvertsTheRest) {
    EXPECT_EQ(LaunchArgumentsFromCommandLine(GetParam().commandLine.c_str()), GetParam().expected);
}

// Quotes group words and are removed, so "two words" arrives as one argument. An argument that
// cannot be converted stays in the list as an empty string, which keeps the positions of those
// after it: "last" is still the third.
INSTANTIATE_TEST_SUITE_P(
    Cases, LaunchArgumentsTest,
    ::testing::Values(CommandLineCase{"ProgramOnly", L"\"C:\\Program Files\\Tolvan\\tolvan.exe\"", {}},
                      CommandLineCase{"Link",
                                      L"\"C:\\Program Files\\Tolvan\\tolvan.exe\" \"tolvan://chat/42\"",
                                      {"tolvan://chat/42"}},
                      CommandLineCase{"QuotedAndPlain",
                                      L"tolvan.exe \"two words\" plain \"\u00e9l\"",
                                      {"two words", "plain", "\xc3\xa9l"}},
                      CommandLineCase{"UnconvertibleKeepsItsPlace",
                                      std::wstring(L"tolvan.exe first ") + wchar_t(0xD800) + L" last",
                                      {"first", "", "last"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tolvan
