#pragma once

// What each kind of attachment looks like locally and on the wire: the optimistic message,
// the chat-list preview and the attachment send (upload name, size for the limit check and
// envelope). The workspace controller appends the message, marks the chat's activity and
// runs the send.

#include "core/json.h"
#include "features/workspace/presentation/controllers/send/envios_de_adjuntos.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace tolvan {

class CorteDeSubida;

// The uploads of in-memory bytes and of files on disk (the repository in the program).
struct Subidor {
    std::function<QCoro::Task<QString>(QByteArray bytes, QString name, EnvioDeAdjunto::AlAvanzar,
                                       std::shared_ptr<CorteDeSubida>)>
        bytes;
    std::function<QCoro::Task<QString>(QString path, QString name, EnvioDeAdjunto::AlAvanzar,
                                       std::shared_ptr<CorteDeSubida>, std::optional<int64_t> desdeMs,
                                       std::optional<int64_t> hastaMs)>
        archivo;
};

// A picture's measured size, filled in when measuring ends; the envelope carries it only
// when it was known before the upload finished.
struct MedidasDeImagen {
    std::optional<std::pair<int, int>> anchoYAlto;
};

struct AdjuntoNuevo {
    std::shared_ptr<Json> mensaje;  // to be appended to the chat's messages
    QString vistaPrevia;
    std::shared_ptr<EnvioDeAdjunto> envio;
};

// A photo: "Foto" when the caption is blank; uploaded as "imagen.jpg" when unnamed.
AdjuntoNuevo adjuntoDeImagen(const QString& chatId, const QString& tempId, const QByteArray& bytes, const QString& name,
                             const QString& caption, const std::optional<Json>& replyTo,
                             std::shared_ptr<MedidasDeImagen> medidas, const Subidor& subidor);
// A screenshot: an image named "captura.png" with the text "Foto".
AdjuntoNuevo adjuntoDeCaptura(const QString& chatId, const QString& tempId, const QByteArray& png,
                              const std::optional<Json>& replyTo, std::shared_ptr<MedidasDeImagen> medidas,
                              const Subidor& subidor);
// A document: the message shows the caller's name, the upload and payload use "archivo.bin"
// when it is empty; "size" is the caller's label.
AdjuntoNuevo adjuntoDeArchivo(const QString& chatId, const QString& tempId, const QString& name,
                              const QString& sizeLabel, const QByteArray& bytes, const std::optional<Json>& replyTo,
                              const Subidor& subidor);
// A video from disk with optional trim bounds; its size is the file's length when readable.
AdjuntoNuevo adjuntoDeVideo(const QString& chatId, const QString& tempId, const QString& path, const QString& name,
                            const QString& caption, std::optional<int64_t> desdeMs, std::optional<int64_t> hastaMs,
                            std::optional<int64_t> peso, const std::optional<Json>& replyTo, const Subidor& subidor);
// An audio file from disk ("audio.m4a" when unnamed); no size check.
AdjuntoNuevo adjuntoDeAudio(const QString& chatId, const QString& tempId, const QString& name, const QString& path,
                            int seconds, const std::optional<Json>& replyTo, const Subidor& subidor);

// The message that stands for a file refused before sending as too large (to be marked
// failed with FalloDeEnvio::muyGrande).
Json mensajeDeArchivoMuyGrande(const QString& tempId, const QString& name, int64_t size);

}  // namespace tolvan
