#pragma once

// `_DesktopTaskBoard`: My board on the wide overview. It shows the classic board
// (`TableroDeEscritorio`) or, while the server keeps the user's board by state, the
// per-state board (`_MiTableroPorEstadoEscritorio`), and switches as soon as the sections
// controller's model changes. Taps and "Nueva tarea" come out of either as its signals.

#include "features/workspace/domain/models/task_workflow.h"

#include <QPointer>
#include <QString>
#include <QWidget>

namespace tolvan {

class MobileWorkspaceController;

class _DesktopTaskBoard final : public QWidget {
    Q_OBJECT

public:
    struct Opciones {
        double margen = 24;  // 12 in panoramic mode
        bool panoramico = false;
    };

    _DesktopTaskBoard(MobileWorkspaceController& controller, Opciones opciones, QWidget* parent = nullptr);

    // The board shown now: a `TableroDeEscritorio` or a `_MiTableroPorEstadoEscritorio`.
    QWidget* tablero() const { return tablero_; }
    bool porEstado() const { return porEstado_; }

Q_SIGNALS:
    void alAbrir(const QString& taskId);
    void alNuevaTarea(tolvan::TaskWorkflow estado);

private:
    void seguirModelo();

    QPointer<MobileWorkspaceController> controller_;
    Opciones opciones_;
    QWidget* tablero_ = nullptr;
    bool porEstado_ = false;
};

}  // namespace tolvan
