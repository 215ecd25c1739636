#pragma once

// What the sections' screens read of the sections controller, as one immutable value built
// once per change and shared: my tasks, people and availability, teams, the personal board
// of both models and the texts of the last failures.

#include "features/workspace/domain/models/availability.h"
#include "features/workspace/domain/models/equipos_estado.h"
#include "features/workspace/domain/models/mi_tablero.h"
#include "features/workspace/domain/models/mobile_task.h"
#include "features/workspace/domain/models/tablero_por_estado.h"

#include <QString>

#include <map>
#include <optional>
#include <set>
#include <vector>

namespace tolvan {

struct FotoDeSecciones {
    int revision = 0;
    std::vector<MobileTask> tasks;
    std::vector<AvailabilityPerson> people;
    std::vector<AvailabilityOption> options;
    EquiposEstado equipos;
    bool tieneEquipos = false;
    std::map<QString, std::vector<MobileTask>> personTasks;
    bool loading = false;
    bool saving = false;
    bool loaded = false;
    std::optional<QString> error;
    std::optional<QString> taskError;
    // Nothing: the user has no personal board.
    std::optional<std::vector<ColumnaPropia>> columnas;
    std::map<QString, QString> ubicaciones;
    std::optional<TableroPorEstado> tableroPorEstado;
    std::map<QString, QString> colocacion;
    std::map<QString, std::vector<MobileTask>> tareasDeEquipos;
    std::map<QString, std::vector<MobileTask>> pedidasDeEquipos;
    std::optional<QString> equipoElegido;
    // Tasks with a change in flight.
    std::set<QString> tareasOcupadas;
};

}  // namespace tolvan
