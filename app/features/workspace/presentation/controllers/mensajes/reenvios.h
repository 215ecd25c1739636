#pragma once

// Forwarding: copies of existing messages sent into other chats as new messages of the
// user, flagged "forwarded". Each copy takes the send road of every other send: a pending
// bubble in the target chat, stored before its envelope leaves in the chat's turn, then
// confirmed, timed out or failed like any sent message.

#include "features/workspace/presentation/controllers/contexto_del_controlador.h"
#include "core/json.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace tolvan {

class Reenvios {
public:
    // What it needs of the controller.
    class Anfitrion {
    public:
        virtual ~Anfitrion() = default;
        // The selected messages of the active chat in the chat's order.
        virtual JsonList seleccionadosEnOrden() const = 0;
        virtual void limpiarSeleccion() = 0;
        // A temporary id of a non-text send (epoch milliseconds, "-", the send counter).
        virtual QString nuevoIdTemporal() = 0;
        // Sends one copy: when the chat is held, `copia` is appended to it, the chat's preview
        // becomes `vistaPrevia` and the chat moves by its activity, and the copy is stored
        // before `sobre` leaves in the chat's turn; a chat that is not held only gets its turn.
        virtual void mandar(const QString& chatId, const QString& tempId, const Json& copia, const QString& vistaPrevia,
                            const Json& sobre) = 0;
    };

    Reenvios(ContextoDeLaSesion& contexto, Anfitrion& anfitrion) : contexto_(contexto), a_(anfitrion) {}

    // The content of a message rebuilt as a send payload: a fresh open poll, a plain event,
    // a location, a contact card, or the text with its media.
    static Json forwardContent(const Json& mensaje);
    // Whether a message's copy carries anything: not a deleted message, and a trimmed text
    // or a media address; an attachment that never reached the server (no media address)
    // does not count by its caption alone.
    static bool hayQueReenviar(const Json& mensaje, const Json& payload);

    // 1 when a copy was queued, 0 when nothing was (demo workspace, nothing to forward).
    int forwardMessageTo(const QString& chatId, const Json& mensaje);
    // Forwards the selection of the active chat, in the chat's order, to each chat in turn,
    // and clears the selection. The number of selected messages queued to each chat.
    int forwardSelectedToMany(const QStringList& chatIds);

private:
    ContextoDeLaSesion& contexto_;
    Anfitrion& a_;
};

}  // namespace tolvan
