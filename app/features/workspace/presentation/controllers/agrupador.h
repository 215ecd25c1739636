#pragma once

#include <functional>

namespace tolvan {

// Batches change notifications: inside agrupar() a request only marks a notification as
// pending, and the outermost batch ends with at most one call, also when its action
// throws (the error then goes on to the caller).
class Agrupador {
public:
    // `llamar` calls the listeners; `descartado` says that nothing may be called any more.
    Agrupador(std::function<void()> llamar, std::function<bool()> descartado);

    // Calls the listeners now, or marks a pending notification inside a batch.
    void pedirAviso();
    void agrupar(const std::function<void()>& accion);

    int profundidad() const { return profundidad_; }
    bool avisoPendiente() const { return pendiente_; }

private:
    void terminar();

    std::function<void()> llamar_;
    std::function<bool()> descartado_;
    int profundidad_ = 0;
    bool pendiente_ = false;
};

}  // namespace tolvan
