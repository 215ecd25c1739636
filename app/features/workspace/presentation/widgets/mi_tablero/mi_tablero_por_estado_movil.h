#pragma once

// `_MiTableroPorEstadoMovil`: My board kept by state on a phone, one state (or one of its
// columns) at a time in the by-state navigator. Cards open the task (`alAbrir`); a drop, a
// swipe or "Mover a…" moves it into a column, which changes its state for everybody when
// the column belongs to another state; the tabs carry the columns' menus and each state
// its "+" for a new column. Every change of the sections controller rebuilds it; the page
// in view is kept by the navigator, and its state comes out as `estadoVisible`.

#include "features/workspace/domain/models/task_workflow.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

namespace tolvan {

class AnfitrionDeMiTablero;
class Clock;
class MobileWorkspaceController;
class VistaPorEstado;

class _MiTableroPorEstadoMovil final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kEspacioInferior = 88;  // room for the floating "Nueva tarea"

    // `reloj`: the system's when none; it must outlive the view.
    explicit _MiTableroPorEstadoMovil(MobileWorkspaceController& controller, QWidget* parent = nullptr,
                                      Clock* reloj = nullptr);
    ~_MiTableroPorEstadoMovil() override;

    VistaPorEstado* navegador() const { return navegador_; }
    void reconstruir();

Q_SIGNALS:
    void alAbrir(const QString& taskId);
    void estadoVisible(tolvan::TaskWorkflow estado);

private:
    friend class AnfitrionDeMiTablero;

    void soltar(const QString& taskId, TaskWorkflow estado, const std::optional<QString>& columnaId);
    void elegirDestino(const QString& taskId);
    void menuDeColumna(QWidget* pestana, const QString& columnaId);
    void nuevaColumna(TaskWorkflow estado);

    QPointer<MobileWorkspaceController> controller_;
    std::shared_ptr<AnfitrionDeMiTablero> anfitrion_;
    VistaPorEstado* navegador_;
};

}  // namespace tolvan
