#include "features/escritorio/bandeja_del_sistema.h"

#include <QAction>
#include <QCoreApplication>
#include <QIcon>
#include <QMenu>
#include <QSystemTrayIcon>

#include <stdexcept>

namespace tolvan {

BandejaDeQt::BandejaDeQt(QObject* parent) : BandejaDelSistema(parent) {
    // The tray's menu goes while Qt's platform still runs: this object itself is usually
    // destroyed with the application, after the platform.
    if (auto* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &BandejaDeQt::soltarMenu);
}

BandejaDeQt::~BandejaDeQt() { soltarMenu(); }

void BandejaDeQt::soltarMenu() {
    if (!menu_) return;
    if (icono_) icono_->setContextMenu(nullptr);
    // The tray's platform menu keeps one item per action, and Qt frees those items only
    // when the action leaves the menu, not when the menu goes with its actions in it:
    // the actions are taken out first.
    menu_->clear();
    menu_.reset();
}

void BandejaDeQt::ponerIcono(const QString& recurso) {
    if (!QSystemTrayIcon::isSystemTrayAvailable()) throw std::runtime_error("no hay bandeja del sistema");
    const QIcon icono(QStringLiteral(":/") + recurso);
    if (icono.isNull()) throw std::runtime_error("no está el ícono " + recurso.toStdString());
    if (!icono_) {
        icono_ = std::make_unique<QSystemTrayIcon>();
        connect(icono_.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason motivo) {
            // The context menu opens by itself on the secondary button.
            if (motivo == QSystemTrayIcon::Trigger) Q_EMIT clicEnElIcono();
        });
    }
    icono_->setIcon(icono);
    icono_->show();
}

void BandejaDeQt::ponerTooltip(const QString& texto) {
    if (!icono_) throw std::runtime_error("la bandeja no tiene ícono");
    icono_->setToolTip(texto);
}

void BandejaDeQt::ponerMenu(const std::vector<ItemDeBandeja>& items) {
    if (!icono_) throw std::runtime_error("la bandeja no tiene ícono");
    auto menu = std::make_unique<QMenu>();
    for (const ItemDeBandeja& item : items) {
        if (item.clave.isEmpty()) {
            menu->addSeparator();
            continue;
        }
        QAction* accion = menu->addAction(item.etiqueta);
        accion->setObjectName(QStringLiteral("bandeja-") + item.clave);
        const QString clave = item.clave;
        connect(accion, &QAction::triggered, this, [this, clave] { Q_EMIT itemElegido(clave); });
    }
    soltarMenu();
    icono_->setContextMenu(menu.get());
    menu_ = std::move(menu);
}

void BandejaDeQt::quitar() {
    if (icono_) icono_->hide();
}

}  // namespace tolvan
