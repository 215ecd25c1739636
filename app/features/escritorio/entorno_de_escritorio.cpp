/*
 * Forwards the notifier's queries and requests to the main window and the tray, both held by
 * reference, so they must outlive this object.
 */
#include "features/escritorio/entorno_de_escritorio.h"

#include "features/escritorio/bandeja_del_sistema.h"
#include "features/escritorio/ventana_principal.h"

namespace tolvan {

bool EntornoDeEscritorio::ventanaEnfocada() { return ventana_.estaEnfocada(); }
bool EntornoDeEscritorio::ventanaVisible() { return ventana_.estaVisible(); }

void EntornoDeEscritorio::mostrarYEnfocarVentana() {
    // Shown first, because a hidden window cannot take the focus.
    ventana_.mostrar();
    ventana_.enfocar();
}

void EntornoDeEscritorio::iconoDeBandeja(const QString& recurso) { bandeja_.ponerIcono(recurso); }

}  // namespace tolvan
