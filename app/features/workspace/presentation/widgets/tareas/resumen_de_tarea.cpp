/*
 * Turns the controller's selected task, a JSON map, into the plain values the summary shows.
 * Fields are read one by one, so a missing or blank one leaves its part of the summary empty
 * instead of failing the whole.
 */
#include "features/workspace/presentation/widgets/tareas/resumen_de_tarea.h"

#include "core/lectura_de_mapas.h"
#include "features/workspace/domain/models/task_workflow.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"

#include <nlohmann/json.hpp>

namespace tolvan {

// Gives none when nothing is selected or the selection is not a JSON object; `reloj` is the clock
// the due date is worked out against.
std::optional<ResumenDeTarea> ResumenDeTarea::deLaTareaElegida(const WorkspaceController& controller,
                                                               const RelojLocal& reloj) {
    const std::optional<Json> tarea = controller.selectedMilestone();
    if (!tarea || !tarea->is_object()) return std::nullopt;
    ResumenDeTarea r;
    r.titulo = textoDe(*tarea, "title").value_or(QString()).trimmed();
    if (const std::optional<QString> estado = textoDe(*tarea, "workflowState"))
        r.estado = TaskWorkflow::parse(*estado).etiqueta();
    r.cerrada = esVerdadero(*tarea, "closed");
    if (const Json* responsables = campo(*tarea, "assignees"); responsables && responsables->is_array()) {
        for (const Json& a : *responsables) {
            // Entries that aren't strings are skipped, as get<std::string> throws on them.
            if (!a.is_string()) continue;
            const QString nombre = QString::fromStdString(a.get<std::string>()).trimmed();
            if (!nombre.isEmpty()) r.responsables << nombre;
        }
    }
    const FechaLimiteVista vence = fechaLimiteDeTarea(*tarea, reloj);
    if (!vence.texto.trimmed().isEmpty()) r.vence = vence;
    const Json& chat = controller.activeChat();
    // A chat without a name gives an empty string here, not none, which is kept for the chat with
    // oneself.
    if (!esVerdadero(chat, "isSelf")) r.grupo = textoDe(chat, "name").value_or(QString());
    return r;
}

}  // namespace tolvan
