/*
 * Reads the active chat's raw map for the main screen and hands one of its tasks to the screen's
 * state. tareaParaAbrir finds the place of a message's task, and elegirTareaDelChatActivo takes
 * such a place and selects the task there. Both get the list from tareasDelChatActivo, which
 * treats a missing list and one that is not an array alike.
 */
#include "features/workspace/presentation/viewmodels/chat_activo.h"

#include "core/lectura_de_mapas.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/viewmodels/estado_de_pantalla_principal.h"

#include <nlohmann/json.hpp>

namespace tolvan {
namespace {

// The active chat's task list, or nullptr when it has none.
const Json* tareasDelChatActivo(const WorkspaceController& c) {
    const Json* tareas = campo(c.activeChat(), "milestones");
    return tareas && tareas->is_array() ? tareas : nullptr;
}

}  // namespace

bool chatActivoEsGrupo(const WorkspaceController& controller) {
    return esVerdadero(controller.activeChat(), "isGroup");
}

std::optional<FondoDelChat> fondoDelChatActivo(const WorkspaceController& controller) {
    const std::optional<Json> elegido = controller.activeWallpaper();
    if (!elegido || !elegido->is_object()) return std::nullopt;
    return FondoDelChat{textoDe(*elegido, "type").value_or(QString()), textoDe(*elegido, "value").value_or(QString())};
}

std::optional<TareaParaAbrir> tareaParaAbrir(const WorkspaceController& controller, const QString& messageId) {
    const std::optional<Json> tarea = controller.milestoneDeMensaje(messageId);
    const Json* tareas = tarea ? tareasDelChatActivo(controller) : nullptr;
    if (!tareas) return std::nullopt;
    // Whole maps are compared, not ids, so a task without an id can be found too; of two equal
    // maps the first one wins.
    for (std::size_t i = 0; i < tareas->size(); ++i)
        if ((*tareas)[i] == *tarea) return TareaParaAbrir{textoDe(*tarea, "id").value_or(QString()), int(i)};
    return std::nullopt;
}

bool elegirTareaDelChatActivo(EstadoDePantallaPrincipal& estado, const WorkspaceController& controller, int indice,
                              bool abrirBarra) {
    const Json* tareas = tareasDelChatActivo(controller);
    // The place may have been found earlier, so it is checked against the list as it is now.
    if (!tareas || indice < 0 || std::size_t(indice) >= tareas->size()) return false;
    estado.selectMilestone((*tareas)[std::size_t(indice)], indice, abrirBarra);
    return true;
}

}  // namespace tolvan
