#pragma once

// The line icons of the desktop views, drawn on a 24-unit grid and scaled to their box: the
// rail's destinations (outline and filled), its entries, and the bells of the mute toasts.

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

// Paints the icon into `caja` in `color`; `relleno` fills the shapes that have a filled form.
void pintarIconoDeEscritorio(QPainter& p, IconoDeEscritorio icono, const QRectF& caja, const QColor& color,
                             bool relleno = false);
// The icon as a QIcon of `lado` logical pixels, sharp at twice that.
QIcon iconoDeEscritorio(IconoDeEscritorio icono, const QColor& color, int lado, bool relleno = false);
// The icon of the toast after muting a chat (the crossed-out bell) or unmuting it (the
// ringing bell), outlined.
QIcon iconoDeAvisoDeSilencio(bool silenciado);

}  // namespace tolvan
