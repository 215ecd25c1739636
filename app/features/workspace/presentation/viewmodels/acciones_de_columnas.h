#pragma once

// The seven operations every column menu, column dialog and column drag of a board of states
// acts through. The screens know nothing of which board they act on: a supplier binds them
// to one (the active group's board here). Column ids are those of `ColumnaDeEstado`; an
// error text is a Spanish sentence for a toast, and none means success.

#include "features/workspace/domain/models/task_workflow.h"

#include <QString>
#include <QStringList>
#ifndef Q_MOC_RUN  // moc cannot parse the C++20 headers QCoro pulls in
#include <qcoro/qcorotask.h>
#endif

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace tolvan {

class WorkspaceController;

class AccionesDeColumnas {
public:
    using Error = std::optional<QString>;
    // Puts a passed column back into the state it came from, at its former place.
    using Deshacer = std::function<QCoro::Task<Error>()>;

    virtual ~AccionesDeColumnas() = default;

    // Adds a column with that name at the end of the state's columns; refuses a blank name
    // and the name of any column of the board.
    virtual QCoro::Task<Error> crear(QString nombre, TaskWorkflow estado) = 0;
    virtual QCoro::Task<Error> renombrar(QString columnaId, QString nombre) = 0;
    // Moves a column within its state by `paso` places (-1 left, +1 right); a step out of
    // the state's columns changes nothing and succeeds.
    virtual QCoro::Task<Error> mover(QString columnaId, int paso) = 0;
    // The state's columns in the given order (ids of other states are left out, columns not
    // given follow in their old order).
    virtual QCoro::Task<Error> ordenar(TaskWorkflow estado, QStringList ids) = 0;
    // Moves a whole column with its open tasks to the end of another state; on success the
    // undo is given.
    virtual QCoro::Task<std::pair<Error, std::optional<Deshacer>>> pasar(QString columnaId, TaskWorkflow estado) = 0;
    // Deletes a column; its open tasks go to `destino`, by default the first other column of
    // its state.
    virtual QCoro::Task<Error> borrar(QString columnaId, std::optional<QString> destino) = 0;
    // The open tasks of the column; 0 for an id that names no column.
    virtual int contar(const QString& columnaId) const = 0;
};

// The operations on the active group's board of `controlador`. It holds only the controller
// (and does nothing once the controller is gone); every operation reads the board afresh.
std::unique_ptr<AccionesDeColumnas> accionesDeColumnasDelGrupo(WorkspaceController& controlador);

}  // namespace tolvan
