#pragma once

// The system tray as the tray service uses it: an icon from the program's assets, its
// tooltip and menu, and the user's clicks. BandejaDeQt is the implementation over
// QSystemTrayIcon; tests use a fake.

#include <QObject>
#include <QString>

#include <memory>
#include <vector>

class QMenu;
class QSystemTrayIcon;

namespace tolvan {

struct ItemDeBandeja {
    QString clave;     // empty for a separator
    QString etiqueta;  // empty for a separator
};

class BandejaDelSistema : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    ~BandejaDelSistema() override = default;

    // Each throws std::runtime_error when the tray cannot take it.
    virtual void ponerIcono(const QString& recurso) = 0;
    virtual void ponerTooltip(const QString& texto) = 0;
    virtual void ponerMenu(const std::vector<ItemDeBandeja>& items) = 0;
    // Takes the icon out of the tray.
    virtual void quitar() = 0;

Q_SIGNALS:
    // A press of the primary button on the icon.
    void clicEnElIcono();
    // An item of the menu was chosen.
    void itemElegido(const QString& clave);
};

class BandejaDeQt : public BandejaDelSistema {
    Q_OBJECT

public:
    explicit BandejaDeQt(QObject* parent = nullptr);
    ~BandejaDeQt() override;

    void ponerIcono(const QString& recurso) override;
    void ponerTooltip(const QString& texto) override;
    void ponerMenu(const std::vector<ItemDeBandeja>& items) override;
    void quitar() override;

private:
    void soltarMenu();

    std::unique_ptr<QSystemTrayIcon> icono_;
    std::unique_ptr<QMenu> menu_;
};

}  // namespace tolvan
