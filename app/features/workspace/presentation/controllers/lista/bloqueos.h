#pragma once

// Blocking and unblocking other users. A block hides the person's messages in every held
// chat (never mine) and their reactions in direct chats, in memory only: the local store
// keeps the history it holds, so that unblocking brings the messages back.

#include "features/workspace/presentation/controllers/contexto_del_controlador.h"
#include "core/json.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace tolvan {

class Bloqueos {
public:
    // A message held in a chat: the chat's id and the message.
    using MensajeEnChat = std::pair<QString, Json>;

    class Anfitrion {
    public:
        virtual ~Anfitrion() = default;
        // Takes out of memory, in every held chat, the messages for which `es` holds; the store
        // is left as it is.
        virtual std::vector<MensajeEnChat> sacarMensajes(const std::function<bool(const Json&)>& es) = 0;
        // Puts messages back in their chats, by time, unless held again meanwhile.
        virtual void devolverMensajes(std::vector<MensajeEnChat> mensajes) = 0;
        virtual void ocultarReaccionesDeBloqueados() = 0;
        // After an unblock: the active chat's messages and the chat list are loaded again.
        virtual void recargarTrasDesbloquear() = 0;
    };

    Bloqueos(ContextoDeLaSesion& contexto, Anfitrion& anfitrion);
    ~Bloqueos();

    // The users this user blocked, by id.
    const std::set<QString>& bloqueados() const { return bloqueados_; }
    bool estaBloqueado(const QString& userId) const { return bloqueados_.count(userId) > 0; }
    // The server's list replaces the held one; false when it is the same.
    bool tomar(std::set<QString> bloqueados);

    // Each answers nothing, or the text of a toast.
    QCoro::Task<std::optional<QString>> bloquear(QString userId);
    QCoro::Task<std::optional<QString>> desbloquear(QString userId);
    // Hides the person's messages (not mine) in every held chat; does not notify.
    void ocultarMensajesDe(const QString& userId);

    // A message that the person sent, and that is not mine.
    static bool esMensajeDe(const Json& message, const QString& userId);

private:
    bool vivo(const std::weak_ptr<int>& vida) const { return !vida.expired() && !contexto_.descartado(); }

    ContextoDeLaSesion& contexto_;
    Anfitrion& anfitrion_;
    std::set<QString> bloqueados_;
    // The messages each block hid, to put back when it ends.
    std::map<QString, std::vector<MensajeEnChat>> ocultos_;
};

}  // namespace tolvan
