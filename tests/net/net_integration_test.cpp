// Against tolvan-devserver on loopback: the real transport under the client's rules.
// Suite names begin with "net" so that `ctest -R net` selects them.

#include "core/clock.h"
#include "core/log.h"
#include "core/net/api_client.h"
#include "core/net/api_config.h"
#include "core/net/api_exception.h"
#include "core/net/corte_de_subida.h"
#include "core/net/request_error.h"
#include "core/net/uploader.h"
#include "core/net/websocket_client.h"
#include "core/session/device_timezone.h"
#include "core/session/session_store.h"
#include "devserver/devserver_process.h"
#include "features/workspace/presentation/controllers/send/bandeja_de_salida.h"
#include "features/workspace/presentation/controllers/send/fallo_de_subida.h"
#include "support/memory_token_storage.h"
#include "support/run_task.h"

#include <QTemporaryFile>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace tolvan {
namespace {

using test::DevServer;
using test::runTask;
using test::waitUntil;

// Each test gets its own dev server and an already saved session. The server address, the media
// token and the log sink are process-wide, so what SetUp sets, TearDown has to undo.
class netDevServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here keeps the test body from running, so a server that did not start is
        // reported once with its own error text.
        ASSERT_TRUE(server.start()) << server.lastError().toStdString();
        ApiConfig::setApiBaseForTesting(server.baseUrl());
        signedIn = server.signInDemo();
        ASSERT_FALSE(signedIn.token.isEmpty());
        // The sign-in went straight to the server. ApiClient and the socket address take their
        // token from this store, so it has to be saved here too.
        runTask(session.save(signedIn.token, signedIn.userId));
        setLogSink([this](const std::string& line) { logs.push_back(line); });
    }
    void TearDown() override {
        // The sink captures this fixture; left in place, a later log line would write into a
        // destroyed vector.
        setLogSink({});
        ApiConfig::setApiBaseForTesting(QString());
        ApiConfig::setMediaToken(std::nullopt);
    }
    bool logged(const std::string& text) const {
        for (const auto& l : logs)
            if (l.find(text) != std::string::npos) return true;
        return false;
    }
    // Asks the server for its log on every call, so it can be polled from waitUntil. A frame
    // without a type counts as the empty type.
    size_t framesOfType(const std::string& type) {
        size_t n = 0;
        const Json log = server.received();
        for (const auto& f : log["frames"])
            if (f["frame"].value("type", "") == type) ++n;
        return n;
    }

    DevServer server;
    DevServer::Session signedIn;
    test::MemoryTokenStorage storage;
    // Declared after storage, which it is built on, so it is created later and destroyed first.
    SessionStore session{storage};
    std::vector<std::string> logs;
};

// ---- WebSocket ---------------------------------------------------------------------------

class netDevServerSocketTest : public netDevServerTest {
protected:
    // The callbacks and the listener are attached before connect(), so the first connection is
    // recorded too and changes starts with true.
    void open(Clock& clock) {
        client = std::make_unique<WebSocketClient>(ApiConfig::wsUrl(*session.token()), clock, openQtWebSocket);
        client->onConnectionChanged = [this](bool c) { changes.push_back(c); };
        client->onReconnected = [this] { ++reconnected; };
        client->onSessionRevoked = [this] { ++revoked; };
        subscription = client->messageStream().listen([this](const QString& t) { frames << t; });
        client->connect();
        ASSERT_TRUE(waitUntil([&] { return client->isConnected(); }, 5000));
    }
    void TearDown() override {
        // The client goes first, while the server, the log sink and the members its callbacks
        // write to still exist.
        client.reset();
        netDevServerTest::TearDown();
    }

    std::unique_ptr<WebSocketClient> client;
    Subscription subscription;
    QStringList frames;
    std::vector<bool> changes;
    int reconnected = 0;
    int revoked = 0;
};

