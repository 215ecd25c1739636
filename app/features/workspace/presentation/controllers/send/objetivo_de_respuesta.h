#pragma once

// The message the composer answers: set and cleared by the user, taken (and so cleared) by
// every send, and given back by a send that could not leave.

#include "core/json.h"

#include <memory>
#include <optional>

namespace tolvan {

class ObjetivoDeRespuesta {
public:
    // The target as it was set, or nullptr.
    const Json* objetivo() const { return objetivo_.get(); }
    void poner(const Json& message);
    void quitar() { objetivo_.reset(); }
    // Clears the target and gives its snapshot for the send (tomarRespuesta).
    std::optional<Json> tomar();
    // Puts a taken snapshot back; false, and nothing changes, when there is none or another
    // target was set meanwhile.
    bool devolver(std::optional<Json> snapshot);

private:
    std::shared_ptr<const Json> objetivo_;
};

}  // namespace tolvan
