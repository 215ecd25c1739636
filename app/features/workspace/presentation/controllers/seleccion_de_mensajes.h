#pragma once

#include "core/json.h"
#include "features/workspace/presentation/controllers/notificador.h"

#include <QString>

#include <functional>
#include <vector>

namespace tolvan {

// The ids of the selected messages of the open chat, in the order they were selected.
class SeleccionDeMensajes : public Notificador {
public:
    const std::vector<QString>& ids() const { return ids_; }
    bool descartado() const { return isDisposed(); }

    void agregar(const std::vector<QString>& ids);
    bool quitar(const QString& id);
    void alternar(const QString& id);
    void limpiar();
    void retener(const std::function<bool(const QString&)>& condicion);

    bool contiene(const QString& id) const;
    int cantidad() const { return static_cast<int>(ids_.size()); }
    bool activa() const { return !ids_.empty(); }

private:
    void cambio();

    std::vector<QString> ids_;
};

// A message map can be selected when its id is a non-empty text and it is not a system
// message.
bool mensajeSeleccionable(const Json& message);

}  // namespace tolvan
