#pragma once

// Line icons of the actions on messages that no font draws reliably (copy, delete, pin,
// download, add in a box), painted in any colour and size so that they take the theme's slots.

#include <QColor>
#include <QIcon>
#include <QRectF>

class QPainter;

namespace tolvan {

enum class IconoDeAccion { copiar, eliminar, fijar, fijado, descargar, agregarEnCaja };

void pintarIconoDeAccion(QPainter& p, IconoDeAccion icono, const QRectF& cuadro, const QColor& color);
// The icon as a QIcon of `lado` logical pixels.
QIcon iconoDeAccion(IconoDeAccion icono, int lado, const QColor& color);

}  // namespace tolvan
