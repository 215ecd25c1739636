// tolvan-devserver's access: which tokens open a socket or a request, sign-out and revoked
// devices, the invitation and what a device reports.

#include "devserver/prueba_del_devserver.h"
#include "support/run_task.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QPointer>

namespace tolvan::test {
namespace {

// The token is valid and just the path is changed, so the refusal can come from nothing but the
// path.
TEST_F(devserver, OnlyTheWsPathAcceptsWebSockets) {
    const auto token = server.signInDemo().token;
    QUrl elsewhere = server.wsUrl(token);
    elsewhere.setPath(QStringLiteral("/api/chats"));
    WsPeer socket;
    EXPECT_FALSE(socket.open(elsewhere));
    // The server is still fine afterwards.
    EXPECT_EQ(server.get("/api/chats", token).status, 200);
}

TEST_F(devserver, UnknownTokenIsClosedWith4401) {
    WsPeer socket;
    // The result of open is not looked at, because the refusal is read from the close code: 4401
    // tells a client that its token was not accepted.
    socket.open(server.wsUrl(QStringLiteral("not-a-token")));
    ASSERT_TRUE(socket.waitClosed());
    EXPECT_EQ(socket.closeCode(), 4401);
}

// Two sign-ins of the same user stand for two devices. Both sockets are opened before the
// revocation, so the test sees one closed and the other left alone.
TEST_F(devserver, RevokingATokenClosesItsSocketsWith4401AndRefusesItsRequests) {
    const auto kept = server.signInDemo();
    const auto revoked = server.signInDemo();
    EXPECT_NE(kept.token, revoked.token);
    auto keptSocket = connect(kept.token);
    auto revokedSocket = connect(revoked.token);

    const auto answer = server.revoke(revoked.token);
    ASSERT_EQ(answer.status, 200);
    EXPECT_EQ(answer.json()["count"], 1);
    // The close arrives asynchronously, so it has to be awaited before the code is read. By then
    // the other socket would also have had time to be closed by mistake.
    ASSERT_TRUE(revokedSocket->waitClosed());
    EXPECT_EQ(revokedSocket->closeCode(), 4401);
    EXPECT_EQ(server.get("/api/me", revoked.token).status, 401);

    // Other devices of the same user stay signed in.
    EXPECT_TRUE(keptSocket->isConnected());
    EXPECT_EQ(server.get("/api/me", kept.token).status, 200);
}

TEST_F(devserver, LogoutRevokesOnlyTheCallingDevice) {
    const auto session = server.signInDemo();
    auto socket = connect(session.token);
    const auto out = server.request("POST", "/api/auth/logout", {}, session.token);
    EXPECT_EQ(out.status, 200);
    ASSERT_TRUE(socket->waitClosed());
    EXPECT_EQ(socket->closeCode(), 4401);
    EXPECT_EQ(server.get("/api/me", session.token).status, 401);
    // The token is already dead, so a second sign-out is refused like any other request with it.
    EXPECT_EQ(server.request("POST", "/api/auth/logout", {}, session.token).status, 401);
}

TEST_F(devserver, RestNeedsAValidBearerToken) {
    const auto session = server.signInDemo();
    const struct {
        const char* name;
        // The complete Authorization value. Left empty, no header is sent at all, which differs
        // from "Bearer " with nothing after it.
        QByteArray header;
        int status;
    } cases[] = {
        {"none", {}, 401},
        {"unknown", "Bearer 0123456789abcdef0123456789abcdef", 401},
        {"wrongScheme", "Basic " + session.token.toUtf8(), 401},
        {"emptyBearer", "Bearer ", 401},
        {"valid", "Bearer " + session.token.toUtf8(), 200},
    };
    QNetworkAccessManager network;
    // Keeps a proxy configured on the machine from getting between the test and the local server.
    network.setProxy(QNetworkProxy::NoProxy);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QNetworkRequest request(QUrl(server.baseUrl() + "/api/chats"));
        if (!c.header.isEmpty()) request.setRawHeader("Authorization", c.header);
        QPointer<QNetworkReply> reply = network.get(request);
        // The reply finishes through the event loop, so the test has to wait here before reading
        // status or body.
        ASSERT_TRUE(waitUntil([&] { return reply->isFinished(); }));
        EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), c.status);
        const Json body = parseJsonBytes(reply->readAll());
        if (c.status == 401) {
            ASSERT_TRUE(body.contains("error"));
            EXPECT_FALSE(body["error"].get<std::string>().empty());
        } else {
            EXPECT_TRUE(body.is_array());
        }
        // The caller has to dispose of a finished reply, and Qt wants that done through the event
        // loop, not with a direct delete.
        reply->deleteLater();
    }
}

