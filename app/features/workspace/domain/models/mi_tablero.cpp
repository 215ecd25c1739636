/*
 * Reads the personal board map into plain values: own columns are built one by one, with list
 * elements that are not maps skipped, and both placement tables go through one shared reader.
 */
#include "features/workspace/domain/models/mi_tablero.h"

#include "features/workspace/domain/models/json_read.h"
#include "features/workspace/domain/models/lectura_estricta.h"

#include <nlohmann/json.hpp>

namespace tolvan {
namespace {

std::map<QString, QString> tablaDeTextos(const Json& map, std::string_view key) {
    std::map<QString, QString> out;
    const Json* v = mapaEstricto(map, key);
    if (!v) return out;
    for (auto it = v->begin(); it != v->end(); ++it) {
        const Json& valor = it.value();
        // A null value is stored as the text "null", so its key keeps an entry in the table.
        out[textoDeUtf8(it.key())] = valor.is_null() ? QStringLiteral("null") : textoDeCualquierValor(&valor);
    }
    return out;
}

}  // namespace

ColumnaPropia ColumnaPropia::fromJson(const Json& map) {
    return ColumnaPropia{formaDeTextoONull(map, "id"), formaDeTexto(map, "nombre"), formaDeTexto(map, "color")};
}

MiTablero MiTablero::fromJson(const Json& map) {
    MiTablero t;
    if (const Json* cols = listaEstricta(map, "columnas")) {
        for (const Json& c : *cols) {
            if (c.is_object()) t.columnas.push_back(ColumnaPropia::fromJson(c));
        }
    }
    t.ubicaciones = tablaDeTextos(map, "ubicaciones");
    // Looser than "columnas": a value that is not a list leaves estados empty, and only a list
    // reaches the board's own reader.
    if (const Json* e = campo(map, "estados"); e && e->is_array()) {
        t.estados = TableroPorEstado::fromJson(*e);
    }
    t.colocacion = tablaDeTextos(map, "colocacion");
    return t;
}

}  // namespace tolvan
