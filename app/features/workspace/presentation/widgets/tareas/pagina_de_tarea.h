#pragma once

// A task of the active chat opened as a full page over the workspace. The editable task
// details are not part of this version: the page shows what the task map says (title, state,
// assignees, due date) read-only, follows the controller's changes, and says that editing is
// not available yet. The same summary fills the right panel when a local task is chosen.

#include "features/workspace/presentation/widgets/tareas/resumen_de_tarea.h"

#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QVBoxLayout;

namespace tolvan {

class BarraDePagina;
class WorkspaceController;

// The summary of the controller's selected task; empty while none is selected.
class ResumenDeTareaView : public QWidget {
    Q_OBJECT
public:
    explicit ResumenDeTareaView(WorkspaceController& controller, QWidget* parent = nullptr);

    const std::optional<ResumenDeTarea>& resumen() const { return resumen_; }
    // Reads the selected task again; rebuilds only when what shows changed.
    void refrescar();

    static QString avisoDeEdicion() {
        return QStringLiteral("La edición de la tarea todavía no está disponible en esta versión.");
    }

Q_SIGNALS:
    // The group's name the page's bar shows changed.
    void grupoCambio(const QString& nombre);

protected:
    void changeEvent(QEvent* event) override;

private:
    void construir();

    WorkspaceController& controller_;
    std::optional<ResumenDeTarea> resumen_;
    bool construido_ = false;
    bool recolorPendiente_ = false;
    QVBoxLayout* filas_ = nullptr;
};

// The page: the bar with the way back and the group's name, then the summary.
class PaginaDeTarea : public QWidget {
    Q_OBJECT
public:
    explicit PaginaDeTarea(WorkspaceController& controller, QWidget* parent = nullptr);

    ResumenDeTareaView* resumen() const { return resumen_; }
    BarraDePagina* barra() const { return barra_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    BarraDePagina* barra_ = nullptr;
    ResumenDeTareaView* resumen_ = nullptr;
};

// `showGroupTaskDetail`: selects the task in the controller (`selectMilestoneForBoard`) and
// pushes its page on the context's navigator; when the page closes the controller's task
// details close (`closeMilestoneDetails`). Nothing opens for a task the active chat does not
// hold, or without a navigator. Gives the page's route's page, or nullptr.
QWidget* showGroupTaskDetail(QWidget* context, WorkspaceController& controller, const QString& taskId);

}  // namespace tolvan
