#pragma once

// The envelopes of the user's sends and what a failed send offers: the explanation, the
// retry decision, the envelope rebuilt from a stored message, and the attachment send
// rebuilt after a restart. Pure functions over message maps; the workspace controller
// keeps the lookup, the server check and the queue.

#include "core/json.h"
#include "features/workspace/presentation/controllers/send/envios_de_adjuntos.h"

#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace tolvan {

class CorteDeSubida;

// A "message.send" envelope.
Json sobreDeMensaje(const QString& chatId, const QString& tempId, Json payload);
// The envelope of a typed text: "text", "type" "user", "replyToId" when answering and
// "mentions" when the list is not empty.
Json sobreDeTexto(const QString& chatId, const QString& tempId, const QString& text,
                  const std::optional<QString>& replyToId, const QStringList& mentions);

// The answered message's id inside "replyTo", when it is non-empty text.
std::optional<QString> replyToIdDe(const Json& message);

// What the bubble of a failed message does when tapped: nothing (not failed), a retry (no
// code or a retryable one) or only the explanation ("muy_grande", "sin_fuente").
enum class AccionDeFallo { nada, reintentar, explicar };
AccionDeFallo accionParaFallido(const Json& message);

// The phrase of the message with that id when it is failed.
std::optional<QString> fraseDeFalloDeMensaje(const Json& messages, const QString& id);
// The phrase of that message when it is failed.
std::optional<QString> fraseSiFallido(const Json& message);

// The envelope of a retried message without upload, rebuilt from the stored map with the
// same temporary id: text, sticker, poll, event, location and contact; none for a kind
// that cannot be rebuilt (its content missing or unreadable).
std::optional<Json> sobreDeReenvio(const QString& chatId, const Json& message);

// Where the retry's server check fetches from: the time of the nearest earlier message
// that is neither pending nor failed and has a numeric "createdAtMs".
std::optional<int64_t> puntoDeVerificacion(const Json& messages, int index);
// That message's time when it can be the check's point (see above); nothing when not.
std::optional<int64_t> tiempoDeVerificacion(const Json& message);

// What rebuilding an attachment send from a stored message needs of the device.
struct FuentesDeArchivo {
    // Length of a file in bytes; none when it cannot be read.
    std::function<std::optional<int64_t>(const QString& path)> pesoDelArchivo;
    // Uploads a file from disk under a name, with optional trim bounds.
    std::function<QCoro::Task<QString>(QString path, QString name, EnvioDeAdjunto::AlAvanzar alAvanzar,
                                       std::shared_ptr<CorteDeSubida> corte, std::optional<int64_t> desdeMs,
                                       std::optional<int64_t> hastaMs)>
        subirArchivo;
};

// The attachment send of a stored message (after a restart): it reuses the media URL when
// the upload had finished, or uploads its "localPath" again; none when neither is there.
std::shared_ptr<EnvioDeAdjunto> envioDesdeElMensaje(const QString& chatId, const Json& message,
                                                    const FuentesDeArchivo& fuentes);

// Takes an unsent message of mine out of a chat map. When it was the chat's last message
// the preview is rewritten from the new last one ("lastMessage" its label, "lastMessageTime"
// its "time", "lastMessageAtMs" its numeric "createdAtMs"; empty texts when the chat is
// now empty). The owner still cuts the upload, drops the turn, the timer and the socket's
// queued frame, stores the chat, deletes the cached message and re-sorts when told.
struct QuitaDeNoEnviado {
    bool quitado = false;
    bool vistaPreviaCambiada = false;
    bool reordenar = false;
};
QuitaDeNoEnviado quitarNoEnviado(Json& chat, const QString& id);
// The preview part of the above, for a chat whose messages are held apart from its map:
// the last message went and `nuevoUltimo` is now the last one (nullptr: none left).
QuitaDeNoEnviado vistaPreviaSinElUltimo(Json& chat, const Json* nuevoUltimo);

}  // namespace tolvan
