/*
 * Checks the Uploader on a manual clock: what it posts, how it reports progress, when it cuts a
 * stalled upload and which error the caller gets. FakePoster takes the place of the transport: its
 * post() suspends until the test calls answer() or fail() or the cancel handle fires, and the test
 * then collects the result from the task with runTask. Limits are checked to the millisecond,
 * since time passes only through clock.advance. Smaller groups check ChunkedBufferDevice and the
 * content types. The last test uses a real ApiClient against a server that stops reading.
 */
#include "core/clock.h"
#include "core/net/api_exception.h"
#include "core/net/cancel_token.h"
#include "core/net/chunked_buffer_device.h"
#include "core/net/corte_de_subida.h"
#include "core/net/request_error.h"
#include "core/net/uploader.h"
#include "support/run_task.h"

#include <QHttpMultiPart>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <coroutine>
#include <variant>

namespace tolvan {
namespace {

using test::runTask;

// The transport of an upload, driven by the test: it reports progress when told, answers
// when told, and fails as cancelled as soon as its cancel handle fires.
class FakePoster {
public:
    // The function keeps a pointer to this object, so FakePoster has to stay in place for as long
    // as the Uploader may post.
    Uploader::Poster poster() {
        return [this](QString path, QHttpMultiPart* body, RequestOptions options) {
            return post(std::move(path), body, std::move(options));
        };
    }

    void progress(int64_t sent, int64_t total) { options.onSendProgress(sent, total); }
    void answer(Json value) { settle(std::move(value)); }
    void fail(RequestError error) { settle(std::move(error)); }

    QString path;
    RequestOptions options;
    bool started = false;

private:
    using Outcome = std::variant<Json, RequestError>;

    QCoro::Task<Json> post(QString p, QHttpMultiPart* body, RequestOptions o) {
        // Takes ownership of the multipart, which is freed when this coroutine ends, whether by
        // answer or by exception.
        std::unique_ptr<QHttpMultiPart> owned(body);
        path = std::move(p);
        options = std::move(o);
        started = true;
        // A cut is turned into a failure here, so the waiting upload wakes at once instead of
        // waiting for the test.
        const uint64_t listener = options.cancel->onCancel(
            [this](const QString& reason) { settle(RequestError(TransportErrorKind::cancelled, reason)); });
        struct Awaiter {
            FakePoster* self;
            // An outcome that came before the wait is used without suspending; otherwise
            // await_suspend leaves the handle for settle() to resume.
            bool await_ready() const noexcept { return self->outcome_.has_value(); }
            void await_suspend(std::coroutine_handle<> h) { self->waiter_ = h; }
            void await_resume() const noexcept {}
        };
        Awaiter espera{this};  // named, as every awaiter (g++ 12 destroys inline ones twice)
        co_await espera;
        options.cancel->removeListener(listener);
        Outcome outcome = std::move(*outcome_);
        if (auto* error = std::get_if<RequestError>(&outcome)) throw *error;
        co_return std::get<Json>(outcome);
    }

    void settle(Outcome outcome) {
        // The first outcome wins: an answer after a cut is dropped. Since outcome_ is never
        // cleared, one FakePoster serves one upload.
        if (outcome_) return;
        outcome_ = std::move(outcome);
        // The handle is taken out before resuming, so it cannot be resumed twice. The coroutine
        // goes on inside this call, so the upload has moved on when answer() or fail() returns.
        if (auto w = std::exchange(waiter_, nullptr)) w.resume();
    }

    std::optional<Outcome> outcome_;
    std::coroutine_handle<> waiter_;
};

class netUploaderTest : public ::testing::Test {
protected:
    // Starts an upload of a small buffer (or a trimmed file) and gives its task.
    QCoro::Task<QString> start(std::shared_ptr<CorteDeSubida> corte = nullptr, bool trimmed = false) {
        // The untrimmed case uploads a buffer and the trimmed one a file, with 1000 and nullopt as
        // the two extra arguments at the end.
        if (!trimmed)
            return uploader.uploadBytesRelative(
                QByteArray(1000, 'x'), QStringLiteral("a.png"), [this](double f) { fractions.push_back(f); }, corte);
        return uploader.uploadFileRelative(
            QStringLiteral(TOLVAN_UPLOAD_FIXTURE), QStringLiteral("v.mp4"),
            [this](double f) { fractions.push_back(f); }, corte, int64_t{1000}, std::nullopt);
    }

