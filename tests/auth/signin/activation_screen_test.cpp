// The activation page driven like a person would, against the dev server.

#include "signin_fixture.h"

#include "features/auth/signin/activation_screen.h"
#include "features/auth/signin/welcome_screen.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <nlohmann/json.hpp>

namespace tolvan::test {
namespace {

// Drives the activation page with real clicks and keystrokes, then checks what it shows and which
// requests the dev server recorded. A test prepares the server first (a new invitation, a delay or
// a canned answer), opens the page, waits for the stage it needs and only then touches the
// widgets. The helpers look widgets up by name on the top page and poll for stages, because
// answers arrive while the test waits. The session shared with the fixture tells whether a claim
// really signed the person in, except where a test brings its own token storage.
class ActivationScreenTest : public SigninTest {
protected:
    // The welcome page as the root with the activation page of `code` on top, as the
    // "Continuar" button leaves them.
    ActivationScreen* openActivation(const QString& code, TokenStorage* storageOverride = nullptr) {
        // By default the page works on the fixture's repository, so a claim shows up in the
        // fixture's session. With an override it gets a separate chain, and the fixture's session
        // then says nothing about the claim.
        AuthRepository* repo = &auth;
        if (storageOverride) {
            // These three are members, not locals, because the page goes on using the repository
            // after this method returns.
            otherSession = std::make_unique<SessionStore>(*storageOverride);
            otherApi = std::make_unique<ApiClient>(*otherSession);
            otherAuth = std::make_unique<AuthRepository>(*otherApi, *otherSession, clock);
            repo = otherAuth.get();
        }
        // The builder captures the pointer by value, so it does not depend on the local variable
        // still being there when the page is built.
        showRoot([repo](QWidget* parent) {
            return new WelcomeScreen(*repo, QStringLiteral("desktop"), &homePage, {}, parent);
        });
        auto* field = find<QLineEdit>("bienvenida.codigo");
        // The code goes in wrapped in a whole link with a query behind it, so each test that opens
        // the page this way also needs the welcome page to cut the bare code out.
        field->setText(QStringLiteral("https://tolvan.app/activar/") + code + QStringLiteral("?ref=mail"));
        QTest::mouseClick(find<QPushButton>("bienvenida.continuar"), Qt::LeftButton);
        // The cast gives null when the click did not bring up an activation page, for instance
        // when the welcome page refused the text.
        auto* page = qobject_cast<ActivationScreen*>(navigator->actual()->pagina());
        return page;
    }

    // False means the stage was not reached in 5000 ms. Callers wrap it in ASSERT_TRUE, since
    // going on would click widgets that are not ready.
    bool waitStage(ActivationScreen* page, ActivationScreen::Stage stage) {
        return waitUntil([&] { return page->stage() == stage; }, 5000);
    }

    QLineEdit* field(const char* name) { return onTop<QLineEdit>(name); }
    QPushButton* button() { return onTop<QPushButton>("activacion.boton"); }
    // A hidden label counts as no error even if it still holds old text, so an empty result means
    // that nothing is shown to the person.
    QString errorShown() {
        auto* label = onTop<QLabel>("activacion.error");
        return label && label->isVisible() ? label->text() : QString();
    }
    // Replaces the field's content instead of adding to it, which lets a test correct a refused
    // value by calling this again.
    void typeInto(const char* name, const QString& text) {
        QLineEdit* edit = field(name);
        edit->clear();
        // QTest types ASCII only; the rest is pasted.
        bool ascii = true;
        // One character from 128 up sends the whole text down the paste path: "añe" is pasted
        // because ñ is 241. An empty text counts as ASCII and just leaves the field cleared.
        for (QChar ch : text) ascii = ascii && ch.unicode() < 128;
        if (ascii) {
            QTest::keyClicks(edit, text);
        } else {
            edit->insert(text);
        }
    }

