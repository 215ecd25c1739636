#pragma once

#include "core/json.h"
#include "core/session/session_store.h"

#include <QString>

#include <optional>

namespace tolvan {

// Bridge to the phones' status widget. On the desktop there is no such widget: it makes
// no platform call.
class WidgetEstado {
public:
    static WidgetEstado& instancia();

    // A session opened with this device token: prepares the widget's record and hands it
    // to the platform. Completes at once.
    void guardarSesion(const QString& token);
    // The session closed: forgets the prepared record and tells the platform.
    void cerrarSesion();

    bool esTelefono() const { return esTelefono_; }

private:
    WidgetEstado();
    static bool _esTelefono();
    void _llamar(const char* metodo, const Json* record);

    bool esTelefono_;
    bool haySesion_ = false;  // phone-side state; never set on the desktop
};

// The session store's hooks to the two home-screen bridges: the status bridge hears of a
// session opened and closed, the tasks bridge of a session closed.
SessionBridges puentesDeWidgets();

}  // namespace tolvan
