#pragma once

#include "core/json.h"

#include <QByteArray>
#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace tolvan {

// What a task copy found: whether the task had a (non-blank) title and description.
struct ResultadoCopia {
    bool titulo = false;
    bool descripcion = false;
    bool operator==(const ResultadoCopia&) const = default;
};

// An image taken from the clipboard or a picker: encoded bytes in a known format.
struct ImagenPegada {
    QByteArray bytes;
    QString formato;  // "png", "jpg", "gif" or "webp"
    QString nombreArchivo() const { return QStringLiteral("imagen_pegada.") + formato; }
};

// Clipboard helpers shared by the screens that copy or paste. None of them throws: errors
// become a logged line and a false or empty answer.

// The task's text: trimmed title and description, the empty ones dropped, joined by a blank
// line.
QString textoDeTarea(const QString& titulo, const QString& descripcion);
// Puts the task's text on the clipboard when there is any; says what the task held.
QCoro::Task<ResultadoCopia> copiarTareaAlPortapapeles(QString titulo, QString descripcion);
// A short Spanish description of what was copied, for the caller's toast.
QString descripcionDeCopia(const ResultadoCopia& resultado);

// Puts an attachment's image ("bytes", else the file at "path", else "mediaUrl" from the
// server) on the clipboard as PNG; true when it did.
QCoro::Task<bool> copiarImagenAlPortapapeles(Json adjunto);
// The same for an image given by its parts, each optional as in the attachment.
struct ImagenParaCopiar {
    std::optional<QByteArray> bytes;
    std::optional<QString> path;
    std::optional<QString> mediaUrl;
};
QCoro::Task<bool> copiarImagenAlPortapapeles(ImagenParaCopiar imagen);
// The image the user pastes; nothing when the clipboard holds non-blank text (a text paste)
// or no image.
QCoro::Task<std::optional<ImagenPegada>> leerImagenDelPortapapeles();
// A known format stays as it is; anything else that decodes becomes PNG.
QCoro::Task<std::optional<ImagenPegada>> normalizarImagen(QByteArray bytes);
// "png", "jpg", "gif" or "webp" by the leading bytes; nothing for anything else.
std::optional<QString> formatoDeImagen(const QByteArray& bytes);

// Replaceable pieces, read at each use: the download of a media address (its bytes, or
// nothing when the server does not answer 200; transport errors throw) and the write of PNG
// bytes to the clipboard (true once written; throws when the clipboard is unavailable).
using BajarImagen = std::function<QCoro::Task<std::optional<QByteArray>>(QString url)>;
using EscribirImagen = std::function<QCoro::Task<bool>(QByteArray png)>;
BajarImagen& bajarImagen();
EscribirImagen& escribirImagen();
// The defaults: a streamed GET with the media request headers (bajarPorPartes: redirects
// only within the origin, at most the upload limit, a stalled answer ends); one clipboard
// item of type "image/png".
QCoro::Task<std::optional<QByteArray>> bajarImagenDelServidor(QString url);
QCoro::Task<bool> escribirImagenEnElPortapapeles(QByteArray png);

}  // namespace tolvan