    // Filled only when openActivation gets a storage override. The order matters: members are
    // destroyed in reverse, so the repository goes before the client and the store it was built
    // on.
    std::unique_ptr<SessionStore> otherSession;
    std::unique_ptr<ApiClient> otherApi;
    std::unique_ptr<AuthRepository> otherAuth;
};

TEST_F(ActivationScreenTest, UnknownInvitationShowsLinkNotValidAndGoesBack) {
    ActivationScreen* page = openActivation(QStringLiteral("NO-EXISTE"));
    ASSERT_NE(page, nullptr);
    // The answer to the check has not been waited for yet, so the page must still be in its first
    // stage here.
    EXPECT_EQ(page->stage(), ActivationScreen::Stage::loading);
    EXPECT_TRUE(onTop<QWidget>("activacion.cargando")->isVisible());
    ASSERT_TRUE(waitStage(page, ActivationScreen::Stage::invalid));
    auto* title = onTop<QLabel>("activacion.invalida");
    ASSERT_TRUE(title->isVisible());
    EXPECT_EQ(title->text(), QStringLiteral("Link no válido"));
    EXPECT_EQ(onTop<QLabel>("activacion.motivo")->text(), QStringLiteral("Esta invitación no existe o ya caducó."));
    // One request for exactly this code also shows that the "?ref=mail" of the link was dropped.
    EXPECT_EQ(requestsTo("GET", "/api/invite/NO-EXISTE").size(), 1u);

    auto* back = onTop<QPushButton>("activacion.otroLink");
    ASSERT_TRUE(back->isVisible());
    EXPECT_GE(back->height(), 44);
    QTest::mouseClick(back, Qt::LeftButton);
    // A depth of 1 means the activation page was popped and only the welcome page is left, not
    // that a second welcome page was pushed.
    EXPECT_EQ(navigator->profundidad(), 1);
    EXPECT_NE(find<QLineEdit>("bienvenida.codigo"), nullptr);
}

// Here the page is the root itself, so there is nothing to go back to and the back button has to
// stay hidden. A check that fails ends in the same stage as an unknown code, but the reason shown
// is the server's own text.
TEST_F(ActivationScreenTest, FailedCheckShowsTheRequestErrorWithoutBackButtonOnARootPage) {
    const Json body = {{"error", "Servidor en mantenimiento"}};
    server().failNext(QStringLiteral("/api/invite/*"), 503, 1, &body);
    showRoot([this](QWidget* parent) {
        return new ActivationScreen(auth, QStringLiteral("X1"), QStringLiteral("desktop"), &homePage, parent);
    });
    auto* page = qobject_cast<ActivationScreen*>(navigator->actual()->pagina());
    ASSERT_TRUE(waitStage(page, ActivationScreen::Stage::invalid));
    EXPECT_EQ(onTop<QLabel>("activacion.motivo")->text(), QStringLiteral("Servidor en mantenimiento"));
    EXPECT_FALSE(onTop<QPushButton>("activacion.otroLink")->isVisible());
}

TEST_F(ActivationScreenTest, ReturningMemberSeesNoFieldsAndEntersWithOneClaim) {
    // The delay keeps the first claim open long enough to look at the spinner and press again. The
    // path names the claim alone, so the check before it is not slowed.
    server().delayNext(QStringLiteral("/api/invite/DEMO-2026/claim"), 400);
    ActivationScreen* page = openActivation(QStringLiteral("DEMO-2026"));
    ASSERT_TRUE(waitStage(page, ActivationScreen::Stage::form));
    EXPECT_EQ(onTop<QLabel>("activacion.titulo")->text(), QStringLiteral("Hola de nuevo"));
    EXPECT_EQ(onTop<QLabel>("activacion.subtitulo")->text(),
              QStringLiteral("Vas a volver a entrar como Usuario Demo en este dispositivo."));
    // The profile fields exist for a returning member too; they are hidden, which is why the
    // lookup can be used without a null check.
    EXPECT_FALSE(field("activacion.nombre")->isVisible());
    EXPECT_EQ(button()->text(), QStringLiteral("Entrar"));

    // Two quick presses: the second one lands while the first claim is under way.
    QTest::mouseClick(button(), Qt::LeftButton);
    // The click is handled before mouseClick returns, so the stage can be read without waiting.
    EXPECT_EQ(page->stage(), ActivationScreen::Stage::submitting);
    EXPECT_TRUE(button()->text().isEmpty());  // the spinner replaces the label
    EXPECT_TRUE(onTop<QWidget>("activacion.enviando")->isVisible());
    QTest::mouseClick(button(), Qt::LeftButton);

    ASSERT_TRUE(waitUntil([&] { return homeShown(); }, 5000));
    // Two presses, one claim: the press made while submitting must be dropped, not queued.
    EXPECT_EQ(requestsTo("POST", "/api/invite/DEMO-2026/claim").size(), 1u);
    EXPECT_TRUE(session.isLoggedIn());
    // The home takes the place of the sign-in pages as the route "/". Together with the refused
    // pop below, this keeps the person from going back to a used form.
    EXPECT_EQ(navigator->actual()->ajustes().nombre, QStringLiteral("/"));
    EXPECT_FALSE(navigator->actual()->aceptaPop(false));  // the home is a root page
}

// From the keyboard alone: the form starts with the keyboard on "Entrar", and Enter presses
// it from wherever the focus is in the form.
TEST_F(ActivationScreenTest, ReturningMemberEntersWithEnter) {
    // Without an active window Qt reports no focus widget, and the focus check below would compare
    // against null.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    ActivationScreen* page = openActivation(QStringLiteral("DEMO-2026"));
    ASSERT_TRUE(waitStage(page, ActivationScreen::Stage::form));
    EXPECT_EQ(QApplication::focusWidget(), button());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return homeShown(); }, 5000));
    EXPECT_EQ(requestsTo("POST", "/api/invite/DEMO-2026/claim").size(), 1u);
}

