#pragma once

// The texts a failed operation of My board's columns gives back.

#include "core/net/api_exception.h"

#include <QString>

#include <optional>

namespace tolvan {

// Said when there is no repository (the demo) or the controller is gone.
inline constexpr const char* kSeccionNoDisponible = "No disponible";

// The server's message for a refusal below 500, else the operation's own text.
inline QString textoDeFalloDeSeccion(const std::optional<ApiException>& fallo, const QString& propio) {
    if (fallo && fallo->statusCode && *fallo->statusCode < 500) return fallo->message;
    return propio;
}

}  // namespace tolvan
