#pragma once

// The operations on whole chats of the chat list: pin and unpin, mark unread or read,
// archive and unarchive, and remove a chat from the list (leaving a group or hiding a
// direct chat). The one-chat changes show at once and are put back when the server refuses
// them; the removal waits for the server.

#include "features/workspace/presentation/controllers/contexto_del_controlador.h"
#include "core/json.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tolvan {

class ChatsDeLaLista {
public:
    // What the operations need of the controller. Chats are named by id and looked up again
    // after every wait; nothing returned points into the controller's state beyond the call.
    class Anfitrion {
    public:
        virtual ~Anfitrion() = default;
        // The held chats, read within one call.
        virtual const JsonList& chats() const = 0;
        // Applies `cambio` to the held chat and stores it; false when it is not held.
        virtual bool cambiarChat(const QString& chatId, const std::function<void(Json&)>& cambio) = 0;
        // Takes the chat out of the list, the paging state and the local store; another chat
        // becomes the active one, shown closed, when it was the active one.
        virtual void quitarChat(const QString& chatId) = 0;
    };

    ChatsDeLaLista(ContextoDeLaSesion& contexto, Anfitrion& anfitrion) : contexto_(contexto), anfitrion_(anfitrion) {}

    // Each answers nothing, or the text of a toast.
    QCoro::Task<std::optional<QString>> fijarChat(QString chatId, bool fijar);
    QCoro::Task<std::optional<QString>> marcarNoLeido(QString chatId, bool noLeido);
    QCoro::Task<std::optional<QString>> archivarChat(QString chatId, bool archivar);
    QCoro::Task<std::optional<QString>> quitarDeLaLista(QString chatId);
    // Removes the chat here only, and notifies.
    void quitarLocalmente(const QString& chatId);

    int cantidadDeFijados() const;
    int cantidadDeArchivados() const;
    JsonList chatsArchivados() const;
    // Chats that are not muted, not archived and have unread messages.
    int chatsSinLeerParaAvisar() const;

private:
    const Json* buscar(const QString& chatId) const;
    // Sets (or, given nothing, removes) the key of the held chat; false when it is gone.
    bool poner(const QString& chatId, const char* clave, const std::optional<Json>& valor);

    ContextoDeLaSesion& contexto_;
    Anfitrion& anfitrion_;
};

}  // namespace tolvan