TEST_F(netDevServerSocketTest, ServerThatGoesAwayAndComesBackIsReconnected) {
    open(Clock::system());
    // Refusal is switched on before the drop. The other way round, the client could reconnect at
    // once and no attempt would fail.
    server.refuseSockets(true);
    server.dropSockets();
    ASSERT_TRUE(waitUntil([&] { return !client->isConnected(); }, 5000));
    ASSERT_TRUE(waitUntil([&] { return client->attempts() >= 2; }, 8000)) << "refused attempts back off";
    EXPECT_FALSE(client->isConnected());
    server.refuseSockets(false);
    ASSERT_TRUE(waitUntil([&] { return client->isConnected(); }, 10000));
    // The first connection does not count as a reconnection, and the refused attempts in between
    // add no entry to changes: only up, down, up.
    EXPECT_EQ(reconnected, 1);
    EXPECT_EQ(changes, (std::vector<bool>{true, false, true}));
    // The new socket works: a ping is answered and swallowed, a push is delivered.
    client->sendJson(Json{{"type", "ping"}});
    // The push must be the first frame the listener ever got, which also shows that nothing
    // internal leaked through from either socket.
    Json frame = {{"type", "chat.updated"}, {"chatId", "1"}};
    server.push(frame);
    ASSERT_TRUE(waitUntil([&] { return !frames.isEmpty(); }, 5000));
    EXPECT_THAT(frames.first().toStdString(), ::testing::HasSubstr("chat.updated"));
    for (const QString& f : frames) EXPECT_FALSE(f.contains(QLatin1String("\"pong\"")));
}

TEST_F(netDevServerSocketTest, RevokedSessionIsReportedOnceAndNotRetried) {
    open(Clock::system());
    server.revoke(signedIn.token);
    ASSERT_TRUE(waitUntil([&] { return revoked > 0; }, 5000));
    EXPECT_TRUE(client->isStopped());
    // The condition can't come true, so this is a plain pause. A wrongly scheduled retry would get
    // time to run and show up in the checks below.
    waitUntil([] { return false; }, 1500);  // longer than the first back-off
    EXPECT_EQ(revoked, 1);
    EXPECT_FALSE(client->isConnected());
    EXPECT_EQ(client->attempts(), 0);
}

