#pragma once

// What the user does with My board's own columns: create one (`_crearColumna`), the
// entries of an own column's menu (`_MenuColumnaPropia`: rename, recolour, move one place,
// order, delete) and saving a new order with its notice (`_guardarOrdenDeColumnas`). A
// prompt answered with nothing but spaces, or cancelled, changes and sends nothing; a change
// the controller could not make shows its title and the controller's text for 6 s.

#include "features/workspace/presentation/viewmodels/mi_tablero/columnas_de_mi_tablero.h"

#include <QColor>
#include <QPointer>
#include <QString>
#ifndef Q_MOC_RUN
#include <qcoro/qcorotask.h>
#endif

#include <optional>
#include <vector>

class QWidget;

namespace tolvan {

class MobileWorkspaceController;
class OrdenMiTablero;
struct TolvanColors;

// `_colorDeColumna`: the own column's colour text read as "#RRGGBB", else the palette blue.
QColor _colorDeColumna(const TolvanColors& c, const ColumnaPropia& columna);

// `_crearColumna`: the name prompt, then the column in the palette's next colour.
QCoro::Task<void> _crearColumna(QWidget* context, QPointer<MobileWorkspaceController> controller);

// `_guardarOrdenDeColumnas`: the preference, then the server; a refusal of the own columns'
// order shows the controller's text (default duration) while `context` lives.
QCoro::Task<void> _guardarOrdenDeColumnas(QPointer<MobileWorkspaceController> controller,
                                          std::vector<ColumnaDeMiTablero> columnas, QPointer<QWidget> context,
                                          OrdenMiTablero& orden);

// `_moverColumnaDeMiTablero`: the column keyed `clave` one place earlier (-1) or later (+1).
QCoro::Task<void> _moverColumnaDeMiTablero(QWidget* context, QPointer<MobileWorkspaceController> controller,
                                           QString clave, int paso, OrdenMiTablero& orden);

// `_MenuColumnaPropia`: the menu anchored to `ancla`, then the chosen entry run.
QCoro::Task<void> mostrarMenuColumnaPropia(QWidget* context, QPointer<MobileWorkspaceController> controller,
                                           ColumnaPropia columna, bool vertical, QPointer<QWidget> ancla,
                                           OrdenMiTablero& orden);
// `_MenuColumnaPropia._elegir`: runs one entry.
QCoro::Task<void> elegirEnColumnaPropia(QWidget* context, QPointer<MobileWorkspaceController> controller,
                                        ColumnaPropia columna, AccionDeColumnaPropia accion, OrdenMiTablero& orden);

}  // namespace tolvan
