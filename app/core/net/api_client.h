#pragma once

#include "core/json.h"
#include "core/net/input_limits.h"

#include <QByteArray>
#include <QString>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QHttpMultiPart;
class QNetworkAccessManager;
class QNetworkRequest;
class QIODevice;

namespace tolvan {

class CancelToken;
class Clock;
class SessionStore;

using QueryParams = std::vector<std::pair<QString, QString>>;

// Per-request options.
struct RequestOptions {
    // The 20 s receive limit and the 60 s overall deadline; switched off for uploads, whose
    // own watchdog replaces them.
    bool receiveTimeout = true;
    // Fires to abort the request (kind cancelled).
    std::shared_ptr<CancelToken> cancel;
    // Sent bytes and total, each time the transport reports progress.
    std::function<void(int64_t sent, int64_t total)> onSendProgress;
};

// The one HTTP client of the process. Requests go to ApiConfig::apiBase() + path, carry
// the session's current token as a bearer header (read afresh on every request), and
// complete with the decoded answer: a JSON object or list, or the raw text as a JSON string
// when the answer is not JSON. A failed request throws RequestError; the client never
// retries.
//
// What a server can make the client hold is bounded: an answer larger than
// kMaxJsonTextBytes is aborted as soon as the bytes received pass it (kind unknown), and a
// request that is still not answered kAnswerDeadlineMs after it started is aborted as a
// receive timeout, however steadily the answer trickles in. Multipart uploads (and any
// request without the receive limit) have no overall deadline: their progress watchdog
// rules them instead.
class ApiClient {
public:
    static constexpr int64_t kConnectTimeoutMs = 15'000;
    static constexpr int64_t kReceiveTimeoutMs = 20'000;
    static constexpr int64_t kAnswerDeadlineMs = 60'000;

    // The receive limits in force; tests shorten them.
    struct Limits {
        int64_t receiveIdleMs = kReceiveTimeoutMs;
        int64_t answerDeadlineMs = kAnswerDeadlineMs;
        int64_t maxAnswerBytes = kMaxJsonTextBytes;
    };

    explicit ApiClient(const SessionStore& session);
    ApiClient(const SessionStore& session, Clock& clock);
    ~ApiClient();
    ApiClient(const ApiClient&) = delete;
    ApiClient& operator=(const ApiClient&) = delete;

    QCoro::Task<Json> get(QString path, QueryParams query = {});
    QCoro::Task<Json> post(QString path);
    QCoro::Task<Json> post(QString path, Json body);
    QCoro::Task<Json> put(QString path, Json body);
    QCoro::Task<Json> patch(QString path, Json body);
    QCoro::Task<Json> del(QString path);
    QCoro::Task<Json> del(QString path, Json body);

    // POST of a multipart body (the client takes ownership of it).
    QCoro::Task<Json> postMultipart(QString path, QHttpMultiPart* body, RequestOptions options);
    // Any request, with options.
    QCoro::Task<Json> send(QByteArray verb, QString path, QueryParams query, std::optional<QByteArray> jsonBody,
                           RequestOptions options);

    QNetworkAccessManager& network();

    const Limits& limits() const { return limits_; }
    void setLimits(const Limits& limits) { limits_ = limits; }

private:
    QNetworkRequest makeRequest(const QString& path, const QueryParams& query) const;
    QCoro::Task<Json> run(QNetworkRequest request, QByteArray verb, std::optional<QByteArray> data,
                          QHttpMultiPart* multipart, RequestOptions options);

    const SessionStore& session_;
    Clock& clock_;
    std::unique_ptr<QNetworkAccessManager> network_;
    Limits limits_;
};

}  // namespace tolvan
