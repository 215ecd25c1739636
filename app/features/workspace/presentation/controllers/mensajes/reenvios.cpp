/*
 * Forwards messages to other chats as new messages of the user. The content is first rebuilt from
 * the original, then checked for something worth sending, and finally handed to the owner in two
 * forms under one temporary id: a pending copy for the chat and an envelope for the server. Cards
 * such as polls and events are recreated from their record, without votes or answers; what cannot
 * be recreated goes as plain text or media. Forwarding the selection repeats this for every chosen
 * chat and then clears it.
 */
#include "features/workspace/presentation/controllers/mensajes/reenvios.h"

#include "core/lectura_de_mapas.h"
#include "features/workspace/domain/models/contacto_compartido.h"
#include "features/workspace/domain/models/encuesta.h"
#include "features/workspace/domain/models/evento.h"
#include "features/workspace/domain/models/nueva_encuesta.h"
#include "features/workspace/domain/models/tipo_de_mensaje.h"
#include "features/workspace/domain/models/ubicacion.h"
#include "features/workspace/domain/models/vista_previa.h"
#include "features/workspace/presentation/controllers/send/marcas_de_fallo.h"
#include "features/workspace/presentation/controllers/send/reenvio.h"

#include <nlohmann/json.hpp>

namespace tolvan {

namespace {

std::string utf8(const QString& s) { return s.toStdString(); }

// Nothing for a missing record, one that fromMap rejects by throwing, or an empty question;
// forwardContent then falls back to text or media.
std::optional<Json> encuestaNueva(const Json& mensaje) {
    const Json* poll = campo(mensaje, "poll");
    if (!poll || !poll->is_object()) return std::nullopt;
    Encuesta vieja;
    try {
        vieja = Encuesta::fromMap(*poll);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    QStringList opciones;
    for (const auto& opcion : vieja.options) opciones << opcion.text;
    // Same question, options and flags; no votes, no closing time, open.
    const NuevaEncuesta nueva(vieja.question, opciones, vieja.multiple, vieja.hideVoters);
    if (nueva.question().isEmpty()) return std::nullopt;
    // The poll is kept in its local form, which the pending copy needs; payloadDelSobre later
    // converts it for the server.
    return Json{{"text", utf8(nueva.question())}, {"type", "poll"}, {"poll", nueva.comoEncuestaLocal().toMap()}};
}

std::optional<Json> eventoNuevo(const Json& mensaje) {
    const auto evento = Evento::deMensaje(mensaje);
    if (!evento) return std::nullopt;
    // Re-read from its payload: no answers, no cancellation.
    const Json payload = evento->aPayload();
    const auto limpio = Evento::fromMap(payload);
    if (!limpio) return std::nullopt;
    return Json{{"text", utf8(textoDeEvento(*limpio))}, {"type", "event"}, {"event", payload}};
}

std::optional<Json> ubicacionNueva(const Json& mensaje) {
    const auto ubicacion = Ubicacion::deMensaje(mensaje);
    if (!ubicacion) return std::nullopt;
    return Json{
        {"text", utf8(textoDeUbicacion(*ubicacion))}, {"type", "location"}, {"location", ubicacion->aPayload()}};
}

std::optional<Json> contactoNuevo(const Json& mensaje) {
    const Json* contacto = campo(mensaje, "contact");
    if (!contacto || !contacto->is_object()) return std::nullopt;
    const ContactoCompartido tarjeta = ContactoCompartido::fromMap(*contacto);
    return Json{{"text", utf8(textoDeContacto(tarjeta.name))}, {"type", "contact"}, {"contact", tarjeta.toMap()}};
}

// A poll's preview is its question, which a forwarded poll carries as its text; a sticker's
// and another card's, the label of the kind; anything else, its text.
QString vistaPreviaDe(const Json& payload) {
    const DescriptorDeTipo* tipo = descriptorDeWire(textoDe(payload, "type"));
    const QString texto = textoDe(payload, "text").value_or(QString());
    if (!tipo) return texto;
    if (tipo->tipo == MessageType::poll) return vistaPreviaDeEncuesta(texto);
    if (tipo->forma == DescriptorDeTipo::Forma::sticker || tipo->seReenviaComoNuevo) return etiquetaDeMensaje(payload);
    return texto;
}

// A card rebuilt as a new one, from its record; nothing when the record is unreadable.
std::optional<Json> tarjetaNueva(MessageType tipo, const Json& mensaje) {
    switch (tipo) {
        case MessageType::poll:
            return encuestaNueva(mensaje);
        case MessageType::event:
            return eventoNuevo(mensaje);
        case MessageType::location:
            return ubicacionNueva(mensaje);
        case MessageType::contact:
            return contactoNuevo(mensaje);
        // A kind marked to be forwarded as new but without a case here takes the plain path of
        // forwardContent.
        default:
            return std::nullopt;
    }
}

// The envelope's payload: the copy's, flagged; a poll goes in the form a new poll is sent in
// (question, option texts and flags), which is the one the server takes.
Json payloadDelSobre(const Json& payload) {
    // Works on a copy, because the caller's payload keeps the local poll form.
    Json p = payload;
    p["forwarded"] = true;
    if (textoDe(p, "type") == QStringLiteral("poll")) {
        const Encuesta local = Encuesta::fromMap(p["poll"]);
        QStringList opciones;
        for (const auto& opcion : local.options) opciones << opcion.text;
        p["poll"] = NuevaEncuesta(local.question, opciones, local.multiple, local.hideVoters).aPayload();
    }
    return p;
}

}  // namespace

// Builds the content from nothing and copies only chosen keys, so the original's id, sender and
// status do not travel. A card that cannot be rebuilt continues below like any other message.
Json Reenvios::forwardContent(const Json& mensaje) {
    const QString tipo = textoDe(mensaje, "type").value_or(QString());
    const DescriptorDeTipo* descriptor = descriptorDeWire(std::optional<QString>(tipo));
    if (descriptor && descriptor->seReenviaComoNuevo)
        if (std::optional<Json> nueva = tarjetaNueva(descriptor->tipo, mensaje)) return *nueva;

    const QString media = textoDe(mensaje, "mediaUrl").value_or(QString());
    const bool conMedia = !media.isEmpty();
    // With media the original type stays, or "file" when it has none; without media the type is
    // "user", whatever the original was.
    Json payload = {{"text", utf8(textoDe(mensaje, "text").value_or(QString()))},
                    {"type", conMedia ? utf8(tipo.isEmpty() ? QStringLiteral("file") : tipo) : std::string("user")}};
    if (conMedia) payload["mediaUrl"] = utf8(media);
    // Null values are left out instead of being copied. Size and duration are taken even without
    // media, width and height only with it.
    for (const char* clave : {"size", "duration"})
        if (const Json* v = campo(mensaje, clave); v && !v->is_null()) payload[clave] = *v;
    if (conMedia)
        for (const char* clave : {"width", "height"})
            if (const Json* v = campo(mensaje, clave); v && !v->is_null()) payload[clave] = *v;
    return payload;
}

// Needs both maps: the deletion mark and the attachment kind are read from the original, since
// without media the payload's type has already become "user". Text of spaces alone counts as
// empty.
bool Reenvios::hayQueReenviar(const Json& mensaje, const Json& payload) {
    if (esVerdadero(mensaje, "deleted")) return false;
    const bool conMedia = !textoDe(payload, "mediaUrl").value_or(QString()).isEmpty();
    // A photo or file that only this device holds would leave as its caption alone.
    if (esTipoAdjunto(mensaje) && !conMedia) return false;
    return conMedia || !textoDe(payload, "text").value_or(QString()).trimmed().isEmpty();
}

// Returns 1 when the message was handed over and 0 when it was skipped, so that callers can add
// the results up. Without a server for changes nothing is built.
int Reenvios::forwardMessageTo(const QString& chatId, const Json& mensaje) {
    if (!contexto_.servidorParaCambios()) return 0;
    const Json payload = forwardContent(mensaje);
    if (!hayQueReenviar(mensaje, payload)) return 0;
    // The same temporary id goes into the copy, the envelope and the call to the owner, which ties
    // the three together.
    const QString tempId = a_.nuevoIdTemporal();

    // The copy starts from the unflagged payload, so it needs its own "forwarded" mark; the
    // envelope gets its mark in payloadDelSobre.
    Json copia = payload;
    copia["id"] = utf8(tempId);
    copia["sender"] = "Tú";
    copia["time"] = "Ahora";
    copia["isMe"] = true;
    copia["status"] = "pending";
    copia["forwarded"] = true;
    a_.mandar(chatId, tempId, copia, vistaPreviaDe(payload), sobreDeMensaje(chatId, tempId, payloadDelSobre(payload)));
    contexto_.notificar();
    return 1;
}

// Returns the highest number of messages sent to a single chat, not the sum: three messages to two
// chats give 3. Skipped messages do not count, and with no chats the result is 0.
int Reenvios::forwardSelectedToMany(const QStringList& chatIds) {
    // The list is taken once, before any sending, so every chat gets the same messages in the same
    // order.
    const JsonList elegidos = a_.seleccionadosEnOrden();
    int enviados = 0;
    for (const QString& chatId : chatIds) {
        int aEste = 0;
        for (const Json& mensaje : elegidos) aEste += forwardMessageTo(chatId, mensaje);
        enviados = std::max(enviados, aEste);
    }
    // Cleared only after the last chat, and also when nothing could be sent.
    a_.limpiarSeleccion();
    return enviados;
}

}  // namespace tolvan
