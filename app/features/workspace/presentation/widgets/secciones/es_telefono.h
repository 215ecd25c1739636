#pragma once

#include <QWidget>

namespace tolvan {

// `_esTelefono`: a window narrower than 600 logical pixels lays My board and the sections out
// as on a phone.
inline bool _esTelefono(double anchoDeVentana) { return anchoDeVentana < 600; }
inline bool _esTelefono(const QWidget* vista) { return vista && _esTelefono(vista->window()->width()); }

}  // namespace tolvan
