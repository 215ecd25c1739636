#pragma once

// What the chat list panel shows around its rows, read from the controller's chats: whether
// there are chats and one of them is held, whether an archived chat waits unread, the name of
// the user's own filter in use, and the ids of the listed chats in order (the shortcuts that
// step through them).

#include <QString>
#include <QStringList>

#include <optional>

namespace tolvan {

class WorkspaceController;

// The session holds some chat (listed or not).
bool hayChats(const WorkspaceController& controller);
// The session holds a chat whose id is this text.
bool chatEnLaLista(const WorkspaceController& controller, const QString& chatId);
// Some archived chat has unread messages (or is marked unread).
bool hayArchivadosSinLeer(const WorkspaceController& controller);
// The name of the user's own filter in use (empty when it has none); nothing when none is.
std::optional<QString> nombreDelFiltroPropio(const WorkspaceController& controller);
// The ids of the chats the list shows (pinned first, the filter and the search applied), in
// its order; an id that is a number as its digits, a chat whose id is neither left out.
QStringList idsDeChatsVisibles(const WorkspaceController& controller);

}  // namespace tolvan
