#pragma once

// The chat actions menu of a row (the design's `_showChatActionsMenu`): a popup at a point of
// the screen with the entries of entradasDelMenuDeChat, each acting through the controller
// on the chat as it was when the menu opened; failures show as error toasts.

#include "features/workspace/domain/models/chat.h"

#include <QPoint>
#ifndef Q_MOC_RUN
#include <qcoro/qcorotask.h>
#endif

#include <memory>

class QMenu;
class QWidget;

namespace tolvan {

class WorkspaceController;

// Opens the menu (it deletes itself when it closes) and answers it, for tests.
QMenu* mostrarMenuDeChat(QWidget* contexto, WorkspaceController& controlador, const QPoint& global,
                         std::shared_ptr<const Chat> chat);

// Runs one entry's value as the menu does ("delete" asks first).
QCoro::Task<void> elegirEnMenuDeChat(QWidget* contexto, WorkspaceController& controlador, QString valor, Chat chat);

}  // namespace tolvan