TEST_F(devserver, UnservedEndpointsAnswerAnHonestJsonError) {
    const auto token = server.signInDemo().token;
    const auto missing = server.request("PATCH", "/api/nada/1", "{}", token);
    EXPECT_EQ(missing.status, 404);
    // The message repeats the method and path, so a client calling something the dev server lacks
    // can see what it asked for.
    EXPECT_EQ(missing.json()["error"], "Ruta no disponible en el servidor de desarrollo: PATCH /api/nada/1");
    const auto wrongMethod = server.request("DELETE", "/api/chats", {}, token);
    // The path exists but not for this method, hence 405 where an unknown path gives 404.
    EXPECT_EQ(wrongMethod.status, 405);
    EXPECT_TRUE(wrongMethod.json().contains("error"));
}

TEST_F(devserver, InvitationCheckAndClaim) {
    const auto valid = server.get("/api/invite/DEMO-2026");
    ASSERT_EQ(valid.status, 200);
    const Json info = valid.json();
    EXPECT_EQ(info["valid"], true);
    EXPECT_EQ(info["reaccess"], true);
    EXPECT_EQ(info["user"]["displayName"], "Usuario Demo");
    EXPECT_EQ(info["user"]["username"], "usuario_demo");

    const auto unknown = server.get("/api/invite/NO-EXISTE");
    // Checking an unknown code is a normal question answered with 200 and valid false; claiming
    // the same code below is an error, 404.
    ASSERT_EQ(unknown.status, 200);
    EXPECT_EQ(unknown.json()["valid"], false);

    const auto badClaim = server.post("/api/invite/NO-EXISTE/claim", {{"kind", "desktop"}});
    EXPECT_EQ(badClaim.status, 404);
    EXPECT_EQ(badClaim.json()["error"], "Esta invitación no existe o ya caducó.");

    const auto claim =
        server.post("/api/invite/DEMO-2026/claim", {{"kind", "desktop"}, {"timezone", "America/Buenos_Aires"}});
    ASSERT_EQ(claim.status, 200);
    const Json answer = claim.json();
    ASSERT_TRUE(answer["token"].is_string());
    // Compares the whole object, so an additional field in "user" would fail the test as well.
    EXPECT_EQ(answer["user"], Json({{"id", "u-demo"}, {"username", "usuario_demo"}}));
    // Sent as raw text because post takes JSON values. The code is valid, so the 400 comes from
    // the unreadable body.
    EXPECT_EQ(server.request("POST", "/api/invite/DEMO-2026/claim", "not json").status, 400);
}

TEST_F(devserver, DeviceReportsItsTimezone) {
    const auto token = server.signInDemo().token;
    EXPECT_EQ(server.post("/api/devices/timezone", {{"timezone", "America/Buenos_Aires"}}, token).status, 200);
    // A blank text is refused like a wrong type, both with 400. The last request has a proper
    // timezone but no token, so it gives 401.
    EXPECT_EQ(server.post("/api/devices/timezone", {{"timezone", "  "}}, token).status, 400);
    EXPECT_EQ(server.post("/api/devices/timezone", {{"timezone", 3}}, token).status, 400);
    EXPECT_EQ(server.post("/api/devices/timezone", {{"timezone", "UTC"}}).status, 401);
}

}  // namespace
}  // namespace tolvan::test
