#include "features/workspace/presentation/controllers/entero_de_numero.h"

#include <nlohmann/json.hpp>

namespace tolvan {

std::optional<int64_t> enteroDeNumero(const Json* v) {
    if (!v || !v->is_number()) return std::nullopt;
    if (v->is_number_float()) return static_cast<int64_t>(v->get<double>());
    return v->get<int64_t>();
}

}  // namespace tolvan
