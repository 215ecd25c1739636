/*
 * Draws chosen menu entries a second time, in the danger colour, on top of what QMenu has already
 * painted. agregar leaves a mark on the action, and paintEvent looks for that mark on each
 * repaint, so unmarked entries keep the style's look.
 */
#include "features/workspace/presentation/widgets/lista/menu_con_peligro.h"

#include "core/ui/theme/tolvan_colors.h"

#include <QAction>
#include <QPaintEvent>
#include <QPainter>

namespace tolvan {

QAction* MenuConPeligro::agregar(const QString& texto, const QString& clave, const QVariant& valor, bool peligro) {
    QAction* accion = addAction(texto);
    accion->setObjectName(clave);
    accion->setData(valor);
    if (peligro) accion->setProperty("peligro", true);
    return accion;
}

void MenuConPeligro::paintEvent(QPaintEvent* e) {
    QMenu::paintEvent(e);
    const TolvanColors c = TolvanColorsX::colors(this);
    QPainter p(this);
    for (QAction* accion : actions()) {
        if (!accion->isVisible() || !accion->property("peligro").toBool()) continue;
        const QRect r = actionGeometry(accion);
        if (!e->rect().intersects(r)) continue;
        // The fill hides the label the style has just drawn; without it the two texts would
        // overlap. It hides the hover tint too, hence the tint below.
        p.fillRect(r, c.superficieAlta);
        if (accion == activeAction()) {
            QColor tinte = c.acento;
            tinte.setAlphaF(0.12);
            p.fillRect(r, tinte);
        }
        p.setPen(c.legible(c.peligro, c.superficieAlta, 3));
        p.setFont(font());
        p.drawText(r.adjusted(kMargenDeEntrada, 0, -kMargenDeEntrada, 0), Qt::AlignVCenter | Qt::AlignLeft,
                   accion->text());
    }
}

}  // namespace tolvan
