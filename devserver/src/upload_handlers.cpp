// Uploads: POST /api/upload stores a multipart file under a server-made name, and
// GET /uploads/<name> serves it back to signed-in devices.

#include "core/log.h"
#include "handlers.h"
#include "multipart_parser.h"
#include "server_context.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <nlohmann/json.hpp>

namespace tolvan::devserver::handlers {
namespace {

// A stored name: random hex, optionally a short lower-case extension.
const QRegularExpression kStoredName(
    QRegularExpression::anchoredPattern(QStringLiteral("[0-9a-f]{32}(\\.[a-z0-9]{1,8})?")));

// Takes only what follows the last dot of the client's name, in lower case: "foto.tar.GZ" gives
// "gz". A missing suffix, one over eight characters or one with other characters gives an empty
// string, and the file is stored without extension. The pattern must stay within the extension
// part of kStoredName, or the stored file could not be served.
QString safeExtension(const QByteArray& clientName) {
    const QString suffix = QFileInfo(QString::fromUtf8(clientName)).suffix().toLower();
    static const QRegularExpression ok(QRegularExpression::anchoredPattern(QStringLiteral("[a-z0-9]{1,8}")));
    return ok.match(suffix).hasMatch() ? suffix : QString();
}

// Four random 32-bit words, each padded to eight hex digits, make the 32 that kStoredName demands.
// Without the padding a word such as 0x1f would add two digits and the name would be refused on
// download.
QString newStoredName(const QString& extension) {
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    QString name;
    for (quint32 w : words) name += QStringLiteral("%1").arg(w, 8, 16, QLatin1Char('0'));
    if (!extension.isEmpty()) name += u'.' + extension;
    return name;
}

// The type declared by the client wins if it is a bare type/subtype. One with parameters, such as
// "text/plain; charset=utf-8", does not match and, like an empty or generic one, gives way to a
// lookup by the stored name's extension, which does not read the file.
QByteArray contentTypeFor(const MultipartPart& part, const QString& storedName) {
    static const QRegularExpression mime(
        QRegularExpression::anchoredPattern(QStringLiteral("[a-z0-9.+-]+/[a-z0-9.+-]+")));
    const QString declared = QString::fromLatin1(part.contentType).trimmed().toLower();
    if (mime.match(declared).hasMatch() && declared != QLatin1String("application/octet-stream")) {
        return declared.toLatin1();
    }
    return QMimeDatabase().mimeTypeForFile(storedName, QMimeDatabase::MatchExtension).name().toLatin1();
}

// The optional trim bounds must be whole non-negative milliseconds.
bool readTrimBound(const MultipartResult& form, const char* field, std::optional<qint64>& out) {
    const MultipartPart* part = form.find(field);
    // An absent field is valid and leaves out empty; only a field that is present can fail.
    if (!part) return true;
    bool ok = false;
    // Spaces around the number are accepted, but an empty field or "1.5" fails the conversion.
    const qint64 value = QByteArray(part->data.data(), part->data.size()).trimmed().toLongLong(&ok);
    if (!ok || value < 0) return false;
    out = value;
    return true;
}

}  // namespace

// All checks on the form come before the first write, so a refused upload leaves nothing on disk
// and no entry in ctx.uploads.
static Reply upload(ServerContext& ctx, const Request& request) {
    const auto boundary = multipartBoundary(request.contentType);
    if (!boundary) return Reply::error(400, QStringLiteral("La subida tiene que ser multipart/form-data."));
    const MultipartResult form = parseMultipart(request.body, *boundary);
    if (!form.ok()) return Reply::error(400, form.error);
    const MultipartPart* file = form.find("file");
    if (!file || !file->hasFileName) return Reply::error(400, QStringLiteral("Falta el archivo (campo file)."));

    std::optional<qint64> from, to;
    // The bounds are compared only when both came, and equal ones are refused because they would
    // leave an empty cut.
    if (!readTrimBound(form, "recorte_desde_ms", from) || !readTrimBound(form, "recorte_hasta_ms", to) ||
        (from && to && *from >= *to)) {
        return Reply::error(400, QStringLiteral("Los límites del recorte no son válidos."));
    }
    if (file->data.size() > ctx.maxUploadBytes) {
        Json body = {{"error", "El archivo supera el máximo permitido."}, {"maxBytes", ctx.maxUploadBytes}};
        return Reply::json(413, body);
    }

    const QString name = newStoredName(safeExtension(file->fileName));
    QFile out(QDir(ctx.uploadsDir).filePath(name));
    // A short write counts as a failure, and flush() brings out errors still held back by
    // buffering before the client is told the upload worked. The error text is logged before
    // remove(), which may reset it.
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly) ||
        out.write(file->data.data(), file->data.size()) != file->data.size() || !out.flush()) {
        logLine("uploads", "no pude guardar " + name + ": " + out.errorString());
        out.remove();
        return Reply::error(500, QStringLiteral("El servidor no pudo guardar el archivo."));
    }
    out.close();
    // Registered only once the file is complete. serveUpload looks here and not in the directory,
    // so a file without an entry is answered with 404.
    ctx.uploads[name] = contentTypeFor(*file, name);
    if (from || to) {
        // This server cannot cut media: the file is kept whole and the answer says so.
        logLine("uploads", "recorte pedido para " + name + ": se guarda sin recortar");
    }
    Json answer = {{"url", QString(QStringLiteral("/uploads/") + name).toStdString()}};
    if (from || to) answer["recortado"] = false;
    return Reply::json(200, answer);
}

static Reply serveUpload(ServerContext& ctx, const Request& request) {
    const QString name = QString::fromStdString(request.param("name"));
    const auto it = ctx.uploads.find(name);
    if (!kStoredName.match(name).hasMatch() || it == ctx.uploads.end()) {
        return Reply::error(404, QStringLiteral("No existe ese archivo."));
    }
    // The type is the one settled at upload; it is not worked out again.
    return Reply::file(QDir(ctx.uploadsDir).filePath(name), it->second);
}

// Uploads and the stored files.
const Route kRutasDeSubidas[] = {
    {"POST", "/api/upload", Access::Device, &upload},
    {"GET", "/uploads/<name>", Access::Device, &serveUpload},
};

std::span<const Route> rutasDeSubidas() { return kRutasDeSubidas; }

}  // namespace tolvan::devserver::handlers
