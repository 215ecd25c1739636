#pragma once

// The views under a point of the window as the drag rules read them (arrastreEnPunto): the
// areas marked as never dragging the window, the areas of views that draw their own header
// up to the top edge, and the mouse cursor that the frontmost view declares.

#include "features/escritorio/geometria_del_marco.h"

#include <QPoint>

#include <vector>

class QWidget;

namespace tolvan {

// Flags the widget's area: a press there never drags the window; with
// soloDebajoDeLaFranja, only at or below the top inset (above it the window still drags).
void SinArrastreDeVentana(QWidget* widget, bool soloDebajoDeLaFranja = false);
// Flags a view that draws its own header up to the window's top edge (drag band 60).
void MarcoIntegrado(QWidget* widget);

// The parts under `punto` (in the window's coordinates), frontmost first.
std::vector<ParteBajoElPunto> caminoBajoElPunto(QWidget* ventana, QPoint punto);

}  // namespace tolvan
