/*
 * Decodes a frame's text into an event and gives access to its payload. The type and ids are
 * copied out once, while the payload is looked up in the shared frame at each call. A wrong type
 * field rejects the frame, but a wrong id only marks the envelope as incomplete, so the caller can
 * still act on the type.
 */
#include "features/workspace/data/live/evento_en_vivo.h"

#include "core/lectura_de_mapas.h"

#include <nlohmann/json.hpp>

namespace tolvan {

namespace {

// The text at that key: nothing when absent; false when present but not a text.
bool leerTexto(const Json& sobre, const char* clave, std::optional<QString>& destino) {
    const Json* valor = campo(sobre, clave);
    if (!valor) return true;
    if (!valor->is_string()) return false;
    destino = QString::fromStdString(valor->get_ref<const std::string&>());
    return true;
}

}  // namespace

std::optional<EventoEnVivo> EventoEnVivo::decodificar(std::string_view texto) {
    auto decodificado = tryParseJson(texto);
    if (!decodificado || !decodificado->is_object()) return std::nullopt;
    EventoEnVivo evento;
    const Json& sobre = *decodificado;
    if (const Json* tipo = campo(sobre, "type")) {
        if (!tipo->is_string()) return std::nullopt;
        evento.tipo_ = tipo->get<std::string>();
    }
    // Stops at the first bad field: if chatId is not a text, clientTempId is left unread and stays
    // empty.
    evento.envolturaCompleta_ =
        leerTexto(sobre, "chatId", evento.chatId_) && leerTexto(sobre, "clientTempId", evento.clientTempId_);
    // Must stay last, since sobre refers to the value that is moved from here.
    evento.sobre_ = std::make_shared<const Json>(std::move(*decodificado));
    return evento;
}

const Json& EventoEnVivo::payload() const {
    // Gives the returned reference something lasting to point at when there is no payload.
    // Otherwise it points into the shared frame and is valid while an event holding that frame
    // exists.
    static const Json kNulo;
    if (!sobre_) return kNulo;
    const Json* p = campo(*sobre_, "payload");
    return p ? *p : kNulo;
}

bool EventoEnVivo::payloadEsObjeto() const { return payload().is_object(); }

}  // namespace tolvan
