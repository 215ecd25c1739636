#pragma once

// Opening the direct chat with a person: the one held, else the one the server has or makes.

#include "features/workspace/presentation/controllers/contexto_del_controlador.h"
#include "core/json.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <vector>

namespace tolvan {

class AperturaDeChatDirecto {
public:
    class Anfitrion {
    public:
        virtual ~Anfitrion() = default;
        // The chat maps in list order, read at once and not kept.
        virtual const JsonList& chatsEnLista() const = 0;
        // Opens a held chat (loads its messages, marks it read) and shows the chat list.
        virtual void abrirChatDirecto(const QString& chatId) = 0;
        // Adds a chat the server gave unless one with its id is held, re-sorts, makes it the
        // active chat without loading it, and shows the chat list.
        virtual void agregarYElegir(Json chat) = 0;
        // The controller's general error text.
        virtual void ponerUltimoError(const QString& texto) = 0;
    };

    AperturaDeChatDirecto(ContextoDeLaSesion& contexto, Anfitrion& anfitrion)
        : contexto_(contexto), anfitrion_(anfitrion) {}

    // The text of the last failure, cleared by every call.
    const std::optional<QString>& error() const { return error_; }

    // True when a chat with the person is open afterwards. A held direct chat is found by
    // the person's id ("peerUserId", else among its "members"); by name only when no id is
    // given. Otherwise the server is asked for the direct chat, reusing the one it has
    // (never in the demo workspace, which answers false without an error). Never throws.
    QCoro::Task<bool> abrir(QString nombre, QString userId);

    // The id of the held direct chat with that person, or nothing.
    static std::optional<QString> buscar(const JsonList& chats, const QString& nombre, const QString& userId,
                                         const std::optional<QString>& miUserId);

private:
    // Keeps the failure's text here and as the controller's error, and notifies.
    void fallar(const QString& texto);

    ContextoDeLaSesion& contexto_;
    Anfitrion& anfitrion_;
    std::optional<QString> error_;
};

}  // namespace tolvan
