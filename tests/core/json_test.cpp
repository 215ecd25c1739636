#include "core/json.h"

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

const std::string kFffd = "\xEF\xBF\xBD";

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

TEST(Json, KeepsInsertionOrder) {
    const Json value = tolvan::parseJson(R"({"z":1,"a":2,"m":3})");
    std::vector<std::string> keys;
    for (const auto& [k, v] : value.items()) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"z", "a", "m"}));
    EXPECT_EQ(tolvan::encodeJson(value), R"({"z":1,"a":2,"m":3})");
}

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

TEST(Json, EncodingReplacesInvalidUtf8InsteadOfThrowing) {
    Json value = Json::object();
    value["t"] = std::string("a\xFF");
    EXPECT_EQ(tolvan::encodeJson(value), "{\"t\":\"a" + kFffd + "\"}");
}

TEST(Json, RepairLeavesCleanTextAlone) {
    std::string out = "untouched";
    EXPECT_FALSE(tolvan::repairJsonText(R"({"t":"\u00e9\ud83d\ude00"})", out));
    EXPECT_EQ(out, "untouched");
}

}  // namespace
