#pragma once

// REST calls of the sections: people with their availability, availability options, task
// lists of the user, of another person and of teams, requests to teams and visits.
// People, options, task lists and the availability changes let the client's RequestError
// through unconverted; the other calls raise ApiException. Wrong shapes raise
// ErrorDeFormato.

#include "core/json.h"
#include "features/workspace/domain/models/availability.h"
#include "features/workspace/domain/models/equipos_estado.h"
#include "features/workspace/domain/models/mobile_task.h"
#include "features/workspace/domain/models/task_workflow.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

namespace tolvan {

class ApiClient;

// What pedirTarea sends, in body order title, dueDate, notes, assigneeId, origenChatId,
// origenMessageId, copyPhoto.
struct PedidoAEquipo {
    QString title;
    QString dueDate;               // sent only when not empty
    std::optional<QString> notes;  // trimmed; sent only when not blank
    std::optional<QString> assigneeId;
    std::optional<QString> origenChatId;
    std::optional<QString> origenMessageId;
    std::optional<bool> copyPhoto;
};

class MobileWorkspaceRepository {
public:
    explicit MobileWorkspaceRepository(ApiClient& client) : client_(&client) {}

    ApiClient& client() const { return *client_; }

    QCoro::Task<std::vector<AvailabilityPerson>> people();
    QCoro::Task<std::vector<AvailabilityOption>> options();
    QCoro::Task<std::vector<MobileTask>> tasks(std::optional<QString> userId = std::nullopt);
    // Status 404 gives the disabled state; other request errors pass unconverted.
    QCoro::Task<EquiposEstado> equipos();
    QCoro::Task<std::vector<MobileTask>> tareasDeEquipo(QString equipoId);
    QCoro::Task<std::vector<MobileTask>> pedidas(QString equipoId);
    QCoro::Task<Json> pedirTarea(QString equipoId, PedidoAEquipo pedido);
    QCoro::Task<QString> visitar(QString equipoId);
    QCoro::Task<void> salirDeVisita(QString equipoId);
    QCoro::Task<void> setSubtaskDone(QString itemId, bool done);
    QCoro::Task<void> moveTask(QString taskId, TaskWorkflow estado);
    QCoro::Task<void> createAvailability(QString name, QString color);
    QCoro::Task<void> updateAvailability(QString optionId, QString name, QString color);
    QCoro::Task<void> deleteAvailability(QString optionId);
    QCoro::Task<void> selectAvailability(QString optionId);

private:
    ApiClient* client_;
};

// Extra operations on the sections repository.
namespace respuestas_de_pregunta {
// POST "/api/milestones/<taskId>/answer", through the chat side's call; its answer (a map)
// is dropped.
QCoro::Task<void> answerQuestion(MobileWorkspaceRepository repository, QString taskId, QString text, bool createTask);
}  // namespace respuestas_de_pregunta

}  // namespace tolvan
