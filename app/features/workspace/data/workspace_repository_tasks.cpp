// Tasks of a group, their subtasks, attachments and answers; labels, the board's column
// order and per-state columns; the work log and history of a task.

#include "core/net/api_client.h"
#include "features/workspace/data/rest_call.h"
#include "features/workspace/data/workspace_repository.h"
#include "features/workspace/domain/models/fotos_de_tarea.h"
#include "features/workspace/domain/models/lectura_estricta.h"

#include <nlohmann/json.hpp>

namespace tolvan {

using rest::chatPath;
using rest::convertido;
using rest::segmento;

namespace {

// Only taskId passes through segmento here. Callers that need a second id append it themselves, as
// in taskPath(taskId, "/attachments/") + segmento(attachmentId), because tail is added unchanged.
QString taskPath(const QString& taskId, const char* tail = "") {
    return QStringLiteral("/api/milestones/") + segmento(taskId) + QLatin1String(tail);
}

// The task under `clave` of an answer, without what only this device sets on it.
Json tareaDe(const Json& answer, const char* clave) {
    Json tarea = rest::mapa(answer, clave);
    // The keys are removed in place from the local copy, so the const answer stays as it was
    // received. Methods whose answer holds the task under a key go through here, which keeps this
    // step from being forgotten.
    sinClavesLocalesDeTarea(tarea);
    return tarea;
}

// The answer to a question: the question and the task it may have created, both without what
// only this device sets on a task.
Json respuestaDe(const Json& answer) {
    Json respuesta = rest::mapa(answer, "answer");
    // Either key may be missing and is then skipped. The iterator refers into respuesta, so the
    // stripping changes the value that is returned and not a copy.
    for (const char* clave : {"question", "task"})
        if (auto it = respuesta.find(clave); it != respuesta.end()) sinClavesLocalesDeTarea(*it);
    return respuesta;
}

// The answer's `entrada`: an object, or missing/null (an empty map); another kind fails.
Json entradaDe(const Json& answer) {
    const auto it = answer.find("entrada");
    if (it == answer.end() || it->is_null()) return Json::object();
    // The return below relies on this call not coming back, since it would otherwise hand out a
    // value that is not an object.
    if (!it->is_object()) fallaDeFormato("entrada", "un objeto");
    return *it;
}

}  // namespace

// ---- Tasks, subtasks, attachments and answers ----

QCoro::Task<Json> WorkspaceRepository::createMilestone(NuevaTareaEnGrupo tarea) {
    // The ticket's fields form the base of the body and the assignments below are laid over them,
    // so on a shared key the value set here wins. Moving this step further down would reverse
    // that.
    Json body = tarea.ticket.camposAlCrear();
    // Assigning by text key throws in nlohmann::json when the value is, say, an array, so anything
    // but an object is replaced with an empty one first.
    if (!body.is_object()) body = Json::object();
    body["title"] = tarea.title.toStdString();
    // Fields that were not given are left out of the body instead of being sent as null. For
    // copyPhoto the test is for presence, so an explicit false is still sent.
    if (tarea.fromMessageId) body["fromMessageId"] = tarea.fromMessageId->toStdString();
    if (tarea.copyFromMessageId) body["copyFromMessageId"] = tarea.copyFromMessageId->toStdString();
    if (tarea.notes) body["notes"] = tarea.notes->toStdString();
    if (tarea.copyPhoto) body["copyPhoto"] = *tarea.copyPhoto;
    // Unlike its neighbours, dueDate is written whether or not it was given, so the key is in each
    // creation request.
    body["dueDate"] = rest::textoONull(tarea.dueDate);
    // Empty lists are left out, so the server can't tell "no assignees" from "not mentioned".
    if (!tarea.assignees.isEmpty()) body["assignees"] = rest::textos(tarea.assignees);
    if (!tarea.subtasks.isEmpty()) body["subtasks"] = rest::textos(tarea.subtasks);
    // The chat id goes only into the path, not into the body. The body is moved away here, so any
    // new field must be set above this line.
    const Json answer = co_await convertido(client_.post(chatPath(tarea.chatId, "/milestones"), std::move(body)));
    co_return tareaDe(answer, "milestone");
}

QCoro::Task<Json> WorkspaceRepository::cambiarCamposDeTarea(QString taskId, Json campos) {
    // The fields are sent exactly as the caller built them. Nothing here checks their names or
    // adds missing ones.
    const Json answer = co_await convertido(client_.patch(taskPath(taskId), std::move(campos)));
    co_return tareaDe(answer, "milestone");
}

QCoro::Task<void> WorkspaceRepository::moverHito(QString taskId, Json campos) {
    // Shares the request with cambiarCamposDeTarea and drops the task it returns. Both arguments
    // are moved from, so they must not be read after this line.
    auto pedido = cambiarCamposDeTarea(std::move(taskId), std::move(campos));
    co_await pedido;
}

QCoro::Task<Json> WorkspaceRepository::moverTareaAColumnaDeEstado(QString taskId, QString columnaId,
                                                                  std::optional<int> position) {
    Json body = {{"columnaId", columnaId.toStdString()}};
    // Presence is what counts, so position 0 is sent as a real position, while no position leaves
    // the key out.
    if (position) body["position"] = *position;
    // Here the answer itself is the task, not an object holding it under "milestone". tareaDe
    // therefore doesn't fit, and the local keys have to be stripped by hand on the next line.
    Json tarea = co_await _pedirMapa(client_.put(taskPath(taskId, "/columna"), std::move(body)));
    sinClavesLocalesDeTarea(tarea);
    co_return tarea;
}

QCoro::Task<Json> WorkspaceRepository::agregarAdjuntoATarea(QString taskId, QString mediaUrl, QString name,
                                                            QString tipo) {
    // The tipo argument is sent under the key "type".
    Json cuerpo{{"mediaUrl", mediaUrl.toStdString()}, {"name", name.toStdString()}, {"type", tipo.toStdString()}};
    const Json answer = co_await convertido(client_.post(taskPath(taskId, "/attachments"), std::move(cuerpo)));
    co_return tareaDe(answer, "milestone");
}

QCoro::Task<Json> WorkspaceRepository::quitarAdjuntoDeTarea(QString taskId, QString attachmentId) {
    const Json answer = co_await convertido(client_.del(taskPath(taskId, "/attachments/") + segmento(attachmentId)));
    co_return tareaDe(answer, "milestone");
}

QCoro::Task<Json> WorkspaceRepository::addChecklistItem(QString taskId, QString title,
                                                        std::optional<QString> assignee) {
    Json body = {{"title", title.toStdString()}};
    // Without an assignee the key is left out, not sent as null.
    if (assignee) body["assignee"] = assignee->toStdString();
    const Json answer = co_await convertido(client_.post(taskPath(taskId, "/checklist"), std::move(body)));
    co_return tareaDe(answer, "milestone");
}

QCoro::Task<Json> WorkspaceRepository::marcarSubtarea(QString itemId, bool isDone) {
    // The wanted state is sent, not a toggle, so repeating the call asks for the same result.
    Json cuerpo{{"isDone", isDone}};
    const Json answer =
        co_await convertido(client_.patch(QStringLiteral("/api/checklist/") + segmento(itemId), std::move(cuerpo)));
    // Subtask calls are addressed by item id alone, yet they return the whole task read from
    // "milestone". Callers should replace their task with it, not just the one item.
    co_return tareaDe(answer, "milestone");
}

QCoro::Task<Json> WorkspaceRepository::quitarSubtarea(QString itemId) {
    const Json answer = co_await convertido(client_.del(QStringLiteral("/api/checklist/") + segmento(itemId)));
    co_return tareaDe(answer, "milestone");
}

QCoro::Task<Json> WorkspaceRepository::responderPregunta(QString taskId, QString text, bool crearTarea) {
    Json body = {{"text", text.toStdString()}};
    // createTask is sent only when true; false is expressed by leaving it out.
    if (crearTarea) body["createTask"] = true;
    const Json answer = co_await convertido(client_.post(taskPath(taskId, "/answer"), std::move(body)));
    // respuestaDe is used instead of tareaDe because this answer can carry two tasks, the question
    // and the one created from it.
    co_return respuestaDe(answer);
}

// ---- Labels and the board's column order ----

QCoro::Task<Json> WorkspaceRepository::crearEtiquetaDeChat(QString chatId, QString nombre, QString color) {
    Json cuerpo{{"name", nombre.toStdString()}, {"color", color.toStdString()}};
    const Json answer = co_await convertido(client_.post(chatPath(chatId, "/labels"), std::move(cuerpo)));
    co_return rest::mapa(answer, "label");
}

QCoro::Task<Json> WorkspaceRepository::patchLabel(QString labelId, Json fields) {
    const Json answer =
        co_await convertido(client_.patch(QStringLiteral("/api/labels/") + segmento(labelId), std::move(fields)));
    co_return rest::mapa(answer, "label");
}

QCoro::Task<void> WorkspaceRepository::cambiarEtiquetaDeChat(QString labelId, Json campos) {
    // Same request as patchLabel, for callers that don't need the resulting label.
    auto pedido = patchLabel(std::move(labelId), std::move(campos));
    co_await pedido;
}

QCoro::Task<void> WorkspaceRepository::borrarEtiquetaDeChat(QString labelId) {
    co_await convertido(client_.del(QStringLiteral("/api/labels/") + segmento(labelId)));
}

QCoro::Task<void> WorkspaceRepository::guardarOrdenDeColumnasDelTablero(QString chatId, QStringList claves) {
    // The complete list of keys is sent in the order given, so the position in claves is the order
    // being saved.
    Json cuerpo{{"columnKeys", rest::textos(claves)}};
    co_await convertido(client_.put(chatPath(chatId, "/board-order"), std::move(cuerpo)));
}

// ---- Per-state board columns ----

QCoro::Task<Json> WorkspaceRepository::crearColumnaDeTablero(QString chatId, QString nombre, TaskWorkflow estado) {
    // The state is sent by its name(), so renaming a TaskWorkflow value would change what the
    // server receives.
    Json cuerpo{{"nombre", nombre.toStdString()}, {"estado", estado.name().toStdString()}};
    co_return co_await _pedirMapa(client_.post(chatPath(chatId, "/tablero/columnas"), std::move(cuerpo)));
}

QCoro::Task<Json> WorkspaceRepository::cambiarColumnaDeTablero(QString columnaId, std::optional<QString> nombre,
                                                               std::optional<TaskWorkflow> estado) {
    // Starting from an empty object matters when neither argument is given: the body is then {}
    // and not null, which is what a default Json would be.
    Json body = Json::object();
    if (nombre) body["nombre"] = nombre->toStdString();
    if (estado) body["estado"] = estado->name().toStdString();
    co_return co_await _pedirMapa(
        client_.patch(QStringLiteral("/api/tablero/columnas/") + segmento(columnaId), std::move(body)));
}

QCoro::Task<Json> WorkspaceRepository::borrarColumnaDeTablero(QString columnaId, std::optional<QString> destino) {
    QString path = QStringLiteral("/api/tablero/columnas/") + segmento(columnaId);
    // The destination is optional and goes in the query, since del takes only a path. Column "c1"
    // with destination "c2" gives "/api/tablero/columnas/c1?destino=c2"; without one the path ends
    // at the id.
    if (destino) path += QStringLiteral("?destino=") + segmento(*destino);
    co_return co_await _pedirMapa(client_.del(path));
}

QCoro::Task<Json> WorkspaceRepository::ordenarColumnasDeTablero(QString chatId, TaskWorkflow estado, QStringList ids) {
    // The order is saved for one state at a time: ids lists columns in their new order and estado
    // says which group they belong to.
    Json cuerpo{{"estado", estado.name().toStdString()}, {"ids", rest::textos(ids)}};
    co_return co_await _pedirMapa(client_.put(chatPath(chatId, "/tablero/orden"), std::move(cuerpo)));
}

// ---- Work log and history ----

QCoro::Task<Json> WorkspaceRepository::registrarTrabajo(QString taskId, JsonList adjuntos, QString text) {
    // Created as an array so that an entry without attachments sends [] and not null.
    Json list = Json::array();
    // Moving out of adjuntos is fine because the list is this coroutine's own by-value parameter.
    for (auto& adjunto : adjuntos) list.push_back(std::move(adjunto));
    Json cuerpo{{"text", text.toStdString()}, {"adjuntos", std::move(list)}};
    const Json answer = co_await _pedirMapa(client_.post(taskPath(taskId, "/trabajo"), std::move(cuerpo)));
    co_return entradaDe(answer);
}

QCoro::Task<Json> WorkspaceRepository::editarTrabajo(QString taskId, QString entryId, QString text) {
    Json cuerpo{{"text", text.toStdString()}};
    const Json answer =
        co_await _pedirMapa(client_.patch(taskPath(taskId, "/trabajo/") + segmento(entryId), std::move(cuerpo)));
    co_return entradaDe(answer);
}

QCoro::Task<void> WorkspaceRepository::borrarTrabajo(QString taskId, QString entryId) {
    co_await convertido(client_.del(taskPath(taskId, "/trabajo/") + segmento(entryId)));
}

QCoro::Task<PaginaDeHistorialCruda> WorkspaceRepository::paginaDeHistorial(QString taskId,
                                                                           std::optional<int64_t> antes) {
    QueryParams query;
    // The first page is requested by leaving antes out; a value of 0 would still be sent as a
    // bound.
    if (antes) query.emplace_back(QStringLiteral("antes"), QString::number(*antes));
    // The page size is fixed at 30, so callers should rely on hayMas and not on a size of their
    // own.
    query.emplace_back(QStringLiteral("limite"), QStringLiteral("30"));
    const Json answer = co_await _pedirMapa(client_.get(taskPath(taskId, "/historial"), std::move(query)));
    PaginaDeHistorialCruda page;
    if (const auto it = answer.find("entradas"); it != answer.end()) page.entradas = rest::listaDeMapasLeniente(*it);
    // The kind is checked before get<bool>, which throws on anything that is not a boolean. A
    // value such as 1 or "true" therefore reads as false and paging stops instead of failing.
    if (const auto it = answer.find("hayMas"); it != answer.end()) page.hayMas = it->is_boolean() && it->get<bool>();
    co_return page;
}

QCoro::Task<Json> WorkspaceRepository::cargarHistorial(QString taskId, std::optional<int64_t> antes) {
    auto pedido = paginaDeHistorial(std::move(taskId), antes);
    const PaginaDeHistorialCruda pagina = co_await pedido;
    Json entradas = Json::array();
    // Entries are copied because pagina is const.
    for (const auto& e : pagina.entradas) entradas.push_back(e);
    // Rebuilds the page as one JSON object, with both keys present even when there are no entries.
    co_return Json{{"entradas", std::move(entradas)}, {"hayMas", pagina.hayMas}};
}

}  // namespace tolvan
