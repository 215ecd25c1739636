/*
 * Puts an icon and its menu in the tray and, once they are in place, turns closing the window into
 * hiding it. init has to succeed first: only at its end are the signals connected and the
 * interception turned on. From then on a close request hides the window and may show the one-time
 * notice, a click on the icon or "show" brings the window back, and "quit" undoes the interception
 * before closing it for good.
 */
#include "features/escritorio/tray_service.h"

#include "core/log.h"
#include "core/preferences.h"
#include "features/escritorio/bandeja_del_sistema.h"
#include "features/escritorio/desktop_notifier.h"
#include "features/escritorio/ventana_principal.h"

#include <QPointer>

#include <exception>

namespace tolvan {

TrayService::TrayService(Opciones opciones, QObject* parent) : QObject(parent), opciones_(opciones) {}

Preferences& TrayService::preferencias() const {
    return opciones_.preferencias ? *opciones_.preferencias : Preferences::shared();
}

QCoro::Task<void> TrayService::init() {
    if (iniciado_) co_return;
    // Set before the work, so an attempt that failed is not repeated by a second call.
    iniciado_ = true;
    BandejaDelSistema& bandeja = *opciones_.bandeja;
    try {
        bandeja.ponerIcono(QString::fromLatin1(kIcono));
        try {
            bandeja.ponerTooltip(QStringLiteral("Tolvan"));
        } catch (const std::exception&) {
            // A tray without tooltips works all the same.
        }
        bandeja.ponerMenu({{QStringLiteral("show"), QStringLiteral("Abrir Tolvan")},
                           {QString(), QString()},
                           {QStringLiteral("quit"), QStringLiteral("Salir de Tolvan")}});
    } catch (const std::exception& e) {
        logLine("bandeja", QStringLiteral("Sin bandeja del sistema: la X cierra Tolvan. (") +
                               QString::fromUtf8(e.what()) + QStringLiteral(")"));
        // Leaves before the interception is turned on: a window hidden without an icon would have
        // no way back.
        co_return;
    }
    conBandeja_ = true;
    connect(&bandeja, &BandejaDelSistema::clicEnElIcono, this, &TrayService::_restore);
    connect(&bandeja, &BandejaDelSistema::itemElegido, this, &TrayService::onTrayMenuItemClick);
    // Comes after the two connections above, so that the icon and the menu already respond when
    // the first close hides the window.
    opciones_.ventana->setInterceptarCierre(true);
    connect(opciones_.ventana, &VentanaPrincipal::cierrePedido, this, [this] { alPedirCierre(); });
}

QCoro::Task<void> TrayService::alPedirCierre() {
    if (!opciones_.ventana->interceptaCierre()) co_return;
    opciones_.ventana->ocultar();
    auto aviso = _avisarLaPrimeraVez();
    co_await aviso;
}

QCoro::Task<void> TrayService::_avisarLaPrimeraVez() {
    try {
        // A preference never stored reads as not shown yet.
        if (preferencias().getBool(QString::fromLatin1(kClaveAvisoMostrado)).value_or(false)) co_return;
        // Stored before anything is shown, so that a notice that fails is not tried again.
        preferencias().setBool(QString::fromLatin1(kClaveAvisoMostrado), true);
        if (!notificador_) co_return;
        auto aviso = notificador_->avisar(
            QStringLiteral("Tolvan sigue abierto"),
            QStringLiteral("Quedó en la bandeja del sistema y te va a avisar los mensajes nuevos. Para salir, usá "
                           "«Salir de Tolvan» en el menú de su ícono."));
        co_await aviso;
    } catch (const std::exception&) {}
}

void TrayService::_restore() {
    try {
        opciones_.ventana->mostrar();
        opciones_.ventana->enfocar();
    } catch (const std::exception&) {}
}

// Any other key is ignored, including the empty one of the separator.
void TrayService::onTrayMenuItemClick(const QString& clave) {
    if (clave == QLatin1String("show")) {
        _restore();
    } else if (clave == QLatin1String("quit")) {
        try {
            // Interception goes off first, so if removing the icon throws, the window stays open
            // but its close button closes it again.
            opciones_.ventana->setInterceptarCierre(false);
            opciones_.bandeja->quitar();
            opciones_.ventana->destruir();
        } catch (const std::exception& e) {
            logLine("bandeja", QStringLiteral("No se pudo salir: ") + QString::fromUtf8(e.what()));
        }
    }
}

}  // namespace tolvan
