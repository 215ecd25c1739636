/*
 * Reads whole numbers out of JSON values; the text reader hands anything that is not a string to
 * the number reader.
 */
#include "features/workspace/presentation/controllers/entero_de_numero.h"

#include <QString>
#include <nlohmann/json.hpp>

namespace tolvan {

std::optional<int64_t> enteroDeNumero(const Json* v) {
    if (!v || !v->is_number()) return std::nullopt;
    // The cast cuts toward zero: 2.9 gives 2 and -2.9 gives -2.
    if (v->is_number_float()) return static_cast<int64_t>(v->get<double>());
    return v->get<int64_t>();
}

std::optional<int64_t> enteroDeNumeroOTexto(const Json* v) {
    if (v && v->is_string()) {
        bool ok = false;
        const qint64 n = QString::fromStdString(v->get<std::string>()).trimmed().toLongLong(&ok);
        // The whole text must be a whole number: "12.5" gives nothing, though the number 12.5
        // gives 12.
        return ok ? std::optional<int64_t>(n) : std::nullopt;
    }
    return enteroDeNumero(v);
}

}  // namespace tolvan
