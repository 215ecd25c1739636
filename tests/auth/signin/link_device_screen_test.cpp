// The device-link page: the code shown, its renewal, and the wait on the pairing socket.

#include "core/carpeta_de_partes.h"
#include "signin_fixture.h"

#include "features/auth/signin/codigo_qr.h"
#include "features/auth/signin/link_device_screen.h"

// Opens the device-link page over a plain root page and follows a pairing from the QR code on
// screen to the home page. The test server's control calls play the phone: they send frames to the
// page's socket or confirm the pairing. A test has to wait for the code first and then for the
// socket, because a confirmation with no socket waiting is refused. Renewal runs on the fixture's
// clock, so tests move time by hand and count the pending timers to see what the page left behind.
// The macro has to be set before the ZXing header reads it.
#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

#include <QImage>
#include <QPushButton>
#include <nlohmann/json.hpp>

namespace tolvan::test {
namespace {

// Holds the steps shared by the tests of the page, and counts how often the page calls back, which
// shows repeated navigation that the screen alone would hide.
class LinkDeviceScreenTest : public SigninTest {
protected:
    LinkDeviceScreen* openLinkPage() {
        // The code is drawn by the QR part the build wrote.
        setCarpetaDePartes(QStringLiteral(TOLVAN_CARPETA_DE_PARTES));
        // A simple label is enough as the root; it gives the link page something to be popped back
        // to.
        showRoot([](QWidget* parent) { return new QLabel(QStringLiteral("Bienvenida"), parent); });
        navigator->push(std::make_unique<Ruta>([this](QWidget* parent) {
            // Wraps the usual home so that each build is counted. Two homes pushed in a row would
            // look the same as one on screen.
            auto home = [this](QWidget* p) {
                ++homesBuilt;
                return homePage(p);
            };
            return new LinkDeviceScreen(
                auth, QStringLiteral("desktop"), home, [this] { ++invitationActions; }, parent);
        }));
        return qobject_cast<LinkDeviceScreen*>(navigator->actual()->pagina());
    }

    // The token stays empty until the server has answered the request for a pairing.
    bool waitForCode(LinkDeviceScreen* page) {
        return waitUntil([&] { return page->token().has_value(); }, 5000);
    }

    // Waits until the server has the page's socket for the shown pairing, then sends it
    // a frame; how many sockets got it.
    int sendFrame(const QString& token, const std::string& text) {
        return server()
            .post(QStringLiteral("/__control/pairing/send"),
                  Json{{"pairingToken", token.toStdString()}, {"text", text}})
            .json()
            .value("count", 0);
    }
    bool waitForSocket(const QString& token) {
        // A ping is not a link message, so probing with it does not disturb the wait. A count of 1
        // means that the page's socket is up and can be confirmed.
        return waitUntil([&] { return sendFrame(token, "{\"type\":\"ping\"}") == 1; }, 5000);
    }
    DevServer::Response confirm(const QString& token) {
        return server().post(QStringLiteral("/__control/pairing/confirm"), Json{{"pairingToken", token.toStdString()}});
    }

