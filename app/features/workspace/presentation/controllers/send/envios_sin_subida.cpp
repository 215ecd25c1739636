/*
 * Turns a sticker, event, poll, location or contact into a value holding the message to show at
 * once, its chat-list preview and, with a server, the envelope to queue. Each builder follows the
 * same order: check the input, take the reply if the kind carries one, fill the message, build the
 * payload, then join them. Message and envelope share the temporary id but are built separately,
 * since what is shown locally can be richer than what is sent. Nothing is shown or queued here;
 * that is left to the caller.
 */
#include "features/workspace/presentation/controllers/send/envios_sin_subida.h"

#include "features/workspace/domain/models/contacto_compartido.h"
#include "features/workspace/domain/models/encuesta.h"
#include "features/workspace/domain/models/evento.h"
#include "features/workspace/domain/models/nueva_encuesta.h"
#include "features/workspace/domain/models/ubicacion.h"
#include "features/workspace/presentation/controllers/send/reenvio.h"

#include <nlohmann/json.hpp>

namespace tolvan {
namespace {

std::string enUtf8(const QString& s) { return s.toStdString(); }

// A missing key, a value that is not a string and an entry that is not an object all give an empty
// string, so an "id" of 7 counts as no id.
QString textoRecortado(const Json& entrada, const char* key) {
    if (!entrada.is_object()) return QString();
    const auto it = entrada.find(key);
    return it != entrada.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()).trimmed()
                                                  : QString();
}

std::optional<QString> opcional(const QString& s) { return s.isEmpty() ? std::nullopt : std::optional<QString>(s); }

Json optimista(const QString& tempId, const QString& text, const char* type, const std::optional<QString>& miUserId) {
    Json m = {{"id", enUtf8(tempId)}, {"sender", "Tú"}};
    // "senderId" is left out when the user is unknown, instead of being written empty.
    if (miUserId) m["senderId"] = enUtf8(*miUserId);
    m["text"] = enUtf8(text);
    m["type"] = type;
    return m;
}

// Adds the kind's content under `key` and the closing fields. "createdAtMs" appears only when a
// time is given, and "status" only with a server, so a demo message does not wait for a
// confirmation.
void cerrar(Json& m, const char* key, Json contenido, std::optional<int64_t> ahoraMs, bool conServidor,
            const std::optional<Json>& reply) {
    m[key] = std::move(contenido);
    m["time"] = "Ahora";
    if (ahoraMs) m["createdAtMs"] = *ahoraMs;
    m["isMe"] = true;
    if (conServidor) m["status"] = "pending";
    if (reply) m["replyTo"] = *reply;
}

std::optional<Json> tomar(const TomarRespuesta& tomarRespuesta) {
    // An empty function is allowed and means there is no reply; calling it unchecked would throw
    // std::bad_function_call.
    return tomarRespuesta ? tomarRespuesta() : std::nullopt;
}

void conRespuesta(Json& payload, const std::optional<Json>& reply) {
    if (!reply) return;
    // The reply is wrapped as a message would hold it, so that `replyToIdDe` can read it. If that
    // yields no id, the payload goes without "replyToId" although the local message still shows
    // the quoted reply.
    if (const auto id = replyToIdDe(Json{{"replyTo", *reply}})) payload["replyToId"] = enUtf8(*id);
}

EnvioSinSubida armar(Json mensaje, QString vistaPrevia, const QString& chatId, const QString& tempId, Json payload,
                     bool conServidor) {
    EnvioSinSubida e;
    e.mensaje = std::make_shared<Json>(std::move(mensaje));
    e.vistaPrevia = std::move(vistaPrevia);
    // Without a server the payload is discarded and `sobre` stays null, which is how the caller
    // knows there is nothing to queue.
    if (conServidor) e.sobre = std::make_shared<Json>(sobreDeMensaje(chatId, tempId, std::move(payload)));
    return e;
}

}  // namespace

std::optional<EnvioSinSubida> envioDeSticker(const QString& chatId, const QString& tempId, const QString& mediaUrl,
                                             const TomarRespuesta& tomarRespuesta) {
    // Checked before the reply is taken, because taking it clears it: a rejected send must not
    // cost the user the reply target.
    if (mediaUrl.isEmpty()) return std::nullopt;
    const auto reply = tomar(tomarRespuesta);
    Json m = optimista(tempId, QString(), "sticker", std::nullopt);
    // No user id or time is passed, so this message has neither "senderId" nor "createdAtMs"; it
    // is pending in every case.
    cerrar(m, "mediaUrl", enUtf8(mediaUrl), std::nullopt, true, reply);
    Json payload = {{"type", "sticker"}, {"mediaUrl", enUtf8(mediaUrl)}};
    conRespuesta(payload, reply);
    return armar(std::move(m), QStringLiteral("[Sticker]"), chatId, tempId, std::move(payload), true);
}