    // Runs the task and gives back the ApiException it must end in. ADD_FAILURE is used because
    // FAIL returns void and cannot stand in a function with a result; an exception of another type
    // passes through and fails the test.
    template <typename T>
    ApiException apiFailure(QCoro::Task<T> task) {
        try {
            runTask(std::move(task));
        } catch (const ApiException& e) {
            return e;
        }
        ADD_FAILURE() << "no ApiException";
        return ApiException(std::nullopt, QString());
    }

    ManualClock clock;
    FakePoster transport;
    // Declared after transport and clock, which it is built from and which must outlive it.
    Uploader uploader{transport.poster(), clock};
    std::vector<double> fractions;
};

TEST_F(netUploaderTest, PostsToUploadWithoutReceiveLimitAndGivesTheUrl) {
    auto task = start();
    // The coroutine runs up to its first wait inside start(), so the request is already out here
    // without an event loop.
    ASSERT_TRUE(transport.started);
    EXPECT_EQ(transport.path, QStringLiteral("/api/upload"));
    EXPECT_FALSE(transport.options.receiveTimeout);
    transport.progress(500, 1000);
    transport.progress(1000, 1000);
    transport.progress(10, 0);  // unknown total: not reported
    Json answer = Json::object();
    answer["url"] = "/uploads/a.png";
    transport.answer(answer);
    EXPECT_EQ(runTask(std::move(task)), QStringLiteral("/uploads/a.png"));
    EXPECT_THAT(fractions, ::testing::ElementsAre(0.5, 1.0));
    EXPECT_EQ(clock.pendingTimers(), 0u) << "the watchdog does not outlive the upload";
}

TEST_F(netUploaderTest, NoProgressForSixtySecondsCutsTheUpload) {
    auto task = start();
    // One millisecond short of 60 s nothing may happen; the next one cuts.
    clock.advance(59'999);
    EXPECT_FALSE(task.isReady());
    clock.advance(1);
    const ApiException e = apiFailure(std::move(task));
    EXPECT_EQ(e.message, QStringLiteral("La subida dejó de avanzar"));
    // FakePoster fails as cancelled when the handle fires, yet the caller must see sendTimeout:
    // the Uploader tells its own cut from the user's.
    EXPECT_EQ(e.kind, TransportErrorKind::sendTimeout);
    EXPECT_FALSE(e.statusCode.has_value());
}

TEST_F(netUploaderTest, EveryProgressReportRestartsTheLimit) {
    auto task = start();
    // Five reports 50 s apart make 250 s in all, far over the limit, but no single gap reaches 60
    // s.
    for (int i = 1; i <= 5; ++i) {
        clock.advance(50'000);
        transport.progress(i * 100, 1000);
    }
    clock.advance(59'999);
    EXPECT_FALSE(task.isReady());
    clock.advance(1);
    EXPECT_EQ(apiFailure(std::move(task)).kind, TransportErrorKind::sendTimeout);
}

struct WaitCase {
    const char* name;
    bool trimmed;
    bool allSent;
    int64_t limitMs;
};

class netUploaderWaitTest : public netUploaderTest, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(netUploaderWaitTest, WaitForTheAnswerDependsOnTrimAndBytesSent) {
    const WaitCase c = GetParam();
    auto task = start(nullptr, c.trimmed);
    transport.progress(c.allSent ? 1000 : 999, 1000);
    clock.advance(c.limitMs - 1);
    EXPECT_FALSE(task.isReady());
    clock.advance(1);
    EXPECT_EQ(apiFailure(std::move(task)).message, QStringLiteral("La subida dejó de avanzar"));
}

// Only a trimmed file that has gone out whole gets 240 s; either condition alone leaves the limit
// at 60 s.
INSTANTIATE_TEST_SUITE_P(Uploads, netUploaderWaitTest,
                         ::testing::Values(WaitCase{"trimmedAllSent", true, true, 240'000},
                                           WaitCase{"trimmedPartly", true, false, 60'000},
                                           WaitCase{"untrimmedAllSent", false, true, 60'000}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(netUploaderTest, UserCutIsACancellationEvenAfterTheLastProgress) {
    auto corte = std::make_shared<CorteDeSubida>();
    auto task = start(corte);
    transport.progress(1000, 1000);
    corte->cortar();
    corte->cortar();  // a second cut does nothing
    EXPECT_TRUE(corte->cortadoPorUsuario());
    const ApiException e = apiFailure(std::move(task));
    EXPECT_EQ(e.kind, TransportErrorKind::cancelled);
    EXPECT_EQ(e.message, QStringLiteral("cancelado por el usuario"));
    EXPECT_EQ(clock.pendingTimers(), 0u);
}

TEST_F(netUploaderTest, WatchdogCutLeavesTheUserFlagAlone) {
    auto corte = std::make_shared<CorteDeSubida>();
    auto task = start(corte);
    clock.advance(60'000);
    // Watchdog and user fire the same token; the reason and this flag are what tell them apart.
    EXPECT_FALSE(corte->cortadoPorUsuario());
    EXPECT_EQ(corte->cancelToken()->reason(), QStringLiteral("sin avance"));
    corte->cortar();  // too late: the handle already fired
    EXPECT_FALSE(corte->cortadoPorUsuario());
    EXPECT_EQ(apiFailure(std::move(task)).kind, TransportErrorKind::sendTimeout);
}

TEST_F(netUploaderTest, ServerRefusalBecomesApiExceptionFromTheAnswer) {
    auto task = start();
    auto body = std::make_shared<const Json>(Json::parse(R"({"error":"muy grande","maxBytes":10})"));
    // The transport's own text is "x"; the message has to come from the "error" field of the body
    // instead.
    transport.fail(RequestError(TransportErrorKind::httpStatus, QStringLiteral("x"), 413, body));
    const ApiException e = apiFailure(std::move(task));
    EXPECT_EQ(e.statusCode, 413);
    EXPECT_EQ(e.message, QStringLiteral("muy grande"));
    ASSERT_TRUE(e.body);
    EXPECT_EQ((*e.body)["maxBytes"], 10);
}

struct AnswerCase {
    const char* name;
    const char* answer;
};

class netUploaderAnswerTest : public netUploaderTest, public ::testing::WithParamInterface<AnswerCase> {};

// Each answer is valid JSON with no text under "url": the key is absent, holds a number, or the
// answer is not an object at all.
TEST_P(netUploaderAnswerTest, AnswerWithoutTextUrlIsNotAnApiException) {
    auto task = start();
    transport.answer(Json::parse(GetParam().answer));
    EXPECT_THROW(runTask(std::move(task)), UploadAnswerError);
    EXPECT_EQ(clock.pendingTimers(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Answers, netUploaderAnswerTest,
                         ::testing::Values(AnswerCase{"missing", R"({"ok":true})"},
                                           AnswerCase{"number", R"({"url":5})"},
                                           AnswerCase{"list", R"(["/uploads/a"])"},
                                           AnswerCase{"text", R"("/uploads/a")"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(netUploaderTest, EmptyUrlCannotBecomeAnAbsoluteAddress) {
    auto task = uploader.uploadFile(QStringLiteral(TOLVAN_UPLOAD_FIXTURE), QStringLiteral("v.mp4"));
    Json answer = Json::object();
    // An empty string is text, unlike the answers above, and must be refused all the same.
    answer["url"] = "";
    transport.answer(answer);
    EXPECT_THROW(runTask(std::move(task)), UploadAnswerError);
}

TEST_F(netUploaderTest, MissingFileFailsBeforeAnyRequest) {
    EXPECT_THROW(runTask(uploader.uploadFileRelative(QStringLiteral("/no/existe.bin"), QStringLiteral("x"))),
                 std::runtime_error);
    EXPECT_FALSE(transport.started);
}

TEST(netChunkedBufferDeviceTest, BufferGoesOutInSixtyFourKibPieces) {
    QByteArray bytes(200'000, '\0');
    // Neighbouring bytes differ, so a piece shifted by one byte would show in the comparison.
    for (int i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
    ChunkedBufferDevice device(bytes);
    EXPECT_EQ(device.size(), 200'000);
    std::vector<qint64> pieces;
    QByteArray collected;
    QByteArray piece(1 << 20, '\0');
    for (;;) {
        // Each read offers room for 1 MiB, so the 64 KiB limit comes from the device: 3 * 65,536 +
        // 3,392 = 200,000.
        const qint64 n = device.read(piece.data(), piece.size());
        if (n <= 0) break;
        pieces.push_back(n);
        collected += piece.left(n);
    }
    EXPECT_THAT(pieces, ::testing::ElementsAre(65'536, 65'536, 65'536, 3'392));
    EXPECT_EQ(collected, bytes);
    ASSERT_TRUE(device.reset());
    EXPECT_EQ(device.read(piece.data(), piece.size()), 65'536) << "read again from the start";
}

struct MimeCase {
    const char* file;
    const char* type;
};

class netContentTypeTest : public ::testing::TestWithParam<MimeCase> {};

TEST_P(netContentTypeTest, ComesFromTheExtension) {
    EXPECT_EQ(Uploader::contentTypeFor(QString::fromUtf8(GetParam().file)).toStdString(), GetParam().type);
}

// An upper-case extension counts like a lower-case one, and an unknown or absent one gives the
// generic type. Tests are named by index because a file name has dots, which gtest does not accept
// in names.
INSTANTIATE_TEST_SUITE_P(Names, netContentTypeTest,
                         ::testing::Values(MimeCase{"foto.JPG", "image/jpeg"}, MimeCase{"a.png", "image/png"},
                                           MimeCase{"nota.m4a", "audio/mp4"}, MimeCase{"doc.pdf", "application/pdf"},
                                           MimeCase{"raro.zzqq", "application/octet-stream"},
                                           MimeCase{"sin_extension", "application/octet-stream"}),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

}  // namespace
}  // namespace tolvan

#include "core/net/api_client.h"
#include "core/net/api_config.h"
#include "features/workspace/presentation/controllers/send/fallo_de_subida.h"
#include "core/session/session_store.h"
#include "support/memory_token_storage.h"
#include "support/tiny_http_server.h"

#include <QElapsedTimer>

namespace tolvan {
namespace {

// A server that stops reading the body part way: the real transport stalls, and the
// watchdog (on a manual clock) cuts the upload.
TEST(netUploaderStallTest, UploadThatStopsMovingIsCutAndReadsAsNoProgress) {
    test::TinyHttpServer server;
    // Must come before the client connects, as the server caps a socket's buffer when it accepts
    // it.
    server.setReadBodies(false);
    // Global to the process, and so set again at the end of the test.
    ApiConfig::setApiBaseForTesting(server.base());
    test::MemoryTokenStorage storage;
    SessionStore session(storage);
    ApiClient client(session);
    ManualClock clock;
    Uploader uploader(
        [&client](QString path, QHttpMultiPart* body, RequestOptions options) {
            return client.postMultipart(std::move(path), body, std::move(options));
        },
        clock);
    auto corte = std::make_shared<CorteDeSubida>();
    double last = 0;
    // Far more than the server and the socket buffers take in, so progress stops short of 1.0.
    const QByteArray bytes(48 * 1024 * 1024, 'z');
    auto task = uploader.uploadBytesRelative(
        bytes, QStringLiteral("grande.bin"), [&](double f) { last = f; }, corte);
    // Wait until progress has stood still for a while.
    double seen = -1;
    QElapsedTimer still;
    still.start();
    ASSERT_TRUE(test::waitUntil(
        [&] {
            if (last != seen) {
                seen = last;
                still.restart();
            }
            // The bytes move in real time while the manual clock stands still, so the watchdog
            // cannot fire during this wait.
            return last > 0 && still.elapsed() > 500;
        },
        20000));
    ASSERT_GT(last, 0.0);
    ASSERT_LT(last, 1.0);
    EXPECT_FALSE(task.isReady());
    clock.advance(60'000);
    try {
        test::runTask(std::move(task));
        FAIL() << "no error";
    } catch (const ApiException& e) {
        EXPECT_EQ(e.kind, TransportErrorKind::sendTimeout);
        // current_exception() holds the error only while it is being handled, so the conversion
        // happens inside the catch block.
        const FalloDeEnvio f =
            falloDeSubida(std::current_exception(), corte->cortadoPorUsuario(), 1LL << 30, bytes.size(), last);
        EXPECT_EQ(f.codigo().valor(), "sin_avance");
        EXPECT_TRUE(f.texto().startsWith(QStringLiteral("La subida dejó de avanzar (")));
    }
    ApiConfig::setApiBaseForTesting(QString());
}

}  // namespace
}  // namespace tolvan
