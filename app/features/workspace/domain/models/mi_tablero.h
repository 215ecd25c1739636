#pragma once

// The user's personal board: own columns, a per-state board and the two placement tables.

#include "core/json.h"
#include "features/workspace/domain/models/tablero_por_estado.h"

#include <QString>

#include <map>
#include <optional>
#include <vector>

namespace tolvan {

struct ColumnaPropia {
    QString id;  // text form; "null" when absent
    QString nombre;
    QString color;

    static ColumnaPropia fromJson(const Json& map);
};

struct MiTablero {
    std::vector<ColumnaPropia> columnas;
    std::map<QString, QString> ubicaciones;  // task id -> own column id
    std::optional<TableroPorEstado> estados;
    std::map<QString, QString> colocacion;  // task id -> per-state column id

    // Throws ErrorDeFormato when "columnas" is not a list, a placement table is not a
    // map, or the per-state board is mistyped.
    static MiTablero fromJson(const Json& map);
};

}  // namespace tolvan
