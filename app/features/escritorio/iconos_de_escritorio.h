#pragma once

// The icons of the desktop views, from the program's icon set: the rail's destinations
// (outline and filled), its entries, and the bells of the mute toasts.

#include <QColor>
#include <QIcon>
#include <QRectF>

class QPainter;

namespace tolvan {

enum class IconoDeEscritorio {
    chats,           // a speech bubble
    tablero,         // three board columns
    equipo,          // two people
    contraer,        // a double arrow pointing left
    expandir,        // a double arrow pointing right
    configuracion,   // a gear
    campanaTachada,  // a bell crossed out
    campanaSonando,  // a bell with its sound waves
};

// Paints the icon into `caja` in `color`; `relleno` takes the filled form where the set has one.
void pintarIconoDeEscritorio(QPainter& p, IconoDeEscritorio icono, const QRectF& caja, const QColor& color,
                             bool relleno = false);
// The icon as a QIcon in `color`, sharp at any size.
QIcon iconoDeEscritorio(IconoDeEscritorio icono, const QColor& color, bool relleno = false);
// The icon of the toast after muting a chat (the crossed-out bell) or unmuting it (the
// ringing bell).
QIcon iconoDeAvisoDeSilencio(bool silenciado);

}  // namespace tolvan
