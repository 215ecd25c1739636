/*
 * Keeps an EstadoDeSeguimiento on the live version of one task. Each change signal of the
 * controller reads the task again, hands it to the state and then passes the signal on, so
 * listeners find the state already updated. The controller is held through a QPointer, so once it
 * is destroyed refreshing does nothing.
 */
#include "features/workspace/presentation/viewmodels/tarea/seguimiento_del_controlador.h"

#include "features/workspace/presentation/controllers/workspace_controller.h"

#include <nlohmann/json.hpp>

namespace tolvan {

namespace {

// A task the controller does not have becomes a map with just its id, so the state still knows
// which task it follows.
Json tareaDe(WorkspaceController& controller, const QString& taskId) {
    if (std::optional<Json> viva = controller.tareaPorId(taskId)) return std::move(*viva);
    return Json{{"id", taskId.toStdString()}};
}

}  // namespace

// `taskId_` and `acceso_` must stay declared before `estado_`, whose initialiser uses both.
SeguimientoDelControlador::SeguimientoDelControlador(WorkspaceController& controller, QString taskId, QObject* parent)
    : QObject(parent),
      controller_(&controller),
      taskId_(std::move(taskId)),
      acceso_(std::make_unique<AccesoDelControladorAlSeguimiento>(controller)),
      estado_(new EstadoDeSeguimiento(*acceso_, tareaDe(controller, taskId_), this)) {
    connect(&controller, &WorkspaceController::cambiado, this, &SeguimientoDelControlador::refrescar);
}

// The state goes first: it refers to the access.
SeguimientoDelControlador::~SeguimientoDelControlador() { delete estado_; }

void SeguimientoDelControlador::seguirTarea(const QString& taskId) {
    if (taskId == taskId_) return;
    taskId_ = taskId;
    refrescar();
}

bool SeguimientoDelControlador::puedeRegistrar() const {
    return controller_ && controller_->puedeRegistrarEnTarea(taskId_);
}

void SeguimientoDelControlador::refrescar() {
    if (!controller_) return;
    estado_->ponerTarea(tareaDe(*controller_, taskId_));
    Q_EMIT cambiado();
}

}  // namespace tolvan
