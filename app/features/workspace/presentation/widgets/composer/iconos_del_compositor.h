#pragma once

// The composer's icons, from the program's icon set, in any colour and size.

#include <QColor>
#include <QIcon>
#include <QRectF>

class QPainter;

namespace tolvan {

enum class IconoDelCompositor {
    clip,
    microfono,
    avion,
    cerrar,
    bloqueo,
    basura,
    play,
    stop,
    candadoAbierto,
    candadoCerrado,
    chevronIzquierda,
    grupo,
    carita
};

void pintarIconoDelCompositor(QPainter& p, IconoDelCompositor icono, const QRectF& cuadro, const QColor& color);
// The icon as a QIcon, sharp at any size (`lado`, the size it is shown at, is not needed).
QIcon iconoDelCompositor(IconoDelCompositor icono, int lado, const QColor& color);

}  // namespace tolvan