TEST_F(netDevServerSocketTest, ServerThatStopsAnsweringIsLeftForANewSocket) {
    // The client's timers move only when the test advances this clock, while the socket and
    // waitUntil run in real time. Each advance is therefore followed by a wait for the real
    // effect.
    ManualClock clock;
    open(clock);
    // Teach the client that this server answers probes.
    clock.advance(25'000);
    // Waiting until the server has logged the ping proves that 25 s of silence sent exactly one
    // probe.
    ASSERT_TRUE(waitUntil([&] { return framesOfType("ping") == 1; }, 5000));
    waitUntil([] { return false; }, 300);  // the pong comes back and is swallowed
    EXPECT_TRUE(frames.isEmpty());

    // A stalled server still takes in and logs frames, as the count of two pings below shows, but
    // sends nothing back.
    server.stallSockets();
    clock.advance(25'000);  // a probe that is never answered
    ASSERT_TRUE(waitUntil([&] { return framesOfType("ping") == 2; }, 5000));
    // The log line is checked right after this, without waiting, so the deadline for the probe
    // must fall within these 13 s.
    clock.advance(13'000);
    EXPECT_TRUE(logged("[ws] la sonda no volvió: reconecto"));
    // The clock is not advanced again, so the new socket has to open without a further timer step.
    // The reconnection count then rules out that the old socket was simply still up.
    ASSERT_TRUE(waitUntil([&] { return client->isConnected(); }, 5000));
    EXPECT_EQ(reconnected, 1);

    // A send that gets nothing back forces the same.
    server.stallSockets();
    Json send = {{"type", "message.send"}, {"chatId", "1"}, {"clientTempId", "t-1"}, {"payload", {{"text", "hola"}}}};
    // Writing to a stalled socket still succeeds, hence true. Marking the send as one that expects
    // an answer is what starts the deadline; 13 s is past the 8 s named in the log line.
    EXPECT_TRUE(client->sendJson(send, WebSocketClient::Respuesta::esperada));
    clock.advance(13'000);
    EXPECT_TRUE(logged("[ws] sin respuesta a un envío en 8 s: reconecto"));
    ASSERT_TRUE(waitUntil([&] { return client->isConnected(); }, 5000));
    EXPECT_EQ(reconnected, 2);
}

TEST_F(netDevServerSocketTest, QueuedSendGoesOutOnReconnection) {
    open(Clock::system());
    // The outbox asks for the client through a function at the time of use instead of holding one.
    // enlazar ties it to the client's events, which is how the queue learns of a reconnection.
    BandejaDeSalida bandeja(Clock::system(), [this] { return client.get(); });
    bandeja.enlazar(*client);
    server.refuseSockets(true);
    server.dropSockets();
    ASSERT_TRUE(waitUntil([&] { return !client->isConnected(); }, 5000));
    Json send = {{"type", "message.send"},
                 {"chatId", "1"},
                 {"clientTempId", "t-cola"},
                 {"payload", {{"text", "desde la cola"}}}};
    // False means the message did not go out now. It stays queued, and the test sends nothing more
    // itself.
    EXPECT_FALSE(bandeja.enviar(send));
    server.refuseSockets(false);
    // The server's message.new carries the clientTempId back. Finding t-cola there shows that the
    // queued message, and not some other one, reached the server after the reconnection.
    ASSERT_TRUE(waitUntil(
        [&] {
            for (const QString& f : frames)
                if (f.contains(QLatin1String("message.new")) && f.contains(QLatin1String("t-cola"))) return true;
            return false;
        },
        10000));
}

// ---- HTTP and uploads ------------------------------------------------------------------

TEST_F(netDevServerTest, RefusalWithErrorBodyBecomesApiExceptionWithThatMessage) {
    ApiClient client(session);
    Json body = {{"error", "x"}};
    // Only one request is made to fail, so the second get below reaches the normal handler and
    // shows that the client is still usable after an error.
    server.failNext(QStringLiteral("/api/me"), 400, 1, &body);
    try {
        runTask(client.get(QStringLiteral("/api/me")));
        FAIL() << "no error";
    } catch (const RequestError& e) {
        // The status comes from the response and the text from the error field of its body: 400
        // and "x" give "ApiException(400): x".
        EXPECT_EQ(ApiException::from(e).toString(), QStringLiteral("ApiException(400): x"));
    }
    const Json me = runTask(client.get(QStringLiteral("/api/me")));
    EXPECT_TRUE(me.is_object());
}

TEST_F(netDevServerTest, SignedOutRequestCarriesNoTokenAndIsRefused) {
    ApiClient client(session);
    // Only the local copy of the session is emptied. The server would still accept the token, so
    // the 401 means that none was sent.
    runTask(session.clear());
    try {
        runTask(client.get(QStringLiteral("/api/me")));
        FAIL() << "no error";
    } catch (const RequestError& e) {
        EXPECT_EQ(e.statusCode, 401);
    }
}

TEST_F(netDevServerTest, TimeZoneIsReportedWithTheSessionAndARefusalIsOnlyLogged) {
    ApiClient client(session);
    runTask(DeviceTimezone::report(client, [] { return QStringLiteral("America/Montevideo"); }));
    EXPECT_FALSE(logged("[tz]"));
    const Json log = server.received();
    // Each matching request overwrites seen, so the last one decides. Here there is a single
    // report.
    bool seen = false;
    for (const auto& r : log["requests"])
        if (r.value("path", "") == "/api/devices/timezone")
            seen = r["body"] == Json{{"timezone", "America/Montevideo"}};
    EXPECT_TRUE(seen);
    runTask(session.clear());
    // With no token the server answers 401. runTask would rethrow an exception from the task, so
    // getting past this line shows that report() kept the failure to itself.
    runTask(DeviceTimezone::report(client, [] { return QStringLiteral("UTC"); }));
    EXPECT_TRUE(logged("[tz] no se pudo informar la zona (UTC): ApiException(401): "));
}

class netDevServerUploadTest : public netDevServerTest {
protected:
    // Belongs to the derived class, so it is built after the session it refers to and destroyed
    // before it.
    ApiClient client{session};
};

TEST_F(netDevServerUploadTest, FileIsStreamedWithProgressAndServedBack) {
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    // 3 MiB plus 17 bytes is 3,145,745, not a multiple of any usual block size, so the last block
    // read is a partial one.
    QByteArray content(3 * 1024 * 1024 + 17, '\0');
    // 31 is odd, so every run of 256 bytes holds all byte values once (0, 31, 62 and so on,
    // wrapping at 256). Text conversion, a lost byte or a shifted block would change the result.
    for (int i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 31);
    file.write(content);
    // The uploader opens the file by name, so bytes still in this object's buffer would not be
    // seen.
    file.flush();
    Uploader uploader(client);
    std::vector<double> progress;
    const QString url = runTask(uploader.uploadFileRelative(file.fileName(), QStringLiteral("foto.png"),
                                                            [&](double f) { progress.push_back(f); }),
                                30000);
    EXPECT_TRUE(url.startsWith(QLatin1String("/uploads/")));
    ASSERT_FALSE(progress.empty());
    // The last report must be exactly 1.0, since callers wait for it. Equal neighbours are allowed
    // by is_sorted, steps backwards are not.
    EXPECT_DOUBLE_EQ(progress.back(), 1.0);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    const DevServer::Response back = server.get(url, signedIn.token);
    EXPECT_EQ(back.status, 200);
    EXPECT_TRUE(back.body == content);
}

TEST_F(netDevServerUploadTest, BytesAndTrimBoundsReachTheServer) {
    Uploader uploader(client);
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    file.write(QByteArray(200'000, 'v'));
    file.flush();
    // Quotes in a file name have to be escaped in the multipart header. A refused request would
    // surface here as an exception from runTask.
    runTask(uploader.uploadFileRelative(file.fileName(), QStringLiteral("clip \"1\".mp4"), {}, nullptr, int64_t{1500},
                                        int64_t{9000}));
    const QString fromBytes =
        runTask(uploader.uploadBytesRelative(QByteArray(200'000, 'b'), QStringLiteral("nota.m4a")));
    EXPECT_TRUE(fromBytes.startsWith(QLatin1String("/uploads/")));
    EXPECT_EQ(server.get(fromBytes, signedIn.token).body, QByteArray(200'000, 'b'));
    const QString absolute = runTask(uploader.uploadFile(file.fileName(), QStringLiteral("fondo.jpg")));
    // The 9 is the length of "/uploads/". uploadFile returns the address with the server's base in
    // front, unlike the two relative variants.
    EXPECT_EQ(absolute.left(server.baseUrl().size() + 9), server.baseUrl() + QStringLiteral("/uploads/"));
}

TEST_F(netDevServerUploadTest, TooLargeAnswerGivesTheServersLimit) {
    // 1,048,576 bytes is the 1 MB expected in the text below. The 60 MiB limit passed to
    // falloDeSubida must lose against this figure from the response.
    Json body = {{"error", "El archivo supera el máximo permitido."}, {"maxBytes", 1048576}};
    server.failNext(QStringLiteral("/api/upload"), 413, 1, &body);
    Uploader uploader(client);
    auto corte = std::make_shared<CorteDeSubida>();
    try {
        runTask(uploader.uploadBytesRelative(QByteArray(5000, 'x'), QStringLiteral("a.bin"), {}, corte));
        FAIL() << "no error";
    } catch (...) {
        const FalloDeEnvio f =
            falloDeSubida(std::current_exception(), corte->cortadoPorUsuario(), 60 * 1024 * 1024, 2 * 1048576, 1.0);
        EXPECT_EQ(f.codigo().valor(), "muy_grande");
        EXPECT_EQ(f.texto(), QStringLiteral("Supera el máximo de 1 MB"));
    }
}

TEST_F(netDevServerUploadTest, UserCutAbortsARunningUpload) {
    // Holding the answer back keeps the request open after the last byte has left, which gives the
    // cut something to abort.
    server.delayNext(QStringLiteral("/api/upload"), 5000);
    Uploader uploader(client);
    auto corte = std::make_shared<CorteDeSubida>();
    double last = 0;
    // The task starts running as soon as it is created, so progress arrives before runTask is
    // called on it. The cut object is shared between the upload and the test.
    auto task = uploader.uploadBytesRelative(
        QByteArray(300'000, 'x'), QStringLiteral("a.bin"), [&](double f) { last = f; }, corte);
    ASSERT_TRUE(waitUntil([&] { return last >= 1.0; }, 5000));
    corte->cortar();
    try {
        runTask(std::move(task));
        FAIL() << "no error";
    } catch (...) {
        const FalloDeEnvio f =
            falloDeSubida(std::current_exception(), corte->cortadoPorUsuario(), 60 * 1024 * 1024, 300'000, last);
        // The code depends on who ended the upload: cortadoPorUsuario() is true here, so the
        // aborted transfer counts as cancelled and not as a network failure.
        EXPECT_EQ(f.codigo().valor(), "cancelado");
    }
}

// The watchdog on a manual clock, the transport real: the server holds its answer back.
struct WatchdogCase {
    // Becomes the last part of the test's name, so it may hold only letters, digits and
    // underscores.
    const char* name;
    bool trimmed;
    bool cutAfterSixtySeconds;
};

class netDevServerWatchdogTest : public netDevServerUploadTest, public ::testing::WithParamInterface<WatchdogCase> {};

TEST_P(netDevServerWatchdogTest, AnswerHeldBackAfterAllBytesWereSent) {
    // This delay is real time, while the watchdog's 60 s pass on the manual clock, so the watchdog
    // can expire long before the answer comes.
    server.delayNext(QStringLiteral("/api/upload"), 1500);
    ManualClock clock;
    // This constructor takes the posting function and the clock separately, so time can be
    // controlled while the bytes still go through the real client.
    Uploader uploader(
        [this](QString path, QHttpMultiPart* body, RequestOptions options) {
            return client.postMultipart(std::move(path), body, std::move(options));
        },
        clock);
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    file.write(QByteArray(100'000, 'v'));
    file.flush();
    double last = 0;
    std::optional<int64_t> desde;
    // Zero is a bound like any other: it is the presence of the value, not its size, that makes
    // the upload count as trimmed.
    if (GetParam().trimmed) desde = 0;
    auto task = uploader.uploadFileRelative(
        file.fileName(), QStringLiteral("v.mp4"), [&](double f) { last = f; }, nullptr, desde);
    ASSERT_TRUE(waitUntil([&] { return last >= 1.0; }, 5000));
    // Moved only once all bytes are out, so the whole minute is spent waiting for the answer
    // without any progress.
    clock.advance(60'000);
    if (GetParam().cutAfterSixtySeconds) {
        try {
            runTask(std::move(task));
            FAIL() << "no error";
        } catch (const ApiException& e) {
            EXPECT_EQ(e.message, QStringLiteral("La subida dejó de avanzar"));
            EXPECT_EQ(e.kind, TransportErrorKind::sendTimeout);
            // Not cut by the user, and 100,000 bytes are far below the limit of 1 << 26
            // (67,108,864), so the stall is the only reason left. Progress 1.0 is shown as 100 %.
            const FalloDeEnvio f = falloDeSubida(std::current_exception(), false, 1 << 26, 100'000, last);
            EXPECT_EQ(f.texto(), QStringLiteral("La subida dejó de avanzar (100 %)"));
        }
    } else {
        // The same minute of silence is tolerated for a trimmed upload, and the answer arrives
        // when the server's 1.5 s are over.
        EXPECT_TRUE(runTask(std::move(task)).startsWith(QLatin1String("/uploads/")));
    }
}

INSTANTIATE_TEST_SUITE_P(Uploads, netDevServerWatchdogTest,
                         ::testing::Values(WatchdogCase{"untrimmedIsCut", false, true},
                                           WatchdogCase{"trimmedWaits", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tolvan
