// The welcome page and the root page without a session.

#include "signin_fixture.h"

#include "features/auth/signin/activation_screen.h"
#include "features/auth/signin/link_device_screen.h"
#include "features/auth/signin/pantalla_sin_sesion.h"
#include "features/auth/signin/welcome_screen.h"

#include <QPushButton>

namespace tolvan::test {
namespace {

// Fixture for the tests that start at the page without a session. Each test shows that page as the
// root for "desktop" or "mobile", acts on its widgets by object name, and reads the result from
// the depth of the navigator and the page on top.
class WelcomeScreenTest : public SigninTest {
protected:
    void showNoSession(const char* kind) {
        showRoot([this, kind](QWidget* parent) {
            return new PantallaSinSesion(auth, QString::fromLatin1(kind), &homePage, parent);
        });
    }
};

// One text pasted into the code field and the code it should open. The name becomes the test's
// suffix, so it has to stay unique and free of spaces and punctuation.
struct PasteCase {
    const char* name;
    const char* pasted;
    const char* code;  // "" when nothing opens
};

// googletest finds this by argument lookup and prints the name; without it a failure would show
// the raw bytes of the struct.
void PrintTo(const PasteCase& c, std::ostream* os) { *os << c.name; }

class WelcomePasteTest : public WelcomeScreenTest, public ::testing::WithParamInterface<PasteCase> {};

TEST_P(WelcomePasteTest, ContinueOpensTheActivationOfTheCode) {
    showNoSession("desktop");
    auto* field = find<QLineEdit>("bienvenida.codigo");
    field->setText(QString::fromUtf8(GetParam().pasted));
    QTest::keyClick(field, Qt::Key_Return);
    const QString code = QString::fromUtf8(GetParam().code);
    // Blank and empty text open nothing, so Return must leave the root alone on the stack.
    if (code.isEmpty()) {
        EXPECT_EQ(navigator->profundidad(), 1);
        return;
    }
    ASSERT_EQ(navigator->profundidad(), 2);
    EXPECT_NE(qobject_cast<ActivationScreen*>(navigator->actual()->pagina()), nullptr);
    // The route carries the cleaned code with its case kept: "  Ab C1 23 " gives
    // "/activar/AbC123".
    EXPECT_EQ(navigator->actual()->ajustes().nombre, QStringLiteral("/activar/") + code);
    // The page asks for the invitation asynchronously, so the server's log is polled until the
    // request with that code appears.
    ASSERT_TRUE(waitUntil([&] { return !requestsTo("GET", "/api/invite/" + code.toStdString()).empty(); }, 5000));
}

// The cases cover a query after the code, a closing slash, blanks around and inside the code, and
// text with no code at all.
INSTANTIATE_TEST_SUITE_P(Cases, WelcomePasteTest,
                         ::testing::Values(PasteCase{"webLinkWithQuery", "https://tolvan.app/activar/AbC123?utm=x",
                                                     "AbC123"},
                                           PasteCase{"schemeLink", "tolvan://activar/AbC123/", "AbC123"},
                                           PasteCase{"codeWithBlanks", "  Ab C1 23 ", "AbC123"},
                                           PasteCase{"blank", "   ", ""}, PasteCase{"empty", "", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WelcomeScreenTest, DesktopOffersQrLinkingAndComesBackFromIt) {
    showNoSession("desktop");
    auto* qr = find<QPushButton>("bienvenida.qr");
    ASSERT_NE(qr, nullptr);
    EXPECT_EQ(qr->accessibleName(), QStringLiteral("Ya uso Tolvan en mi teléfono: entrar con QR"));
    EXPECT_GE(qr->height(), 44);
    QTest::mouseClick(qr, Qt::LeftButton);
    ASSERT_EQ(navigator->profundidad(), 2);
    auto* link = qobject_cast<LinkDeviceScreen*>(navigator->actual()->pagina());
    ASSERT_NE(link, nullptr);
    // The token arrives after the page is shown, so having one proves the page really started
    // linking with the server.
    ASSERT_TRUE(waitUntil([&] { return link->token().has_value(); }, 5000));

    // The invitation button goes back to the existing welcome page: the depth drops to 1 instead
    // of a third page being pushed.
    QTest::mouseClick(onTop<QPushButton>("vincular.invitacion"), Qt::LeftButton);
    EXPECT_EQ(navigator->profundidad(), 1);
    EXPECT_NE(find<QLineEdit>("bienvenida.codigo"), nullptr);
}

TEST_F(WelcomeScreenTest, MobileHasNoQrEntry) {
    showNoSession("mobile");
    EXPECT_NE(find<QLineEdit>("bienvenida.codigo"), nullptr);
    EXPECT_EQ(find<QPushButton>("bienvenida.qr"), nullptr);
}

TEST_F(WelcomeScreenTest, TheRootPageRefusesToBePopped) {
    showNoSession("desktop");
    // The navigator reports the refusal through the return value, and the depth is checked too, so
    // a page that was popped anyway would be noticed.
    EXPECT_FALSE(navigator->pop());
    EXPECT_EQ(navigator->profundidad(), 1);
}

}  // namespace
}  // namespace tolvan::test
