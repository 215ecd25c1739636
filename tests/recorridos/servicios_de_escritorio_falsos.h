#pragma once

// The desktop's services on the session bus of an EscritorioReal, kept by the test so that
// it sees what the program asks of them and acts as a person on them would:
// - a notification service (org.freedesktop.Notifications) that records every notification
//   and can send a click on one ("default" action), as a notification popup does;
// - a tray host (org.kde.StatusNotifierWatcher with its host registered), where the
//   program's tray icon registers; a click on the icon and on an entry of its menu reach the
//   program as the desktop's tray sends them (StatusNotifierItem.Activate, dbusmenu Event).

#include <QDBusConnection>
#include <QDBusContext>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace tolvan::test {

class ServicioDeAvisosFalso : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Aviso {
        uint id = 0;
        QString app, titulo, cuerpo;
        QStringList acciones;
        bool cerrado = false;
    };
    QList<Aviso> avisos;

public Q_SLOTS:
    QStringList GetCapabilities();
    uint Notify(const QString& app, uint reemplaza, const QString& icono, const QString& titulo, const QString& cuerpo,
                const QStringList& acciones, const QVariantMap& pistas, int expira);
    void CloseNotification(uint id);
    QString GetServerInformation(QString& vendedor, QString& version, QString& versionDelProtocolo);

private:
    uint siguiente_ = 1;
};

class VigiaDeBandejaFalso : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistrado)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)
    Q_PROPERTY(int ProtocolVersion READ version)

public:
    bool hostRegistrado() const { return true; }
    QStringList items() const { return items_; }
    int version() const { return 0; }
    // The service of the icon that registered last, and its object path.
    QString servicio;
    QString ruta;

public Q_SLOTS:
    void RegisterStatusNotifierItem(const QString& servicioOruta);
    void RegisterStatusNotifierHost(const QString& servicio);

Q_SIGNALS:
    void StatusNotifierItemRegistered(const QString& item);
    void StatusNotifierHostRegistered();

private:
    QStringList items_;
};

class ServiciosDeEscritorioFalsos {
public:
    explicit ServiciosDeEscritorioFalsos(QDBusConnection conexion);
    bool registrar();

    ServicioDeAvisosFalso& avisos() { return avisos_; }
    // Whether a tray icon registered with the host.
    bool hayIcono() const { return !vigia_.servicio.isEmpty(); }
    // A click on the notification (its "default" action).
    void clicEnAviso(uint id);
    // A left click on the tray icon.
    bool clicEnIcono();
    // The labels of the tray menu's entries, and a click on the one with that label.
    QStringList entradasDelMenu();
    bool elegirEnElMenu(const QString& etiqueta);

private:
    // Ids and labels of the tray menu's entries.
    QList<QPair<int, QString>> menu();

    QDBusConnection conexion_;
    QString menuRuta_;
    ServicioDeAvisosFalso avisos_;
    VigiaDeBandejaFalso vigia_;
};

}  // namespace tolvan::test
