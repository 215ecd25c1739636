/*
 * Drives ApiClient over HTTP against a small local server and checks both what reaches the server
 * and what the caller gets back. The fixture points the process-wide API base at its own server
 * and ties session and client together, so a token saved in the session shows up in the headers
 * the server recorded. Successful calls are read through runTask, failing ones through failure,
 * which turns the thrown RequestError into a value. The timing tests add a second client on a
 * manual clock, start a request without waiting for it, and then move the clock or fire a cancel
 * handle before collecting the outcome.
 */
#include "core/clock.h"
#include "core/net/api_client.h"
#include "core/net/api_config.h"
#include "core/net/api_exception.h"
#include "core/net/cancel_token.h"
#include "core/net/request_error.h"
#include "core/session/session_store.h"
#include "support/memory_token_storage.h"
#include "support/run_task.h"
#include "support/tiny_http_server.h"

#include <QTcpServer>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace tolvan {
namespace {

using test::runTask;
using test::TinyHttpServer;
using test::TinyRequest;
using test::TinyResponse;
using test::waitUntil;

class netApiClientTest : public ::testing::Test {
protected:
    // The base is static state while each test has a new server, so it must be set again before
    // every test.
    void SetUp() override { ApiConfig::setApiBaseForTesting(server.base()); }
    void TearDown() override {
        // An empty base brings the built-in one back. Without this, a later test in the same
        // process would inherit the address of a server that no longer exists.
        ApiConfig::setApiBaseForTesting(QString());
        ApiConfig::setMediaToken(std::nullopt);
    }

    // Runs a request and gives the error it failed with.
    template <typename Task>
    RequestError failure(Task task) {
        // Only RequestError is caught. Any other exception leaves the helper and makes the calling
        // test fail, and the result of a task that succeeds is dropped.
        try {
            runTask(std::move(task));
        } catch (const RequestError& e) {
            return e;
        }
        // ADD_FAILURE marks the test as failed but carries on, since FAIL cannot be used in a
        // function that returns a value. The caller therefore still needs some error to look at.
        ADD_FAILURE() << "the request did not fail";
        return RequestError(TransportErrorKind::unknown, std::nullopt);
    }

