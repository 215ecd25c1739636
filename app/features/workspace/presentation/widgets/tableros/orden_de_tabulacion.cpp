/*
 * Reorders part of a window's Tab chain in two passes, first sorting the controls into one list
 * per part, then linking the lists behind the last outside control met before the owner.
 */
#include "features/workspace/presentation/widgets/tableros/orden_de_tabulacion.h"

#include <QWidget>

#include <algorithm>
#include <cstddef>

namespace tolvan {

void ordenarTabulacion(const QWidget& dueno, const std::vector<QWidget*>& partes) {
    QWidget* ventana = dueno.window();
    std::vector<std::vector<QWidget*>> porParte(partes.size());
    QWidget* anterior = nullptr;  // the last control before the owner
    bool pasado = false;
    for (QWidget* w = ventana->nextInFocusChain(); w && w != ventana; w = w->nextInFocusChain()) {
        if (w == &dueno) pasado = true;
        if (!(w->focusPolicy() & Qt::TabFocus)) continue;
        const auto suya = std::find_if(partes.begin(), partes.end(),
                                       [w](const QWidget* p) { return p && (p == w || p->isAncestorOf(w)); });
        if (suya != partes.end())
            porParte[std::size_t(suya - partes.begin())].push_back(w);
        else if (!pasado)
            anterior = w;
    }
    // Linking waits until the walk is over, because setTabOrder changes the chain being walked.
    // With no earlier control, the first one stays put and the rest follow it.
    for (const std::vector<QWidget*>& suyos : porParte)
        for (QWidget* w : suyos) {
            if (anterior) QWidget::setTabOrder(anterior, w);
            anterior = w;
        }
}

}  // namespace tolvan
