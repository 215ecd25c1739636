#pragma once

#include "core/json.h"
#include "core/net/api_client.h"

#include <QByteArray>
#include <QString>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

class QHttpMultiPart;

namespace tolvan {

class Clock;
class CorteDeSubida;

// The upload answered without a text `url`.
class UploadAnswerError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Posts files to "/api/upload" as multipart form data, streamed (from disk, or from a
// buffer in 64 KiB pieces), with progress, a cut handle and a no-progress watchdog, and
// gives the server's relative media address. Failures are ApiException (see subir()).
class Uploader {
public:
    static constexpr int64_t kEsperaSinAvanceMs = 60'000;
    static constexpr int64_t kEsperaRecorteMs = 240'000;

    using OnProgress = std::function<void(double fraction)>;
    // Posts a multipart body (ownership passes) with options.
    using Poster = std::function<QCoro::Task<Json>(QString path, QHttpMultiPart* body, RequestOptions options)>;

    explicit Uploader(ApiClient& client);
    Uploader(Poster poster, Clock& clock);

    QCoro::Task<QString> uploadBytesRelative(QByteArray bytes, QString fileName, OnProgress onProgress = {},
                                             std::shared_ptr<CorteDeSubida> corte = nullptr);
    QCoro::Task<QString> uploadFileRelative(QString filePath, QString fileName, OnProgress onProgress = {},
                                            std::shared_ptr<CorteDeSubida> corte = nullptr,
                                            std::optional<int64_t> recorteDesdeMs = std::nullopt,
                                            std::optional<int64_t> recorteHastaMs = std::nullopt);
    // uploadFileRelative without progress, cut or trim, made absolute by ApiConfig::mediaUrl.
    QCoro::Task<QString> uploadFile(QString filePath, QString fileName);

    // The multipart bodies (exposed for tests).
    static QHttpMultiPart* _multipartDeBytes(const QByteArray& bytes, const QString& fileName,
                                             std::optional<int64_t> desde = std::nullopt,
                                             std::optional<int64_t> hasta = std::nullopt);
    static QHttpMultiPart* _multipartDe(const QString& filePath, const QString& fileName,
                                        std::optional<int64_t> desde = std::nullopt,
                                        std::optional<int64_t> hasta = std::nullopt);
    // Content type of a file name by the standard MIME table.
    static QString contentTypeFor(const QString& fileName);

private:
    QCoro::Task<QString> _subir(QHttpMultiPart* body, OnProgress onProgress, std::shared_ptr<CorteDeSubida> corte,
                                bool trimmed);

    Poster poster_;
    Clock& clock_;
};

}  // namespace tolvan
