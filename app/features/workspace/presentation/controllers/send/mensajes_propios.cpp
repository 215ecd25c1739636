/*
 * Builds the maps for the user's own messages: the optimistic text or voice note shown at once,
 * the copy of a text for the store, and the upload job of a recorded note. tomarRespuesta supplies
 * the quoted message that the builders embed as replyTo. The same temporary id goes into the shown
 * message and its envelope, which ties the two together.
 */
#include "features/workspace/presentation/controllers/send/mensajes_propios.h"

#include "features/workspace/presentation/controllers/send/reenvio.h"

#include <nlohmann/json.hpp>

#include <utility>

namespace tolvan {
namespace {

std::string aUtf8(const QString& s) { return s.toStdString(); }

}  // namespace

std::optional<Json> tomarRespuesta(std::optional<Json>& respondiendoA) {
    // The reply target is consumed even when it proves unusable, so it cannot stick to the next
    // message.
    const std::optional<Json> objetivo = std::exchange(respondiendoA, std::nullopt);
    if (!objetivo || !objetivo->is_object()) return std::nullopt;
    const auto id = objetivo->find("id");
    if (id == objetivo->end() || !id->is_string()) return std::nullopt;
    Json copia = {{"id", *id}};
    for (const char* key : {"sender", "text"})
        if (const auto it = objetivo->find(key); it != objetivo->end()) copia[key] = *it;
    const auto type = objetivo->find("type");
    // A missing or null type becomes "user", so the quote has a type in each case.
    copia["type"] = type != objetivo->end() && !type->is_null() ? *type : Json("user");
    if (const auto it = objetivo->find("mediaUrl"); it != objetivo->end() && !it->is_null()) copia["mediaUrl"] = *it;
    return copia;
}

Json mensajeDeTexto(const QString& tempId, const QString& text, bool conServidor, const QStringList& mentions,
                    const std::optional<Json>& replyTo) {
    Json m = {{"id", aUtf8(tempId)}, {"sender", "Tú"},  {"text", aUtf8(text)},
              {"type", "user"},      {"time", "Ahora"}, {"isMe", true}};
    // Without a server there is no confirmation to wait for, so the message carries no status.
    if (conServidor) m["status"] = "pending";
    if (!mentions.isEmpty()) {
        Json lista = Json::array();
        for (const QString& id : mentions) lista.push_back(aUtf8(id));
        m["mentions"] = std::move(lista);
    }
    if (replyTo) m["replyTo"] = *replyTo;
    return m;
}

Json copiaGuardadaDeTexto(const Json& message, int64_t ahoraMs) {
    Json copia = message;
    bool ok = false;
    // A text's id is its epoch millisecond, so "1700000000000" becomes the creation time as it
    // stands. An id such as "1700000000000-3" does not parse as a number, and the current time is
    // used instead.
    const auto id = message.is_object() && message.contains("id") && message["id"].is_string()
                        ? QString::fromStdString(message["id"].get<std::string>()).toLongLong(&ok)
                        : 0;
    copia["createdAtMs"] = ok ? id : ahoraMs;
    return copia;
}

Json mensajeDeNotaGrabada(const QString& tempId, int segundos, const QString& ruta,
                          const std::optional<Json>& replyTo) {
    // Progress starts as 0.0 rather than 0, which makes it a floating-point JSON value from the
    // beginning.
    Json m = {{"id", aUtf8(tempId)},  {"sender", "Tú"},          {"text", "Nota de voz"}, {"type", "audio"},
              {"duration", segundos}, {"uploadProgress", 0.0},   {"time", "Ahora"},       {"isMe", true},
              {"status", "pending"},  {"localPath", aUtf8(ruta)}};
    if (replyTo) m["replyTo"] = *replyTo;
    return m;
}

std::shared_ptr<EnvioDeAdjunto> envioDeNotaGrabada(const QString& chatId, const QString& tempId, int segundos,
                                                   const QString& ruta, const QString& extension,
                                                   const std::optional<QString>& replyToId, SubirArchivo subir) {
    auto envio = std::make_shared<EnvioDeAdjunto>();
    envio->id = tempId;
    envio->chatId = chatId;
    const QString nombre = QStringLiteral("voz.") + extension;
    // Everything is captured by value because the upload runs after this function has returned.
    // The stored subir is called, not moved from, so the job can be run again.
    envio->subir = [subir = std::move(subir), ruta, nombre](EnvioDeAdjunto::AlAvanzar alAvanzar,
                                                            std::shared_ptr<CorteDeSubida> corte) {
        return subir(ruta, nombre, std::move(alAvanzar), std::move(corte));
    };
    // The envelope is built once the upload has given its mediaUrl. Chat, temporary id and
    // duration are fixed here, so building it again for the same URL passes the same values.
    envio->armarSobre = [chatId, tempId, segundos, replyToId](const QString& mediaUrl) {
        Json payload = {
            {"text", "Nota de voz"}, {"type", "audio"}, {"mediaUrl", aUtf8(mediaUrl)}, {"duration", segundos}};
        // The envelope carries just the id of the quoted message, while the shown message holds
        // the whole quote.
        if (replyToId) payload["replyToId"] = aUtf8(*replyToId);
        return sobreDeMensaje(chatId, tempId, std::move(payload));
    };
    return envio;
}

}  // namespace tolvan
