#pragma once

#include "core/json.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

namespace tolvan {

class WorkspaceController;
using JsonList = std::vector<Json>;

// The operations of WorkspaceController on task creation: in groups, direct chats and the own chat, from a message and as a ticket. A base of the controller and of nothing
// else, so that its header lists them apart; each forwards to the controller's companions
// (workspace_controller_creacion.cpp).
class OperacionesDeCreacionDeTareas {
public:
protected:
    OperacionesDeCreacionDeTareas() = default;
    ~OperacionesDeCreacionDeTareas() = default;

private:
    WorkspaceController& controlador();
    const WorkspaceController& controlador() const;
};

}  // namespace tolvan
