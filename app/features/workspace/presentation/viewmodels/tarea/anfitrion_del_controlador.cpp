/*
 * Forwards the task operations to the workspace controller, adding the bound task id where the
 * controller's call takes one. The controller is watched through a QPointer, so an operation begun
 * after its destruction gives false, nothing or an error text instead of touching it. That check
 * is made once, before the request starts. After the wait the coroutines read no member, only the
 * request held in their own frame.
 */
#include "features/workspace/presentation/viewmodels/tarea/anfitrion_del_controlador.h"

#include "features/workspace/presentation/controllers/workspace_controller.h"

#include <nlohmann/json.hpp>

namespace tolvan {

AnfitrionDelControlador::AnfitrionDelControlador(WorkspaceController& controller, QString taskId,
                                                 std::function<void()> irAlChat)
    : controller_(&controller), taskId_(std::move(taskId)), irAlChat_(std::move(irAlChat)) {}

QCoro::Task<bool> AnfitrionDelControlador::onUpdate(Json tarea) {
    if (!controller_) co_return false;
    // No task id goes along here, unlike in the other requests: the controller receives just the
    // new map.
    auto pedido = controller_->updateSelectedMilestone(std::move(tarea));
    co_return co_await pedido;
}

QCoro::Task<bool> AnfitrionDelControlador::onAddPhoto(QByteArray bytes, QString nombre, QString tipo) {
    if (!controller_) co_return false;
    auto pedido = controller_->agregarFotoATarea(taskId_, std::move(bytes), std::move(nombre), std::move(tipo));
    co_return co_await pedido;
}

QCoro::Task<bool> AnfitrionDelControlador::onRemovePhoto(Json adjunto) {
    if (!controller_) co_return false;
    auto pedido = controller_->quitarAdjuntoDeTarea(taskId_, std::move(adjunto));
    co_return co_await pedido;
}

QCoro::Task<std::optional<QString>> AnfitrionDelControlador::onStatusChange(std::optional<QString> resolution) {
    if (!controller_) co_return QStringLiteral("La sesión ya no está abierta.");
    auto pedido = controller_->closeMilestone(taskId_, std::move(resolution));
    co_return co_await pedido;
}

QCoro::Task<std::optional<Json>> AnfitrionDelControlador::responderPregunta(QString texto, bool crearTarea) {
    if (!controller_) co_return std::nullopt;
    auto pedido = controller_->responderPregunta(taskId_, std::move(texto), crearTarea);
    co_return co_await pedido;
}

// An empty std::function converts to false, so a host built without a callback reports no chat.
bool AnfitrionDelControlador::puedeIrAlChat() const { return static_cast<bool>(irAlChat_); }

void AnfitrionDelControlador::onIrAlChat() {
    if (irAlChat_) irAlChat_();
}

}  // namespace tolvan
