#pragma once

// What every companion of WorkspaceController may ask of it beside what its own area needs:
// whether the controller was disposed, the life token that late continuations check, its
// batched change notification and the active chat; and, for the companions that change the
// workspace, the server, the time and the own id. The controller holds one and hands it to
// each companion.

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

namespace tolvan {

class AccesoAlServidor;

class ContextoDelControlador {
public:
    virtual ~ContextoDelControlador() = default;
    virtual bool descartado() const = 0;
    // Expires when the controller is gone.
    virtual std::weak_ptr<int> vida() const = 0;
    virtual void notificar() = 0;
    // The id of the active chat map: the open chat, or the first listed while the open id
    // names no held chat; empty without chats.
    virtual QString chatActivoId() const = 0;

    // Whether a continuation that took `vida` before waiting may still touch the controller.
    bool vivo(const std::weak_ptr<int>& vida) const { return !vida.expired() && !descartado(); }
};

// What the companions that change the workspace share beside it: the server to tell, the
// time and the own user id.
class ContextoDeLaSesion : public ContextoDelControlador {
public:
    // nullptr when changes stay local (the demo workspace).
    virtual std::shared_ptr<AccesoAlServidor> servidorParaCambios() const = 0;
    // Epoch milliseconds of the controller's clock.
    virtual int64_t ahora() const = 0;
    // Nothing until the profile is known.
    virtual std::optional<QString> miUserId() const = 0;
};

}  // namespace tolvan