    // The order of these members matters: they are built from top to bottom, the session from the
    // storage and the client from the session, and destroyed in reverse.
    TinyHttpServer server;
    test::MemoryTokenStorage storage;
    SessionStore session{storage};
    ApiClient client{session};
};

// One client makes all three requests, before a save, after it and after a clear. A token
// remembered at construction would fail the second check, and one remembered from the second
// request would fail the third.
TEST_F(netApiClientTest, TokenIsReadAfreshOnEveryRequest) {
    runTask(client.get(QStringLiteral("/api/me")));
    runTask(session.save(QStringLiteral("tok-1"), QStringLiteral("u1")));
    runTask(client.get(QStringLiteral("/api/me")));
    runTask(session.clear());
    runTask(client.get(QStringLiteral("/api/me")));
    ASSERT_EQ(server.requests().size(), 3);
    EXPECT_FALSE(server.requests()[0].headers.contains("authorization"));
    EXPECT_EQ(server.requests()[1].headers.value("authorization"), "Bearer tok-1");
    EXPECT_FALSE(server.requests()[2].headers.contains("authorization"));
}

TEST_F(netApiClientTest, VerbsSendJsonBodiesAndQueries) {
    // The value holds a space and an ampersand on purpose: it must arrive as a%20b%26c, because a
    // bare & would start another parameter. The target check also fixes the order, q before limit.
    runTask(client.get(QStringLiteral("/api/x"), {{QStringLiteral("q"), QStringLiteral("a b&c")},
                                                  {QStringLiteral("limit"), QStringLiteral("5")}}));
    Json body = Json::object();
    body["n"] = 1;
    runTask(client.post(QStringLiteral("/api/x"), body));
    runTask(client.put(QStringLiteral("/api/x"), body));
    runTask(client.patch(QStringLiteral("/api/x"), body));
    runTask(client.del(QStringLiteral("/api/x")));
    runTask(client.del(QStringLiteral("/api/x"), body));
    const auto& r = server.requests();
    ASSERT_EQ(r.size(), 6);
    EXPECT_EQ(r[0].method, "GET");
    EXPECT_EQ(r[0].target, "/api/x?q=a%20b%26c&limit=5");
    const QList<QByteArray> verbs = {"POST", "PUT", "PATCH", "DELETE", "DELETE"};
    // Request 0 is the GET, so the list is shifted by one: i = 1 is POST, i = 5 the second DELETE.
    for (int i = 1; i < 6; ++i) EXPECT_EQ(r[i].method, verbs[i - 1]);
    EXPECT_EQ(r[1].body, "{\"n\":1}");
    EXPECT_EQ(r[1].headers.value("content-type"), "application/json");
    // The first DELETE was sent without a body and must stay empty on the wire, while the second
    // carries the same compact JSON as the POST.
    EXPECT_TRUE(r[4].body.isEmpty());
    EXPECT_EQ(r[5].body, "{\"n\":1}");
}

// The name becomes part of the test name, so it must be unique and hold only letters, digits or
// underscores. The expected value is JSON text that is parsed before comparing, so its spacing
// does not matter.
struct AnswerCase {
    const char* name;
    QByteArray contentType;
    QByteArray body;
    const char* expectedJson;
};

class netApiClientAnswerTest : public netApiClientTest, public ::testing::WithParamInterface<AnswerCase> {};

// Text that is not JSON comes back as a JSON string: hola gives "hola". The same happens to {nope
// although it is labelled application/json, so a broken answer is no error here. An empty body
// gives null.
TEST_P(netApiClientAnswerTest, DecodesJsonAndKeepsOtherTextRaw) {
    const AnswerCase c = GetParam();
    server.setHandler([c](const TinyRequest&) { return TinyResponse{200, c.contentType, c.body}; });
    const Json got = runTask(client.get(QStringLiteral("/api/x")));
    EXPECT_EQ(got, Json::parse(c.expectedJson));
}

INSTANTIATE_TEST_SUITE_P(Answers, netApiClientAnswerTest,
                         ::testing::Values(AnswerCase{"object", "application/json", R"({"a":[1,2]})", R"({"a":[1,2]})"},
                                           AnswerCase{"list", "application/json; charset=utf-8", "[1,\"x\"]",
                                                      "[1,\"x\"]"},
                                           AnswerCase{"text", "text/plain", "hola", "\"hola\""},
                                           AnswerCase{"brokenJson", "application/json", "{nope", "\"{nope\""},
                                           AnswerCase{"empty", "application/json", "", "null"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Follows one failure through both error types: the RequestError keeps the status and the parsed
// body, and ApiException::from then takes its message from the body's "error" text, giving
// "ApiException(400): x".
TEST_F(netApiClientTest, StatusOutsideTwoHundredsFailsWithTheAnswerAttached) {
    server.setHandler([](const TinyRequest&) { return TinyResponse{400, "application/json", R"({"error":"x"})"}; });
    const RequestError e = failure(client.post(QStringLiteral("/api/x")));
    EXPECT_EQ(e.kind, TransportErrorKind::httpStatus);
    EXPECT_EQ(e.statusCode, 400);
    // An ASSERT, because the next check dereferences the body.
    ASSERT_TRUE(e.body);
    EXPECT_EQ((*e.body)["error"], "x");
    EXPECT_EQ(ApiException::from(e).toString(), QStringLiteral("ApiException(400): x"));
}

// The HTML page is not a JSON object, so the exception keeps status 503 but has a null body. The
// message is only required to be non-empty, not to have a given wording.
TEST_F(netApiClientTest, ServerErrorWithTextBodyHasNoBodyMap) {
    server.setHandler([](const TinyRequest&) { return TinyResponse{503, "text/html", "<h1>no</h1>"}; });
    const ApiException e = ApiException::from(failure(client.get(QStringLiteral("/api/x"))));
    EXPECT_EQ(e.statusCode, 503);
    EXPECT_EQ(e.body, nullptr);
    EXPECT_FALSE(e.message.isEmpty());
}

// The redirect points at a second server, which is a different origin. The client must hand the
// 302 back as a status error instead of following it with the saved token.
TEST_F(netApiClientTest, RedirectToAnotherServerIsNotFollowedSoTheTokenStaysHome) {
    TinyHttpServer elsewhere;
    server.setHandler([&](const TinyRequest&) {
        return TinyResponse{302, "text/plain", "", (elsewhere.base() + QStringLiteral("/robado")).toUtf8()};
    });
    runTask(session.save(QStringLiteral("tok-1"), QStringLiteral("u1")));
    const RequestError e = failure(client.get(QStringLiteral("/api/me")));
    EXPECT_EQ(e.kind, TransportErrorKind::httpStatus);
    EXPECT_EQ(e.statusCode, 302);
    // The decisive check: no request reached the other server, so no header could have reached it
    // either.
    EXPECT_TRUE(elsewhere.requests().isEmpty());
}

// The location is a bare path, so it stays on the API's own origin and the client goes on by
// itself. The caller sees only the final 200 answer, and the bearer header must be on the second
// request too.
TEST_F(netApiClientTest, RedirectWithinTheApiServerIsFollowedWithTheToken) {
    server.setHandler([](const TinyRequest& r) {
        if (r.target == "/api/viejo") return TinyResponse{302, "text/plain", "", "/api/nuevo"};
        return TinyResponse{200, "application/json", "{\"ok\":true}"};
    });
    runTask(session.save(QStringLiteral("tok-1"), QStringLiteral("u1")));
    EXPECT_EQ(runTask(client.get(QStringLiteral("/api/viejo")))["ok"], true);
    // (The transport may send a request twice on a reused connection; count only targets.)
    ASSERT_GE(server.requests().size(), 2);
    EXPECT_EQ(server.requests().last().target, "/api/nuevo");
    EXPECT_EQ(server.requests().last().headers.value("authorization"), "Bearer tok-1");
}

TEST_F(netApiClientTest, RefusedConnectionIsConnectionFailed) {
    quint16 closedPort;
    {
        // Port 0 lets the system pick a free port. The number is read while the probe is
        // listening, and the end of the block closes it, which leaves a port where nothing
        // answers.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        closedPort = probe.serverPort();
    }
    // The client was built before this change, so the test also relies on the base being read when
    // a request is made.
    ApiConfig::setApiBaseForTesting(QStringLiteral("http://127.0.0.1:") + QString::number(closedPort));
    const RequestError e = failure(client.get(QStringLiteral("/api/x")));
    EXPECT_EQ(e.kind, TransportErrorKind::connectionFailed);
    EXPECT_FALSE(e.statusCode.has_value());
}

// Timing rules, on a manual clock.
class netApiClientTimingTest : public netApiClientTest {
protected:
    // Declared before the client that is built from it. The timed client uses the same session as
    // the fixture's plain one.
    ManualClock clock;
    ApiClient timed{session, clock};
};

TEST_F(netApiClientTimingTest, NoConnectionWithinFifteenSecondsIsAConnectTimeout) {
    server.setHandler([](const TinyRequest&) { return std::nullopt; });
    auto task = timed.get(QStringLiteral("/api/x"));
    // The request has started, but the event loop gets no turn before the clock moves, so no
    // connection can be reported. 14'999 + 1 reaches the limit of 15'000 ms exactly.
    clock.advance(14'999);
    clock.advance(1);  // before the loop could even connect
    const RequestError e = failure(std::move(task));
    EXPECT_EQ(e.kind, TransportErrorKind::connectTimeout);
}

TEST_F(netApiClientTimingTest, AnswerThatDoesNotComeWithinTwentySecondsIsAReceiveTimeout) {
    // A handler that returns nothing leaves the request open: the server records it but sends no
    // answer.
    server.setHandler([](const TinyRequest&) { return std::nullopt; });
    auto task = timed.get(QStringLiteral("/api/x"));
    ASSERT_TRUE(waitUntil([&] { return server.requests().size() == 1; }));
    // The transport's own thread reports the sent request a moment later.
    waitUntil([] { return false; }, 200);
    // The pause above matters here: if the client did not yet know it was connected, this jump
    // past 15'000 could end the request as a connect timeout.
    clock.advance(16'000);  // past the connect limit: connected, so nothing happens
    clock.advance(3'999);
    // The clock now stands at 19'999, one short of the limit. Pending events are run first, so
    // that a request ended too early would show up as a ready task.
    QCoreApplication::processEvents();
    EXPECT_FALSE(task.isReady());
    clock.advance(1);
    const RequestError e = failure(std::move(task));
    EXPECT_EQ(e.kind, TransportErrorKind::receiveTimeout);
    EXPECT_FALSE(e.statusCode.has_value());
}

TEST_F(netApiClientTimingTest, RequestWithoutReceiveLimitWaitsForTheAnswer) {
    server.setHandler([](const TinyRequest&) { return std::nullopt; });
    RequestOptions options;
    options.receiveTimeout = false;
    auto task = timed.send("GET", QStringLiteral("/api/x"), {}, std::nullopt, options);
    ASSERT_TRUE(waitUntil([&] { return server.requests().size() == 1; }));
    waitUntil([] { return false; }, 200);
    // Fifteen times the usual receive limit of 20'000, so a limit that was still active would have
    // ended the request by now.
    clock.advance(300'000);
    QCoreApplication::processEvents();
    EXPECT_FALSE(task.isReady());
    // Answers the request that was held open, which shows that the connection survived the long
    // wait and still delivers its result.
    server.answerHanging(TinyResponse{200, "application/json", "{\"ok\":true}"});
    EXPECT_EQ(runTask(std::move(task))["ok"], true);
}

TEST_F(netApiClientTimingTest, FiredCancelHandleAbortsAsCancelled) {
    server.setHandler([](const TinyRequest&) { return std::nullopt; });
    RequestOptions options;
    // The token is held by a shared pointer, so the test can fire it through its own options after
    // the request has started.
    options.cancel = std::make_shared<CancelToken>();
    auto task = timed.send("GET", QStringLiteral("/api/x"), {}, std::nullopt, options);
    ASSERT_TRUE(waitUntil([&] { return server.requests().size() == 1; }));
    // The clock never moves in this test, so neither time limit can be what ends the request. The
    // text given here must come back as the error's message.
    options.cancel->cancel(QStringLiteral("cancelado por el usuario"));
    const RequestError e = failure(std::move(task));
    EXPECT_EQ(e.kind, TransportErrorKind::cancelled);
    EXPECT_EQ(e.message, QStringLiteral("cancelado por el usuario"));
}

}  // namespace
}  // namespace tolvan
