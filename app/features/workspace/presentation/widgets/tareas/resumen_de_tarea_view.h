#pragma once

// The right panel's summary of the controller's selected task: what the task map says (title,
// state, assignees, due date), read only, following the controller's changes.

#include "features/workspace/presentation/widgets/tareas/resumen_de_tarea.h"

#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QVBoxLayout;

namespace tolvan {

class WorkspaceController;

// The summary of the controller's selected task; empty while none is selected.
class ResumenDeTareaView : public QWidget {
    Q_OBJECT
public:
    explicit ResumenDeTareaView(WorkspaceController& controller, QWidget* parent = nullptr);

    const std::optional<ResumenDeTarea>& resumen() const { return resumen_; }
    // Reads the selected task again; rebuilds only when what shows changed.
    void refrescar();

Q_SIGNALS:
    // The group's name changed.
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

}  // namespace tolvan
