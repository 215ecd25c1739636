/*
 * Pins down how JSON text is read and written: broken Unicode is repaired instead of refused, key
 * order is kept, malformed text is rejected and nesting stops at 128 levels. Repairs and depths
 * are tables of cases run through parameterised fixtures, a row giving the input and its outcome.
 * Accepted deep text is also compared with what Json::parse gives, so the limit must not change
 * results. The depth fixture takes over the log sink during a test and clears it afterwards.
 */
#include "core/json.h"
#include "core/log.h"

#include <QByteArray>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using tolvan::Json;

namespace {

struct RepairCase {
    const char* name;
    std::string input;
    std::string expectedText;  // value of key "t" after decoding
};

class JsonRepair : public ::testing::TestWithParam<RepairCase> {};

TEST_P(JsonRepair, DecodesStringValue) {
    const auto& c = GetParam();
    const Json value = tolvan::parseJson(c.input);
    ASSERT_TRUE(value.is_object());
    EXPECT_EQ(value.at("t").get<std::string>(), c.expectedText);
}

// UTF-8 bytes of U+FFFD, the replacement character that stands in for what cannot be decoded.
const std::string kFffd = "\xEF\xBF\xBD";

// Bad input is replaced piece by piece. A lone surrogate escape gives one U+FFFD; in high, high,
// low only the first high is replaced, because the second still forms a pair. Invalid bytes are
// counted singly: the cut sequence E2 82 gives two marks and the encoded surrogate ED A0 80 gives
// three. An escaped backslash before "ud800" is plain text and stays. The literal with \xFF is
// split before "b", since a C++ hex escape would take the b as another digit.
INSTANTIATE_TEST_SUITE_P(
    Cases, JsonRepair,
    ::testing::Values(RepairCase{"plain", R"({"t":"hola"})", "hola"},
                      RepairCase{"validPair", R"({"t":"\ud83d\ude00"})", "\xF0\x9F\x98\x80"},
                      RepairCase{"loneHigh", R"({"t":"a\ud83db"})", "a" + kFffd + "b"},
                      RepairCase{"loneHighAtEnd", R"({"t":"a\ud83d"})", "a" + kFffd},
                      RepairCase{"loneLow", R"({"t":"\ude00x"})", kFffd + "x"},
                      RepairCase{"highThenHigh", R"({"t":"\ud83d\ud83d\ude00"})", kFffd + "\xF0\x9F\x98\x80"},
                      RepairCase{"highThenOtherEscape", R"({"t":"\ud83d\n"})", kFffd + "\n"},
                      RepairCase{"escapedBackslashIsLiteral", R"({"t":"\\ud800"})", "\\ud800"},
                      RepairCase{"invalidUtf8Byte",
                                 std::string("{\"t\":\"a\xFF"
                                             "b\"}"),
                                 "a" + kFffd + "b"},
                      RepairCase{"truncatedUtf8", std::string("{\"t\":\"a\xE2\x82\"}"), "a" + kFffd + kFffd},
                      RepairCase{"encodedSurrogateBytes", std::string("{\"t\":\"\xED\xA0\x80\"}"),
                                 kFffd + kFffd + kFffd},
                      RepairCase{"validMultibyte", R"({"t":"año €"})", "año €"}),
    [](const auto& info) { return std::string(info.param.name); });

// Keys sorted by name would come out as a, m, z, so both the walk and the encoded text show that
// the order of the source survives.
TEST(Json, KeepsInsertionOrder) {
    const Json value = tolvan::parseJson(R"({"z":1,"a":2,"m":3})");
    std::vector<std::string> keys;
    for (const auto& [k, v] : value.items()) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"z", "a", "m"}));
    EXPECT_EQ(tolvan::encodeJson(value), R"({"z":1,"a":2,"m":3})");
}

// A repair at the top level and one inside a list must leave the values between and after them
// intact.
TEST(Json, RepairedTextKeepsOtherKeys) {
    const Json value = tolvan::parseJson(R"({"a":"\udc00","b":[1,{"c":"\ud800"}],"d":true})");
    EXPECT_EQ(value["b"][0], 1);
    EXPECT_EQ(value["b"][1]["c"], kFffd);
    EXPECT_EQ(value["d"], true);
}

TEST(Json, MalformedTextThrowsOrGivesNothing) {
    for (const char* bad : {"", "{", "{\"a\":}", "nope", "[1,2"}) {
        EXPECT_THROW(tolvan::parseJson(std::string_view(bad)), tolvan::JsonParseError) << bad;
        EXPECT_FALSE(tolvan::tryParseJson(std::string_view(bad)).has_value()) << bad;
    }
    EXPECT_TRUE(tolvan::tryParseJsonBytes(QByteArray("[1,2]")).has_value());
}

// The library's default dump throws on invalid UTF-8, so encodeJson has to ask for replacement:
// the byte FF becomes one U+FFFD.
TEST(Json, EncodingReplacesInvalidUtf8InsteadOfThrowing) {
    Json value = Json::object();
    value["t"] = std::string("a\xFF");
    EXPECT_EQ(tolvan::encodeJson(value), "{\"t\":\"a" + kFffd + "\"}");
}

