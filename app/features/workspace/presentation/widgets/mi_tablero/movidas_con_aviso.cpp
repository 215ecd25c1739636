#include "features/workspace/presentation/widgets/mi_tablero/movidas_con_aviso.h"

#include "features/workspace/presentation/controllers/secciones/mobile_workspace_controller.h"
#include "features/workspace/presentation/viewmodels/marcas_de_movimiento.h"
#include "features/workspace/presentation/widgets/tableros/movimiento_de_tareas.h"

namespace tolvan {
namespace {

void avisarFallo(const std::optional<Toaster>& toaster, const MobileWorkspaceController* controller,
                 const QString& taskId) {
    clearTaskMoved(taskId);
    showTaskErrorNotice(toaster, textoDeMovidaFallida(controller));
}

}  // namespace

QString textoDeMovidaFallida(const MobileWorkspaceController* controller) {
    if (controller && controller->taskError()) return *controller->taskError();
    return QStringLiteral("No se pudo mover la tarea.");
}

QCoro::Task<void> _moveTaskWithNotice(std::optional<Toaster> toaster, QPointer<MobileWorkspaceController> controller,
                                      MobileTask task, TaskWorkflow estado) {
    if (!controller || task.workflowState == estado) co_return;
    const QString id = task.id;
    markTaskMoved(id);
    auto movida = controller->moveTask(std::move(task), estado);
    const bool bien = co_await movida;
    if (!bien) avisarFallo(toaster, controller, id);
}

QCoro::Task<void> _moverAEstadoConAviso(std::optional<Toaster> toaster, QPointer<MobileWorkspaceController> controller,
                                        MobileTask task, TaskWorkflow estado) {
    if (!controller) co_return;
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

QCoro::Task<void> _ubicarConAviso(std::optional<Toaster> toaster, QPointer<MobileWorkspaceController> controller,
                                  MobileTask task, std::optional<QString> columnaId) {
    if (!controller) co_return;
    const QString id = task.id;
    markTaskMoved(id);
    auto movida = controller->ubicarTarea(std::move(task), std::move(columnaId));
    const bool bien = co_await movida;
    if (!bien) avisarFallo(toaster, controller, id);
}

EjecutorDeMovidas::EjecutorDeMovidas(MobileWorkspaceController& controller, QWidget* vista)
    : QObject(vista), controller_(&controller), vista_(vista) {}

std::optional<MobileTask> EjecutorDeMovidas::actual(const QString& taskId) const {
    return controller_ ? controller_->currentTask(taskId) : std::nullopt;
}

void EjecutorDeMovidas::mover(const QString& taskId, TaskWorkflow estado) {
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
