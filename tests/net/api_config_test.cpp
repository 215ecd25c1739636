/*
 * Checks the addresses and headers that ApiConfig derives from a single API base: WebSocket URLs,
 * chat links, media addresses and the bearer header for media. Base and media token are static, so
 * tests set what they need and the fixture resets both afterwards. Most rules are tables of input
 * and expected text, run through one parameterised test for each table.
 */
#include "core/net/api_config.h"

#include <QUrl>
#include <gtest/gtest.h>

#include <optional>

namespace tolvan {
namespace {

// Runs with a chosen API base and puts the built-in one back afterwards.
class netApiConfigTest : public ::testing::Test {
protected:
    void TearDown() override {
        // Runs after a failed assertion as well, so one broken test does not pass its base or
        // token on to the next.
        ApiConfig::setApiBaseForTesting(QString());
        ApiConfig::setMediaToken(std::nullopt);
    }
    void useBase(const char* base) { ApiConfig::setApiBaseForTesting(QString::fromUtf8(base)); }
};

// The token is given raw and the expected URL holds it encoded.
struct WsCase {
    const char* base;
    const char* token;
    const char* expected;
};

class netWsUrlTest : public netApiConfigTest, public ::testing::WithParamInterface<WsCase> {};

// https becomes wss and http becomes ws, and an explicit port is kept. The token is encoded as a
// single value: "a+b/c=&d e" turns into a%2Bb%2Fc%3D%26d%20e, since a bare & would cut it short
// and a bare + may be read as a space.
TEST_P(netWsUrlTest, DerivesSchemeHostPortAndEncodesTheToken) {
    useBase(GetParam().base);
    EXPECT_EQ(ApiConfig::wsUrl(QString::fromUtf8(GetParam().token)).toStdString(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Bases, netWsUrlTest,
    ::testing::Values(WsCase{"https://api.example.test", "abc", "wss://api.example.test/ws?token=abc"},
                      WsCase{"https://api.example.test:8443", "abc", "wss://api.example.test:8443/ws?token=abc"},
                      WsCase{"http://127.0.0.1:5000", "abc", "ws://127.0.0.1:5000/ws?token=abc"},
                      WsCase{"https://api.example.test", "a+b/c=&d e",
                             "wss://api.example.test/ws?token=a%2Bb%2Fc%3D%26d%20e"}));

// Compares the whole string, so pairing must come before secret. Each value is encoded by itself:
// "p 1" gives p%201 and "s&2" gives s%262.
TEST_F(netApiConfigTest, PairingUrlKeepsParameterOrder) {
    useBase("https://api.example.test");
    EXPECT_EQ(ApiConfig::wsPairingUrl(QStringLiteral("p 1"), QStringLiteral("s&2")).toStdString(),
              "wss://api.example.test/ws?pairing=p%201&secret=s%262");
}

TEST_F(netApiConfigTest, BuiltInBaseIsTheCompiledHttpsAddress) {
    // No base is set here, so this reads the built-in one.
    const QUrl base(ApiConfig::apiBase());
    EXPECT_TRUE(base.isValid());
    // Paths that start with a slash are joined to the base, so a slash or a path at its end would
    // change every derived address.
    EXPECT_FALSE(ApiConfig::apiBase().endsWith(QLatin1Char('/')));
    EXPECT_TRUE(base.path().isEmpty());
}

// An absent expected value means that mediaUrl must give no address at all for that path.
struct MediaCase {
    const char* name;
    std::optional<const char*> path;
    std::optional<const char*> expected;
};

class netMediaUrlTest : public netApiConfigTest, public ::testing::WithParamInterface<MediaCase> {};

// Full http and https addresses pass unchanged, even on another host; other paths are placed under
// the API base. The joining slash matters: "@evil.example/x" glued straight to the base would make
// evil.example the host, but after a slash it is only a path. "//evil.example/x" names a host of
// its own and gives nothing, and "/../../x" cannot climb above the root, so it ends as /x.
TEST_P(netMediaUrlTest, ResolvesOnTheApiHostOnly) {
    useBase("https://api.example.test");
    const auto& c = GetParam();
    std::optional<QString> path;
    // Keeps an absent path apart from an empty one. Both must give no address, but they reach
    // mediaUrl as different values.
    if (c.path) path = QString::fromUtf8(*c.path);
    const std::optional<QString> got = ApiConfig::mediaUrl(path);
    // Stops on a mismatch, so the expected value is known to be there when it is dereferenced
    // below.
    ASSERT_EQ(got.has_value(), c.expected.has_value()) << (got ? got->toStdString() : "absent");
    if (got) {
        EXPECT_EQ(got->toStdString(), *c.expected);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Paths, netMediaUrlTest,
    ::testing::Values(MediaCase{"absent", std::nullopt, std::nullopt}, MediaCase{"empty", "", std::nullopt},
                      MediaCase{"https", "https://cdn.other.test/a.png", "https://cdn.other.test/a.png"},
                      MediaCase{"http", "http://cdn.other.test/a.png", "http://cdn.other.test/a.png"},
                      MediaCase{"uploads", "/uploads/a.png", "https://api.example.test/uploads/a.png"},
                      MediaCase{"withQuery", "/uploads/a.png?v=2", "https://api.example.test/uploads/a.png?v=2"},
                      MediaCase{"noSlash", "uploads/a.png", "https://api.example.test/uploads/a.png"},
                      MediaCase{"atHost", "@evil.example/x", "https://api.example.test/@evil.example/x"},
                      MediaCase{"dotHost", ".evil.example/x", "https://api.example.test/.evil.example/x"},
                      MediaCase{"schemeRelative", "//evil.example/x", std::nullopt},
                      MediaCase{"upwards", "/../../x", "https://api.example.test/x"}),
    [](const auto& info) { return std::string(info.param.name); });

// A slash inside the id must become %2F, or the id would split into two path segments. The second
// id holds the marks - _ . ~, which need no encoding and must stay as they are.
TEST_F(netApiConfigTest, ChatLinkEncodesTheId) {
    useBase("https://api.example.test");
    EXPECT_EQ(ApiConfig::linkDeChat(QStringLiteral("a/b c")).toStdString(), "https://api.example.test/chat/a%2Fb%20c");
    EXPECT_EQ(ApiConfig::linkDeChat(QStringLiteral("c-1_x.y~z")).toStdString(),
              "https://api.example.test/chat/c-1_x.y~z");
}

TEST_F(netApiConfigTest, MediaTokenSetsOrEmptiesTheHeaders) {
    ApiConfig::setMediaToken(QStringLiteral("tok"));
    ASSERT_EQ(ApiConfig::mediaHeaders().size(), 1u);
    EXPECT_EQ(ApiConfig::mediaHeaders()[0].first, QStringLiteral("Authorization"));
    EXPECT_EQ(ApiConfig::mediaHeaders()[0].second, QStringLiteral("Bearer tok"));
    // A null string and an absent token both empty the headers. The token is set again in between,
    // so that the second call has something to remove.
    ApiConfig::setMediaToken(QString());
    EXPECT_TRUE(ApiConfig::mediaHeaders().empty());
    ApiConfig::setMediaToken(QStringLiteral("tok"));
    ApiConfig::setMediaToken(std::nullopt);
    EXPECT_TRUE(ApiConfig::mediaHeaders().empty());
}

// Whether the address shares scheme, host and port with the base, and so gets the one bearer
// header.
struct OriginCase {
    const char* url;
    bool getsToken;
};

class netMediaHeadersForTest : public netApiConfigTest, public ::testing::WithParamInterface<OriginCase> {};

TEST_P(netMediaHeadersForTest, BearerGoesOnlyToTheApiOrigin) {
    useBase("https://api.example.test");
    ApiConfig::setMediaToken(QStringLiteral("tok"));
    EXPECT_EQ(ApiConfig::mediaHeadersFor(QString::fromUtf8(GetParam().url)).size(), GetParam().getsToken ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Addresses, netMediaHeadersForTest,
                         ::testing::Values(OriginCase{"https://api.example.test/uploads/a.png", true},
                                           OriginCase{"https://API.example.test:443/uploads/a.png", true},
                                           OriginCase{"https://cdn.other.test/uploads/a.png", false},
                                           OriginCase{"http://api.example.test/uploads/a.png", false},
                                           OriginCase{"https://api.example.test:8443/uploads/a.png", false},
                                           OriginCase{"https://api.example.test.evil.test/a.png", false},
                                           OriginCase{"https://api.example.test@evil.test/a.png", false},
                                           OriginCase{"/uploads/a.png", false}));

}  // namespace
}  // namespace tolvan
