#pragma once

// Desktop notifications over the freedesktop notification service on the session bus
// (org.freedesktop.Notifications). The service hands out its own notification ids: the
// numbers of ours are mapped to them, so that a later notification of a chat replaces the
// earlier one and a chat's notification can be withdrawn. A click arrives as the "default"
// action and is reported with the payload the notification was shown with.

#include "features/escritorio/servicio_de_avisos.h"

#include <QDBusConnection>
#include <QHash>

namespace tolvan {

class AvisosPorDBus : public ServicioDeAvisos {
    Q_OBJECT

public:
    static constexpr const char* kServicio = "org.freedesktop.Notifications";
    static constexpr const char* kRuta = "/org/freedesktop/Notifications";

    // On the given bus (the session bus by default).
    explicit AvisosPorDBus(QDBusConnection bus = QDBusConnection::sessionBus(), QObject* parent = nullptr);

    QCoro::Task<bool> iniciar(IdentidadDeAvisos identidad) override;
    QCoro::Task<void> mostrar(int id, QString titulo, QString cuerpo, std::optional<QString> payload) override;
    QCoro::Task<void> cancelar(int id) override;
    QCoro::Task<void> cancelarTodas() override;

private Q_SLOTS:
    void alInvocarAccion(uint idDelServicio, const QString& accion);
    void alCerrarse(uint idDelServicio, uint motivo);

private:
    QDBusConnection bus_;
    IdentidadDeAvisos identidad_;
    // Our number → the service's id of the notification on screen.
    QHash<int, uint> enPantalla_;
    // The service's id → the payload of its notification.
    QHash<uint, QString> payloads_;
};

}  // namespace tolvan
