#pragma once

// The rules of task creation that need no controller: which chats carry tickets, what a
// message brings into a task, the request that creates one, the local maps of demo tasks,
// the key of the double-submit guard and the insertion of a new task into a chat's list.

#include "core/json.h"
#include "features/workspace/data/workspace_repository.h"
#include "features/workspace/domain/models/task_workflow.h"
#include "features/workspace/domain/models/ticket.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace tolvan {

// Groups and direct chats with a person carry tickets; broadcast lists and the own chat do
// not.
bool llevaTickets(const Json& chat);
// A chat that is not a group and carries tickets.
bool esPrivadoConTickets(const Json& chat);

// What a message brings into a task made from it: "notes" and "attachments" (a photo), each
// only when there is something. A given description alone decides the notes.
Json loQueElMensajeLlevaAlTicket(const Json& message, const QString& title,
                                 const std::optional<QString>& descripcion = std::nullopt, bool copiarFoto = true);

// What the user asked for when creating a task; the title is taken as typed.
struct PedidoDeTarea {
    QString chatId;
    QString title;
    QString dueDate;  // empty: no due date
    QStringList assignees;
    std::optional<QString> descripcion;
    bool copiarFoto = true;
    QStringList subtareas;
    EleccionDeTicket ticket;
    // The message of the same chat the task is made from (sent as fromMessageId), or of
    // another chat that it copies (copyFromMessageId).
    std::optional<QString> fromMessageId;
    std::optional<QString> copyFromMessageId;
};

// The creation request for the server: the title and the description trimmed, the copy of
// the photo asked only when refused, the due date null when there is none.
NuevaTareaEnGrupo nuevaTareaParaElServidor(const PedidoDeTarea& pedido);

// The double-submit guard's key: the chat id, "/" and the origin message id, else the
// trimmed title.
QString claveDeCreacion(const QString& chatId, const std::optional<QString>& origen, const QString& tituloLimpio);

// The given subtask titles trimmed, without blank ones, in order.
QStringList subtareasDeseadas(const QStringList& subtareas);

// Puts a new task at the front of a chat's task list, unless a task with its id is there
// already (a live update brought it first): true when it was inserted.
bool insertarTarea(Json& tareas, const Json& tarea);
// Replaces the task with the same id, or puts it at the front when there is none.
void reemplazarTarea(Json& tareas, const Json& tarea);

// The fields that place a created task on the board: a label id, else a workflow other than
// pending; empty when there is nothing to place.
Json camposDeColocacion(const std::optional<QString>& labelId, const std::optional<TaskWorkflow>& workflow);

}  // namespace tolvan
