#pragma once

// One message of a held chat named by its id, as the screens act on it: its typed snapshot,
// what the actions ask of it, and the controller's operations that work on its map. Every
// call looks the message up again, so that nothing outlives the chat's state; a message
// that is gone reads as nothing, and an operation on it does nothing.

#include "features/workspace/domain/models/message.h"
#include "features/workspace/domain/models/reacciones_de_mensaje.h"
#include "features/workspace/domain/models/mensaje_fijado.h"

#include <QString>
#ifndef Q_MOC_RUN
#include <qcoro/qcorotask.h>
#endif

#include <memory>
#include <optional>

namespace tolvan {

class WorkspaceController;

// The message with that id in the held chat `chatId`, read now (the fallback reading for a
// map the full reader refuses); null when the chat holds no such message.
std::shared_ptr<const Message> mensajeDelChat(const WorkspaceController& controller, const QString& chatId,
                                              const QString& messageId);

// Its poll and its event, read alone (a poll that does not read is none).
std::optional<Encuesta> encuestaDelMensaje(const WorkspaceController& controller, const QString& chatId,
                                           const QString& messageId);
std::optional<Evento> eventoDelMensaje(const WorkspaceController& controller, const QString& chatId,
                                       const QString& messageId);

// What the event actions read of a message.
struct DatosDeEvento {
    QString messageId;  // its id as a text, empty when it has none
    bool mio = false;   // "isMe" is true
    // "status" is neither "pending" nor "failed".
    bool enviado = true;
    // The event as the bubble reads it (also from the fallback text of an event message).
    std::optional<Evento> evento;
    // The "event" map alone, which the edit form starts from.
    std::optional<Evento> guardado;
};
std::optional<DatosDeEvento> datosDeEvento(const WorkspaceController& controller, const QString& chatId,
                                           const QString& messageId);

// Its reactions as the reactions sheet shows them, without those of blocked people; none
// for a deleted message, one without reactions, or a chat that is not held.
std::optional<ReaccionesDeMensaje> reaccionesDelMensaje(const WorkspaceController& controller, const QString& chatId,
                                                        const QString& messageId);

// Whether it is one of mine that never reached the server (pending or failed).
bool mensajeNoEnviado(const WorkspaceController& controller, const QString& chatId, const QString& messageId);
// Whether it can still be deleted for everyone.
bool sePuedeBorrarParaTodos(const WorkspaceController& controller, const QString& chatId, const QString& messageId);
// Whether a task was made from it already (of the active chat).
bool mensajeYaEsTarea(const WorkspaceController& controller, const QString& chatId, const QString& messageId);

// The task made from a message of the active chat, as the delete flow names it.
struct TareaDelMensaje {
    QString id;  // empty when the task has none
    QString titulo;
};
std::optional<TareaDelMensaje> tareaDelMensaje(const WorkspaceController& controller, const QString& messageId);

// The composer answers it.
void responderMensaje(WorkspaceController& controller, const QString& chatId, const QString& messageId);
// Pins it for that time; nothing on success, else a Spanish text for a toast.
QCoro::Task<std::optional<QString>> fijarMensaje(WorkspaceController& controller, QString chatId, QString messageId,
                                                 PlazoDeFijado plazo);
// Stars it, or takes its star away; the same answer.
QCoro::Task<std::optional<QString>> alternarDestacado(WorkspaceController& controller, QString chatId,
                                                      QString messageId);
// Queues its copy to the chat `destino`; how many copies were queued (0 or 1).
int reenviarMensajeA(WorkspaceController& controller, const QString& destino, const QString& chatId,
                     const QString& messageId);

}  // namespace tolvan
