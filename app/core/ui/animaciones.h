#pragma once

namespace tolvan {

// The one switch for the interface's animations: on by default; tests turn it off in their
// shared main so that nothing waits on an animation.
// Whether the desktop asks for reduced motion is not read: Qt 6.4 has no such setting on
// Linux, and its UI-effect flags (`QApplication::isEffectEnabled`) are fixed by the platform
// theme rather than chosen by the user (the generic and GNOME themes leave them off), so
// following them would turn animations off on every desktop.
bool animacionesActivas();
// Forces the switch; `restablecerAnimaciones` returns it to the default.
void setAnimacionesActivas(bool activas);
void restablecerAnimaciones();

}  // namespace tolvan
