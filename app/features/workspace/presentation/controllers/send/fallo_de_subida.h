#pragma once

#include "features/workspace/domain/models/fallo_de_envio.h"

#include <cstdint>
#include <exception>
#include <optional>

namespace tolvan {

// The send failure of a failed upload: from the error, whether the user cut it, the
// largest upload the client allows, the file's size when known, and the last progress
// fraction reported (0..1).
FalloDeEnvio falloDeSubida(const std::exception_ptr& error, bool cortadoPorUsuario, int64_t limite,
                           std::optional<int64_t> tamano, double progreso);

}  // namespace tolvan
