/*
 * Sends a file to the server as a multipart body and takes the media address from the JSON answer.
 * The upload calls build the body from memory or from disk and meet in _subir, which posts it
 * through poster_ under a watchdog. Progress reports rearm the watchdog; when it runs out, it cuts
 * the upload through the same CorteDeSubida that the caller may hold, so _subir has to tell the
 * two sources of a cut apart afterwards. The body owns the device it reads from, and ownership of
 * the body passes to the poster.
 */
#include "core/net/uploader.h"

#include "core/clock.h"
#include "core/net/api_config.h"
#include "core/net/api_exception.h"
#include "core/net/cancel_token.h"
#include "core/net/chunked_buffer_device.h"
#include "core/net/corte_de_subida.h"
#include "core/net/request_error.h"

#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QMimeDatabase>

#include <nlohmann/json.hpp>

namespace tolvan {
namespace {

// A file name as a quoted header parameter: quotes and line breaks cannot end the header.
QByteArray quotedName(const QString& name) {
    QByteArray out = name.toUtf8();
    out.replace('"', "%22");
    out.replace('\r', "%0D");
    out.replace('\n', "%0A");
    return out;
}

// Trim limits go in as form fields ahead of the file part, and an absent limit adds no field. A
// limit of 0 is still sent, because presence is tested and not the value.
QHttpMultiPart* startBody(std::optional<int64_t> desde, std::optional<int64_t> hasta) {
    auto* multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    auto addField = [multipart](const char* name, int64_t value) {
        QHttpPart part;
        part.setRawHeader("Content-Disposition", QByteArray("form-data; name=\"") + name + '"');
        part.setBody(QByteArray::number(static_cast<qlonglong>(value)));
        multipart->append(part);
    };
    if (desde) addField("recorte_desde_ms", *desde);
    if (hasta) addField("recorte_hasta_ms", *hasta);
    return multipart;
}

void appendFile(QHttpMultiPart* multipart, QIODevice* device, const QString& fileName) {
    QHttpPart part;
    part.setRawHeader("Content-Disposition", "form-data; name=\"file\"; filename=\"" + quotedName(fileName) + '"');
    part.setRawHeader("Content-Type", Uploader::contentTypeFor(fileName).toLatin1());
    part.setBodyDevice(device);
    // A part only points at its device, so the multipart becomes the parent: the device lives
    // while the body is read and is deleted with it.
    device->setParent(multipart);
    multipart->append(part);
}

// Runs a function when leaving a scope, however it is left.
template <typename F>
struct OnExit {
    // Runs from a destructor, also while an exception unwinds, so the function must not throw.
    F f;
    ~OnExit() { f(); }
};
template <typename F>
OnExit(F) -> OnExit<F>;

}  // namespace

// The poster keeps a reference to the client, which must therefore outlive the uploader.
Uploader::Uploader(ApiClient& client)
    : poster_([&client](QString path, QHttpMultiPart* body, RequestOptions options) {
          return client.postMultipart(std::move(path), body, std::move(options));
      }),
      clock_(Clock::system()) {}

Uploader::Uploader(Poster poster, Clock& clock) : poster_(std::move(poster)), clock_(clock) {}

QString Uploader::contentTypeFor(const QString& fileName) {
    static const QMimeDatabase db;
    // Only the extension counts and the file is not opened: "foto.jpg" gives image/jpeg, and a
    // name with an unknown extension falls back to octet-stream.
    const QMimeType type = db.mimeTypeForFile(fileName, QMimeDatabase::MatchExtension);
    if (!type.isValid() || type.isDefault()) return QStringLiteral("application/octet-stream");
    return type.name();
}

QHttpMultiPart* Uploader::_multipartDeBytes(const QByteArray& bytes, const QString& fileName,
                                            std::optional<int64_t> desde, std::optional<int64_t> hasta) {
    QHttpMultiPart* multipart = startBody(desde, hasta);
    appendFile(multipart, new ChunkedBufferDevice(bytes), fileName);
    return multipart;
}

QHttpMultiPart* Uploader::_multipartDe(const QString& filePath, const QString& fileName, std::optional<int64_t> desde,
                                       std::optional<int64_t> hasta) {
    // The file is opened before the body exists and stays in a unique_ptr until then, so a failed
    // open throws without leaving a device or a body behind.
    auto file = std::make_unique<QFile>(filePath);
    if (!file->open(QIODevice::ReadOnly))
        throw std::runtime_error("no se pudo abrir el archivo a subir: " + file->errorString().toStdString());
    QHttpMultiPart* multipart = startBody(desde, hasta);
    appendFile(multipart, file.release(), fileName);
    return multipart;
}

QCoro::Task<QString> Uploader::uploadBytesRelative(QByteArray bytes, QString fileName, OnProgress onProgress,
                                                   std::shared_ptr<CorteDeSubida> corte) {
    co_return co_await _subir(_multipartDeBytes(bytes, fileName), std::move(onProgress), std::move(corte), false);
}

QCoro::Task<QString> Uploader::uploadFileRelative(QString filePath, QString fileName, OnProgress onProgress,
                                                  std::shared_ptr<CorteDeSubida> corte,
                                                  std::optional<int64_t> recorteDesdeMs,
                                                  std::optional<int64_t> recorteHastaMs) {
    QHttpMultiPart* body = _multipartDe(filePath, fileName, recorteDesdeMs, recorteHastaMs);
    // One limit is enough to count as trimmed, even a start of 0; that grants the longer wait once
    // everything is sent.
    co_return co_await _subir(body, std::move(onProgress), std::move(corte),
                              recorteDesdeMs.has_value() || recorteHastaMs.has_value());
}

QCoro::Task<QString> Uploader::uploadFile(QString filePath, QString fileName) {
    const QString relative = co_await uploadFileRelative(std::move(filePath), std::move(fileName));
    const std::optional<QString> absolute = ApiConfig::mediaUrl(relative);
    // An answer that mediaUrl cannot turn into an address becomes an error here, so the caller
    // never gets an empty result.
    if (!absolute) throw UploadAnswerError("la subida no dio una dirección de medio");
    co_return *absolute;
}

QCoro::Task<QString> Uploader::_subir(QHttpMultiPart* body, OnProgress onProgress, std::shared_ptr<CorteDeSubida> corte,
                                      bool trimmed) {
    // The watchdog cuts through this handle, so one is needed even when the caller gave none.
    if (!corte) corte = std::make_shared<CorteDeSubida>();
    auto watchdog = std::make_shared<Timer>();
    Clock& clock = clock_;
    // The timer holds the handle weakly: if it fires after the upload has let go of it, it does
    // nothing.
    std::weak_ptr<CorteDeSubida> weakCut = corte;
    // Puts a new timer in the shared slot, so the limit runs from the latest progress and not from
    // the start.
    auto arm = [watchdog, &clock, weakCut](int64_t ms) {
        *watchdog = clock.singleShot(ms, [weakCut] {
            if (auto cut = weakCut.lock()) cut->_cortarPorFaltaDeAvance();
        });
    };
    // Armed before posting, so an upload that never reports any progress is cut too, after 60 s.
    arm(kEsperaSinAvanceMs);
    // Covers the exits that the explicit cancel below does not reach, such as an exception other
    // than RequestError.
    OnExit stopWatchdog{[watchdog] { watchdog->cancel(); }};

    RequestOptions options;
    // The wait for the answer is left to the watchdog, which goes on running after the last byte.
    options.receiveTimeout = false;
    options.cancel = corte->cancelToken();
    options.onSendProgress = [arm, trimmed, onProgress](int64_t sent, int64_t total) {
        // With a trim, sent = total = 5000 allows 240 s for the answer, while sent = 4999 still
        // allows 60 s. A total of 0 or less means the size is not known and never counts as all
        // sent.
        const bool allSent = total >= 1 && sent >= total;
        arm(trimmed && allSent ? kEsperaRecorteMs : kEsperaSinAvanceMs);
        // Without a positive total there is no fraction to give, and a total of 0 would divide by
        // zero.
        if (onProgress && total > 0) onProgress(static_cast<double>(sent) / static_cast<double>(total));
    };

    Json answer;
    std::optional<RequestError> failure;
    try {
        answer = co_await poster_(QStringLiteral("/api/upload"), body, std::move(options));
    } catch (const RequestError& e) {
        // The error is copied out of the handler so that the watchdog is stopped before it is
        // sorted and rethrown below.
        failure = e;
    }
    watchdog->cancel();
    if (failure) {
        // A cut by the user and one by the watchdog both arrive as cancelled. If the user did not
        // ask for it, it is reported as a stalled send, so callers can tell a dead network from a
        // wish to stop.
        if (failure->kind == TransportErrorKind::cancelled && !corte->cortadoPorUsuario())
            throw ApiException(std::nullopt, QStringLiteral("La subida dejó de avanzar"),
                               TransportErrorKind::sendTimeout);
        throw ApiException::from(*failure);
    }
    // The iterator is read only once the answer is known to be an object that has the key; a list,
    // a missing url, or a null or numeric one ends in UploadAnswerError.
    const auto url = answer.is_object() ? answer.find("url") : answer.end();
    if (!answer.is_object() || url == answer.end() || !url->is_string())
        throw UploadAnswerError("la respuesta de la subida no trae una url de texto");
    co_return QString::fromStdString(url->get<std::string>());
}

}  // namespace tolvan
