#pragma once

// What a task row of My board shows and offers: the card of a task (`_taskCardData`), its
// people (`_taskPeople`), and the places a move can take it to (the states, and the own
// columns when the user has any) with the one it is in now.

#include "core/ui/etiquetas/etiquetas_de_tiempo.h"
#include "features/workspace/domain/models/mi_tablero.h"
#include "features/workspace/domain/models/mobile_task.h"
#include "features/workspace/domain/models/task_workflow.h"
#include "features/workspace/presentation/controllers/secciones/foto_de_secciones.h"
#include "features/workspace/presentation/viewmodels/task_card_data.h"

#include <QString>

#include <optional>
#include <vector>

namespace tolvan {

// The people of a task's assignees: first those of `assigneeIds` found among the snapshot's
// people (name and photo), then bare names from `assignees` up to their count, skipping a
// name already there. Without a snapshot only the names.
std::vector<TaskCardPerson> _taskPeople(const MobileTask& task, const FotoDeSecciones* foto);

// The card of a My-board task: its title, "Personal" or its chat's name, due date, people,
// progress and subtasks, marks, notes, photos, creator and team; with `conUbicacion`, the
// location line of a task that sits in a column of its group's board (its state and that
// column), none otherwise.
TaskCardData _taskCardData(const MobileTask& task, const FotoDeSecciones* foto, bool conUbicacion = true,
                           const RelojLocal& reloj = RelojLocal::delSistema());

// The states a swipe moves to: the next one forward and the previous one back.
std::optional<TaskWorkflow> estadoSiguiente(TaskWorkflow estado);
std::optional<TaskWorkflow> estadoAnterior(TaskWorkflow estado);

// A place of the long-press chooser: a state section ("estado:" and its member name) or an
// own column ("columna:" and its id).
struct DestinoDeMiTablero {
    QString valor;
    QString etiqueta;
    std::optional<TaskWorkflow> estado;    // for a state
    std::optional<ColumnaPropia> columna;  // for an own column
};

// Whether a long press offers own columns besides the states (the user has at least one).
bool conColumnasPropias(const FotoDeSecciones& foto);
// The chooser's places: the three states in order, then (`conPropias`) every own column in
// the server's order.
std::vector<DestinoDeMiTablero> destinosDeMiTablero(const FotoDeSecciones& foto, bool conPropias);
// Where the task is now, as a place's value: its own column when it sits in one (and
// `conPropias`), else its state.
QString valorActual(const FotoDeSecciones& foto, const MobileTask& task, bool conPropias);

}  // namespace tolvan
