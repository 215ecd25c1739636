#include "core/net/api_client.h"

#include "core/clock.h"
#include "core/log.h"
#include "core/net/api_config.h"
#include "core/net/cancel_token.h"
#include "core/net/fin_de_respuesta.h"
#include "core/net/pedido_con_credencial.h"
#include "core/net/request_error.h"
#include "core/session/session_store.h"

#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include <coroutine>
#include <QUrl>
#include <QUrlQuery>
#include <qcoro/qcoronetworkreply.h>

#include <nlohmann/json.hpp>

namespace tolvan {
namespace {

struct ReplyDeleter {
    void operator()(QNetworkReply* reply) const {
        if (reply) reply->deleteLater();
    }
};

// What happened to one request while it ran.
struct Progress {
    bool connected = false;
    bool sent = false;
    std::optional<TransportErrorKind> abortedAs;
    QString abortMessage;
    Timer connectTimer;
    Timer receiveTimer;
    Timer deadlineTimer;
};

// What the transport may hold of an answer before we take it.
constexpr qint64 kTransportBufferBytes = 1024 * 1024;

// "20 s", or "250 ms" for a limit that is not whole seconds.
QString durationText(int64_t ms) {
    if (ms % 1000 == 0) return QString::number(ms / 1000) + QStringLiteral(" s");
    return QString::number(ms) + QStringLiteral(" ms");
}

// "32 MiB", "64 KiB" or a count of bytes.
QString sizeText(int64_t bytes) {
    constexpr int64_t kKiB = 1024;
    if (bytes >= kKiB * kKiB && bytes % (kKiB * kKiB) == 0) return QString::number(bytes / (kKiB * kKiB)) + " MiB";
    if (bytes >= kKiB && bytes % kKiB == 0) return QString::number(bytes / kKiB) + " KiB";
    return QString::number(bytes) + " bytes";
}

Json decodeBody(const QByteArray& bytes, const QString& contentType) {
    if (bytes.isEmpty()) return Json();
    if (contentType.contains(QLatin1String("json"), Qt::CaseInsensitive)) {
        if (auto parsed = tryParseJsonBytes(bytes)) return std::move(*parsed);
    }
    return Json(bytes.toStdString());
}

TransportErrorKind kindOf(QNetworkReply::NetworkError error, bool connected) {
    switch (error) {
        case QNetworkReply::OperationCanceledError:
            return TransportErrorKind::cancelled;
        case QNetworkReply::TimeoutError:
            return connected ? TransportErrorKind::receiveTimeout : TransportErrorKind::connectTimeout;
        case QNetworkReply::ProxyTimeoutError:
            return TransportErrorKind::connectTimeout;
        case QNetworkReply::SslHandshakeFailedError:
            return TransportErrorKind::badCertificate;
        case QNetworkReply::ConnectionRefusedError:
        case QNetworkReply::RemoteHostClosedError:
        case QNetworkReply::HostNotFoundError:
        case QNetworkReply::TemporaryNetworkFailureError:
        case QNetworkReply::NetworkSessionFailedError:
        case QNetworkReply::BackgroundRequestNotAllowedError:
        case QNetworkReply::UnknownNetworkError:
        case QNetworkReply::ProxyConnectionRefusedError:
        case QNetworkReply::ProxyConnectionClosedError:
        case QNetworkReply::ProxyNotFoundError:
            return TransportErrorKind::connectionFailed;
        default:
            return TransportErrorKind::unknown;
    }
}

}  // namespace

ApiClient::ApiClient(const SessionStore& session) : ApiClient(session, Clock::system()) {}

ApiClient::ApiClient(const SessionStore& session, Clock& clock)
    : session_(session), clock_(clock), network_(std::make_unique<QNetworkAccessManager>()) {}

ApiClient::~ApiClient() {
    // Requests still running end now, as cancelled: a reply destroyed with the manager would
    // never resume the task awaiting it, which would stay suspended (and leak) for ever.
    const auto replies = network_->findChildren<QNetworkReply*>(Qt::FindDirectChildrenOnly);
    for (const QPointer<QNetworkReply> reply : replies)
        if (reply && reply->isRunning()) reply->abort();
}

QNetworkAccessManager& ApiClient::network() { return *network_; }

QNetworkRequest ApiClient::makeRequest(const QString& path, const QueryParams& query) const {
    QUrl url(ApiConfig::apiBase() + path);
    if (!query.empty()) {
        QUrlQuery q(url);
        for (const auto& [key, value] : query)
            q.addQueryItem(QString::fromLatin1(QUrl::toPercentEncoding(key)),
                           QString::fromLatin1(QUrl::toPercentEncoding(value)));
        url.setQuery(q.query(QUrl::FullyEncoded), QUrl::StrictMode);
    }
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setRawHeader("Accept", "application/json");
    return request;
}

QCoro::Task<Json> ApiClient::get(QString path, QueryParams query) {
    // Options are a named local: g++ 12 destroys an aggregate temporary written inside a
    // co_await expression twice.
    RequestOptions options;
    co_return co_await send("GET", std::move(path), std::move(query), std::nullopt, std::move(options));
}

QCoro::Task<Json> ApiClient::post(QString path) {
    RequestOptions options;
    co_return co_await send("POST", std::move(path), {}, QByteArray(), std::move(options));
}

QCoro::Task<Json> ApiClient::post(QString path, Json body) {
    RequestOptions options;
    co_return co_await send("POST", std::move(path), {}, encodeJsonBytes(body), std::move(options));
}

QCoro::Task<Json> ApiClient::put(QString path, Json body) {
    RequestOptions options;
    co_return co_await send("PUT", std::move(path), {}, encodeJsonBytes(body), std::move(options));
}

QCoro::Task<Json> ApiClient::patch(QString path, Json body) {
    RequestOptions options;
    co_return co_await send("PATCH", std::move(path), {}, encodeJsonBytes(body), std::move(options));
}

QCoro::Task<Json> ApiClient::del(QString path) {
    RequestOptions options;
    co_return co_await send("DELETE", std::move(path), {}, std::nullopt, std::move(options));
}

QCoro::Task<Json> ApiClient::del(QString path, Json body) {
    RequestOptions options;
    co_return co_await send("DELETE", std::move(path), {}, encodeJsonBytes(body), std::move(options));
}

QCoro::Task<Json> ApiClient::send(QByteArray verb, QString path, QueryParams query, std::optional<QByteArray> jsonBody,
                                  RequestOptions options) {
    co_return co_await run(makeRequest(path, query), std::move(verb), std::move(jsonBody), nullptr, std::move(options));
}

QCoro::Task<Json> ApiClient::postMultipart(QString path, QHttpMultiPart* body, RequestOptions options) {
    QNetworkRequest request = makeRequest(path, {});
    // The multipart body sets its own content type with the boundary.
    request.setHeader(QNetworkRequest::ContentTypeHeader, QVariant());
    co_return co_await run(std::move(request), "POST", std::nullopt, body, std::move(options));
}

// Follows the request's way out: the connection's start (re-arming the connect limit), its
// encryption and the sending of the request and its body.
template <typename ArmConnect, typename MarkConnected, typename MarkSent>
void seguirEnvio(QNetworkReply* raw, const std::shared_ptr<Progress>& progress, ArmConnect armConnect,
                 MarkConnected markConnected, MarkSent markSent,
                 std::function<void(int64_t sent, int64_t total)> onProgress) {
    QObject::connect(raw, &QNetworkReply::socketStartedConnecting, raw, [progress, armConnect] {
        if (!progress->connected && !progress->abortedAs) armConnect();
    });
    QObject::connect(raw, &QNetworkReply::encrypted, raw, markConnected);
    QObject::connect(raw, &QNetworkReply::requestSent, raw, markSent);
    QObject::connect(raw, &QNetworkReply::uploadProgress, raw,
                     [markConnected, markSent, onProgress = std::move(onProgress)](qint64 sent, qint64 total) {
                         if (sent > 0) markConnected();
                         if (total > 0 && sent >= total) markSent();
                         if (onProgress) onProgress(sent, total);
                     });
}

// Follows the answer: its headers and bytes keep the receive limit alive and are checked
// against the size limit; the bytes move into `body` as they come.
template <typename AnswerMoving, typename CheckSize>
void seguirRespuesta(QNetworkReply* raw, const std::shared_ptr<QByteArray>& body, AnswerMoving answerMoving,
                     CheckSize checkSize) {
    QPointer<QNetworkReply> guard(raw);
    QObject::connect(raw, &QNetworkReply::metaDataChanged, raw, [answerMoving, checkSize, guard] {
        answerMoving();
        if (!guard) return;
        const QVariant length = guard->header(QNetworkRequest::ContentLengthHeader);
        checkSize(0, length.isValid() ? length.toLongLong() : 0);
    });
    QObject::connect(raw, &QNetworkReply::downloadProgress, raw,
                     [answerMoving, checkSize](qint64 received, qint64 total) {
                         answerMoving();
                         checkSize(received, total);
                     });
    QObject::connect(raw, &QNetworkReply::readyRead, raw, [checkSize, guard, body] {
        if (!guard) return;
        body->append(guard->readAll());
        checkSize(body->size(), 0);
    });
}

// Watches one request while it runs: the connect, receive and whole-answer limits, the size
// limit and the caller's cancel handle. Each breach aborts the reply and notes why in
// `progress`; the answer's bytes are moved into `body` as they come. Gives the cancel
// handle's listener id (0 without a handle), to be removed when the request ends.
uint64_t vigilar(QNetworkReply* raw, const std::shared_ptr<Progress>& progress, Clock& clock,
                 const ApiClient::Limits& limits, const RequestOptions& options, bool multipart,
                 const std::shared_ptr<QByteArray>& body) {
    QPointer<QNetworkReply> guard(raw);
    const bool receiveLimit = options.receiveTimeout;
    const QString where = raw->request().url().path();

    auto abortAs = [progress, guard](TransportErrorKind kind, const QString& message) {
        if (progress->abortedAs) return;
        progress->abortedAs = kind;
        progress->abortMessage = message;
        progress->connectTimer.cancel();
        progress->receiveTimer.cancel();
        progress->deadlineTimer.cancel();
        if (guard) guard->abort();
    };
    auto armConnect = [progress, &clock, abortAs] {
        progress->connectTimer = clock.singleShot(ApiClient::kConnectTimeoutMs, [abortAs] {
            abortAs(TransportErrorKind::connectTimeout, QStringLiteral("Sin conexión con el servidor en 15 s"));
        });
    };
    auto armReceive = [progress, &clock, abortAs, receiveLimit, idleMs = limits.receiveIdleMs] {
        if (!receiveLimit || progress->abortedAs) return;
        progress->receiveTimer = clock.singleShot(idleMs, [abortAs, idleMs] {
            abortAs(TransportErrorKind::receiveTimeout,
                    QStringLiteral("El servidor no respondió en ") + durationText(idleMs));
        });
    };
    auto markConnected = [progress] {
        if (progress->connected) return;
        progress->connected = true;
        progress->connectTimer.cancel();
    };
    auto markSent = [progress, markConnected, armReceive] {
        markConnected();
        if (progress->sent) return;
        progress->sent = true;
        armReceive();
    };
    auto answerMoving = [progress, markSent, armReceive] {
        markSent();
        // The receive limit counts from the latest bytes of the answer.
        if (progress->receiveTimer.isActive()) armReceive();
    };
    // Aborts as soon as the answer has brought, or announces, more than the size limit: a
    // server cannot make the client buffer an endless body.
    auto checkSize = [progress, abortAs, where, maxBytes = limits.maxAnswerBytes](qint64 received, qint64 announced) {
        if (progress->abortedAs) return;
        if (received <= maxBytes && announced <= maxBytes) return;
        const QString message =
            QStringLiteral("La respuesta del servidor es demasiado grande (más de ") + sizeText(maxBytes) + ")";
        logLine("http", message + QStringLiteral(": ") + where);
        abortAs(TransportErrorKind::unknown, message);
    };

    armConnect();
    if (receiveLimit && !multipart) {
        // However steadily the answer trickles in, it has this long in all.
        progress->deadlineTimer = clock.singleShot(limits.answerDeadlineMs, [abortAs, where, limits] {
            const QString message =
                QStringLiteral("El servidor no terminó de responder en ") + durationText(limits.answerDeadlineMs);
            logLine("http", message + QStringLiteral(": ") + where);
            abortAs(TransportErrorKind::receiveTimeout, message);
        });
    }
    seguirEnvio(raw, progress, armConnect, markConnected, markSent, options.onSendProgress);
    seguirRespuesta(raw, body, answerMoving, checkSize);

    uint64_t cancelListener = 0;
    if (options.cancel) {
        cancelListener = options.cancel->onCancel(
            [abortAs](const QString& reason) { abortAs(TransportErrorKind::cancelled, reason); });
    }
    return cancelListener;
}

QCoro::Task<Json> ApiClient::run(QNetworkRequest request, QByteArray verb, std::optional<QByteArray> data,
                                 QHttpMultiPart* multipart, RequestOptions options) {
    std::unique_ptr<QHttpMultiPart> ownedMultipart(multipart);
    // The token as it is now, not as it was when the client was built.
    if (const auto& token = session_.token(); token && !token->isEmpty())
        request.setRawHeader("Authorization", (QStringLiteral("Bearer ") + *token).toUtf8());
    // Redirects stay on the API server (a redirect elsewhere would carry the bearer token),
    // and only reads follow them.
    limitarRedirecciones(request, verb);

    if (options.cancel && options.cancel->isCancelled())
        throw RequestError(TransportErrorKind::cancelled, options.cancel->reason());

    QNetworkReply* raw = nullptr;
    if (multipart) {
        raw = network_->post(request, multipart);
        multipart->setParent(raw);
        ownedMultipart.release();
    } else if (data) {
        raw = network_->sendCustomRequest(request, verb, *data);
    } else {
        raw = network_->sendCustomRequest(request, verb);
    }
    std::unique_ptr<QNetworkReply, ReplyDeleter> reply(raw);
    // The answer is moved into our own buffer as it comes (see readyRead below); a bounded
    // transport buffer also makes Qt hand over a fast chunked body piece by piece instead of
    // gathering all of it on its own thread first.
    raw->setReadBufferSize(kTransportBufferBytes);
    auto progress = std::make_shared<Progress>();

    auto body = std::make_shared<QByteArray>();
    const uint64_t cancelListener = vigilar(raw, progress, clock_, limits_, options, multipart != nullptr, body);

    if (!raw->isFinished()) {
        // A named awaiter: g++ 12 may destroy a temporary awaiter twice.
        FinDeRespuesta finished{raw, {}};
        co_await finished;
    }

    progress->connectTimer.cancel();
    progress->receiveTimer.cancel();
    progress->deadlineTimer.cancel();
    if (options.cancel) options.cancel->removeListener(cancelListener);

    const QVariant statusAttr = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const std::optional<int> status = statusAttr.isValid() ? std::optional<int>(statusAttr.toInt()) : std::nullopt;
    if (raw->isOpen()) body->append(raw->readAll());
    const QByteArray bytes = *body;
    const QString contentType = raw->header(QNetworkRequest::ContentTypeHeader).toString();

    if (progress->abortedAs) throw RequestError(*progress->abortedAs, progress->abortMessage);
    if (status && (*status < 200 || *status > 299)) {
        auto body = std::make_shared<const Json>(decodeBody(bytes, contentType));
        throw RequestError(TransportErrorKind::httpStatus,
                           QStringLiteral("El servidor respondió ") + QString::number(*status), status,
                           std::move(body));
    }
    if (raw->error() != QNetworkReply::NoError)
        throw RequestError(kindOf(raw->error(), progress->connected), raw->errorString());
    co_return decodeBody(bytes, contentType);
}

}  // namespace tolvan
