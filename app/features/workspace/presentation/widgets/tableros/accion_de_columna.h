#pragma once

// The column menu of a board of states and the runner of its actions: the menu's entries
// (`opcionesDeColumna`), the menu itself, `correrAccionDeColumna` (rename, move, pass to
// another state with its undo, delete with a destination), `accionNuevaColumna` and the
// entry-change notice. They ask the user and report; the column operations
// (`AccionesDeColumnas`) do the work, so nothing here knows which board it acts on. Every
// failure is one error toast titled with what did not happen, the operations' text under
// it.

#include "features/workspace/domain/models/tablero_por_estado.h"
#include "features/workspace/domain/models/task_workflow.h"
#include "features/workspace/presentation/widgets/tableros/glifos_de_tableros.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#ifndef Q_MOC_RUN  // moc cannot parse the C++20 headers QCoro and the toaster pull in
#include "core/ui/toast/toaster.h"
#include <qcoro/qcorotask.h>
#endif

#include <memory>
#include <optional>
#include <vector>

class QWidget;

namespace tolvan {

class AccionesDeColumnas;

enum class AccionDeColumna { renombrar, izquierda, derecha, pasarPendiente, pasarActiva, pasarRealizada, borrar };

// "renombrar", "pasarPendiente", …; its text form is "AccionDeColumna." and that.
QString nombreDeAccionDeColumna(AccionDeColumna accion);
QString textoDeAccionDeColumna(AccionDeColumna accion);
// The state a pass action passes to; none for the other actions.
std::optional<TaskWorkflow> estadoDePaso(AccionDeColumna accion);

// One line of the column menu: an action, a divider or the reason line of a base column.
struct EntradaDeMenuDeColumna {
    enum class Tipo { accion, divisor, motivo };
    Tipo tipo = Tipo::accion;
    std::optional<AccionDeColumna> accion;
    QString clave;  // "menu-columna-" and the action's name
    QString texto;
    std::optional<GlifoDeTablero> icono;
    bool habilitada = true;
    bool peligro = false;
};

// The reason a base column cannot be renamed, deleted or passed; none for other columns.
std::optional<QString> motivoColumnaFija(const ColumnaDeEstado& columna);
// The menu of a column of `tablero`: rename, left, right, a pass per other state, delete, and
// for a base column the reason line; enabled by the column's place and whether it is base.
std::vector<EntradaDeMenuDeColumna> opcionesDeColumna(const TableroPorEstado& tablero, const ColumnaDeEstado& columna);
// Shows the entries anchored to `ancla` (a sheet on narrow windows); the action chosen.
QCoro::Task<std::optional<AccionDeColumna>> mostrarMenuDeColumna(QWidget* context, QWidget* ancla,
                                                                 std::vector<EntradaDeMenuDeColumna> entradas);

// Runs a chosen action on a column of `tablero` (the board as it was when the menu opened).
// Actions the menu disables on a base column (rename, pass, delete) do nothing here either.
QCoro::Task<void> correrAccionDeColumna(QWidget* context, std::shared_ptr<AccionesDeColumnas> acciones,
                                        TableroPorEstado tablero, ColumnaDeEstado columna, AccionDeColumna accion);
// `menuDeColumnaDesdeChip`: the menu of a column of `tablero` under its tab or chip, then the
// chosen action run; nothing once the tab is gone.
QCoro::Task<void> menuDeColumnaDesdeChip(QWidget* context, QPointer<QWidget> chip,
                                         std::shared_ptr<AccionesDeColumnas> acciones, TableroPorEstado tablero,
                                         ColumnaDeEstado columna);
// Asks for a new column (`estado` chosen at first) and creates it.
QCoro::Task<void> accionNuevaColumna(QWidget* context, std::shared_ptr<AccionesDeColumnas> acciones,
                                     TaskWorkflow estado = TaskWorkflow::active);
// Tells that the state's entry column changes when `orden` (its column ids in their new
// order) starts with another column of the board than its entry.
void avisarSiCambiaLaEntrada(std::optional<Toaster> toaster, const TableroPorEstado& tablero, TaskWorkflow estado,
                             const QStringList& orden);
// A failure of a column operation: the error toast `titulo` with `error` under it, when there
// is an error and the toaster's window is still there.
void avisarFalloDeColumna(const std::optional<Toaster>& toaster, const std::optional<QString>& error,
                          const QString& titulo);
// The ids with `id` moved `paso` places, when its new place lies inside the list.
QStringList ordenTrasMover(QStringList ids, const QString& id, int paso);

}  // namespace tolvan
