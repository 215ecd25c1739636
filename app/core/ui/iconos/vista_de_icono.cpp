/*
 * Paints one icon in a fixed square that lets the mouse through, working out its colour anew at
 * each paint, while the setters store a value and ask for a repaint only when it differs from the
 * current one.
 */
#include "core/ui/iconos/vista_de_icono.h"

#include "core/ui/theme/tolvan_colors.h"

#include <QPainter>

namespace tolvan {

VistaDeIcono::VistaDeIcono(NombreDeIcono nombre, int lado, RanuraDeColor ranura, QWidget* parent)
    : QWidget(parent), nombre_(nombre), lado_(lado), ranura_(ranura) {
    setFixedSize(lado, lado);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void VistaDeIcono::setNombre(NombreDeIcono nombre) {
    if (nombre == nombre_) return;
    nombre_ = nombre;
    update();
}

void VistaDeIcono::setRanura(RanuraDeColor ranura) {
    if (ranura == ranura_) return;
    ranura_ = ranura;
    update();
}

void VistaDeIcono::setColor(std::optional<QColor> color) {
    if (color == color_) return;
    color_ = color;
    update();
}

QColor VistaDeIcono::colorEfectivo() const {
    return color_ ? *color_ : colorDeRanura(TolvanColorsX::colors(this), ranura_);
}

void VistaDeIcono::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QColor color = colorEfectivo();
    // Scales the colour's own alpha instead of replacing it: 0.5 becomes 0.19.
    if (!isEnabled()) color.setAlphaF(color.alphaF() * 0.38);
    pintarIcono(p, nombre_, rect(), color);
}

}  // namespace tolvan
