/*
 * Rebuilds what is needed to send a message again from its stored map, and takes an unsent message
 * out of its chat. Texts, stickers, polls, events, locations and contacts become a "message.send"
 * envelope at once; a message with a file becomes an EnvioDeAdjunto, whose envelope is built when
 * the media URL is known. Both put the message's own id in clientTempId, so that the retry stays
 * tied to the bubble already shown. A map that lacks what its type needs gives no value instead of
 * a half-filled envelope.
 */
#include "features/workspace/presentation/controllers/send/reenvio.h"

#include "core/lectura_de_mapas.h"
#include "core/log.h"
#include "features/workspace/domain/models/contacto_compartido.h"
#include "features/workspace/domain/models/encuesta.h"
#include "features/workspace/domain/models/evento.h"
#include "features/workspace/domain/models/fallo_de_envio.h"
#include "features/workspace/domain/models/nueva_encuesta.h"
#include "features/workspace/domain/models/ubicacion.h"
#include "features/workspace/domain/models/vista_previa.h"
#include "features/workspace/presentation/controllers/send/marcas_de_fallo.h"

#include <nlohmann/json.hpp>

#include <QRegularExpression>

#include <cmath>
#include <exception>

namespace tolvan {
namespace {

// The pointer leads into m itself, so it is valid only while m lives and is not changed. A missing
// key and a value that is not an object both give null.
const Json* mapa(const Json& m, const char* key) {
    if (!m.is_object()) return nullptr;
    const auto it = m.find(key);
    return it != m.end() && it->is_object() ? &*it : nullptr;
}

// Also takes numbers stored as floating point, rounded to the nearest: 1500.6 gives 1501. NaN and
// infinities are refused before llround, which has no meaningful result for them; numbers written
// as text give none.
std::optional<int64_t> entero(const Json& m, const char* key) {
    if (!m.is_object()) return std::nullopt;
    const auto it = m.find(key);
    if (it == m.end()) return std::nullopt;
    if (it->is_number_integer()) return it->get<int64_t>();
    if (it->is_number_float() && std::isfinite(it->get<double>())) return std::llround(it->get<double>());
    return std::nullopt;
}

void conRespuesta(Json& payload, const Json& message) {
    if (const auto id = replyToIdDe(message)) payload["replyToId"] = id->toStdString();
}

std::string utf8(const QString& s) { return s.toStdString(); }

// Gives an upload that is already finished. It is a function and not a coroutine lambda because
// its parameter is copied into the coroutine, whereas captures would be lost with the lambda.
QCoro::Task<QString> yaSubido(QString url) { co_return url; }

}  // namespace

Json sobreDeMensaje(const QString& chatId, const QString& tempId, Json payload) {
    return Json{{"type", "message.send"},
                {"chatId", utf8(chatId)},
                {"clientTempId", utf8(tempId)},
                {"payload", std::move(payload)}};
}

Json sobreDeTexto(const QString& chatId, const QString& tempId, const QString& text,
                  const std::optional<QString>& replyToId, const QStringList& mentions) {
    Json payload = {{"text", utf8(text)}, {"type", "user"}};
    // The reply and the mentions are left out when absent, so the envelope carries no empty or
    // null keys.
    if (replyToId) payload["replyToId"] = utf8(*replyToId);
    if (!mentions.isEmpty()) {
        Json lista = Json::array();
        for (const QString& m : mentions) lista.push_back(utf8(m));
        payload["mentions"] = std::move(lista);
    }
    return sobreDeMensaje(chatId, tempId, std::move(payload));
}

std::optional<QString> replyToIdDe(const Json& message) {
    const Json* reply = mapa(message, "replyTo");
    if (!reply) return std::nullopt;
    const auto id = textoDe(*reply, "id");
    // An empty id counts as no reply, so that it does not travel as a replyToId.
    if (!id || id->isEmpty()) return std::nullopt;
    return id;
}

// Retrying is the default for a failed message: it is offered when there is no code, when desde()
// gives none for it, and when the code is retryable. Only a recognised code that is not retryable
// leads to the explanation.
AccionDeFallo accionParaFallido(const Json& message) {
    if (textoDe(message, "status") != QStringLiteral("failed")) return AccionDeFallo::nada;
    const auto codigoTexto = textoDe(message, "falloCodigo");
    // Holds the bytes that the string_view below points into, so it has to outlive the call to
    // desde().
    std::optional<std::string> utf;
    if (codigoTexto) utf = codigoTexto->toStdString();
    const auto codigo = CodigoDeFallo::desde(utf ? std::optional<std::string_view>(*utf) : std::nullopt);
    return !codigo || codigo->reintentable() ? AccionDeFallo::reintentar : AccionDeFallo::explicar;
}

std::optional<QString> fraseDeFalloDeMensaje(const Json& messages, const QString& id) {
    if (!messages.is_array()) return std::nullopt;
    const std::string buscado = utf8(id);
    for (const Json& m : messages) {
        const auto it = m.is_object() ? m.find("id") : m.end();
        if (!m.is_object() || it == m.end() || !it->is_string() || it->get<std::string>() != buscado) continue;
        // The first message with the id decides: when it is not failed the result is none and the
        // search does not go on.
        return fraseSiFallido(m);
    }
    return std::nullopt;
}

std::optional<QString> fraseSiFallido(const Json& message) {
    if (textoDe(message, "status") != QStringLiteral("failed")) return std::nullopt;
    return fraseDeFalloDe(message);
}

// Builds the envelope by type, reading a missing type as "user". The types not handled below, such
// as "audio", give no value, as does a message without an id.
std::optional<Json> sobreDeReenvio(const QString& chatId, const Json& message) {
    const auto id = textoDe(message, "id");
    if (!id) return std::nullopt;
    const QString tipo = textoDe(message, "type").value_or(QStringLiteral("user"));
    const QString propio = textoDe(message, "text").value_or(QString());

    if (tipo == u"user") {
        Json payload = {{"text", utf8(propio)}, {"type", "user"}};
        conRespuesta(payload, message);
        // Keep the mentions: a retried text must notify the same people.
        const auto menciones = message.find("mentions");
        if (menciones != message.end() && menciones->is_array() && !menciones->empty())
            payload["mentions"] = *menciones;
        return sobreDeMensaje(chatId, *id, std::move(payload));
    }
    if (tipo == u"sticker") {
        const auto url = textoDe(message, "mediaUrl");
        // A sticker travels by its URL alone, so without one there is nothing to send.
        if (!url || url->isEmpty()) return std::nullopt;
        Json payload = {{"type", "sticker"}, {"mediaUrl", utf8(*url)}};
        conRespuesta(payload, message);
        return sobreDeMensaje(chatId, *id, std::move(payload));
    }
    if (tipo == u"poll") {
        const Json* poll = mapa(message, "poll");
        if (!poll) return std::nullopt;
        try {
            // The shown poll is turned back into a new one, and that one's payload is sent instead
            // of the stored map. Reading it can throw, which gives up the retry with a log line.
            const NuevaEncuesta nueva = NuevaEncuesta::desde(Encuesta::fromMap(*poll));
            return sobreDeMensaje(chatId, *id,
                                  Json{{"type", "poll"}, {"text", utf8(nueva.question())}, {"poll", nueva.aPayload()}});
        } catch (const std::exception& e) {
            logLine("encuesta", QStringLiteral("no se pudo releer la encuesta: ") + QString::fromUtf8(e.what()));
            return std::nullopt;
        }
    }
    if (tipo == u"event") {
        const Json* event = mapa(message, "event");
        if (!event) return std::nullopt;
        // An event that cannot be read is still sent, with the stored map as it is and the
        // message's own text; a readable one gets both rebuilt from the model.
        std::optional<Evento> evento;
        try {
            evento = Evento::fromMap(*event);
        } catch (const std::exception&) {}
        Json payload = {{"type", "event"},
                        {"text", utf8(evento ? textoDeEvento(*evento) : propio)},
                        {"event", evento ? evento->aPayload() : *event}};
        conRespuesta(payload, message);
        return sobreDeMensaje(chatId, *id, std::move(payload));
    }
    if (tipo == u"location") {
        const Json* location = mapa(message, "location");
        if (!location) return std::nullopt;
        std::optional<Ubicacion> ubicacion;
        try {
            ubicacion = Ubicacion::fromMap(*location);
        } catch (const std::exception&) {}
        // Unlike an event, a location has no fallback: both its text and its payload come from the
        // parsed model.
        if (!ubicacion) return std::nullopt;
        Json payload = {
            {"type", "location"}, {"text", utf8(textoDeUbicacion(*ubicacion))}, {"location", ubicacion->aPayload()}};
        conRespuesta(payload, message);
        return sobreDeMensaje(chatId, *id, std::move(payload));
    }
    if (tipo == u"contact") {
        const Json* contact = mapa(message, "contact");
        if (!contact) return std::nullopt;
        const ContactoCompartido tarjeta = ContactoCompartido::fromMap(*contact);
        // Of the stored card only the userId is sent in "contact"; the name serves to compose the
        // text.
        Json soloId = Json::object();
        if (const auto it = contact->find("userId"); it != contact->end()) soloId["userId"] = *it;
        Json payload = {
            {"type", "contact"}, {"text", utf8(textoDeContacto(tarjeta.name))}, {"contact", std::move(soloId)}};
        conRespuesta(payload, message);
        return sobreDeMensaje(chatId, *id, std::move(payload));
    }
    return std::nullopt;
}

// Gives the time of the nearest usable message before index, walking backwards and leaving out the
// one at index. An index past the end is cut to the size: with 3 messages, index 5 starts at
// position 2. Index 0 gives none.
std::optional<int64_t> puntoDeVerificacion(const Json& messages, int index) {
    if (!messages.is_array()) return std::nullopt;
    for (int i = std::min<int>(index, static_cast<int>(messages.size())) - 1; i >= 0; --i)
        if (const auto t = tiempoDeVerificacion(messages[static_cast<size_t>(i)])) return t;
    return std::nullopt;
}

std::optional<int64_t> tiempoDeVerificacion(const Json& m) {
    const auto status = textoDe(m, "status");
    // Unconfirmed messages are passed over because their time can come from the temporary id and
    // not from the server.
    if (status == QStringLiteral("pending") || status == QStringLiteral("failed")) return std::nullopt;
    return entero(m, "createdAtMs");
}

// Prepares the retry of a file by one of two roads: a message that already has a mediaUrl skips
// the upload, and any other needs its localPath, the two file functions and a known size. It gives
// null when the chosen road cannot be followed.
std::shared_ptr<EnvioDeAdjunto> envioDesdeElMensaje(const QString& chatId, const Json& message,
                                                    const FuentesDeArchivo& fuentes) {
    const auto id = textoDe(message, "id");
    const auto tipo = textoDe(message, "type");
    if (!id || !tipo) return nullptr;

    auto envio = std::make_shared<EnvioDeAdjunto>();
    envio->id = *id;
    envio->chatId = chatId;
    // The envelope is built after the upload, when the message in the chat may have changed or
    // gone, so the lambda keeps its own copy.
    const Json copia = message;
    envio->armarSobre = [chatId, id = *id, tipo = *tipo, copia](const QString& mediaUrl) {
        Json payload = {
            {"text",
             copia.is_object() && copia.contains("text") && copia["text"].is_string() ? copia["text"] : Json("")},
            {"type", utf8(tipo)},
            {"mediaUrl", utf8(mediaUrl)}};
        // Only the keys present are copied, so an image without a duration does not send a null
        // one.
        for (const char* key : {"duration", "size", "width", "height"})
            if (copia.contains(key)) payload[key] = copia[key];
        conRespuesta(payload, copia);
        return sobreDeMensaje(chatId, id, std::move(payload));
    };

    if (const auto url = textoDe(message, "mediaUrl"); url && !url->isEmpty()) {
        envio->mediaUrl = *url;
        const QString ya = *url;
        // The upload step is kept and answers at once with the known URL, so whoever runs the send
        // needs no special case.
        envio->subir = [ya](EnvioDeAdjunto::AlAvanzar, std::shared_ptr<CorteDeSubida>) { return yaSubido(ya); };
        return envio;
    }
    const auto ruta = textoDe(message, "localPath");
    if (!ruta || !fuentes.pesoDelArchivo || !fuentes.subirArchivo) return nullptr;
    const auto peso = fuentes.pesoDelArchivo(*ruta);
    if (!peso) return nullptr;
    envio->tamanio = peso;
    // Both separators are cut, whatever the platform: "/tmp/foto.jpg" and "C:\fotos\foto.jpg" both
    // give "foto.jpg".
    const QString nombre = ruta->split(QRegularExpression(QStringLiteral("[/\\\\]"))).last();
    const auto desde = entero(message, "recorteDesdeMs");
    const auto hasta = entero(message, "recorteHastaMs");
    // The function is copied out of fuentes because subir runs later, when that reference may no
    // longer be valid.
    const auto subirArchivo = fuentes.subirArchivo;
    const QString path = *ruta;
    envio->subir = [subirArchivo, path, nombre, desde, hasta](EnvioDeAdjunto::AlAvanzar alAvanzar,
                                                              std::shared_ptr<CorteDeSubida> corte) {
        return subirArchivo(path, nombre, std::move(alAvanzar), std::move(corte), desde, hasta);
    };
    return envio;
}

QuitaDeNoEnviado quitarNoEnviado(Json& chat, const QString& id) {
    QuitaDeNoEnviado r;
    if (!chat.is_object()) return r;
    const auto lista = chat.find("messages");
    if (lista == chat.end() || !lista->is_array()) return r;
    size_t i = 0;
    for (; i < lista->size(); ++i) {
        const Json& m = (*lista)[i];
        if (m.is_object() && textoDe(m, "id") == id) break;
    }
    // The bounds test comes first, as it protects the access after it. A message that was
    // confirmed in the meantime is no longer unsent and stays, with r reporting no removal.
    if (i == lista->size() || !esNoEnviado((*lista)[i])) return r;
    // Worked out before the erase, which changes the size: in a list of 4, only i = 3 gives 3 + 1
    // == 4.
    const bool eraUltimo = i + 1 == lista->size();
    lista->erase(lista->begin() + static_cast<std::ptrdiff_t>(i));
    r.quitado = true;
    // The chat's preview shows its last message, so removing an earlier one leaves it as it was.
    if (!eraUltimo) return r;
    return vistaPreviaSinElUltimo(chat, lista->empty() ? nullptr : &lista->back());
}

// Makes nuevo the message shown in the chat list; null means that the chat was left empty. The
// result tells the caller what changed, so that it can store the preview and sort the list again.
QuitaDeNoEnviado vistaPreviaSinElUltimo(Json& chat, const Json* nuevo) {
    QuitaDeNoEnviado r;
    r.quitado = true;
    r.vistaPreviaCambiada = true;
    // An empty chat loses its preview text but keeps lastMessageAtMs, and with it its place in the
    // list.
    if (!nuevo) {
        chat["lastMessage"] = "";
        chat["lastMessageTime"] = "";
        return r;
    }
    chat["lastMessage"] = utf8(etiquetaDeMensaje(*nuevo));
    chat["lastMessageTime"] = utf8(textoDe(*nuevo, "time").value_or(QString()));
    // Without a readable time the old lastMessageAtMs stays, so there is no reason to sort again.
    if (const auto t = entero(*nuevo, "createdAtMs")) {
        chat["lastMessageAtMs"] = *t;
        r.reordenar = true;
    }
    return r;
}

}  // namespace tolvan
