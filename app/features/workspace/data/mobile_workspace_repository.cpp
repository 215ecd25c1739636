/*
 * Fetches and changes what the mobile sections show: availability, tasks and teams. List answers
 * go through leerLista, which is strict about the list and lenient about single records. Changes
 * to existing tasks are handed to a WorkspaceRepository built for the call on the same client.
 * Error types differ by method: calls wrapped in convertido have their errors converted, while the
 * plain ones let the client's RequestError through, so check the method before writing a catch
 * around it.
 */
#include "features/workspace/data/mobile_workspace_repository.h"

#include "core/log.h"
#include "core/net/api_client.h"
#include "core/net/request_error.h"
#include "features/workspace/data/rest_call.h"
#include "features/workspace/data/workspace_repository.h"
#include "features/workspace/domain/models/lectura_estricta.h"

#include <nlohmann/json.hpp>

namespace tolvan {

using rest::convertido;
using rest::segmento;

namespace {

// A list of records: an answer that is not a list of maps fails; a record that does not
// read (a value of the wrong kind) is skipped and logged, so that one bad task does not
// empty the whole list.
template <typename T>
std::vector<T> leerLista(const Json& answer, std::string_view what) {
    std::vector<T> out;
    // The shape check runs outside the try, so its failure reaches the caller. Inside, only
    // ErrorDeFormato is absorbed: if the second of three records does not read, the first and
    // third are returned in their order, and any other exception ends the whole read.
    for (const Json& element : rest::listaDeMapas(answer, what)) {
        try {
            out.push_back(T::fromJson(element));
        } catch (const ErrorDeFormato& e) {
            logLine("secciones",
                    std::string("se omite un registro de ") + std::string(what) + " que no se pudo leer: " + e.what());
        }
    }
    return out;
}

// The tail must bring its own leading slash, since none is added after the id.
QString equipoPath(const QString& equipoId, const char* tail) {
    return QStringLiteral("/api/equipos/") + segmento(equipoId) + QLatin1String(tail);
}

}  // namespace

QCoro::Task<std::vector<AvailabilityPerson>> MobileWorkspaceRepository::people() {
    const Json answer = co_await client_->get(QStringLiteral("/api/availability"));
    co_return leerLista<AvailabilityPerson>(answer, "availability");
}

QCoro::Task<std::vector<AvailabilityOption>> MobileWorkspaceRepository::options() {
    const Json answer = co_await client_->get(QStringLiteral("/api/me/availability-options"));
    co_return leerLista<AvailabilityOption>(answer, "availability-options");
}

QCoro::Task<std::vector<MobileTask>> MobileWorkspaceRepository::tasks(std::optional<QString> userId) {
    // No user id means the signed-in user's own list, which has a separate path; both answers are
    // read alike.
    const QString path = userId ? QStringLiteral("/api/users/") + segmento(*userId) + QStringLiteral("/tasks")
                                : QStringLiteral("/api/me/tasks");
    const Json answer = co_await client_->get(path);
    co_return leerLista<MobileTask>(answer, "tasks");
}

QCoro::Task<EquiposEstado> MobileWorkspaceRepository::equipos() {
    std::optional<Json> answer;
    try {
        answer = co_await client_->get(QStringLiteral("/api/equipos"));
    } catch (const RequestError& error) {
        // A 404 is taken as teams being switched off and becomes the desactivado() state, a normal
        // result. Any other status is rethrown, so an outage is not shown as a disabled feature.
        if (error.statusCode != 404) throw;
    }
    if (!answer) co_return EquiposEstado::desactivado();
    co_return EquiposEstado::fromJson(*answer);
}

QCoro::Task<std::vector<MobileTask>> MobileWorkspaceRepository::tareasDeEquipo(QString equipoId) {
    const Json answer = co_await client_->get(equipoPath(equipoId, "/tareas"));
    co_return leerLista<MobileTask>(answer, "tareas");
}

QCoro::Task<std::vector<MobileTask>> MobileWorkspaceRepository::pedidas(QString equipoId) {
    // Same path as tareasDeEquipo; only this query parameter selects the other view.
    QueryParams consulta{{QStringLiteral("vista"), QStringLiteral("pedidas")}};
    const Json answer = co_await client_->get(equipoPath(equipoId, "/tareas"), std::move(consulta));
    co_return leerLista<MobileTask>(answer, "tareas");
}

// Optional fields are left out of the body rather than sent as null. Only the title is sent
// unconditionally, and as it came, without trimming.
QCoro::Task<Json> MobileWorkspaceRepository::pedirTarea(QString equipoId, PedidoAEquipo pedido) {
    Json body = {{"title", pedido.title.toStdString()}};
    if (!pedido.dueDate.isEmpty()) body["dueDate"] = pedido.dueDate.toStdString();
    if (pedido.notes) {
        // Trimmed before the test, so notes of "  " are left out and "  hola " is sent as "hola".
        const QString notes = pedido.notes->trimmed();
        if (!notes.isEmpty()) body["notes"] = notes.toStdString();
    }
    if (pedido.assigneeId) body["assigneeId"] = pedido.assigneeId->toStdString();
    if (pedido.origenChatId) body["origenChatId"] = pedido.origenChatId->toStdString();
    if (pedido.origenMessageId) body["origenMessageId"] = pedido.origenMessageId->toStdString();
    // The test is whether a value is present, not what it is, so an explicit false is still sent.
    if (pedido.copyPhoto) body["copyPhoto"] = *pedido.copyPhoto;
    const Json answer = co_await convertido(client_->post(equipoPath(equipoId, "/tareas"), std::move(body)));
    co_return rest::mapa(answer, "pedido");
}

QCoro::Task<QString> MobileWorkspaceRepository::visitar(QString equipoId) {
    const Json answer = co_await convertido(client_->post(equipoPath(equipoId, "/visita")));
    if (!answer.is_object()) fallaDeFormato("visita", "un objeto");
    // Without a chat id there is no chat to open: a format error rather than an empty id.
    const auto chatId = answer.find("chatId");
    if (chatId == answer.end() || !(chatId->is_string() || chatId->is_number())) fallaDeFormato("chatId", "un texto");
    // The id may come as text or as a number. A number 42 becomes "42" through dump(); a string
    // must go through get(), because dump() would keep its JSON quotes inside the id.
    co_return QString::fromStdString(chatId->is_string() ? chatId->get<std::string>() : chatId->dump());
}

QCoro::Task<void> MobileWorkspaceRepository::salirDeVisita(QString equipoId) {
    // Undoes visitar: the same path, with DELETE in place of POST.
    co_await convertido(client_->del(equipoPath(equipoId, "/visita")));
}

// The task calls are the chat side's (WorkspaceRepository): the sections drop the task they
// answer.
QCoro::Task<void> MobileWorkspaceRepository::setSubtaskDone(QString itemId, bool done) {
    // A local of this coroutine, so it lives in the frame until the awaited call has finished; the
    // same holds in moveTask and answerQuestion.
    WorkspaceRepository tareas(*client_);
    auto pedido = tareas.marcarSubtarea(std::move(itemId), done);
    co_await pedido;
}

QCoro::Task<void> MobileWorkspaceRepository::moveTask(QString taskId, TaskWorkflow estado) {
    WorkspaceRepository tareas(*client_);
    // Carries the one field to change, keyed by the state's name.
    auto pedido = tareas.cambiarCamposDeTarea(std::move(taskId), Json{{"workflowState", estado.name().toStdString()}});
    co_await pedido;
}

QCoro::Task<void> MobileWorkspaceRepository::createAvailability(QString name, QString color) {
    Json cuerpo{{"name", name.toStdString()}, {"color", color.toStdString()}};
    co_await client_->post(QStringLiteral("/api/me/availability-options"), std::move(cuerpo));
}

QCoro::Task<void> MobileWorkspaceRepository::updateAvailability(QString optionId, QString name, QString color) {
    // Both fields are sent each time, so a caller changing only the color must pass the current
    // name too.
    Json cuerpo{{"name", name.toStdString()}, {"color", color.toStdString()}};
    co_await client_->patch(QStringLiteral("/api/me/availability-options/") + segmento(optionId), std::move(cuerpo));
}

QCoro::Task<void> MobileWorkspaceRepository::deleteAvailability(QString optionId) {
    co_await client_->del(QStringLiteral("/api/me/availability-options/") + segmento(optionId));
}

QCoro::Task<void> MobileWorkspaceRepository::selectAvailability(QString optionId) {
    // The id goes in the body here, so it is not passed through segmento as the ids in paths are.
    Json cuerpo{{"optionId", optionId.toStdString()}};
    co_await client_->patch(QStringLiteral("/api/me/availability"), std::move(cuerpo));
}

// The repository is taken by value: the coroutine keeps its own copy, and the caller's may be
// destroyed while the request is under way. The client behind it is still shared and must outlive
// the call.
QCoro::Task<void> respuestas_de_pregunta::answerQuestion(MobileWorkspaceRepository repository, QString taskId,
                                                         QString text, bool createTask) {
    WorkspaceRepository tareas(repository.client());
    auto pedido = tareas.responderPregunta(std::move(taskId), std::move(text), createTask);
    co_await pedido;
}

}  // namespace tolvan
