/*
 * Copies the four quote texts out of a message's reply map and tells whether it has reactions.
 */
#include "features/workspace/domain/models/cita_de_mensaje.h"

#include <nlohmann/json.hpp>

namespace tolvan {

std::optional<ResumenCitado> resumenCitado(const Message& m) {
    if (!m.replyTo || !m.replyTo->is_object()) return std::nullopt;
    const Json& r = *m.replyTo;
    // A number or null under a key gives an empty text, so one odd value doesn't lose the quote.
    const auto texto = [&r](const char* clave) {
        const auto it = r.find(clave);
        return it != r.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
    };
    return ResumenCitado{texto("id"), texto("sender"), texto("type"), texto("text")};
}

bool tieneReacciones(const Message& m) { return !m.reactionsList().empty(); }

}  // namespace tolvan
