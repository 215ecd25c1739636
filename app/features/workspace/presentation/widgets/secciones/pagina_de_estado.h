#pragma once

// `_TaskGroupScreen`: the full page of one state of My board, opened from its section in the
// list. Under a bar with the state's label and the way back, every task of that state that
// sits in no own column (the section not compact, swipe to move), and above them the
// sections' error notice while there is one. It is made again whenever the sections
// controller changes; its moves run with their notice, taps come out as `alAbrir`.

#include "features/workspace/domain/models/task_workflow.h"

#include <QPointer>
#include <QString>
#include <QWidget>

class QScrollArea;

namespace tolvan {

class MobileWorkspaceController;

class _TaskGroupScreen final : public QWidget {
    Q_OBJECT

public:
    _TaskGroupScreen(MobileWorkspaceController& controller, TaskWorkflow estado, QWidget* parent = nullptr);

    TaskWorkflow estado() const { return estado_; }
    void reconstruir();

Q_SIGNALS:
    void alAbrir(const QString& taskId);
    // The bar's back button.
    void alVolver();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<MobileWorkspaceController> controller_;
    TaskWorkflow estado_;
    QScrollArea* desplazable_;
    bool pendiente_ = false;
};

}  // namespace tolvan
