#pragma once

// Lending a task of "Mi tablero" (which gathers tasks from every chat) to its chat, so that
// it opens as a task of that chat, and taking it back; and the user's open tasks gathered
// from the chats in memory, which feed "Mi tablero" without a server.

#include "features/workspace/presentation/controllers/contexto_del_controlador.h"
#include "core/json.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <vector>

namespace tolvan {

// Whether a chat keeps the tasks it holds: groups and direct chats with a peer; not the
// own chat nor broadcast lists.
bool llevaTicketsElChat(const Json& chat);
// The open tasks of the chats assigned to `nombre` (trimmed; blank gives none), in chat and
// task order, each a copy with "id" (made "local_<chat>_<n>" when it has none), "title",
// "chatId", "chatName", "personal" and a normalised "workflowState".
std::vector<Json> tareasPropiasDeLosChats(const std::vector<Json>& chats, const QString& nombre);

class PrestamoDeTareas {
public:
    class Anfitrion {
    public:
        virtual ~Anfitrion() = default;
        // A copy of the held chat with that id.
        virtual std::optional<Json> chat(const QString& chatId) const = 0;
        // The own chat's id, found, fetched or made; throws when it cannot be had.
        virtual QCoro::Task<QString> chatPropioParaTareas() = 0;
        // Stores the chat's task list without notifying.
        virtual void ponerTareas(const QString& chatId, Json tareas) = 0;
    };

    PrestamoDeTareas(ContextoDelControlador& contexto, Anfitrion& anfitrion)
        : contexto_(contexto), anfitrion_(anfitrion) {}

    QCoro::Task<bool> prestarTareaASuChat(Json tarea);
    void devolverTareaPrestada(const QString& chatId, const QString& taskId);

private:
    ContextoDelControlador& contexto_;
    Anfitrion& anfitrion_;
};

}  // namespace tolvan
