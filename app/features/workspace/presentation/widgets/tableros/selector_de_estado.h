#pragma once

// The label board's ways to change a task outside a drag: the sheet "Estado de la tarea"
// (its state, its important mark and its label column, with a new label column on the way)
// and the task actions sheet (complete and close, reopen, delete).

#include <QPointer>
#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QWidget;

namespace tolvan {

class ModeloDelTablero;

// The body of a board's sheet: `contenido` in a scroll view at most `fraccion` of the window
// high, built again on every change of the board while the sheet is open.
QWidget* hojaQueSigueAlTablero(QWidget* tarjeta, QPointer<ModeloDelTablero> vivo, double fraccion,
                               std::function<QWidget*(QWidget* padre)> contenido);

// `showMilestoneStateSelector`: the sheet follows the board while it is open (empty once the
// task is gone); a choice moves the task with moveMilestoneWithNotice; the important switch
// acts at once and the sheet stays. With boards by state it hands over to the sheet of boards
// by state (mostrarMoverAPorEstado).
QCoro::Task<void> showMilestoneStateSelector(QWidget* context, ModeloDelTablero& modelo, QString taskId,
                                             QString titulo = QStringLiteral("Estado de la tarea"));

// `showMilestoneActionsSheet`: "Completar y cerrar tarea" (or "Reabrir tarea" for a closed
// task) and "Eliminar tarea", asked to confirm.
QCoro::Task<void> showMilestoneActionsSheet(QWidget* context, ModeloDelTablero& modelo, QString taskId,
                                            std::optional<QString> titulo, bool cerrada);

}  // namespace tolvan
