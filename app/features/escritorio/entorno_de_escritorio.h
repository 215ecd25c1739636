#pragma once

// What the desktop notifier needs of the desktop, over the main window and the tray.

#include "features/escritorio/desktop_notifier.h"

namespace tolvan {

class BandejaDelSistema;
class VentanaPrincipal;

class EntornoDeEscritorio : public EntornoDelNotificador {
public:
    EntornoDeEscritorio(VentanaPrincipal& ventana, BandejaDelSistema& bandeja) : ventana_(ventana), bandeja_(bandeja) {}

    bool ventanaEnfocada() override;
    bool ventanaVisible() override;
    void mostrarYEnfocarVentana() override;
    void iconoDeBandeja(const QString& recurso) override;

private:
    VentanaPrincipal& ventana_;
    BandejaDelSistema& bandeja_;
};

}  // namespace tolvan
