#pragma once

// What the task flows read of the workspace and run on it: a chat a task starts from, the
// message a task is made from, the creations (in a group, from a message in its own chat, on
// the user's own board, as a request to a team) and what a created task tells the flow.
//
// A message of origin is held as its chat had it when the flow started, so that the task
// copies what the sheet showed even when the message changes while the sheet is open.

#include "features/workspace/data/mobile_workspace_repository.h"
#include "features/workspace/domain/models/message.h"
#include "features/workspace/domain/models/task_workflow.h"
#include "features/workspace/domain/models/ticket.h"
#include "features/workspace/presentation/controllers/tareas/creacion_de_tareas.h"
#include "features/workspace/presentation/viewmodels/sugerencias_de_hito.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#ifndef Q_MOC_RUN
#include <qcoro/qcorotask.h>
#endif

#include <memory>
#include <optional>

namespace tolvan {

class MobileWorkspaceController;
class WorkspaceController;

// A held chat as the task flows name it.
struct ChatParaTarea {
    QString id;
    QString nombre;
    bool esGrupo = false;
    // The team the chat belongs to ("equipoId"), if any.
    std::optional<QString> equipoId;
};
std::optional<ChatParaTarea> chatParaTarea(const WorkspaceController& controller, const QString& chatId);
// Whether the user holds that chat; an empty id is none.
bool tengoElChat(const WorkspaceController& controller, const QString& chatId);

// What a created task tells the flow: its id (none when the answer carries none) and how
// many of its subtasks could not be saved.
struct TareaHecha {
    std::optional<QString> id;
    int subtareasSinGuardar = 0;

    // From the created task's map: "id" when a text, "subtareasSinGuardar" when a number.
    static TareaHecha deMapa(const Json& tarea);
};

// The fields of a new task as the sheet returned them.
struct PedidoDeHito {
    QString titulo;
    QString fecha;
    QStringList responsables;
    std::optional<QString> descripcion;
    bool copiarFoto = false;
    QStringList subtareas;
    EleccionDeTicket ticket;
};

// The message a task is made from.
class MensajeDeOrigen {
public:
    // The message with that id of the held chat `chatId`, read now; nothing when it is gone.
    static std::optional<MensajeDeOrigen> delChat(const WorkspaceController& controller, const QString& chatId,
                                                  const QString& messageId);

    const QString& chatId() const { return chatId_; }
    const QString& id() const { return id_; }
    const Message& mensaje() const { return *mensaje_; }

    // What the sheet suggests from it.
    QString tituloSugerido() const;
    QString descripcionSugerida() const;
    std::optional<FotoDeHito> foto() const;
    // Whether a task was made from it already.
    bool yaEsTarea(const WorkspaceController& controller) const;

private:
    friend QCoro::Task<std::optional<TareaHecha>> crearTareaEnGrupo(QPointer<WorkspaceController>, QString,
                                                                    PedidoDeHito, std::optional<MensajeDeOrigen>,
                                                                    DestinoDeTarea);
    friend QCoro::Task<std::optional<TareaHecha>> crearTareaDelMensaje(QPointer<WorkspaceController>, MensajeDeOrigen,
                                                                       PedidoDeHito);

    QString chatId_;
    QString id_;
    std::shared_ptr<const Json> mapa_;
    std::shared_ptr<const Message> mensaje_;
};

// A task in the group `grupoId`; with a message of origin (of another chat) the task copies
// it. Throws when the controller is gone.
QCoro::Task<std::optional<TareaHecha>> crearTareaEnGrupo(QPointer<WorkspaceController> controller, QString grupoId,
                                                         PedidoDeHito pedido, std::optional<MensajeDeOrigen> origen,
                                                         DestinoDeTarea destino = {});
// The task that comes from the message in its own chat. Throws when the controller is gone.
QCoro::Task<std::optional<TareaHecha>> crearTareaDelMensaje(QPointer<WorkspaceController> controller,
                                                            MensajeDeOrigen origen, PedidoDeHito pedido);
// A personal task on the user's own board. Throws when the controller is gone.
QCoro::Task<std::optional<TareaHecha>> crearTareaPropia(QPointer<WorkspaceController> controller, PedidoDeHito pedido,
                                                        TaskWorkflow workflow);
// A request to the team `equipoId` through the sections controller. Throws when it is gone.
QCoro::Task<std::optional<TareaHecha>> pedirTareaAlEquipo(QPointer<MobileWorkspaceController> secciones,
                                                          QString equipoId, PedidoAEquipo pedido);

}  // namespace tolvan
