/*
 * Passes the block, unblock and report requests on to the workspace controller and returns its
 * answers unchanged, with no checks or state of its own.
 */
#include "features/workspace/presentation/controllers/bloqueo_del_workspace.h"

#include "features/workspace/presentation/controllers/workspace_controller.h"

#include <nlohmann/json.hpp>

namespace tolvan {

bool BloqueoDelWorkspace::estaBloqueado(const std::optional<QString>& userId) const { return c_.estaBloqueado(userId); }

QCoro::Task<std::optional<QString>> BloqueoDelWorkspace::bloquear(QString userId) {
    // The task stays in this coroutine's frame until it finishes. `c_` is read only before the
    // wait, so the code after it doesn't touch this object.
    auto pedido = c_.bloquear(std::move(userId));
    co_return co_await pedido;
}

QCoro::Task<std::optional<QString>> BloqueoDelWorkspace::desbloquear(QString userId) {
    auto pedido = c_.desbloquear(std::move(userId));
    co_return co_await pedido;
}

QCoro::Task<std::optional<QString>> BloqueoDelWorkspace::denunciarMensaje(QString messageId, QString motivo,
                                                                          QString detalles) {
    auto pedido = c_.denunciarMensaje(std::move(messageId), std::move(motivo), std::move(detalles));
    co_return co_await pedido;
}

}  // namespace tolvan
