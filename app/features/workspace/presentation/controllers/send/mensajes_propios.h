#pragma once

// The optimistic maps of the user's own sends, shown at once and replaced by the server's
// copy when it confirms them, and the attachment send of a recorded voice note.

#include "core/json.h"
#include "features/workspace/presentation/controllers/send/envios_de_adjuntos.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>

namespace tolvan {

// Takes the message being answered and clears it: a new map with its "id", "sender",
// "text", "type" ("user" when absent) and "mediaUrl" when present; none when there was no
// target or its id is not text.
std::optional<Json> tomarRespuesta(std::optional<Json>& respondiendoA);

// A typed text of the user: "id" (the temporary id), "sender" "Tú", "text", "type" "user",
// "time" "Ahora", "isMe" true, "status" "pending" with a server, "mentions" when not empty
// and "replyTo" when answering.
Json mensajeDeTexto(const QString& tempId, const QString& text, bool conServidor, const QStringList& mentions,
                    const std::optional<Json>& replyTo);
// The copy of a typed text stored at once: "createdAtMs" from the temporary id (now when it
// does not read as a number).
Json copiaGuardadaDeTexto(const Json& message, int64_t ahoraMs);

// A recorded voice note: "text" "Nota de voz", "type" "audio", its length, progress 0,
// "status" "pending", its "localPath" and "replyTo" when answering.
Json mensajeDeNotaGrabada(const QString& tempId, int segundos, const QString& ruta, const std::optional<Json>& replyTo);

// The attachment send of a recorded voice note: no size check; the upload sends the file
// as "voz." + the recording extension; the envelope carries "Nota de voz", "audio", the
// media URL, the length and the reply.
using SubirArchivo = std::function<QCoro::Task<QString>(QString path, QString name, EnvioDeAdjunto::AlAvanzar,
                                                        std::shared_ptr<CorteDeSubida>)>;
std::shared_ptr<EnvioDeAdjunto> envioDeNotaGrabada(const QString& chatId, const QString& tempId, int segundos,
                                                   const QString& ruta, const QString& extension,
                                                   const std::optional<QString>& replyToId, SubirArchivo subir);

}  // namespace tolvan
