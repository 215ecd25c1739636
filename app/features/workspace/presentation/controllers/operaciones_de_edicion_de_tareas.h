#pragma once

#include "core/json.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

namespace tolvan {

class WorkspaceController;
using JsonList = std::vector<Json>;

// The operations of WorkspaceController on task edits and their sync: fields, checklist, photos, attachments, answers, close, complete, delete and reopen. A base of the controller and of nothing
// else, so that its header lists them apart; each forwards to the controller's companions
// (workspace_controller_ediciones.cpp).
class OperacionesDeEdicionDeTareas {
public:
protected:
    OperacionesDeEdicionDeTareas() = default;
    ~OperacionesDeEdicionDeTareas() = default;

private:
    WorkspaceController& controlador();
    const WorkspaceController& controlador() const;
};

}  // namespace tolvan