    int invitationActions = 0;
    int homesBuilt = 0;
};

// What a phone camera would read off the page.
QString decodeShownCode(QWidget* qr) {
    // The widget is drawn into an image and reduced to one byte per pixel, which is the layout the
    // reader is told to expect.
    const QImage image = qr->grab().toImage().convertToFormat(QImage::Format_Grayscale8);
    // The view only points into the image, so the image must live until the read is done. The row
    // length is passed because QImage pads rows to 4 bytes: 201 pixels take 204 bytes, and without
    // it each row would be read shifted.
    const ZXing::ImageView view(image.constBits(), image.width(), image.height(), ZXing::ImageFormat::Lum,
                                static_cast<int>(image.bytesPerLine()));
    const ZXing::Result result =
        ZXing::ReadBarcode(view, ZXing::DecodeHints().setFormats(ZXing::BarcodeFormat::QRCode));
    // An unreadable code gives an empty string, which then fails the comparison with the token.
    return result.isValid() ? QString::fromStdString(result.text()) : QString();
}

TEST_F(LinkDeviceScreenTest, ShowsTheTokenAsAQrCodeAndLinksWhenThePhoneConfirms) {
    LinkDeviceScreen* page = openLinkPage();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(waitForCode(page));
    auto* qr = onTop<CodigoQr>("vincular.qr");
    ASSERT_TRUE(qr->isVisible());
    EXPECT_EQ(decodeShownCode(qr), *page->token());
    EXPECT_TRUE(onTop<QLabel>("vincular.esperando")->isVisible());
    EXPECT_FALSE(onTop<QPushButton>("vincular.reintentar")->isVisible());

    ASSERT_TRUE(waitForSocket(*page->token()));
    ASSERT_EQ(confirm(*page->token()).status, 200);
    ASSERT_TRUE(waitUntil([&] { return homeShown(); }, 5000));
    ASSERT_TRUE(session.isLoggedIn());
    EXPECT_EQ(server().get(QStringLiteral("/api/me"), *session.token()).status, 200);
    EXPECT_EQ(clock.pendingTimers(), 0u);  // the renewal went with the page
}

TEST_F(LinkDeviceScreenTest, UnreadableFramesAreIgnoredAndTheWaitGoesOn) {
    LinkDeviceScreen* page = openLinkPage();
    ASSERT_TRUE(waitForCode(page));
    const QString token = *page->token();
    ASSERT_TRUE(waitForSocket(token));
    // Each frame breaks at a different depth: not JSON, not an object, no payload, a token that is
    // a number, a payload that is a string, and a complete message of another type.
    for (const char* frame :
         {"no es json", "[1,2]", R"({"type":"device.linked"})", R"({"type":"device.linked","payload":{"token":42}})",
          R"({"type":"device.linked","payload":"x"})", R"({"type":"otro","payload":{"token":"t"}})"}) {
        // The count of 1 for each frame shows that the one before it did not close the socket.
        EXPECT_EQ(sendFrame(token, frame), 1) << frame;
    }
    QTest::qWait(100);
    EXPECT_FALSE(session.isLoggedIn());
    // The same token means that the page kept its pairing and did not quietly start a new one.
    EXPECT_EQ(page->token(), token);
    EXPECT_FALSE(page->error().has_value());
    ASSERT_EQ(confirm(token).status, 200);
    ASSERT_TRUE(waitUntil([&] { return homeShown(); }, 5000));
}

TEST_F(LinkDeviceScreenTest, TwoLinkedFramesNavigateOnce) {
    LinkDeviceScreen* page = openLinkPage();
    ASSERT_TRUE(waitForCode(page));
    const QString token = *page->token();
    ASSERT_TRUE(waitForSocket(token));
    // Both frames go out in one call, so the second can arrive while the first is still being
    // handled. The count below is of sockets, not frames, and so stays 1.
    const Json frames = Json::array({R"({"type":"device.linked","payload":{"token":"uno"}})",
                                     R"({"type":"device.linked","payload":{"token":"dos"}})"});
    const auto sent = server().post(QStringLiteral("/__control/pairing/send"),
                                    Json{{"pairingToken", token.toStdString()}, {"text", frames}});
    EXPECT_EQ(sent.json().value("count", 0), 1);
    ASSERT_TRUE(waitUntil([&] { return homeShown(); }, 5000));
    // Gives the second frame time to build another home before the builds are counted.
    QTest::qWait(100);
    EXPECT_EQ(homesBuilt, 1);
    EXPECT_TRUE(session.isLoggedIn());
}

TEST_F(LinkDeviceScreenTest, WithoutExpiryTheCodeIsRenewedAfter115Seconds) {
    server().post(QStringLiteral("/__control/pairing/settings"), Json{{"expiresInMs", nullptr}});
    LinkDeviceScreen* page = openLinkPage();
    ASSERT_TRUE(waitForCode(page));
    const QString first = *page->token();
    ASSERT_TRUE(waitForSocket(first));
    // Without an expiry the code lasts 120000 ms, and renewal comes 5000 ms before its end:
    // 115000.
    EXPECT_EQ(clock.nextDueAt() - clock.now(), 115000);

    clock.advance(114999);
    QTest::qWait(50);
    EXPECT_EQ(page->token(), first);
    clock.advance(1);
    // The token is tested for presence first, because it may be empty between the old pairing and
    // the new one.
    ASSERT_TRUE(waitUntil([&] { return page->token() && *page->token() != first; }, 5000));
    EXPECT_EQ(requestsTo("POST", "/api/devices/link/start").size(), 2u);
    // The old socket was closed before the new pairing was asked for: only one is open.
    ASSERT_TRUE(waitForSocket(*page->token()));
    EXPECT_EQ(sendFrame(first, "{}"), 0);
    // One timer: the renewal of the new code. A second would mean that an old one had been left
    // behind.
    EXPECT_EQ(clock.pendingTimers(), 1u);
}

TEST_F(LinkDeviceScreenTest, FailedStartShowsTheErrorAndRetryStartsOver) {
    const Json body = {{"error", "Demasiados intentos"}};
    // Only one request fails, so the retry below gets a real pairing without further setup.
    server().failNext(QStringLiteral("/api/devices/link/start"), 429, 1, &body);
    LinkDeviceScreen* page = openLinkPage();
    ASSERT_TRUE(waitUntil([&] { return page->error().has_value(); }, 5000));
    auto* error = onTop<QLabel>("vincular.error");
    EXPECT_TRUE(error->isVisible());
    EXPECT_EQ(error->text(), QStringLiteral("Demasiados intentos"));
    EXPECT_TRUE(onTop<QLabel>("vincular.iconoError")->isVisible());
    // After a failure nothing is scheduled; the page waits for the person to press the button.
    EXPECT_FALSE(page->renovacionPendiente());
    auto* retry = onTop<QPushButton>("vincular.reintentar");
    ASSERT_TRUE(retry->isVisible());
    QTest::mouseClick(retry, Qt::LeftButton);
    ASSERT_TRUE(waitForCode(page));
    EXPECT_FALSE(page->error().has_value());
    EXPECT_FALSE(error->isVisible());
}

TEST_F(LinkDeviceScreenTest, MalformedStartAnswerShowsTheGenericError) {
    // The answer has a token but no wait secret and no error text, so the page shows its own
    // message.
    const Json answer = {{"pairingToken", "abc"}};
    server().failNext(QStringLiteral("/api/devices/link/start"), 200, 1, &answer);
    LinkDeviceScreen* page = openLinkPage();
    ASSERT_TRUE(waitUntil([&] { return page->error().has_value(); }, 5000));
    EXPECT_EQ(*page->error(), QStringLiteral("No se pudo iniciar la vinculación"));
}

TEST_F(LinkDeviceScreenTest, ClosingThePageClosesTheSocketAndLeavesNoTimer) {
    LinkDeviceScreen* page = openLinkPage();
    ASSERT_TRUE(waitForCode(page));
    const QString token = *page->token();
    ASSERT_TRUE(waitForSocket(token));
    ASSERT_EQ(clock.pendingTimers(), 1u);
    // The button only runs the callback given to the page, which here just counts. The page is
    // still open afterwards, and the test closes it with the pop.
    QTest::mouseClick(onTop<QPushButton>("vincular.invitacion"), Qt::LeftButton);
    EXPECT_EQ(invitationActions, 1);
    navigator->pop();
    // Carries out deletions that Qt has put off, so that the page is really gone before its socket
    // and timer are checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Polled, because the server learns of the closed socket a little later.
    ASSERT_TRUE(waitUntil([&] { return sendFrame(token, "{}") == 0; }, 5000));
    EXPECT_EQ(clock.pendingTimers(), 0u);
    EXPECT_FALSE(session.isLoggedIn());
}

}  // namespace
}  // namespace tolvan::test
