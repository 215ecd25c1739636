#pragma once

// What every companion of WorkspaceController may ask of it beside what its own area needs:
// whether the controller was disposed, the life token that late continuations check, and its
// batched change notification. The controller holds one and hands it to each companion.

#include <memory>

namespace tolvan {

class ContextoDelControlador {
public:
    virtual ~ContextoDelControlador() = default;
    virtual bool descartado() const = 0;
    // Expires when the controller is gone.
    virtual std::weak_ptr<int> vida() const = 0;
    virtual void notificar() = 0;

    // Whether a continuation that took `vida` before waiting may still touch the controller.
    bool vivo(const std::weak_ptr<int>& vida) const { return !vida.expired() && !descartado(); }
};

}  // namespace tolvan
