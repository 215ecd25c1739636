/*
 * Keeps at most one message as the reply target: setting one replaces the last, taking it empties
 * the slot, and devolver restores a taken one.
 */
#include "features/workspace/presentation/controllers/send/respuesta_en_curso.h"

#include "features/workspace/presentation/controllers/send/mensajes_propios.h"

#include <nlohmann/json.hpp>

#include <utility>

namespace tolvan {

void RespuestaEnCurso::poner(const Json& message) { objetivo_ = std::make_shared<const Json>(message); }

std::optional<Json> RespuestaEnCurso::tomar() {
    std::optional<Json> objetivo;
    if (objetivo_) objetivo = *objetivo_;
    objetivo_.reset();
    return tomarRespuesta(objetivo);
}

bool RespuestaEnCurso::devolver(std::optional<Json> snapshot) {
    // A target chosen since the take wins, so the returned one is dropped.
    if (!snapshot || objetivo_) return false;
    objetivo_ = std::make_shared<const Json>(std::move(*snapshot));
    return true;
}

}  // namespace tolvan
