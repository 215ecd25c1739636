#pragma once

// What the user does to the messages of the open chat without writing one: answering an
// event invitation, changing or cancelling an own event, voting in a poll, tapping an emoji
// reaction, and ticking messages for the bulk operations.

#include "features/workspace/presentation/controllers/contexto_del_controlador.h"
#include "core/json.h"

#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tolvan {

class AsistenciaDeEvento;
class Clock;
class Encuesta;
class Evento;
class RespuestaDeAsistencia;
class SeleccionDeMensajes;

// Answers, votes and reactions show at once and are then told to the server. When the
// server refuses one, the user's own previous answer, votes or reaction is put back on the
// copy of the message held at that moment: when nothing else touched that part of the
// message meanwhile it gets back exactly what it had; otherwise only the user's own part is
// undone, so what other people changed meanwhile (a vote, a reaction, an answer that came
// with a server copy) stays.
//
// Every operation looks the message up again by chat id and message id after each wait;
// nothing of the owner's state is held across one.
class InteraccionesDeMensajes {
public:
    // What it needs of its owner (the workspace controller).
    class Anfitrion {
    public:
        virtual ~Anfitrion() = default;
        virtual const Clock& reloj() const = 0;
        // Shows the held chat map with that id to `ver`; false when there is none.
        virtual bool verChat(const QString& chatId, const std::function<void(const Json&)>& ver) const = 0;
        // Shows the loaded messages of that chat to `ver`, in the chat's order.
        virtual void verMensajes(const QString& chatId, const std::function<void(const Json&)>& ver) const = 0;
        // A copy of the loaded message, or nothing.
        virtual std::optional<Json> mensaje(const QString& chatId, const QString& id) const = 0;
        // Puts `mensaje` in the place of the loaded message without storing it; `fino`: only
        // that chat's messages are notified, else a full change notification. False when the
        // message is not loaded.
        virtual bool ponerMensaje(const QString& chatId, const QString& id, const Json& mensaje, bool fino) = 0;
        // Replaces the loaded message and stores it: quietly (only that chat's messages are
        // notified) or with a full change notification.
        virtual void reemplazarMensaje(const QString& chatId, const QString& id, const Json& mensaje, bool fino) = 0;
        // The same with a map the server answered, which first loses the keys only this
        // device may set.
        virtual void tomarDelServidor(const QString& chatId, const QString& id, Json mensaje, bool fino) = 0;
        // The person a chat shows (its peer, the user in the self chat), or nothing.
        virtual std::optional<QString> personaDelChat(const Json& chat) const = 0;
        virtual bool bloqueado(const std::optional<QString>& userId) const = 0;
        // The user as written into answers, votes and reactions: the profile's id, else the
        // id of the own availability entry; the display name (`_yoEnHistorial`); the avatar.
        virtual std::optional<QString> miId() const = 0;
        virtual QString miNombre() const = 0;
        virtual std::optional<QString> miAvatar() const = 0;
    };

    // The owner and the selection outlive this object.
    InteraccionesDeMensajes(ContextoDeLaSesion& contexto, Anfitrion& anfitrion, SeleccionDeMensajes& seleccion);
    ~InteraccionesDeMensajes();
    InteraccionesDeMensajes(const InteraccionesDeMensajes&) = delete;
    InteraccionesDeMensajes& operator=(const InteraccionesDeMensajes&) = delete;

    // Answers the invitation of an event message of the open chat (nothing: withdraws the
    // answer). Nothing on success, else the Spanish text for a toast: "No se encontró el
    // evento", "Este evento no acepta respuestas" (no event or no attendance), "El evento se
    // canceló", "El evento todavía no se envió" (pending or failed); the same answer again
    // does nothing. After a refusal the previous answer is back and the text is "Este
    // servidor todavía no acepta respuestas a eventos" (404), the server's message, or "No
    // se pudo guardar tu respuesta".
    QCoro::Task<std::optional<QString>> responderEvento(QString messageId,
                                                        std::optional<RespuestaDeAsistencia> respuesta);
    // Changes (`nuevo`) or cancels an event the user created; nothing changes before the
    // server's answer. Nothing on success, else: "Solo quien creó el evento puede cambiarlo",
    // "El evento no es válido", "Hace falta conexión con el servidor" (demo workspace), "Este
    // servidor todavía no permite cambiar eventos" (404), the server's message, or "No se
    // pudo guardar el cambio".
    QCoro::Task<std::optional<QString>> cambiarEvento(QString messageId, std::optional<Evento> nuevo, bool cancelar);
    // Taps an option of a poll of the open chat. False, with nothing changed, for a missing,
    // unsent or closed poll; false after a refusal (the previous votes are back); true when
    // the vote stands.
    QCoro::Task<bool> votarEncuesta(QString messageId, QString optionId);

    // Whether the user may react in that chat: never without a chat; always in a group;
    // elsewhere unless the person the chat shows is blocked.
    bool puedoReaccionarEn(const Json& chat) const;
    // Toggles the user's reaction with `emoji` on a message of the open chat at once and
    // tells the server without waiting (also for a message that is not loaded). A refusal
    // puts the previous own reaction back, unless the user's reaction on the message changed
    // again since.
    void reactToMessage(const QString& messageId, const QString& emoji);

    // The selected messages of the open chat in the chat's order.
    JsonList seleccionadosEnOrden() const;
    void toggleMessageSelection(const QString& messageId);
    void clearMessageSelection();
    int selectedMessageCount() const;

private:
    // Tells the server about a tap; `antes` and `puestas` are the reaction keys of the
    // message before and after it (nothing when the message was not loaded).
    QCoro::Task<void> mandarReaccion(QString chatId, QString messageId, QString emoji, std::optional<Json> antes,
                                     std::optional<Json> puestas);
    void deshacerReaccion(const QString& chatId, const QString& messageId, const Json& antes, const Json& puestas);
    // The attendance, or the poll, with the user's own answer or selection set.
    AsistenciaDeEvento asistenciaCon(const AsistenciaDeEvento& asistencia,
                                     std::optional<RespuestaDeAsistencia> respuesta) const;
    Encuesta encuestaCon(const Encuesta& encuesta, const QStringList& seleccion) const;
    // The user's id for answers and votes: "yo" when none is known.
    QString miIdOYo() const;

    ContextoDeLaSesion& contexto_;
    Anfitrion& anfitrion_;
    SeleccionDeMensajes& seleccion_;
    // Late continuations check it: this object may be gone when an answer comes.
    std::shared_ptr<int> vida_ = std::make_shared<int>(0);
};

}  // namespace tolvan
