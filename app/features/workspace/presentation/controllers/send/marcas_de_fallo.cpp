/*
 * Writes send failures into message maps and decides how they are announced. marcarFallido,
 * marcarSinConfirmar and aplicarSinInternet change the map in place and return a flag telling the
 * caller what follows, while modoDeAnuncio reads the status fields and cause they leave behind.
 * Nothing here stores or notifies.
 */
#include "features/workspace/presentation/controllers/send/marcas_de_fallo.h"

#include "core/lectura_de_mapas.h"
#include "features/workspace/domain/models/tipo_de_mensaje.h"

#include <nlohmann/json.hpp>

namespace tolvan {
namespace {

bool estadoEs(const Json& m, const char* status) {
    const auto it = m.find("status");
    return it != m.end() && it->is_string() && it->get<std::string>() == status;
}

}  // namespace

bool esTipoAdjunto(const Json& message) {
    if (!message.is_object()) return false;
    // An unknown type gives a null descriptor and counts as not a file.
    const DescriptorDeTipo* tipo = descriptorDeWire(textoDe(message, "type"));
    return tipo && tipo->esArchivo();
}

bool esNoEnviado(const Json& message) {
    if (!message.is_object()) return false;
    const auto it = message.find("isMe");
    if (it == message.end() || !it->is_boolean() || !it->get<bool>()) return false;
    return estadoEs(message, "failed") || estadoEs(message, "pending");
}

bool marcarFallido(Json& message, std::optional<CausaDeFallo> causa, const std::optional<FalloDeEnvio>& fallo,
                   const std::optional<QString>& motivo) {
    // Read before the status is overwritten, or each failure would look like a repeat.
    const bool yaFallido = estadoEs(message, "failed");
    message["status"] = "failed";
    message.erase("uploadProgress");
    if (fallo) fallo->anotarEn(message);
    // Comes first so that an upload the user cut shows no cause, even when the caller passed one.
    if (fallo && fallo->codigo() == CodigoDeFallo::cancelado)
        borrarCausa(message);
    else if (causa)
        anotarCausa(message, *causa, motivo);
    // A new record decides the cause by itself: a cause left from an earlier failure of
    // the same message would explain the wrong thing.
    else if (fallo)
        anotarCausa(message, causaDeCodigo(fallo->codigo(), fallo->texto()), motivo);
    else
        anotarCausa(message, causaDeFalloDe(message), motivo);
    return yaFallido;
}

bool marcarSinConfirmar(Json& message) {
    // A timer that fires late leaves a message alone once it has any other status.
    if (!message.is_object() || !estadoEs(message, "pending")) return false;
    message["status"] = "failed";
    if (esTipoAdjunto(message)) FalloDeEnvio::sinConfirmar().anotarEn(message);
    anotarCausa(message, CausaDeFallo::sinServidor);
    return true;
}

RechazoDelServidor rechazoDelServidor(const Json& payload) {
    std::optional<QString> error;
    if (payload.is_object()) error = textoDe(payload, "error");
    std::optional<FalloDeEnvio> fallo;
    // For "  full  " the record's text is "full", while the reason keeps the spaces. A blank error
    // gives no record, but its cause is still classified.
    if (error && !error->trimmed().isEmpty()) fallo.emplace(CodigoDeFallo::rechazado, error->trimmed());
    return RechazoDelServidor{std::move(fallo), causaDeMotivoDelServer(error), error};
}

Json copiaNoEnviada(const Json& message, int64_t ahoraMs) {
    Json copia = message;
    if (!copia.is_object()) return copia;
    copia.erase("bytes");
    const auto it = copia.find("createdAtMs");
    if (it == copia.end() || it->is_null()) copia["createdAtMs"] = ahoraMs;
    return copia;
}

ModoDeAnuncio modoDeAnuncio(const Json& message, bool conectado) {
    if (!message.is_object()) return ModoDeAnuncio::ninguno;
    const auto codigo = textoDe(message, "falloCodigo");
    if (codigo && *codigo == u"cancelado") return ModoDeAnuncio::ninguno;
    const auto id = message.find("id");
    if (id == message.end() || id->is_null()) return ModoDeAnuncio::ninguno;
    if (causaDeFalloDe(message) != CausaDeFallo::sinServidor) return ModoDeAnuncio::ahora;
    // Both conditions matter for sinServidor: connected with "sin_confirmar" is announced now,
    // while connected with "sin_conexion", or any other code with the socket down, waits for the
    // probe.
    if (conectado && !(codigo && *codigo == u"sin_conexion")) return ModoDeAnuncio::ahora;
    return ModoDeAnuncio::trasProbarInternet;
}

bool aplicarSinInternet(Json& message) {
    // The probe takes time, and a retry may have moved the message out of "failed" meanwhile.
    if (!estadoEs(message, "failed")) return false;
    // The reason already on the message is passed back in, so changing the cause does not drop it.
    anotarCausa(message, CausaDeFallo::sinInternet, textoDe(message, "falloMotivo"));
    return true;
}

}  // namespace tolvan
