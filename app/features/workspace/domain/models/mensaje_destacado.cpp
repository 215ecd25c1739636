/*
 * Turns one starred entry into a record and derives the preview, author and date from the message
 * map it carries. fromMap drops an entry that lacks either id and sets message_ on both of its
 * branches. message() dereferences that pointer without a check, so the derived values need a
 * record that came from fromMap.
 */
#include "features/workspace/domain/models/mensaje_destacado.h"

#include "features/workspace/domain/models/json_read.h"
#include "features/workspace/domain/models/lectura_estricta.h"
#include "features/workspace/domain/models/ubicacion.h"

#include <nlohmann/json.hpp>

namespace tolvan {
namespace {

// With "Foto: " and "Playa" the result is "Foto: Playa"; with an empty text it is `solo`, which
// avoids a dangling colon.
QString conPrefijo(const char* prefijo, const QString& texto, const char* solo) {
    return texto.isEmpty() ? QString::fromUtf8(solo) : QString::fromUtf8(prefijo) + texto;
}

}  // namespace

std::optional<MensajeDestacado> MensajeDestacado::fromMap(const Json& value) {
    const auto messageId = soloTexto(campo(value, "messageId"));
    const auto chatId = soloTexto(campo(value, "chatId"));
    // An empty text still counts as an id here; only a missing value or one of another kind drops
    // the entry.
    if (!messageId || !chatId) return std::nullopt;
    MensajeDestacado d;
    d.messageId = *messageId;
    d.chatId = *chatId;
    d.chatName = formaDeTexto(value, "chatName");
    d.isGroup = esTrue(campo(value, "isGroup"));
    d.starredAt = enteroEstricto(value, "starredAt");
    if (const auto m = copiaDeMapa(campo(value, "message"))) {
        enteroEstricto(*m, "createdAtMs");  // checked here so that fechaMs cannot fail
        d.message_ = std::make_shared<const Json>(*m);
    } else {
        // With this stand-by map the preview is "Mensaje", the author "Alguien" and the date
        // starredAt, since it has no type, text, sender or time.
        d.message_ = std::make_shared<const Json>(Json::object({{"id", messageId->toStdString()}}));
    }
    return d;
}

QString MensajeDestacado::vistaPreviaDe(const Json& message) {
    const QString texto = formaDeTexto(message, "text").trimmed();
    const auto tipo = soloTexto(campo(message, "type")).value_or(QString());
    if (tipo == QLatin1String("sticker")) return QStringLiteral("Sticker");
    if (tipo == QLatin1String("poll")) {
        QString pregunta = texto;
        // A question that is given replaces the message text even when blank, and the preview is
        // then just "Encuesta". A null or missing question leaves the message text in use.
        if (const Json* poll = campo(message, "poll"); poll && poll->is_object() && dado(*poll, "question")) {
            pregunta = formaDeTexto(*poll, "question");
        }
        return conPrefijo("Encuesta: ", pregunta.trimmed(), "Encuesta");
    }
    if (tipo == QLatin1String("image")) return conPrefijo("Foto: ", texto, "Foto");
    if (tipo == QLatin1String("video")) return conPrefijo("Video: ", texto, "Video");
    if (tipo == QLatin1String("audio")) return QStringLiteral("Audio");
    if (tipo == QLatin1String("file")) return conPrefijo("Archivo: ", texto, "Archivo");
    if (tipo == QLatin1String("contact")) return texto.isEmpty() ? QStringLiteral("Contacto") : texto;
    if (tipo == QLatin1String("event")) return texto.isEmpty() ? QStringLiteral("Evento") : texto;
    if (tipo == QLatin1String("location")) return resumenDeTextoDeUbicacion(texto);
    // Reached by a missing type and by those not named above; the text stands without a prefix.
    return texto.isEmpty() ? QStringLiteral("Mensaje") : texto;
}

QString MensajeDestacado::autor() const {
    // The own-message flag wins over any sender name in the map.
    if (esTrue(campo(message(), "isMe"))) return QStringLiteral("Vos");
    const QString sender = formaDeTexto(message(), "sender").trimmed();
    return sender.isEmpty() ? QStringLiteral("Alguien") : sender;
}

std::optional<int64_t> MensajeDestacado::fechaMs() const {
    if (const auto t = enteroSiEsNumero(message(), "createdAtMs")) return t;
    return starredAt;
}

}  // namespace tolvan
