#include "core/ui/foco/primer_enfocable.h"

#include <QWidget>

namespace tolvan {

bool tomaElFocoConTab(const QWidget& w, const QWidget& visibleA) {
    return (w.focusPolicy() & Qt::TabFocus) && w.isEnabled() && w.isVisibleTo(&visibleA);
}

QWidget* primerEnfocable(const QWidget& raiz, const QWidget& visibleA) {
    // A reordered Tab chain (setTabOrder) can leave `raiz` and come back into it: widgets
    // outside it are skipped, not an end.
    for (QWidget* w = raiz.nextInFocusChain(); w && w != &raiz; w = w->nextInFocusChain())
        if (raiz.isAncestorOf(w) && tomaElFocoConTab(*w, visibleA)) return w;
    return nullptr;
}

}  // namespace tolvan
