/*
 * Turns a task map into its place on a board and words that place for display. The reader needs a
 * column map to give a result at all, and both texts let deletion override the column. The message
 * entry point uses the same reader but turns its exceptions into no result.
 */
#include "features/workspace/domain/models/ubicacion_de_tarea.h"

#include "core/lectura_de_mapas.h"
#include "features/workspace/domain/models/json_read.h"
#include "features/workspace/domain/models/lectura_estricta.h"
#include "features/workspace/domain/models/message.h"
#include "features/workspace/domain/models/tablero_por_estado.h"

#include <QStringList>

#include <exception>

#include <nlohmann/json.hpp>

namespace tolvan {

std::optional<UbicacionDeTarea> UbicacionDeTarea::fromJson(const Json* map) {
    if (!map || !map->is_object()) return std::nullopt;
    const Json* columna = campo(*map, "columna");
    if (!columna || !columna->is_object()) return std::nullopt;
    UbicacionDeTarea u;
    const Json* estado = dado(*map, "workflowState");
    if (!estado) estado = dado(*map, "estado");
    // Read before the column, whose reader takes this state as an argument.
    u.estado = estado && estado->is_string() ? estadoDeTexto(estado) : TaskWorkflow(TaskWorkflow::active);
    u.columna = ColumnaDeTarea::fromJson(*columna, u.estado);
    const bool cerrada = esTrue(campo(*map, "cerrada")) || esTrue(campo(*map, "closed"));
    const Json* resolucion = dado(*map, "resolucion");
    if (!resolucion) resolucion = dado(*map, "resolution");
    // The resolution alone is not enough: an open task marked "deleted" is not treated as deleted.
    u.eliminada = cerrada && soloTexto(resolucion) == QStringLiteral("deleted");
    return u;
}

QString UbicacionDeTarea::descripcion() const {
    if (eliminada) return QStringLiteral("Eliminada");
    QStringList partes{estado.etiqueta()};
    if (columna) {
        // A column without a visible name adds no part, yet its board can still appear.
        if (const auto visible = columna->nombreVisible()) partes << QStringLiteral("columna ") + *visible;
        if (columna->tablero) partes << *columna->tablero;
    }
    return partes.join(QStringLiteral(", "));
}

std::optional<QString> UbicacionDeTarea::linea(bool conTablero) const {
    if (eliminada || !columna) return std::nullopt;
    return columna->linea(conTablero);
}

std::optional<UbicacionDeTarea> ubicacionDeTareaDe(const Message& mensaje) {
    // A malformed column in one message then costs only its location, not the caller's work.
    try {
        return UbicacionDeTarea::fromJson(mensaje.milestoneEstado.get());
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace tolvan