std::optional<EnvioSinSubida> envioDeEvento(const QString& chatId, const QString& tempId, const Evento& evento,
                                            const TomarRespuesta& tomarRespuesta,
                                            const std::optional<QString>& miUserId, int64_t ahoraMs, bool conServidor) {
    if (!evento.valido()) return std::nullopt;
    const auto reply = tomar(tomarRespuesta);
    const QString texto = textoDeEvento(evento);
    Json m = optimista(tempId, texto, "event", miUserId);
    // The message keeps the event's `toMap` form while the envelope gets its `aPayload` form; a
    // new field may have to be added to both.
    cerrar(m, "event", evento.toMap(), ahoraMs, conServidor, reply);
    Json payload = {{"type", "event"}, {"text", enUtf8(texto)}, {"event", evento.aPayload()}};
    conRespuesta(payload, reply);
    // A title of "  Cena " gives the preview "📅 Evento: Cena"; a blank one gives just "📅 Evento".
    const QString titulo = evento.title.trimmed();
    const QString vista =
        titulo.isEmpty() ? QStringLiteral("📅 Evento") : QString(QStringLiteral("📅 Evento: ") + titulo);
    return armar(std::move(m), vista, chatId, tempId, std::move(payload), conServidor);
}

std::optional<EnvioSinSubida> envioDeEncuesta(const QString& chatId, const QString& tempId,
                                              const NuevaEncuesta& encuesta, const std::optional<QString>& miUserId,
                                              int64_t ahoraMs, bool conServidor) {
    if (!encuesta.valida()) return std::nullopt;
    Json m = optimista(tempId, encuesta.question(), "poll", miUserId);
    // The message holds the poll in its local form, not the payload that is sent. The function
    // takes no reply callback, hence the empty reply.
    cerrar(m, "poll", encuesta.comoEncuestaLocal().toMap(), ahoraMs, conServidor, std::nullopt);
    Json payload = {{"type", "poll"}, {"text", enUtf8(encuesta.question())}, {"poll", encuesta.aPayload()}};
    return armar(std::move(m), QStringLiteral("📊 Encuesta: ") + encuesta.question(), chatId, tempId, std::move(payload),
                 conServidor);
}

std::optional<EnvioSinSubida> envioDeUbicacion(const QString& chatId, const QString& tempId, const Ubicacion& ubicacion,
                                               const TomarRespuesta& tomarRespuesta,
                                               const std::optional<QString>& miUserId, int64_t ahoraMs,
                                               bool conServidor) {
    if (!ubicacion.valida()) return std::nullopt;
    const auto reply = tomar(tomarRespuesta);
    const QString texto = textoDeUbicacion(ubicacion);
    Json m = optimista(tempId, texto, "location", miUserId);
    // Unlike events and polls, the location has the same form in the message and in the envelope.
    cerrar(m, "location", ubicacion.aPayload(), ahoraMs, conServidor, reply);
    Json payload = {{"type", "location"}, {"text", enUtf8(texto)}, {"location", ubicacion.aPayload()}};
    conRespuesta(payload, reply);
    // A missing address and a blank one are treated alike: the preview is then "📍 Ubicación" with
    // no colon.
    const QString direccion = ubicacion.address ? ubicacion.address->trimmed() : QString();
    const QString vista =
        direccion.isEmpty() ? QStringLiteral("📍 Ubicación") : QString(QStringLiteral("📍 Ubicación: ") + direccion);
    return armar(std::move(m), vista, chatId, tempId, std::move(payload), conServidor);
}

std::optional<EnvioSinSubida> envioDeContacto(const QString& chatId, const QString& tempId, const Json& entrada,
                                              const TomarRespuesta& tomarRespuesta,
                                              const std::optional<QString>& miUserId, int64_t ahoraMs,
                                              bool conServidor) {
    const QString id = textoRecortado(entrada, "id");
    const QString nombre = textoRecortado(entrada, "name");
    // The envelope names the contact by id alone, so a server send cannot do without it; in demo
    // mode a name is enough.
    if (nombre.isEmpty() || (conServidor && id.isEmpty())) return std::nullopt;
    ContactoCompartido tarjeta;
    tarjeta.userId = id;
    tarjeta.name = nombre;
    tarjeta.username = opcional(textoRecortado(entrada, "username"));
    tarjeta.avatarUrl = opcional(textoRecortado(entrada, "avatarUrl"));
    tarjeta.phone = opcional(textoRecortado(entrada, "phone"));
    tarjeta.available = true;
    // The test for an empty id keeps a demo contact without one from matching an empty user id.
    tarjeta.isMe = !id.isEmpty() && miUserId && id == *miUserId;

    const auto reply = tomar(tomarRespuesta);
    const QString texto = textoDeContacto(nombre);
    Json m = optimista(tempId, texto, "contact", miUserId);
    cerrar(m, "contact", tarjeta.toMap(), ahoraMs, conServidor, reply);
    // Only the id is sent; name, username, avatar and phone stay in the local card.
    Json payload = {{"type", "contact"}, {"text", enUtf8(texto)}, {"contact", Json{{"userId", enUtf8(id)}}}};
    conRespuesta(payload, reply);
    return armar(std::move(m), QStringLiteral("👤 Contacto: ") + nombre, chatId, tempId, std::move(payload),
                 conServidor);
}

}  // namespace tolvan
