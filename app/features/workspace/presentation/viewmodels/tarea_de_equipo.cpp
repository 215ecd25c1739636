/*
 * Builds the teams views' task from a MobileTask: the plain fields are copied from its members,
 * while the two teams and the closed flag come from its raw map and keep their defaults when that
 * map is not an object.
 */
#include "features/workspace/presentation/viewmodels/tarea_de_equipo.h"

#include <nlohmann/json.hpp>

namespace tolvan {

TareaDeEquipo TareaDeEquipo::de(const MobileTask& task) {
    TareaDeEquipo t{task.id, task.title, task.chatId, task.chatName, task.workflowState, task.assignees, task.dueDate};
    const Json& mapa = task.raw();
    if (mapa.is_object()) {
        if (const auto it = mapa.find("desdeEquipo"); it != mapa.end()) t.desdeEquipo = EquipoRef::desde(*it);
        if (const auto it = mapa.find("paraEquipo"); it != mapa.end()) t.paraEquipo = EquipoRef::desde(*it);
        // A "closed" that is not a boolean reads as open.
        if (const auto it = mapa.find("closed"); it != mapa.end()) t.cerrada = it->is_boolean() && it->get<bool>();
    }
    return t;
}

}  // namespace tolvan
