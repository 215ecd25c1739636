/*
 * Checks the path from a link to a place in the app: a link becomes a route, and the route readers
 * turn that route into a widget destination or a chat id. Values stay percent-encoded inside the
 * route and are decoded only by the readers, so a slash or question mark within an id survives the
 * trip. The invitation-code extractor is tested apart, on free text as a user might paste it. The
 * last part runs the service on a fake plugin, following its subscription from the first listen to
 * disposal and destruction.
 */
#include "features/auth/links/deep_link_service.h"
#include "features/auth/links/destino_del_widget.h"
#include "features/auth/links/extraer_credencial.h"
#include "tolvan/plugins/deep_links.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace tolvan {
namespace {

struct LinkCase {
    const char* link;
    const char* route;  // nullptr: no route
};

// Makes GoogleTest show the link itself as the parameter of a failing case.
void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.link; }

class RouteOfLink : public ::testing::TestWithParam<LinkCase> {};

TEST_P(RouteOfLink, MatchesTheTable) {
    const LinkCase c = GetParam();
    const auto route = DeepLinkService::_routeFor(QString::fromUtf8(c.link));
    if (c.route) {
        ASSERT_TRUE(route.has_value()) << c.link;
        EXPECT_EQ(*route, QString::fromUtf8(c.route)) << c.link;
    } else {
        // The route is dereferenced only when the check fails, because GoogleTest evaluates the
        // streamed message only then, and a failure here means that a route exists.
        EXPECT_FALSE(route.has_value()) << c.link << " gave " << route->toStdString();
    }
}

