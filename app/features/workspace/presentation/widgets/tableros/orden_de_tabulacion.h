#pragma once

// New widgets join the end of their window's tab chain, so a part of a page built again
// (a board's column, a page's header) comes after the parts kept, and Tab no longer follows
// the page from top to bottom and left to right.

#include <vector>

class QWidget;

namespace tolvan {

// Puts the controls inside `partes` (those Tab stops on) in the order of `partes`, each part's
// own order kept, right after the last control that comes before `dueno` in the window's
// chain. `dueno` holds the parts and is not built again, so its place in the chain is where
// the page's was; a null part is skipped.
void ordenarTabulacion(const QWidget& dueno, const std::vector<QWidget*>& partes);

}  // namespace tolvan