TEST(Json, RepairLeavesCleanTextAlone) {
    std::string out = "untouched";
    // False means nothing needed repair, and then the output argument is not written; the text
    // placed in it beforehand proves that. A valid surrogate pair does not count as damage.
    EXPECT_FALSE(tolvan::repairJsonText(R"({"t":"\u00e9\ud83d\ude00"})", out));
    EXPECT_EQ(out, "untouched");
}

// `levels` copies of open, then inner, then as many closes.
std::string nested(int levels, std::string_view open, std::string_view close, std::string_view inner = "") {
    std::string text;
    // Reserving the exact size avoids regrowth in the 100,000-level cases: maps take 5 + 1 bytes a
    // level.
    text.reserve(static_cast<size_t>(levels) * (open.size() + close.size()) + inner.size());
    for (int i = 0; i < levels; ++i) text += open;
    text += inner;
    for (int i = 0; i < levels; ++i) text += close;
    return text;
}

// The decoder's nesting limit.
constexpr int kMaxDepth = 128;

struct DepthCase {
    const char* name;
    std::string text;
    bool accepted;
};

class JsonDepth : public ::testing::TestWithParam<DepthCase> {
protected:
    void SetUp() override {
        tolvan::setLogSink([this](const std::string& line) { logs.push_back(line); });
    }
    // The sink captures this fixture, so it must be cleared before the fixture and its logs are
    // destroyed.
    void TearDown() override { tolvan::setLogSink({}); }
    std::vector<std::string> logs;
};

TEST_P(JsonDepth, RefusesTextNestedDeeperThanTheLimit) {
    const auto& c = GetParam();
    if (c.accepted) {
        // Decoded exactly as the plain parser decodes it.
        EXPECT_EQ(tolvan::parseJson(c.text), Json::parse(c.text));
        EXPECT_EQ(tolvan::tryParseJson(c.text), Json::parse(c.text));
        EXPECT_TRUE(logs.empty());
    } else {
        EXPECT_THROW(tolvan::parseJson(c.text), tolvan::JsonParseError);
        EXPECT_FALSE(tolvan::tryParseJson(c.text).has_value());
        // One line from each of the two calls above: the refusal is logged whether it surfaces as
        // an exception or as an empty result.
        ASSERT_EQ(logs.size(), 2u);
        EXPECT_NE(logs[0].find("[json] JSON anidado a más de 128 niveles"), std::string::npos) << logs[0];
    }
}

// Maps and lists share one count, and scalars add no level. The mixed case at the limit is 1 map +
// 127 lists = 128; the one beyond it is 1 map + 1 list + 127 maps = 129. Depth is what is open at
// once, so two siblings of 100 inside a list reach 101, not 201. The never-closed text is
// malformed as well, yet it must be refused for its depth, as the log check demands.
INSTANTIATE_TEST_SUITE_P(
    Cases, JsonDepth,
    ::testing::Values(
        DepthCase{"listsAtTheLimit", nested(kMaxDepth, "[", "]"), true},
        DepthCase{"listsOneLevelTooDeep", nested(kMaxDepth + 1, "[", "]"), false},
        DepthCase{"mapsAtTheLimit", nested(kMaxDepth, R"({"a":)", "}", "1"), true},
        DepthCase{"mapsOneLevelTooDeep", nested(kMaxDepth + 1, R"({"a":)", "}", "1"), false},
        DepthCase{"mixedAtTheLimit", R"({"x":)" + nested(kMaxDepth - 1, "[", "]", "7") + "}", true},
        DepthCase{"mixedOneLevelTooDeep", R"({"x":[)" + nested(kMaxDepth - 1, R"({"b":)", "}", "7") + "]}", false},
        DepthCase{"siblingsDoNotAddUp", "[" + nested(100, "[", "]") + "," + nested(100, "[", "]") + "]", true},
        DepthCase{"bracketsInsideStringsDoNotCount",
                  R"({"t":")" + std::string(5000, '[') + std::string(5000, '{') + R"("})", true},
        DepthCase{"escapedQuoteKeepsTheStringOpen", R"({"t":"\")" + std::string(500, '[') + R"("})", true},
        DepthCase{"tooDeepAfterARepairedSurrogate", R"({"t":"\ud83d","n":)" + nested(kMaxDepth, "[", "]") + "}", false},
        DepthCase{"hugeDepth", nested(100'000, "[", "]"), false},
        DepthCase{"hugeDepthOfMaps", nested(100'000, R"({"a":)", "}", "null"), false},
        DepthCase{"hugeDepthNeverClosed", std::string(1'000'000, '['), false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Json, OrdinaryPageDecodesAsThePlainParserDoes) {
    Json page = Json::array();
    for (int i = 0; i < 200; ++i)
        page.push_back({{"id", "m" + std::to_string(i)},
                        {"text", "[nota] {" + std::to_string(i) + "} \"citas\" \\ y más"},
                        {"reactions", Json::object({{"👍", {"u2", "u3"}}})},
                        {"quoted", {{"a", {{"b", {1, 2, {{"c", true}}}}}}}}});
    // The page holds brackets, quotes and backslashes inside its texts, so a scan that lost track
    // of strings would show up as a difference here.
    const std::string text = tolvan::encodeJson(page);
    EXPECT_EQ(tolvan::parseJson(text), Json::parse(text));
}

}  // namespace
