#include "core/ui/foco/primer_enfocable.h"

#include <QWidget>

namespace tolvan {

bool tomaElFocoConTab(const QWidget& w, const QWidget& visibleA) {
    return (w.focusPolicy() & Qt::TabFocus) && w.isEnabled() && w.isVisibleTo(&visibleA);
}

QWidget* primerEnfocable(const QWidget& raiz, const QWidget& visibleA) {
    for (QWidget* w = raiz.nextInFocusChain(); w && w != &raiz && raiz.isAncestorOf(w); w = w->nextInFocusChain())
        if (tomaElFocoConTab(*w, visibleA)) return w;
    return nullptr;
}

}  // namespace tolvan
