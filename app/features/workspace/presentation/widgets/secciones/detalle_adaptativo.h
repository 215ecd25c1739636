#pragma once

// A detail view of the sections (the status editor, a person) opened where the window's
// width says: on wide windows (above 900) a dialog of the given width, 0.86 of the window
// high; otherwise a page over the whole window.

#include "core/ui/menus/capa_modal.h"

#include <QString>

class QWidget;

namespace tolvan {

// What the detail opens as, for a window `anchoDeVentana` wide.
CapaModal::Forma formaDeDetalle(double anchoDeVentana);

// Opens the view `vista` builds; the layer it lives on (the view closes it with
// `CapaModal::de(vista)->cerrar()`), or nullptr when there is no window.
CapaModal* abrirDetalleAdaptativo(QWidget* contexto, const CapaModal::Constructor& vista, double ancho, QString clave);

}  // namespace tolvan
