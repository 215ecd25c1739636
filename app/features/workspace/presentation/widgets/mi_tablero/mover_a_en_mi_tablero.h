#pragma once

// "Mover a…" on My board kept by state (`_moverAEnMiTablero`): a sheet with every column of
// every state, the task's own ticked and not choosable, "Pasa a <state> para todos" under
// the columns of the other states, and "Nueva columna…", which asks for a column, creates
// it and moves the task there. A column chosen moves the task with its notice.

#include "features/workspace/domain/models/mobile_task.h"

#include <QPointer>
#include <QString>
#ifndef Q_MOC_RUN
#include <qcoro/qcorotask.h>
#endif

class QWidget;

namespace tolvan {

class MobileWorkspaceController;

// The sheet's content for the board as it is now (empty without a board kept by state);
// each row closes the sheet with its column id, "Nueva columna…" with "+".
QWidget* contenidoDeMoverAEnMiTablero(QWidget* padre, const MobileWorkspaceController& controller,
                                      const MobileTask& task);

QCoro::Task<void> _moverAEnMiTablero(QWidget* context, QPointer<MobileWorkspaceController> controller, MobileTask task);

}  // namespace tolvan
