#pragma once

class QWidget;

namespace tolvan {

// Whether a press of Tab could give `w` the focus: it takes the focus by Tab, is enabled,
// and shows whenever `visibleA` shows.
bool tomaElFocoConTab(const QWidget& w, const QWidget& visibleA);

// The first widget inside `raiz`, in Tab order, that a press of Tab could give the focus to
// (visibility judged against `visibleA`), or none. The chain is followed round the whole
// window: one reordered by setTabOrder may leave `raiz` and come back.
QWidget* primerEnfocable(const QWidget& raiz, const QWidget& visibleA);

}  // namespace tolvan
