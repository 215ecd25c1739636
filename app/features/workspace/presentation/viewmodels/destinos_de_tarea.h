#pragma once

// What the main screen asks of the workspace when a task or a message opens from elsewhere
// (a section, a link, a double click in the feed), answered in ids and typed values so that
// the screen never holds the controller's maps.

#include "features/workspace/domain/models/mobile_task.h"

#include <QString>
#ifndef Q_MOC_RUN
#include <qcoro/qcorotask.h>
#endif

namespace tolvan {

class WorkspaceController;

namespace destinos {

// The chat is in the list.
bool chatExiste(const WorkspaceController& c, const QString& chatId);
// The chat holds the task among its own.
bool tareaEnSuChat(const WorkspaceController& c, const QString& chatId, const QString& tareaId);
// Lends the task to its chat (as the controller's lending does); true when it is there now.
QCoro::Task<bool> prestarTarea(WorkspaceController& c, MobileTask tarea);
// Starts the reply to that message of the chat; false when the chat does not hold it.
bool responderA(WorkspaceController& c, const QString& chatId, const QString& mensajeId);

}  // namespace destinos
}  // namespace tolvan
