#pragma once

// The moves of a task on My board, each with its moved pulse and, when it fails, the notice
// (the controller's text, or "No se pudo mover la tarea."): on the classic board to a state
// (`_moveTaskWithNotice`), to a state column, out of any own column (`_moverAEstadoConAviso`),
// and into an own column or back out of it (`_ubicarConAviso`); on the board kept by state
// into one of its columns (`_moverEnMiTableroConAviso`), which, when the task's state
// changed, tells so "para todos" with "Deshacer" back to the column it left. They never
// fail; a notice is shown only while the toaster's window is still there.

#ifndef Q_MOC_RUN
#include "core/ui/toast/toaster.h"
#endif
#include "features/workspace/domain/models/mobile_task.h"
#include "features/workspace/domain/models/task_workflow.h"

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <QString>
#ifndef Q_MOC_RUN
#include <qcoro/qcorotask.h>
#endif

#include <optional>

namespace tolvan {

class MobileWorkspaceController;

// The text of a failed move: the controller's, else the default.
QString textoDeMovidaFallida(const MobileWorkspaceController* controller);

QCoro::Task<void> _moveTaskWithNotice(std::optional<Toaster> toaster, QPointer<MobileWorkspaceController> controller,
                                      MobileTask task, TaskWorkflow estado);
QCoro::Task<void> _moverAEstadoConAviso(std::optional<Toaster> toaster, QPointer<MobileWorkspaceController> controller,
                                        MobileTask task, TaskWorkflow estado);
QCoro::Task<void> _ubicarConAviso(std::optional<Toaster> toaster, QPointer<MobileWorkspaceController> controller,
                                  MobileTask task, std::optional<QString> columnaId);

// What the board kept by state tells after a move that changed the task's state: the
// state's name and " para todos", and where the task stands on its group's board when that
// board's name is known.
struct AvisoDeMovida {
    QString texto;
    QString descripcion;
    bool operator==(const AvisoDeMovida&) const = default;
};
AvisoDeMovida avisoDeCambioDeEstado(TaskWorkflow estado, const MobileTask& tarea);

QCoro::Task<void> _moverEnMiTableroConAviso(std::optional<Toaster> toaster,
                                            QPointer<MobileWorkspaceController> controller, MobileTask task,
                                            QString columnaId);

// `_moverEnMiTableroAlDeslizar`: a swipe on the phone board kept by state (and its undo).
// True when the task is in that column afterwards (also when it already was); false when
// the board has no such column or the move failed, whose text it shows for 2.5 s. The
// navigator tells of a success itself.
QCoro::Task<bool> _moverEnMiTableroAlDeslizar(std::optional<Toaster> toaster,
                                              QPointer<MobileWorkspaceController> controller, MobileTask task,
                                              QString columnaId);

// Runs the moves a view's rows ask for, each on the controller's current copy of the task,
// with the toaster of `vista`'s window.
class EjecutorDeMovidas final : public QObject {
    Q_OBJECT

public:
    EjecutorDeMovidas(MobileWorkspaceController& controller, QWidget* vista);

    // Connects the moves of `origen` (a row, a section or a view with the rows' signals).
    template <typename S>
    void seguir(S* origen) {
        connect(origen, &S::moverConAviso, this, &EjecutorDeMovidas::mover);
        connect(origen, &S::moverAEstadoConAviso, this, &EjecutorDeMovidas::moverAEstado);
        connect(origen, &S::ubicarConAviso, this, &EjecutorDeMovidas::ubicar);
    }

    void mover(const QString& taskId, TaskWorkflow estado);
    void moverAEstado(const QString& taskId, TaskWorkflow estado);
    void ubicar(const QString& taskId, const QString& columnaId);

private:
    std::optional<MobileTask> actual(const QString& taskId) const;

    QPointer<MobileWorkspaceController> controller_;
    QWidget* vista_;
};

}  // namespace tolvan
