#pragma once

// The icons of the message info sheet, from the program's icon set, in one colour: the
// title's info sign, the sections' marks, the error and retry signs, the close cross and
// the message types of the preview.

#include <QColor>
#include <QIcon>
#include <QRectF>

class QPainter;

namespace tolvan {

enum class IconoDeInfoMensaje {
    info,
    dobleMarca,
    reloj,
    ayuda,
    nubeTachada,
    refrescar,
    cerrar,
    imagen,
    microfono,
    video,
    carita,
    documento,
};

void pintarIconoDeInfoMensaje(QPainter& p, IconoDeInfoMensaje icono, const QRectF& caja, const QColor& color);
// Sharp at any size; `lado`, the size it is shown at, is not needed.
QIcon iconoDeInfoMensaje(IconoDeInfoMensaje icono, const QColor& color, int lado);

}  // namespace tolvan
