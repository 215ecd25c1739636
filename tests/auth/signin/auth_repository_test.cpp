// The sign-in calls on the wire: what they send, what they read back, how they fail.

#include "signin_fixture.h"

#include "core/net/api_exception.h"
#include "features/auth/signin/link_device_screen.h"

#include <nlohmann/json.hpp>

namespace tolvan::test {
namespace {

using AuthRepositoryTest = SigninTest;

// Runs the repository's sign-in calls against the dev server and compares three things: the value
// or exception that comes back, the request the server recorded, and what the session and its
// storage hold afterwards. Most calls go through runTask, which waits for the result and lets the
// call's exception through to the test. Where something must happen in the middle of a call, as in
// the slow logout and the pairing waits, the test starts it first and collects the result later.
// The table at the end checks plain arithmetic and needs no server.
TEST_F(AuthRepositoryTest, CheckInviteReadsReturningMember) {
    const InviteInfo info = runTask(auth.checkInvite(QString::fromLatin1(DevServer::kDemoInvitation)), 5000);
    EXPECT_TRUE(info.valid);
    EXPECT_TRUE(info.reaccess);
    EXPECT_EQ(info.displayName.value_or(QString()), QStringLiteral("Usuario Demo"));
    EXPECT_EQ(info.username.value_or(QString()), QStringLiteral("usuario_demo"));
    EXPECT_FALSE(info.error.has_value());
}

// The slash becomes %2F, the space %20 and the question mark %3F. Unencoded, the slash would split
// the code into two path segments and the question mark would start a query, so the server would
// be asked about another code.
TEST_F(AuthRepositoryTest, CheckInviteEncodesTheCodeAsOnePathSegment) {
    const InviteInfo info = runTask(auth.checkInvite(QStringLiteral("no/existe ?")), 5000);
    EXPECT_FALSE(info.valid);
    EXPECT_FALSE(info.error.has_value());  // the check succeeded and said "not valid"
    EXPECT_EQ(requestsTo("GET", "/api/invite/no%2Fexiste%20%3F").size(), 1u);
}

// A failed check is not thrown, unlike a failed activate. The caller gets valid as false together
// with an error text, and that text is what tells "could not check" from "checked and refused".
TEST_F(AuthRepositoryTest, CheckInviteTurnsAFailedRequestIntoAnInvalidAnswer) {
    const Json body = {{"error", "Servidor en mantenimiento"}};
    server().failNext(QStringLiteral("/api/invite/*"), 503, 1, &body);
    const InviteInfo info = runTask(auth.checkInvite(QStringLiteral("X1")), 5000);
    EXPECT_FALSE(info.valid);
    EXPECT_FALSE(info.reaccess);
    EXPECT_EQ(info.error.value_or(QString()), QStringLiteral("Servidor en mantenimiento"));
}

TEST_F(AuthRepositoryTest, CheckInviteTakesOnlyTheBooleanTrueAsValid) {
    // The string "true" and the number 1 must not be converted to true. They are not treated as a
    // failed request either, so error stays empty.
    const Json body = {{"valid", "true"}, {"reaccess", 1}};
    server().failNext(QStringLiteral("/api/invite/*"), 200, 1, &body);
    const InviteInfo info = runTask(auth.checkInvite(QStringLiteral("X1")), 5000);
    EXPECT_FALSE(info.valid);
    EXPECT_FALSE(info.reaccess);
    EXPECT_FALSE(info.error.has_value());
}

TEST_F(AuthRepositoryTest, ActivateSendsTheProfileInOrderAndStoresTheSession) {
    // Each new-member claim needs an invitation that exists on the server, so the test creates its
    // own first.
    server().post(QStringLiteral("/__control/invitations"), Json{{"code", "NUEVA-1"}});
    runTask(auth.activate(QStringLiteral("NUEVA-1"), QStringLiteral("desktop"), QStringLiteral("ana_1"),
                          QStringLiteral("Ana"), QString()),
            5000);
    const auto claims = requestsTo("POST", "/api/invite/NUEVA-1/claim");
    ASSERT_EQ(claims.size(), 1u);
    // The text comparison fixes the key order too. The phone was passed as an empty string, and
    // its key must be missing, not sent as "".
    EXPECT_EQ(claims[0]["body"].dump(),
              R"({"username":"ana_1","displayName":"Ana","kind":"desktop","timezone":"America/Buenos_Aires"})");
    EXPECT_TRUE(session.isLoggedIn());
    EXPECT_EQ(storage.values.value(QStringLiteral("username")), QStringLiteral("ana_1"));
}

// A returning member has no profile to send: the three nullopt arguments must leave their keys out
// of the body, not turn into null values.
TEST_F(AuthRepositoryTest, ActivateOfAReturningMemberSendsOnlyKindAndTimezone) {
    runTask(auth.activate(QString::fromLatin1(DevServer::kDemoInvitation), QStringLiteral("desktop"), std::nullopt,
                          std::nullopt, std::nullopt),
            5000);
    const auto claims = requestsTo("POST", "/api/invite/DEMO-2026/claim");
    ASSERT_EQ(claims.size(), 1u);
    EXPECT_EQ(claims[0]["body"].dump(), R"({"kind":"desktop","timezone":"America/Buenos_Aires"})");
    EXPECT_EQ(storage.values.value(QStringLiteral("user_id")), QString::fromLatin1(DevServer::kDemoUserId));
}

// An answer that opens no session is an error, and nothing is stored.
TEST_F(AuthRepositoryTest, ActivateRefusesAnAnswerWithoutTokenOrUserId) {
    // Four ways to open no session: no token, a user without an id, an empty token, and a body
    // that is not an object at all.
    const Json answers[] = {
        {{"user", {{"id", "u-1"}}}},
        {{"token", "t"}, {"user", Json::object()}},
        {{"token", ""}, {"user", {{"id", "u-1"}}}},
        Json("texto"),
    };
    for (const Json& answer : answers) {
        // Set again in each round, because a canned answer is used up by one request.
        server().failNext(QStringLiteral("/api/invite/DEMO-2026/claim"), 200, 1, &answer);
        EXPECT_THROW(runTask(auth.activate(QStringLiteral("DEMO-2026"), QStringLiteral("desktop"), std::nullopt,
                                           std::nullopt, std::nullopt),
                             5000),
                     std::runtime_error)
            << answer.dump();
        // Checked inside the loop, so that a partly stored session is reported with the answer
        // that caused it and does not carry over to the next round.
        EXPECT_FALSE(session.isLoggedIn()) << answer.dump();
        EXPECT_TRUE(storage.values.isEmpty()) << answer.dump();
    }
}

TEST_F(AuthRepositoryTest, ActivateFailsWithTheServersMessage) {
    const Json body = {{"error", "Esta invitación no existe o ya caducó."}};
    server().failNext(QStringLiteral("/api/invite/DEMO-2026/claim"), 404, 1, &body);
    // Caught by hand instead of with EXPECT_THROW, because the status and the message have to be
    // read. FAIL covers the case where nothing is thrown.
    try {
        runTask(auth.activate(QStringLiteral("DEMO-2026"), QStringLiteral("desktop"), std::nullopt, std::nullopt,
                              std::nullopt),
                5000);
        FAIL() << "no error";
    } catch (const ApiException& e) {
        EXPECT_EQ(e.statusCode, 404);
        EXPECT_EQ(e.message, QStringLiteral("Esta invitación no existe o ya caducó."));
    }
    EXPECT_FALSE(session.isLoggedIn());
}

// The server is told within 3 s; a server that does not answer does not keep the
// session open.
TEST_F(AuthRepositoryTest, LogoutClearsTheSessionAfterTheLimitWhenTheServerIsSlow) {
    const DevServer::Session demo = server().signInDemo();
    runTask(session.save(demo.token, demo.userId), 5000);
    // Much longer than the waits in this test, so the logout cannot end because the server
    // answered; only the limit can end it.
    server().delayNext(QStringLiteral("/api/auth/logout"), 30000);
    bool done = false;
    // Keeps an exception from the coroutine, so that the test can check for it after the call has
    // ended.
    std::exception_ptr error;
    auto logout = [&]() -> QCoro::Task<void> {
        try {
            co_await auth.logout();
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
    };
    auto task = logout();  // the lambda outlives its coroutine
    // The clock may move only once the request is at the server. This also proves that the server
    // is told before the limit cuts the wait short.
    ASSERT_TRUE(waitUntil([&] { return !requestsTo("POST", "/api/auth/logout").empty(); }, 5000));
    // The limit runs on the fixture's clock, so no real seconds pass. One millisecond short of it
    // the logout must still be waiting, and the last millisecond must end it.
    clock.advance(AuthRepository::kLogoutLimitMs - 1);
    QTest::qWait(50);
    EXPECT_FALSE(done);
    clock.advance(1);
    ASSERT_TRUE(waitUntil([&] { return done; }, 5000));
    // Giving up on a slow server is a normal logout for the caller, not an error.
    EXPECT_FALSE(error);
    EXPECT_FALSE(session.isLoggedIn());
    EXPECT_TRUE(storage.values.isEmpty());
}

TEST_F(AuthRepositoryTest, LogoutRevokesTheDeviceToken) {
    const DevServer::Session demo = server().signInDemo();
    runTask(session.save(demo.token, demo.userId), 5000);
    runTask(auth.logout(), 5000);
    EXPECT_FALSE(session.isLoggedIn());
    // Uses the token kept in demo, since the session has forgotten it by now. The 401 shows that
    // the server revoked it and that it was not just erased locally.
    EXPECT_EQ(server().get(QStringLiteral("/api/me"), demo.token).status, 401);
}

TEST_F(AuthRepositoryTest, StartPairingReadsExpiryOrGivesTwoMinutes) {
    Pairing withExpiry = runTask(auth.startPairing(QStringLiteral("desktop")), 5000);
    EXPECT_FALSE(withExpiry.pairingToken.isEmpty());
    EXPECT_FALSE(withExpiry.waitSecret.isEmpty());
    // The two have different roles: the token is handed to the phone for confirming, while the
    // secret is what the waiting device proves itself with.
    EXPECT_NE(withExpiry.pairingToken, withExpiry.waitSecret);
    EXPECT_GT(withExpiry.expiresAt, QDateTime::currentMSecsSinceEpoch());
    EXPECT_EQ(requestsTo("POST", "/api/devices/link/start").at(0)["body"].dump(), R"({"kind":"desktop"})");

    // With null the next answer carries no expiry. The fallback is then counted from the fixture's
    // clock, now plus 120000 ms, while the expiry sent by the server is compared with the real
    // time above.
    server().post(QStringLiteral("/__control/pairing/settings"), Json{{"expiresInMs", nullptr}});
    Pairing withoutExpiry = runTask(auth.startPairing(QStringLiteral("desktop")), 5000);
    EXPECT_EQ(withoutExpiry.expiresAt, clock.now() + 120000);
}

TEST_F(AuthRepositoryTest, StartPairingWithoutTokenOrSecretFails) {
    // The token is there but the wait secret is not. Half a pairing must fail at once, because
    // nobody could wait on it.
    const Json answer = {{"pairingToken", "abc"}};
    server().failNext(QStringLiteral("/api/devices/link/start"), 200, 1, &answer);
    EXPECT_THROW(runTask(auth.startPairing(QStringLiteral("desktop")), 5000), std::runtime_error);
}

TEST_F(AuthRepositoryTest, ConfirmPairingLinksTheWaitingDeviceAsTheSignedInMember) {
    // The phone: signed in as the second person.
    const DevServer::Session phone = server().signIn(QString::fromLatin1(DevServer::kPeerInvitation));
    // The phone gets its own storage, session and client. The fixture's session plays the desktop
    // and must stay signed out until the pairing is confirmed.
    MemoryTokenStorage phoneStorage;
    SessionStore phoneSession(phoneStorage);
    runTask(phoneSession.save(phone.token, phone.userId), 5000);
    ApiClient phoneApi(phoneSession);
    AuthRepository phoneAuth(phoneApi, phoneSession, clock);

    const Pairing pairing = runTask(auth.startPairing(QStringLiteral("desktop")), 5000);
    // Started but not awaited: the wait can end only after the phone confirms, which happens
    // further down.
    auto waiter = auth.waitForPairing(pairing);
    // Approving before the socket is up is refused; wait until it is.
    ASSERT_TRUE(waitUntil(
        [&] {
            // The reply counts the sockets that got the text, and a reply without a count reads as
            // 0, so the loop tries again. "hola" is no link message, so the waiter ignores it.
            return server()
                       .post(QStringLiteral("/__control/pairing/send"),
                             Json{{"pairingToken", pairing.pairingToken.toStdString()}, {"text", "hola"}})
                       .json()
                       .value("count", 0) == 1;
        },
        5000));
    runTask(phoneAuth.confirmPairing(pairing.pairingToken), 5000);
    // The waiter's future ends after the session is stored, which is why the session can be
    // checked right after it.
    runTask(waiter->future(), 5000);
    ASSERT_TRUE(session.isLoggedIn());
    const auto me = server().get(QStringLiteral("/api/me"), *session.token());
    EXPECT_EQ(me.status, 200);
    // The desktop must be linked as the person who confirmed, so the answer has to contain the
    // phone member's id.
    EXPECT_NE(me.body.indexOf(DevServer::kPeerUserId), -1);
    // A pairing links one device.
    EXPECT_THROW(runTask(phoneAuth.confirmPairing(pairing.pairingToken), 5000), ApiException);
}

TEST_F(AuthRepositoryTest, PairingSocketThatCannotConnectEndsTheWaitWithConnectionLost) {
    // The pairing comes from the real server before the address is changed, so that only the
    // socket fails and not the request for the pairing.
    const Pairing pairing = runTask(auth.startPairing(QStringLiteral("desktop")), 5000);
    ApiConfig::setApiBaseForTesting(QStringLiteral("http://127.0.0.1:1"));  // nothing listens there
    auto waiter = auth.waitForPairing(pairing);
    try {
        runTask(waiter->future(), 5000);
        FAIL() << "no error";
    } catch (const ApiException& e) {
        EXPECT_EQ(e.message, QStringLiteral("Conexión perdida"));
        // There was no HTTP answer, so there is no status to report. This lets callers tell a lost
        // connection from a refusal.
        EXPECT_FALSE(e.statusCode.has_value());
    }
    EXPECT_FALSE(session.isLoggedIn());
}

// The server closes a socket that does not know the pairing's secret; no device token
// ever reaches it.
TEST_F(AuthRepositoryTest, PairingSocketWithAWrongSecretGetsNothing) {
    Pairing pairing = runTask(auth.startPairing(QStringLiteral("desktop")), 5000);
    const QString realSecret = pairing.waitSecret;
    pairing.waitSecret = QStringLiteral("otro");
    auto waiter = auth.waitForPairing(pairing);
    // Time for the socket to connect and be turned away. Checking sooner could find no socket
    // merely because it was not open yet.
    QTest::qWait(200);
    // The default of -1 keeps a reply without a count from passing as the expected 0.
    EXPECT_EQ(server()
                  .post(QStringLiteral("/__control/pairing/send"),
                        Json{{"pairingToken", pairing.pairingToken.toStdString()}, {"text", "{}"}})
                  .json()
                  .value("count", -1),
              0);
    // With no device waiting on the pairing, confirming it is refused with 409, so no token is
    // given out.
    EXPECT_EQ(server()
                  .post(QStringLiteral("/__control/pairing/confirm"),
                        Json{{"pairingToken", pairing.pairingToken.toStdString()}})
                  .status,
              409);
    EXPECT_FALSE(waiter->terminada());
    EXPECT_FALSE(session.isLoggedIn());
}

// Times are in milliseconds. expiresIn may be negative, for a code that had already run out when
// its answer was read.
struct RenewalCase {
    const char* name;
    int64_t expiresIn;  // from now
    int64_t expected;
};

void PrintTo(const RenewalCase& c, std::ostream* os) { *os << c.name; }

class RenewalDelayTest : public ::testing::TestWithParam<RenewalCase> {};

TEST_P(RenewalDelayTest, FiveSecondsBeforeExpiryWithinBounds) {
    // Both times are arguments, so a fixed moment will do and the result does not depend on when
    // the test runs.
    const int64_t now = 1'700'000'000'000;
    EXPECT_EQ(LinkDeviceScreen::demoraDeRenovacion(now + GetParam().expiresIn, now), GetParam().expected);
}

// The delay is the remaining time less 5000, kept between 5000 and 600000. 120000 gives 115000;
// 8000 would give 3000 and is raised to 5000; 10001 gives 5001, just above the floor; one hour
// would give 3595000 and is cut to 600000; an expired code waits 5000 as well, so renewals cannot
// run in a tight loop.
INSTANTIATE_TEST_SUITE_P(Cases, RenewalDelayTest,
                         ::testing::Values(RenewalCase{"defaultLifetime", 120'000, 115'000},
                                           RenewalCase{"eightSeconds", 8'000, 5'000},
                                           RenewalCase{"tenSecondsAndOne", 10'001, 5'001},
                                           RenewalCase{"oneHour", 3'600'000, 600'000},
                                           RenewalCase{"alreadyPast", -60'000, 5'000}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tolvan::test
