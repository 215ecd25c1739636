#pragma once

// Withdraws the desktop notifications of the chats that have nothing unread any more (read
// here while the program was away, or on another device before the list was loaded).

#include "core/json.h"

#ifndef Q_MOC_RUN
#include <qcoro/qcorotask.h>
#endif

#include <QStringList>

#include <vector>

namespace tolvan {

class DesktopNotifier;
class WorkspaceController;

// The text ids of the chats whose unread count is 0 or missing.
QStringList chatsSinNoLeidos(const JsonList& chats);
// Withdraws those chats' notifications; a failure is only logged.
QCoro::Task<void> barrerAvisosLeidos(JsonList chats, DesktopNotifier& notifier);
// The same over the controller's chats as they are now.
QCoro::Task<void> barrerAvisosLeidos(const WorkspaceController& controller, DesktopNotifier& notifier);

}  // namespace tolvan
