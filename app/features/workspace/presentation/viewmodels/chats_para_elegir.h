#pragma once

// The held chats as pickers and bars name them: the rows of the chat picker, and what the
// pinned bar asks of its chat.

#include <QString>

#include <optional>
#include <vector>

namespace tolvan {

class WorkspaceController;

struct ChatElegido {
    QString id;
    QString nombre;
    std::optional<QString> fotoUrl;
    bool esGrupo = false;
    bool operator==(const ChatElegido& o) const { return id == o.id; }
};

// The chats the list shows: the controller's, in order, but the left-out one, whose name in
// lower case contains the query (lower-cased, not trimmed).
std::vector<ChatElegido> chatsParaElegir(const WorkspaceController& controller, const QString& excluido,
                                         const QString& query);

// Whether the user may pin messages in the held chat with that id; false for a chat not held.
bool puedoFijarMensajesEn(const WorkspaceController& controller, const QString& chatId);

}  // namespace tolvan