// With the app's own scheme, one, two or no slashes give the same route, and empty segments are
// dropped, so "chat//9/" becomes /chat/9. Web links open chats and activations but not the board,
// and the word must be the first path segment. Surplus segments give no route, and an empty chat
// parameter is left out. Cases are named by position because test names cannot hold a link's
// punctuation, so inserting one renumbers those after it.
INSTANTIATE_TEST_SUITE_P(
    Links, RouteOfLink,
    ::testing::Values(
        LinkCase{"tolvan://tablero", "/tablero"}, LinkCase{"tolvan://tablero/", "/tablero"},
        LinkCase{"tolvan://tablero/x", nullptr}, LinkCase{"tolvan:tablero", "/tablero"},
        LinkCase{"tolvan://tarea/42", "/tarea/42"}, LinkCase{"tolvan://tarea/42?chat=abc", "/tarea/42?chat=abc"},
        LinkCase{"tolvan://tarea/42?chat=", "/tarea/42"}, LinkCase{"tolvan:tarea/42?chat=abc", "/tarea/42?chat=abc"},
        LinkCase{"tolvan:tarea/42", "/tarea/42"}, LinkCase{"tolvan://tarea/42/7", nullptr},
        LinkCase{"tolvan://tarea", nullptr}, LinkCase{"tolvan://activar/XYZ", "/activar/XYZ"},
        LinkCase{"tolvan://activar/XYZ/extra", nullptr}, LinkCase{"tolvan://activar", nullptr},
        LinkCase{"tolvan://chat/9", "/chat/9"}, LinkCase{"tolvan://chat//9/", "/chat/9"},
        LinkCase{"tolvan://otra/XYZ", nullptr}, LinkCase{"tolvan:/chat/9", "/chat/9"},
        LinkCase{"tolvan:activar/XYZ", "/activar/XYZ"}, LinkCase{"https://tolvan.app/activar/XYZ", "/activar/XYZ"},
        LinkCase{"https://tolvan.app/activar/XYZ?utm=1#x", "/activar/XYZ"},
        LinkCase{"https://tolvan.app/chat/9", "/chat/9"}, LinkCase{"https://tolvan.app/a/chat/9", nullptr},
        LinkCase{"https://tolvan.app/tablero", nullptr}, LinkCase{"https://tolvan.app/chat", nullptr},
        LinkCase{"https://tolvan.app/otra/9", nullptr},
        // A value holding a slash stays one segment of the route.
        LinkCase{"tolvan://chat/a%2Fb", "/chat/a%2Fb"}, LinkCase{"", nullptr}, LinkCase{"sin esquema", nullptr}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// Both readers run on every route, and no route here satisfies both. The board gives a destination
// with neither id, which differs from nullopt, "not a widget route". One leading hash is tolerated
// but two are not.
TEST(RouteReaders, WidgetDestinationsAndChats) {
    struct Case {
        const char* route;
        std::optional<DestinoDelWidget> destino;
        std::optional<QString> chat;
    };
    const Case cases[] = {
        {"/tablero", DestinoDelWidget{}, std::nullopt},
        {"/tarea/42?chat=abc", DestinoDelWidget{QStringLiteral("42"), QStringLiteral("abc")}, std::nullopt},
        {"/tarea/42?chat=", DestinoDelWidget{QStringLiteral("42"), std::nullopt}, std::nullopt},
        {"/tarea/42", DestinoDelWidget{QStringLiteral("42"), std::nullopt}, std::nullopt},
        {"/tarea", std::nullopt, std::nullopt},
        {"/chat/9", std::nullopt, QStringLiteral("9")},
        {"#/chat/9", std::nullopt, QStringLiteral("9")},
        {"##/chat/9", std::nullopt, std::nullopt},
        {"/chat/9/x", std::nullopt, std::nullopt},
        {"/activar/XYZ", std::nullopt, std::nullopt},
        {"/chat/a%2Fb", std::nullopt, QStringLiteral("a/b")},
    };
    for (const Case& c : cases) {
        const QString route = QString::fromUtf8(c.route);
        EXPECT_EQ(destinoDelWidgetDeRuta(route), c.destino) << c.route;
        EXPECT_EQ(chatIdDeRuta(route), c.chat) << c.route;
    }
}

// The id holds a space and the chat a question mark. Had the route decoded them early, that
// question mark could no longer be told from the one that starts the query.
TEST(RouteReaders, LinkToRouteToDestinationRoundTrip) {
    const auto route = DeepLinkService::_routeFor(QStringLiteral("tolvan://tarea/t%201?chat=c%3F2"));
    ASSERT_TRUE(route);
    const auto destino = destinoDelWidgetDeRuta(*route);
    ASSERT_TRUE(destino);
    EXPECT_EQ(destino->taskId, QStringLiteral("t 1"));
    EXPECT_EQ(destino->chatId, QStringLiteral("c?2"));
}

TEST(WidgetDestination, TextFormAndEqualValuesNotifyOnce) {
    EXPECT_EQ(DestinoDelWidget{}.toString(), QStringLiteral("DestinoDelWidget(null, null)"));
    EXPECT_EQ((DestinoDelWidget{QStringLiteral("42"), QStringLiteral("abc")}.toString()),
              QStringLiteral("DestinoDelWidget(42, abc)"));

    int notified = 0;
    // The notifier is shared by the whole process, and the first count relies on it not already
    // holding task 7.
    const auto id = pendingWidgetDestino().alCambiar(&pendingWidgetDestino(), [&notified](const auto&) { ++notified; });
    pendingWidgetDestino().fijar(DestinoDelWidget{QStringLiteral("7"), std::nullopt});
    pendingWidgetDestino().fijar(DestinoDelWidget{QStringLiteral("7"), std::nullopt});
    EXPECT_EQ(notified, 1);
    // Clearing counts as a change, so it notifies, and it also leaves the shared value empty for
    // other tests.
    pendingWidgetDestino().fijar(std::nullopt);
    EXPECT_EQ(notified, 2);
    // The callback holds a reference to a local counter, so it must be disconnected before the
    // test returns.
    QObject::disconnect(id);
}

struct CredentialCase {
    const char* text;
    const char* code;
};

class Credential : public ::testing::TestWithParam<CredentialCase> {};

TEST_P(Credential, ExtractsTheInvitationCode) {
    EXPECT_EQ(extraerCredencial(QString::fromUtf8(GetParam().text)), QString::fromUtf8(GetParam().code));
}

// The last "/activar/" in the text wins, so NUEVO is taken over VIEJO, and the code ends at a
// slash, question mark, hash or blank. Without that marker the whole text is the code once all its
// whitespace is removed, inner spaces included: "  Ab C1 23  " gives AbC123. A marker with nothing
// after it gives an empty code.
INSTANTIATE_TEST_SUITE_P(
    Texts, Credential,
    ::testing::Values(CredentialCase{"https://tolvan.app/activar/AbC123?ref=x", "AbC123"},
                      CredentialCase{"tolvan://activar/AbC123/", "AbC123"}, CredentialCase{"  Ab C1 23  ", "AbC123"},
                      CredentialCase{"Ab\tC1\n23", "AbC123"}, CredentialCase{"", ""}, CredentialCase{"   ", ""},
                      CredentialCase{"https://x/activar/VIEJO y https://x/activar/NUEVO#a", "NUEVO"},
                      CredentialCase{"mirá: https://x/activar/Q1 gracias", "Q1"},
                      CredentialCase{"https://x/activar/", ""},
                      // Occurrences are taken left to right and do not overlap.
                      CredentialCase{"/activar/activar/X", "activar"}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// --- The service on the deep-link plugin --------------------------------------------

class FakeDeepLinks : public DeepLinks {
public:
    QString initial;
    std::map<int, Listener> listeners;
    int nextId = 0;

    QString initialLink() const override { return initial; }
    int listen(Listener listener) override {
        // Ids start at 1, because the counter is raised before it is used.
        listeners[++nextId] = std::move(listener);
        return nextId;
    }
    void unlisten(int id) override { listeners.erase(id); }
    void emit(const QString& link) {
        // Delivery runs over a copy, so a listener may unsubscribe while being called without
        // invalidating the loop.
        auto copy = listeners;
        for (auto& [id, l] : copy) l(link);
    }
};

TEST(DeepLinkServiceTest, InitialLinkAndStreamBecomeRoutes) {
    auto plugin = std::make_shared<FakeDeepLinks>();
    {
        DeepLinkService service(plugin);
        EXPECT_FALSE(service.initialLink().has_value());
        // Set after the service was built, so the next check shows that the link is read from the
        // plugin on each call and not kept from construction. Before this, the plugin's empty
        // string counted as no link.
        plugin->initial = QStringLiteral("tolvan://activar/ABC");
        ASSERT_TRUE(service.initialLink().has_value());
        EXPECT_EQ(DeepLinkService::_routeFor(*service.initialLink()), QStringLiteral("/activar/ABC"));

        std::vector<QString> routes;
        service.listen([&routes](const QString& route) { routes.push_back(route); });
        // A second listen while one is active must be ignored; otherwise "dos veces" would turn up
        // among the routes.
        service.listen([&routes](const QString&) { routes.push_back(QStringLiteral("dos veces")); });
        plugin->emit(QStringLiteral("tolvan://chat/9"));
        plugin->emit(QStringLiteral("tolvan://otra/1"));  // dropped silently
        plugin->emit(QStringLiteral("https://tolvan.app/activar/Z"));
        EXPECT_EQ(routes, (std::vector<QString>{QStringLiteral("/chat/9"), QStringLiteral("/activar/Z")}));

        service.dispose();
        EXPECT_TRUE(plugin->listeners.empty());
        plugin->emit(QStringLiteral("tolvan://chat/10"));
        EXPECT_EQ(routes.size(), 2u);
        // Whatever listening after dispose does, leaving the block must still leave the plugin
        // without listeners.
        service.listen([](const QString&) {});
    }
    EXPECT_TRUE(plugin->listeners.empty());  // the destructor ends the subscription

    // A null plugin is a valid argument: there is no initial link, and listening does nothing.
    DeepLinkService without(nullptr);
    EXPECT_FALSE(without.initialLink().has_value());
    without.listen([](const QString&) {});
}

}  // namespace
}  // namespace tolvan
