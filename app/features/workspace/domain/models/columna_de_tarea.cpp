/*
 * Reads the board column a task reports and builds the short line shown for it. fromJson fills the
 * struct, nombreVisible decides whether the name adds anything to the state, and linea joins that
 * result with the board's name.
 */
#include "features/workspace/domain/models/columna_de_tarea.h"

#include "features/workspace/domain/models/json_read.h"
#include "features/workspace/domain/models/lectura_estricta.h"
#include "features/workspace/domain/models/tablero_por_estado.h"

#include <QStringList>

#include <nlohmann/json.hpp>

namespace tolvan {

std::optional<ColumnaDeTarea> ColumnaDeTarea::fromJson(const Json& value, TaskWorkflow estado) {
    if (!value.is_object()) return std::nullopt;
    ColumnaDeTarea c;
    c.id = formaDeTexto(value, "id");
    c.nombre = formaDeTexto(value, "nombre");
    const Json* e = dado(value, "estado");
    // The caller's state is only the fallback for when dado finds no value.
    c.estado = e ? estadoDeTexto(e) : estado;
    c.base = esTrue(campo(value, "base"));
    if (const Json* t = campo(value, "tablero"); t && t->is_object()) {
        c.tablero = textoOpcionalEstricto(*t, "nombre");
        textoOpcionalEstricto(*t, "chatId");  // checked, not kept
    }
    return c;
}

std::optional<QString> ColumnaDeTarea::nombreVisible() const {
    if (base || mismoNombre(nombre, estado.etiqueta())) return std::nullopt;
    return nombre;
}

std::optional<QString> ColumnaDeTarea::linea(bool conTablero) const {
    // A base column on board "Web" gives just "Web" when the board is asked for, and nothing
    // otherwise.
    QStringList partes;
    if (auto visible = nombreVisible()) partes << *visible;
    if (conTablero && tablero) partes << *tablero;
    if (partes.isEmpty()) return std::nullopt;
    return partes.join(QStringLiteral(" · "));
}

}  // namespace tolvan
