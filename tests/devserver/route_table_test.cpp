#include "dev_server.h"
#include "route_table.h"

#include <QRegularExpression>
#include <QStringList>
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace tolvan::devserver {
namespace {

struct PatternCase {
    const char* name;
    const char* pattern;
    const char* path;
    bool matches;
    const char* param;  // name of the parameter to check, or nullptr
    const char* value;
};

void PrintTo(const PatternCase& c, std::ostream* os) { *os << c.name; }

class PatternTest : public ::testing::TestWithParam<PatternCase> {};

TEST_P(PatternTest, MatchesSegmentBySegment) {
    const PatternCase& c = GetParam();
    std::map<std::string, std::string> params;
    EXPECT_EQ(matchPattern(QString::fromLatin1(c.pattern), QString::fromLatin1(c.path), params), c.matches);
    if (c.param) {
        EXPECT_EQ(params[c.param], c.value);
    }
}

INSTANTIATE_TEST_SUITE_P(
    devserver, PatternTest,
    ::testing::Values(
        PatternCase{"literal", "/api/chats", "/api/chats", true, nullptr, nullptr},
        PatternCase{"param", "/api/chats/<chatId>/read", "/api/chats/42/read", true, "chatId", "42"},
        PatternCase{"decodedParam", "/api/invite/<code>", "/api/invite/A%20B%C3%B1", true, "code", "A Bñ"},
        PatternCase{"encodedSlashStaysInSegment", "/api/invite/<code>", "/api/invite/a%2Fb", true, "code", "a/b"},
        PatternCase{"emptyParam", "/api/chats/<chatId>/read", "/api/chats//read", false, nullptr, nullptr},
        PatternCase{"extraSegment", "/api/chats", "/api/chats/1", false, nullptr, nullptr},
        PatternCase{"trailingSlash", "/api/chats", "/api/chats/", false, nullptr, nullptr},
        PatternCase{"otherLiteral", "/api/chats/<chatId>/read", "/api/chats/1/mute", false, nullptr, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(devserverRoutes, KnownPathWithAnotherMethodIsReported) {
    const RouteMatch get = findRoute(DevServer::routes(), "GET", "/api/auth/logout");
    EXPECT_EQ(get.route, nullptr);
    EXPECT_TRUE(get.pathKnown);
    const RouteMatch nothing = findRoute(DevServer::routes(), "GET", "/api/nowhere");
    EXPECT_EQ(nothing.route, nullptr);
    EXPECT_FALSE(nothing.pathKnown);
}

// A path that both patterns take, when there is one: segment by segment, a literal of either
// side (a placeholder takes any), or nothing when two literals differ or the lengths do.
std::optional<QString> pathTakenByBoth(const QString& a, const QString& b) {
    const QStringList left = a.split(u'/');
    const QStringList right = b.split(u'/');
    if (left.size() != right.size()) return std::nullopt;
    const auto placeholder = [](const QString& segment) { return segment.startsWith(u'<'); };
    QStringList path;
    for (qsizetype i = 0; i < left.size(); ++i) {
        if (placeholder(left[i]))
            path << (placeholder(right[i]) ? QStringLiteral("x") : right[i]);
        else if (placeholder(right[i]) || left[i] == right[i])
            path << left[i];
        else
            return std::nullopt;
    }
    return path.join(u'/');
}

// The server joins its families' tables in a fixed order, and the first row that matches
// answers. That order must decide nothing: no path may be taken by two rows of one method.
TEST(devserverRoutes, NoPathIsTakenByTwoRoutesOfOneMethod) {
    const auto routes = DevServer::routes();
    for (size_t i = 0; i < routes.size(); ++i) {
        for (size_t j = i + 1; j < routes.size(); ++j) {
            if (std::string_view(routes[i].method) != routes[j].method) continue;
            const QString a = QString::fromLatin1(routes[i].pattern);
            const QString b = QString::fromLatin1(routes[j].pattern);
            const auto path = pathTakenByBoth(a, b);
            if (!path) continue;
            std::map<std::string, std::string> params;
            EXPECT_FALSE(matchPattern(a, *path, params) && matchPattern(b, *path, params))
                << routes[i].method << ' ' << routes[i].pattern << " and " << routes[j].pattern << " both take "
                << path->toStdString();
        }
    }
}

// Each row answers the paths of its own pattern (none is hidden by an earlier one).
TEST(devserverRoutes, EveryRouteAnswersItsOwnPaths) {
    for (const Route& route : DevServer::routes()) {
        SCOPED_TRACE(std::string(route.method) + " " + route.pattern);
        QString path = QString::fromLatin1(route.pattern);
        path.replace(QRegularExpression(QStringLiteral("<[^>]+>")), QStringLiteral("x1"));
        const RouteMatch match = findRoute(DevServer::routes(), route.method, path);
        EXPECT_EQ(match.route, &route);
    }
}

// Only the invitation endpoints may be reached without a device token, and the control
// interface never through the device rules.
TEST(devserverRoutes, EveryRouteHasTheAccessItsPathNeeds) {
    for (const Route& route : DevServer::routes()) {
        const std::string pattern = route.pattern;
        SCOPED_TRACE(std::string(route.method) + " " + pattern);
        if (pattern.starts_with("/__control/")) {
            EXPECT_EQ(route.access, Access::Control);
        } else if (pattern.starts_with("/api/invite/") || pattern == "/api/devices/link/start") {
            // Invitations and starting a device pairing come from devices without a session.
            EXPECT_EQ(route.access, Access::Public);
        } else if (pattern == "/api/links/typing" || pattern == "/api/links/messages" ||
                   pattern == "/api/links/read") {
            // [escritorio] A companion program's link posts with the link's own credential,
            // which its handler checks (puente_handlers.cpp), not with a device token.
            EXPECT_EQ(route.access, Access::Public);
        } else if (pattern.starts_with("/tiles/")) {
            // [ubicacion] Map tiles stand in for a public tile server, which takes no credential.
            EXPECT_EQ(route.access, Access::Public);
        } else if (pattern.starts_with("/.well-known/")) {
            // Server metadata (RFC 8414) is published to anyone, at the server's root.
            EXPECT_EQ(route.access, Access::Public);
        } else {
            EXPECT_TRUE(pattern.starts_with("/api/") || pattern.starts_with("/uploads/"));
            EXPECT_EQ(route.access, Access::Device);
        }
    }
}

}  // namespace
}  // namespace tolvan::devserver
