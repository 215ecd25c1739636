/*
 * Prepares what a My board row displays and where its task can be moved. The card starts from the
 * task's raw map through the shared group-card builder, and the row's own values are then written
 * over it. The move chooser works with string values: one function lists the places and another
 * gives the task's current place in the same format, so the two can be compared.
 */
#include "features/workspace/presentation/viewmodels/mi_tablero/datos_de_mi_tablero.h"

#include "core/net/api_config.h"
#include "features/workspace/presentation/viewmodels/datos_de_tarjeta.h"
#include "features/workspace/presentation/viewmodels/mi_tablero/columnas_de_mi_tablero.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace tolvan {

// People found by id come first because only they can bring a photo; bare names then fill what is
// left. If the one known id resolves to A and `assignees` holds A and B, A is skipped as already
// present and B is added without a photo.
std::vector<TaskCardPerson> _taskPeople(const MobileTask& task, const FotoDeSecciones* foto) {
    std::vector<TaskCardPerson> out;
    if (foto)
        for (const QString& id : task.assigneeIds) {
            const auto p = std::find_if(foto->people.begin(), foto->people.end(),
                                        [&](const AvailabilityPerson& x) { return x.userId == id; });
            // An id unknown to the snapshot is passed over; its person can still appear through
            // the names below.
            if (p == foto->people.end()) continue;
            std::optional<QString> retrato;
            if (p->avatarUrl && !p->avatarUrl->isEmpty()) retrato = ApiConfig::mediaUrl(p->avatarUrl);
            out.push_back({p->name, retrato});
        }
    for (const QString& nombre : task.assignees) {
        // Caps only the names added here; people already found by id are kept even if they
        // outnumber `assignees`.
        if (out.size() >= std::size_t(task.assignees.size())) break;
        const bool ya = std::any_of(out.begin(), out.end(), [&](const TaskCardPerson& x) { return x.name == nombre; });
        if (!ya) out.push_back({nombre, std::nullopt});
    }
    return out;
}

TaskCardData _taskCardData(const MobileTask& task, const FotoDeSecciones* foto, bool conUbicacion,
                           const RelojLocal& reloj) {
    // The fields a group card reads of its task map (due date, marks, notes, photos, creator,
    // team) are read the same way; the rest comes from the row.
    TaskCardData d = milestoneCardData(task.raw(), {}, reloj);
    // These assignments must follow milestoneCardData, since they replace whatever it set in the
    // same fields.
    d.title = task.title;
    d.chatName = task.personal ? QStringLiteral("Personal") : task.chatName;
    d.people = _taskPeople(task, foto);
    d.progress = task.progress;
    d.subtasksDone = task.subtasksDone();
    d.subtasksTotal = int(task.checklist.size());
    d.important = task.critical;
    if (conUbicacion) {
        // A column map with a mistyped board name reads as no column: the card still shows.
        try {
            if (auto columna = task.columnaDelEquipo())
                d.location = UbicacionDeTarea{task.workflowState, std::move(columna), false};
        } catch (const std::exception&) {}
    }
    return d;
}

// The states form a line without wrap-around, so completed has no next one, just as pending has no
// previous one below.
std::optional<TaskWorkflow> estadoSiguiente(TaskWorkflow estado) {
    if (estado == TaskWorkflow::pending) return TaskWorkflow::active;
    if (estado == TaskWorkflow::active) return TaskWorkflow::completed;
    return std::nullopt;
}

std::optional<TaskWorkflow> estadoAnterior(TaskWorkflow estado) {
    if (estado == TaskWorkflow::completed) return TaskWorkflow::active;
    if (estado == TaskWorkflow::active) return TaskWorkflow::pending;
    return std::nullopt;
}

bool conColumnasPropias(const FotoDeSecciones& foto) { return foto.columnas && !foto.columnas->empty(); }

std::vector<DestinoDeMiTablero> destinosDeMiTablero(const FotoDeSecciones& foto, bool conPropias) {
    std::vector<DestinoDeMiTablero> out;
    for (TaskWorkflow e : TaskWorkflow::values())
        out.push_back({QStringLiteral("estado:") + e.name(), e.etiqueta(), e, std::nullopt});
    if (conPropias && foto.columnas)
        for (const ColumnaPropia& c : *foto.columnas)
            out.push_back({QStringLiteral("columna:") + c.id, c.nombre, std::nullopt, c});
    return out;
}

// Builds its value with the same prefixes as destinosDeMiTablero. Pass both the same `conPropias`,
// or a task in an own column could report a place the list does not contain. A placement naming no
// present column falls back to the state.
QString valorActual(const FotoDeSecciones& foto, const MobileTask& task, bool conPropias) {
    if (conPropias)
        if (const auto c = columnaDe(foto, task.id)) return QStringLiteral("columna:") + c->id;
    return QStringLiteral("estado:") + task.workflowState.name();
}

}  // namespace tolvan
