/*
 * Keeps the reply target in a single slot that tomar() empties into a reduced snapshot and
 * devolver() refills while it is still free.
 */
#include "features/workspace/presentation/controllers/send/objetivo_de_respuesta.h"

#include "features/workspace/presentation/controllers/send/mensajes_propios.h"

#include <nlohmann/json.hpp>

#include <utility>

namespace tolvan {

void ObjetivoDeRespuesta::poner(const Json& message) { objetivo_ = std::make_shared<const Json>(message); }

std::optional<Json> ObjetivoDeRespuesta::tomar() {
    std::optional<Json> objetivo;
    // A copy, because tomarRespuesta clears the optional it is given.
    if (objetivo_) objetivo = *objetivo_;
    objetivo_.reset();
    return tomarRespuesta(objetivo);
}

bool ObjetivoDeRespuesta::devolver(std::optional<Json> snapshot) {
    if (!snapshot || objetivo_) return false;
    objetivo_ = std::make_shared<const Json>(std::move(*snapshot));
    return true;
}

}  // namespace tolvan
