#pragma once

// `_openTask`: the one way every My-board and people view opens a task, first as its group
// shows it, else the sections' task page, pushed as a ticket page on the nearest navigator.

#include "features/workspace/domain/models/mobile_task.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#ifndef Q_MOC_RUN  // moc cannot parse the C++20 headers QCoro pulls in
#include <qcoro/qcorotask.h>
#endif

#include <memory>

namespace tolvan {

class MobileWorkspaceController;

// The main screen's ways out of a task: to the chat it came from (`onOpenChat`) and to its
// group's board (`onOpenGroupBoard`).
class SalidasDeTarea {
public:
    virtual ~SalidasDeTarea() = default;
    virtual void abrirChat(const QString& chatId) = 0;
    virtual void abrirTableroDeGrupo(const QString& chatId) = 0;
};

// Opens the task as its group shows it when the controller's opener can (it answers true),
// otherwise the task page. `conTableroDeGrupo`: the page offers the group's
// board (the person screen offers none). Nothing shows when `contexto` went meanwhile.
QCoro::Task<void> _openTask(QPointer<QWidget> contexto, QPointer<MobileWorkspaceController> controller, MobileTask task,
                            std::weak_ptr<SalidasDeTarea> salidas, bool conTableroDeGrupo = true);

}  // namespace tolvan
