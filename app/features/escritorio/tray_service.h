#pragma once

// The program's icon in the system tray. While it is there the window's close button only
// hides the window: the program keeps running and announcing new messages until the
// tray menu's "Salir de Tolvan". The first time the window is hidden this way the user is
// told once per installation where the program went. Without a tray nothing is
// intercepted and the close button ends the program as usual.

#include <QObject>
#include <QString>
#ifndef Q_MOC_RUN
#include <qcoro/qcorotask.h>
#endif

namespace tolvan {

class BandejaDelSistema;
class DesktopNotifier;
class Preferences;
class VentanaPrincipal;

class TrayService : public QObject {
    Q_OBJECT

public:
    static constexpr const char* kClaveAvisoMostrado = "tolvan_aviso_bandeja";
    static constexpr const char* kIcono = "assets/logo/app_icon.ico";

    struct Opciones {
        BandejaDelSistema* bandeja = nullptr;
        VentanaPrincipal* ventana = nullptr;
        Preferences* preferencias = nullptr;  // none: the shared preferences
    };

    explicit TrayService(Opciones opciones, QObject* parent = nullptr);

    // Puts the icon and its menu in the tray and starts intercepting the close button;
    // only the first call does anything.
    QCoro::Task<void> init();
    // Who shows the one-time notice (none: no notice).
    void setNotificador(DesktopNotifier* notificador) { notificador_ = notificador; }

    bool conBandeja() const { return conBandeja_; }

    void onTrayMenuItemClick(const QString& clave);
    void _restore();

private:
    QCoro::Task<void> alPedirCierre();
    QCoro::Task<void> _avisarLaPrimeraVez();
    Preferences& preferencias() const;

    Opciones opciones_;
    DesktopNotifier* notificador_ = nullptr;
    bool iniciado_ = false;
    bool conBandeja_ = false;
};

}  // namespace tolvan
