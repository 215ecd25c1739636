/*
 * Adapts the workspace controller to the interface OperacionesDeBloqueo, so code that holds that
 * interface needs no knowledge of the controller.
 */
#pragma once

#include "core/ui/dialogos/bloqueo_y_denuncia.h"

namespace tolvan {

class WorkspaceController;

// The block and report dialogs' operations, done by the workspace controller.
class BloqueoDelWorkspace final : public OperacionesDeBloqueo {
public:
    explicit BloqueoDelWorkspace(WorkspaceController& controlador) : c_(controlador) {}

    bool estaBloqueado(const std::optional<QString>& userId) const override;
    QCoro::Task<std::optional<QString>> bloquear(QString userId) override;
    QCoro::Task<std::optional<QString>> desbloquear(QString userId) override;
    QCoro::Task<std::optional<QString>> denunciarMensaje(QString messageId, QString motivo, QString detalles) override;

private:
    // Not owned: the controller must outlive this object, since every operation goes through this
    // reference.
    WorkspaceController& c_;
};

}  // namespace tolvan
