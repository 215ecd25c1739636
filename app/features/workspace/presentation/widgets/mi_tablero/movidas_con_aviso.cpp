/*
 * Runs the moves of My board and tells the user how they ended. Where a move is marked, the mark
 * is set before the controller is asked, so it is there while the answer is awaited, and a failure
 * clears it and shows the error. Each coroutine takes its task by value and the controller as a
 * guarded pointer, because both the view and the snapshot can change during the wait. The executor
 * at the end starts these coroutines from bare task ids.
 */
#include "features/workspace/presentation/widgets/mi_tablero/movidas_con_aviso.h"

#include "features/workspace/presentation/controllers/secciones/mobile_workspace_controller.h"
#include "features/workspace/presentation/viewmodels/marcas_de_movimiento.h"
#include "features/workspace/presentation/widgets/tableros/movimiento_de_tareas.h"

namespace tolvan {
namespace {

// The mark goes first, so a task that did not move is no longer shown as moved when the error
// appears.
void avisarFallo(const std::optional<Toaster>& toaster, const MobileWorkspaceController* controller,
                 const QString& taskId) {
    clearTaskMoved(taskId);
    showTaskErrorNotice(toaster, textoDeMovidaFallida(controller));
}

}  // namespace

// Also accepts a null controller, which is what the guarded pointer gives if the controller died
// during the move; the general text is used then.
QString textoDeMovidaFallida(const MobileWorkspaceController* controller) {
    if (controller && controller->taskError()) return *controller->taskError();
    return QStringLiteral("No se pudo mover la tarea.");
}

QCoro::Task<void> _moveTaskWithNotice(std::optional<Toaster> toaster, QPointer<MobileWorkspaceController> controller,
                                      MobileTask task, TaskWorkflow estado) {
    // A move to the state the task already has ends here, with no mark and no call.
    if (!controller || task.workflowState == estado) co_return;
    // Copied before the task is moved into the call, since the id is still needed if the move
    // fails.
    const QString id = task.id;
    markTaskMoved(id);
    auto movida = controller->moveTask(std::move(task), estado);
    const bool bien = co_await movida;
    if (!bien) avisarFallo(toaster, controller, id);
}

QCoro::Task<void> _moverAEstadoConAviso(std::optional<Toaster> toaster, QPointer<MobileWorkspaceController> controller,
                                        MobileTask task, TaskWorkflow estado) {
    if (!controller) co_return;
    // A task without a column of its own only changes state. One with a column goes through
    // moverAColumnaDeEstado instead.
    if (!controller->columnaDe(task)) {
        auto simple = _moveTaskWithNotice(toaster, controller, std::move(task), estado);
        co_await simple;
        co_return;
    }
    const QString id = task.id;
    markTaskMoved(id);
    auto movida = controller->moverAColumnaDeEstado(std::move(task), estado);
    const bool bien = co_await movida;
    if (!bien) avisarFallo(toaster, controller, id);
}

// Places the task in a column without comparing it with the present one: the mark and the call
// happen every time. A columnaId with no value is passed on as it is.
QCoro::Task<void> _ubicarConAviso(std::optional<Toaster> toaster, QPointer<MobileWorkspaceController> controller,
                                  MobileTask task, std::optional<QString> columnaId) {
    if (!controller) co_return;
    const QString id = task.id;
    markTaskMoved(id);
    auto movida = controller->ubicarTarea(std::move(task), std::move(columnaId));
    const bool bien = co_await movida;
    if (!bien) avisarFallo(toaster, controller, id);
}

AvisoDeMovida avisoDeCambioDeEstado(TaskWorkflow estado, const MobileTask& tarea) {
    AvisoDeMovida aviso{estado.etiqueta() + QStringLiteral(" para todos"), QString()};
    const std::optional<ColumnaDeTarea> columna = tarea.columnaDelEquipo();
    if (columna && columna->tablero && !columna->tablero->isEmpty()) {
        aviso.descripcion = QStringLiteral("En ") + *columna->tablero + QString::fromUtf8(" quedó en «") +
                            columna->nombre + QString::fromUtf8("»");
    }
    return aviso;
}

// Only a change of state is marked and announced. From "Hoy" to "Luego" within one state the task
// moves silently; into a column of another state it is marked and, on success, offers "Deshacer".
QCoro::Task<void> _moverEnMiTableroConAviso(std::optional<Toaster> toaster,
                                            QPointer<MobileWorkspaceController> controller, MobileTask task,
                                            QString columnaId) {
    if (!controller || !controller->tableroPorEstado()) co_return;
    const std::optional<ColumnaDeEstado> antes = controller->columnaEnMiTablero(task);
    const std::optional<MobileTask> copia = controller->currentTask(task.id);
    const TaskWorkflow estadoActual = copia ? copia->workflowState : task.workflowState;
    const ColumnaDeEstado* destino = controller->tableroPorEstado()->columna(columnaId);
    if (!destino || (antes && antes->id == destino->id)) co_return;
    // Read out before the wait: destino points into the controller's board, which may be replaced
    // during the move.
    const TaskWorkflow estadoDestino = destino->estado;
    const bool cambiaDeEstado = estadoDestino != estadoActual;
    const QString id = task.id;
    if (cambiaDeEstado) markTaskMoved(id);
    auto movida = controller->moverTareaAColumna(task, columnaId);
    const bool bien = co_await movida;
    if (!bien) {
        avisarFallo(toaster, controller, id);
        co_return;
    }
    // Without an earlier column there is nowhere to undo to, so no notice is shown. The toaster
    // and the controller are checked again because either may have gone during the wait.
    if (!cambiaDeEstado || !antes || !toaster || !toaster->mounted() || !controller) co_return;
    // Read again after the move, so that the notice names the team column the task is in now and
    // the undo starts from the current task.
    const MobileTask ultima = controller->currentTask(id).value_or(task);
    const AvisoDeMovida aviso = avisoDeCambioDeEstado(estadoDestino, ultima);
    OpcionesDeToast opciones;
    opciones.descripcion = aviso.descripcion;
    opciones.accion = QStringLiteral("Deshacer");
    // Back to the column it left; a failed undo tells nothing (the controller restores it).
    opciones.onAccion = [controller, ultima, anterior = antes->id] {
        // The toast may outlive the controller, hence the check at the click. The undo runs on
        // after its handle is dropped.
        if (controller) auto deshacer = controller->moverTareaAColumna(ultima, anterior);
    };
    toaster->mostrar(aviso.texto, std::move(opciones));
}

// Tells the swipe whether the task ended in the column. A success shows no toast and offers no
// undo, while a failure is reported like the others.
QCoro::Task<bool> _moverEnMiTableroAlDeslizar(std::optional<Toaster> toaster,
                                              QPointer<MobileWorkspaceController> controller, MobileTask task,
                                              QString columnaId) {
    if (!controller || !controller->tableroPorEstado()) co_return false;
    const MobileTask actual = controller->currentTask(task.id).value_or(task);
    const std::optional<ColumnaDeEstado> antes = controller->columnaEnMiTablero(actual);
    // Already there counts as success, without a mark or a call to the controller.
    if (antes && antes->id == columnaId) co_return true;
    const ColumnaDeEstado* destino = controller->tableroPorEstado()->columna(columnaId);
    if (!destino) co_return false;
    const QString id = actual.id;
    if (destino->estado != actual.workflowState) markTaskMoved(id);
    auto movida = controller->moverTareaAColumna(actual, columnaId);
    const bool bien = co_await movida;
    if (!bien) avisarFallo(toaster, controller, id);
    co_return bien;
}

// The view is the parent, so the executor is destroyed with it.
EjecutorDeMovidas::EjecutorDeMovidas(MobileWorkspaceController& controller, QWidget* vista)
    : QObject(vista), controller_(&controller), vista_(vista) {}

// Empty when the controller or the task is gone, and the three moves below then do nothing.
std::optional<MobileTask> EjecutorDeMovidas::actual(const QString& taskId) const {
    return controller_ ? controller_->currentTask(taskId) : std::nullopt;
}

void EjecutorDeMovidas::mover(const QString& taskId, TaskWorkflow estado) {
    // The toaster is looked up for each move, not stored. The coroutine keeps its own copies and
    // runs on after the handle is dropped.
    if (const auto t = actual(taskId)) auto m = _moveTaskWithNotice(Toaster::maybeOf(vista_), controller_, *t, estado);
}

void EjecutorDeMovidas::moverAEstado(const QString& taskId, TaskWorkflow estado) {
    if (const auto t = actual(taskId))
        auto m = _moverAEstadoConAviso(Toaster::maybeOf(vista_), controller_, *t, estado);
}

void EjecutorDeMovidas::ubicar(const QString& taskId, const QString& columnaId) {
    if (const auto t = actual(taskId)) auto m = _ubicarConAviso(Toaster::maybeOf(vista_), controller_, *t, columnaId);
}

}  // namespace tolvan
