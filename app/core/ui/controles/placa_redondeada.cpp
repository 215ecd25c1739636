#include "core/ui/controles/placa_redondeada.h"

#include <QPainter>
#include <QPen>

namespace tolvan {

void pintarPlacaRedondeada(QPainter& p, const QRect& caja, const QColor& borde, const QBrush& fondo, double radio) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(borde, 1));
    p.setBrush(fondo);
    // Half a pixel in: the 1 px line falls on whole pixels inside the box.
    p.drawRoundedRect(QRectF(caja).adjusted(0.5, 0.5, -0.5, -0.5), radio, radio);
}

}  // namespace tolvan