// One row of the form's validation table. The name is also the end of the invitation code and of
// the corrected user name, so it must be unique and plain ASCII: "emptyName" gives
// "NUEVA-emptyName" and "ana_emptyName". It may have at most 28 characters, or "ana_" plus the
// name would break the limit of 32.
struct ProfileCase {
    const char* name;
    const char* displayName;
    const char* username;
    const char* error;  // nullptr: the claim goes out
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ProfileCase. Failures then print the row's name instead of its raw bytes.
void PrintTo(const ProfileCase& c, std::ostream* os) { *os << c.name; }

// WithParamInterface adds only the parameter. TestWithParam would bring a second testing::Test
// base next to the one that comes with the fixture.
class ProfileFormTest : public ActivationScreenTest, public ::testing::WithParamInterface<ProfileCase> {};

TEST_P(ProfileFormTest, ValidatesBeforeClaiming) {
    // Codes and user names of their own: the server keeps its members between cases.
    const std::string code = std::string("NUEVA-") + GetParam().name;
    // The invitation must exist before the page opens, because the page asks about the code at
    // once. A fresh code is what leads to the form with profile fields.
    server().post(QStringLiteral("/__control/invitations"), Json{{"code", code}});
    ActivationScreen* page = openActivation(QString::fromStdString(code));
    ASSERT_TRUE(waitStage(page, ActivationScreen::Stage::form));
    ASSERT_FALSE(page->returning());
    EXPECT_EQ(onTop<QLabel>("activacion.titulo")->text(), QStringLiteral("Te damos la bienvenida a Tolvan"));
    EXPECT_EQ(button()->text(), QStringLiteral("Activar mi cuenta"));

    typeInto("activacion.nombre", QString::fromUtf8(GetParam().displayName));
    typeInto("activacion.usuario", QString::fromUtf8(GetParam().username));
    QTest::mouseClick(button(), Qt::LeftButton);

    // Both kinds of row meet again at the wait for the home. A refused row corrects its fields and
    // presses once more, an accepted one already has its claim under way, so each must end with
    // exactly one claim.
    if (GetParam().error) {
        EXPECT_EQ(page->stage(), ActivationScreen::Stage::form);
        EXPECT_EQ(errorShown(), QString::fromUtf8(GetParam().error));
        // Gives a claim that was sent by mistake time to reach the server; without the wait the
        // empty list would prove little.
        QTest::qWait(100);
        EXPECT_TRUE(requestsTo("POST", "/api/invite/" + code + "/claim").empty());
        // The error goes as soon as the button is pressed again.
        typeInto("activacion.nombre", QStringLiteral("Ana"));
        typeInto("activacion.usuario", QStringLiteral("ana_") + QString::fromLatin1(GetParam().name));
        QTest::mouseClick(button(), Qt::LeftButton);
        EXPECT_TRUE(errorShown().isEmpty());
    } else {
        EXPECT_TRUE(errorShown().isEmpty());
    }
    ASSERT_TRUE(waitUntil([&] { return homeShown(); }, 5000));
    EXPECT_EQ(requestsTo("POST", "/api/invite/" + code + "/claim").size(), 1u);
}

// The rows sit on the edges of the rule: 1 and 33 characters are refused, 2 and 32 pass. "añe" has
// a valid length, so only its ñ can be the reason, and "A_9" shows that capitals, digits and the
// underscore are accepted. The lambda at the end turns the row's name into the test's name, where
// GoogleTest does not allow spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileFormTest,
    ::testing::Values(ProfileCase{"emptyName", "   ", "ana_1", "Escribí tu nombre para mostrar."},
                      ProfileCase{"oneLetterUser", "Ana", "a",
                                  "El usuario debe tener 2-32 caracteres: letras, números o guion bajo."},
                      ProfileCase{"userOf33", "Ana", "abcdefghijabcdefghijabcdefghijabc",
                                  "El usuario debe tener 2-32 caracteres: letras, números o guion bajo."},
                      ProfileCase{"dotInUser", "Ana", "ana.b",
                                  "El usuario debe tener 2-32 caracteres: letras, números o guion bajo."},
                      ProfileCase{"nonAsciiUser", "Ana", "añe",
                                  "El usuario debe tener 2-32 caracteres: letras, números o guion bajo."},
                      ProfileCase{"twoLetters", "Ana", "ab", nullptr}, ProfileCase{"mixedCase", "Ana", "A_9", nullptr},
                      ProfileCase{"userOf32", "Ana", "abcdefghijabcdefghijabcdefghijab", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// Spaces around the values go before validation and sending: " ana_1 " would otherwise break the
// rule on allowed characters. A phone of only spaces becomes empty, and its key is then left out
// of the body.
TEST_F(ActivationScreenTest, NewMemberSendsTrimmedProfileWithoutEmptyPhone) {
    server().post(QStringLiteral("/__control/invitations"), Json{{"code", "NUEVA-3"}});
    ActivationScreen* page = openActivation(QStringLiteral("NUEVA-3"));
    ASSERT_TRUE(waitStage(page, ActivationScreen::Stage::form));
    typeInto("activacion.nombre", QStringLiteral("  Ana  "));
    typeInto("activacion.usuario", QStringLiteral(" ana_1 "));
    typeInto("activacion.telefono", QStringLiteral("   "));
    QTest::keyClick(field("activacion.telefono"), Qt::Key_Return);  // Enter submits too
    ASSERT_TRUE(waitUntil([&] { return homeShown(); }, 5000));
    const auto claims = requestsTo("POST", "/api/invite/NUEVA-3/claim");
    ASSERT_EQ(claims.size(), 1u);
    // Comparing the dumped text fixes the order of the keys as well as their values. "username"
    // before "displayName" is not alphabetical, so a JSON type that sorts its keys would fail
    // here.
    EXPECT_EQ(claims[0]["body"].dump(),
              R"({"username":"ana_1","displayName":"Ana","kind":"desktop","timezone":"America/Buenos_Aires"})");
}

TEST_F(ActivationScreenTest, RefusedClaimReturnsToTheFormWithTheServersMessage) {
    server().post(QStringLiteral("/__control/invitations"), Json{{"code", "NUEVA-4"}});
    ActivationScreen* page = openActivation(QStringLiteral("NUEVA-4"));
    ASSERT_TRUE(waitStage(page, ActivationScreen::Stage::form));
    // The demo user already holds this user name.
    typeInto("activacion.nombre", QStringLiteral("Otra Ana"));
    // This name has 12 allowed characters, so it passes the page's own validation and the refusal
    // can only come from the server.
    typeInto("activacion.usuario", QStringLiteral("usuario_demo"));
    typeInto("activacion.telefono", QStringLiteral("+54 9 11 1234-5678"));
    QTest::mouseClick(button(), Qt::LeftButton);
    // Waits for the message, not for the form stage, because the form stage was already there
    // before the click.
    ASSERT_TRUE(waitUntil([&] { return !errorShown().isEmpty(); }, 5000));
    EXPECT_EQ(page->stage(), ActivationScreen::Stage::form);
    EXPECT_EQ(errorShown(), QStringLiteral("Ese @usuario ya está en uso. Elegí otro."));
    // What was typed must survive the refusal, so that the person only has to change the user
    // name.
    EXPECT_EQ(field("activacion.usuario")->text(), QStringLiteral("usuario_demo"));
    EXPECT_EQ(field("activacion.telefono")->text(), QStringLiteral("+54 9 11 1234-5678"));
    EXPECT_EQ(button()->text(), QStringLiteral("Activar mi cuenta"));
    EXPECT_FALSE(session.isLoggedIn());
}

// Errors that are not the server's answer leave the page usable, with a message.
TEST_F(ActivationScreenTest, AnswerWithoutTokenReturnsToTheFormWithAGenericMessage) {
    const Json answer = {{"user", {{"id", "u-demo"}}}};
    // The status is 200, so the request itself succeeds and the failure comes from reading the
    // answer. With no error text from the server, the page falls back to its own message.
    server().failNext(QStringLiteral("/api/invite/DEMO-2026/claim"), 200, 1, &answer);
    ActivationScreen* page = openActivation(QStringLiteral("DEMO-2026"));
    ASSERT_TRUE(waitStage(page, ActivationScreen::Stage::form));
    QTest::mouseClick(button(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !errorShown().isEmpty(); }, 5000));
    EXPECT_EQ(page->stage(), ActivationScreen::Stage::form);
    EXPECT_EQ(errorShown(), QStringLiteral("No se pudo activar la cuenta. Probá de nuevo."));
    EXPECT_FALSE(session.isLoggedIn());
    EXPECT_EQ(button()->text(), QStringLiteral("Entrar"));
}

// No fault is set on the server here; the failure comes from the storage behind the page's
// session. That session is not the fixture's, so the test checks that the home did not open
// instead of asking session.
TEST_F(ActivationScreenTest, FailedSessionWriteReturnsToTheFormWithAGenericMessage) {
    FailingTokenStorage failing;
    ActivationScreen* page = openActivation(QStringLiteral("DEMO-2026"), &failing);
    ASSERT_TRUE(waitStage(page, ActivationScreen::Stage::form));
    QTest::mouseClick(button(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !errorShown().isEmpty(); }, 5000));
    EXPECT_EQ(page->stage(), ActivationScreen::Stage::form);
    EXPECT_EQ(errorShown(), QStringLiteral("No se pudo activar la cuenta. Probá de nuevo."));
    EXPECT_FALSE(homeShown());
}

TEST_F(ActivationScreenTest, ClaimEndingAfterThePageClosedChangesNothingOnScreen) {
    // The delay makes sure that the pop below comes before the claim's answer.
    server().delayNext(QStringLiteral("/api/invite/DEMO-2026/claim"), 300);
    ActivationScreen* page = openActivation(QStringLiteral("DEMO-2026"));
    ASSERT_TRUE(waitStage(page, ActivationScreen::Stage::form));
    QTest::mouseClick(button(), Qt::LeftButton);
    navigator->pop();
    // The page has been popped, so from here on the test watches the session and no longer touches
    // the page pointer.
    ASSERT_TRUE(waitUntil([&] { return session.isLoggedIn(); }, 5000));  // the claim still stored it
    // Leaves time for a late navigation to happen, so that the two checks below would catch it.
    QTest::qWait(50);
    EXPECT_EQ(navigator->profundidad(), 1);
    EXPECT_NE(find<QLineEdit>("bienvenida.codigo"), nullptr);
}

TEST_F(ActivationScreenTest, InteractiveWidgetsHaveKeysLabelsAndRoom) {
    server().post(QStringLiteral("/__control/invitations"), Json{{"code", "NUEVA-5"}});
    ActivationScreen* page = openActivation(QStringLiteral("NUEVA-5"));
    ASSERT_TRUE(waitStage(page, ActivationScreen::Stage::form));
    for (const char* key : {"activacion.nombre", "activacion.usuario", "activacion.telefono", "activacion.boton"}) {
        auto* w = onTop<QWidget>(key);
        // Stops here if a widget is missing, since the next lines use the pointer. The key is
        // added to each message because the loop would otherwise not say which widget failed.
        ASSERT_NE(w, nullptr) << key;
        EXPECT_FALSE(w->accessibleName().isEmpty()) << key;
        EXPECT_GE(w->height(), 44) << key;
        EXPECT_GE(w->width(), 44) << key;
    }
    EXPECT_EQ(field("activacion.usuario")->accessibleName(), QStringLiteral("Nombre de usuario"));
}

}  // namespace
}  // namespace tolvan::test
