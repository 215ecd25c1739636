#pragma once

// The line icons of the message info sheet, drawn on a 24-unit grid in one colour: the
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
QIcon iconoDeInfoMensaje(IconoDeInfoMensaje icono, const QColor& color, int lado);

}  // namespace tolvan
