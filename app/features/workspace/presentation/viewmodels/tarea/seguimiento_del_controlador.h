#pragma once

// The work follow-up of one task of the workspace controller: its state, kept on the live
// task as the controller changes, and whether the user may log work on it.

#include "features/workspace/presentation/viewmodels/tarea/estado_de_seguimiento.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

namespace tolvan {

class WorkspaceController;

class SeguimientoDelControlador : public QObject {
    Q_OBJECT
public:
    SeguimientoDelControlador(WorkspaceController& controller, QString taskId, QObject* parent = nullptr);
    ~SeguimientoDelControlador() override;

    EstadoDeSeguimiento& estado() const { return *estado_; }
    // Another task: what was registered, loaded, edited or deleted for the previous one goes.
    void seguirTarea(const QString& taskId);
    // The controller allows logging work on the task (false once the controller is gone).
    bool puedeRegistrar() const;

Q_SIGNALS:
    // The controller changed: the task, its log or the user's rights may have.
    void cambiado();

private:
    void refrescar();

    QPointer<WorkspaceController> controller_;
    QString taskId_;
    std::unique_ptr<AccesoDelControladorAlSeguimiento> acceso_;
    EstadoDeSeguimiento* estado_;
};

}  // namespace tolvan
