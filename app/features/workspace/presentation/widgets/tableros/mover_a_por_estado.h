#pragma once

// "Mover a…" on a board of states: a sheet with every column of every state (the task's own
// ticked and not choosable, the entries of states with several columns marked), the
// important switch and, where columns may be edited, "Nueva columna…", which asks for a
// column, creates it and moves the task there.

#include <QString>
#ifndef Q_MOC_RUN  // moc cannot parse the C++20 headers QCoro pulls in
#include <qcoro/qcorotask.h>
#endif

class QWidget;

namespace tolvan {

class ModeloDelTablero;

// `mostrarMoverAPorEstado`: the sheet follows the board while it is open (empty once the task
// is gone); a column chosen moves the task there with moverTareaPorEstadoConAviso.
QCoro::Task<void> mostrarMoverAPorEstado(QWidget* context, ModeloDelTablero& modelo, QString taskId,
                                         QString titulo = QStringLiteral("Mover a…"));

}  // namespace tolvan
