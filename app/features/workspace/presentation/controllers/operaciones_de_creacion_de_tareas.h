#pragma once

#include "core/json.h"
#include "features/workspace/domain/models/task_workflow.h"
#include "features/workspace/domain/models/ticket.h"
#include "features/workspace/presentation/controllers/tareas/creacion_de_tareas.h"

#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <optional>
#include <set>
#include <vector>

namespace tolvan {

class WorkspaceController;

// The operations of WorkspaceController on task creation: in groups, direct chats and the own chat, from a message and as a ticket. A base of the controller and of nothing
// else, so that its header lists them apart; each forwards to the controller's companions
// (workspace_controller_creacion.cpp).
class OperacionesDeCreacionDeTareas {
public:
    // Creation (tareas/creacion_de_tareas.h); the created task, or nothing when refused.
    QCoro::Task<std::optional<Json>> createMilestoneInGroup(QString chatId, QString title, QString dueDate,
                                                            QStringList assignees, std::optional<QString> description,
                                                            bool copiarFoto, QStringList subtasks,
                                                            EleccionDeTicket ticket, DestinoDeTarea destino = {});
    QCoro::Task<std::optional<Json>> createMilestoneFromMessage(Json message, QString chatId, QString title,
                                                                QString dueDate, QStringList assignees,
                                                                std::optional<QString> description, bool copiarFoto,
                                                                EleccionDeTicket ticket = {},
                                                                QStringList subtareas = {});
    QCoro::Task<std::optional<Json>> crearTareaPersonal(QString title, std::optional<QString> description,
                                                        QString dueDate, QStringList subtasks, EleccionDeTicket ticket,
                                                        std::optional<TaskWorkflow> workflow);
    static Json loQueElMensajeLlevaAlTicket(const Json& message, const QString& title,
                                            const std::optional<QString>& descripcion = std::nullopt,
                                            bool copiarFoto = true);
    // Which messages are tasks already, and where a message may become one.
    static bool llevaTickets(const Json& chat);
    static bool esPrivadoConTickets(const Json& chat);
    std::optional<Json> milestoneDeMensaje(const std::optional<QString>& messageId) const;
    bool mensajeYaEsHito(const Json& message) const;
    std::set<QString> messageIdsConHito() const;
    std::set<QString> messageIdsConHitoCerrado() const;
    // The keys of the creations running now (chat id, "/", origin).
    const std::set<QString>& creacionesEnCurso() const;

protected:
    OperacionesDeCreacionDeTareas() = default;
    ~OperacionesDeCreacionDeTareas() = default;

private:
    WorkspaceController& controlador();
    const WorkspaceController& controlador() const;
    // The companion that does the creations (made on first use).
    CreacionDeTareas& creacion() const;
};

}  // namespace tolvan
