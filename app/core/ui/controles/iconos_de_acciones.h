#pragma once

// Icons of the actions on messages (copy, delete, pin, download, add in a box), from the
// program's icon set, in any colour and size so that they take the theme's slots.

#include <QColor>
#include <QIcon>
#include <QRectF>

class QPainter;

namespace tolvan {

enum class IconoDeAccion { copiar, eliminar, fijar, fijado, descargar, agregarEnCaja };

void pintarIconoDeAccion(QPainter& p, IconoDeAccion icono, const QRectF& cuadro, const QColor& color);
// The icon as a QIcon, sharp at any size (`lado`, the size it is shown at, is not needed).
QIcon iconoDeAccion(IconoDeAccion icono, int lado, const QColor& color);

}  // namespace tolvan
