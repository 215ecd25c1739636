#pragma once

namespace tolvan {

// Bridge to the phones' task widget. On the desktop it makes no platform call.
class WidgetTareas {
public:
    static WidgetTareas& instancia();

    // The session closed. Completes at once.
    void cerrarSesion();

    bool esTelefono() const { return esTelefono_; }

private:
    WidgetTareas();
    static bool _esTelefono();
    void _llamar(const char* metodo);

    bool esTelefono_;
};

}  // namespace tolvan
