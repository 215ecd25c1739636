#pragma once

#include "core/json.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

namespace tolvan {

class PaginasAnteriores;
class WorkspaceController;

// The operations of WorkspaceController on the older pages of a chat and the jump to a
// message not loaded yet. A base of the controller and of nothing else, so that its header
// lists them apart; each forwards to the controller's companion
// (workspace_controller_anteriores.cpp).
class OperacionesDeAnteriores {
public:
    QCoro::Task<bool> cargarAnteriores(QString chatId);
    QCoro::Task<bool> traerHastaMensaje(QString chatId, QString messageId);
    bool cargandoAnteriores(const QString& chatId) const;
    bool hayMasAnteriores(const QString& chatId) const;

protected:
    OperacionesDeAnteriores() = default;
    ~OperacionesDeAnteriores() = default;
    // The companion that holds the pages' state (made on first use).
    PaginasAnteriores& paginasAnteriores() const;

private:
    WorkspaceController& controlador();
    const WorkspaceController& controlador() const;
};

}  // namespace tolvan
