#pragma once

// Saving a new order of My board's columns (`_guardarOrdenDeColumnas` without its toast):
// the display order goes to the device's preference at once; the own columns' order goes to
// the server through the sections controller, which sends nothing when it is unchanged.

#include "features/workspace/presentation/viewmodels/mi_tablero/columnas_de_mi_tablero.h"

#include <QPointer>
#include <QString>
#ifndef Q_MOC_RUN
#include <qcoro/qcorotask.h>
#endif

#include <optional>
#include <vector>

namespace tolvan {

class MobileWorkspaceController;
class OrdenMiTablero;

// The controller's error text when the server refused the own columns' order (the
// preference keeps the new order either way); nothing otherwise.
QCoro::Task<std::optional<QString>> guardarOrdenDeColumnas(QPointer<MobileWorkspaceController> controller,
                                                           std::vector<ColumnaDeMiTablero> columnas,
                                                           OrdenMiTablero& orden);

}  // namespace tolvan
