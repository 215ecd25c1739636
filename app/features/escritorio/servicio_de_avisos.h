#pragma once

// The desktop-notification facility as the notifier uses it: set-up with the program's
// identity, show or replace a notification under a number of ours, withdraw one or all,
// and the payload of a clicked notification. AvisosPorDBus is the freedesktop
// implementation; tests use a fake.

#include <QObject>
#include <QString>
#ifndef Q_MOC_RUN
#include <qcoro/qcorotask.h>
#endif

#include <optional>

namespace tolvan {

struct IdentidadDeAvisos {
    QString nombre;          // the application name
    QString idDeAplicacion;  // reverse-domain id, also the desktop entry's name
    QString icono;           // absolute path of the icon file, or empty
};

class ServicioDeAvisos : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    ~ServicioDeAvisos() override = default;

    // Sets the facility up; true when the system accepts notifications. Throws
    // std::runtime_error when it cannot be reached at all.
    virtual QCoro::Task<bool> iniciar(IdentidadDeAvisos identidad) = 0;
    // Shows a notification under `id`, replacing one of ours with the same id. Throws on
    // failure.
    virtual QCoro::Task<void> mostrar(int id, QString titulo, QString cuerpo, std::optional<QString> payload) = 0;
    // Withdraws the notification shown under `id` (nothing when none is).
    virtual QCoro::Task<void> cancelar(int id) = 0;
    // Withdraws every notification of the program.
    virtual QCoro::Task<void> cancelarTodas() = 0;

Q_SIGNALS:
    // The user clicked a notification; its payload (empty when it had none).
    void clic(const QString& payload);
};

}  // namespace tolvan
