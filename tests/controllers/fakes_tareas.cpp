// The test server's task, board, column and work-log calls (see fakes.h).

#include "fakes.h"

#include "core/net/api_exception.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <stdexcept>

namespace tolvan::test {

// Plays the server from memory for calls on tasks, boards, columns and work entries, and keeps
// what was asked so that a test can inspect it. A call notes itself with anotar, stores the
// request, waits at a gate if the test set one for its group, and then may throw through
// quizasFallar. The request is therefore visible while the answer is held back, and a refused call
// leaves the tasks as they were. Task edits share editarTarea, which changes tareasDelServidor;
// column and work calls share pedirColumnas, which answers with what it was handed and changes no
// task.
QCoro::Task<Json> ServidorFalso::createMilestone(NuevaTareaEnGrupo tarea) {
    anotar("createMilestone", tarea.chatId);
    tareasPedidas.push_back(tarea);
    // The request is already stored, so the first id is t1. The number is taken before the gate,
    // so two held creations keep their own ids, and a refused one still uses up its number.
    const QString id = QStringLiteral("t%1").arg(tareasPedidas.size());
    if (compuertaDeCreacion) co_await *compuertaDeCreacion;
    quizasFallar("createMilestone");
    Json creada = {{"id", id.toStdString()}, {"title", tarea.title.toStdString()}, {"checklist", Json::array()}};
    // With the flag set the answer carries an empty checklist although subtasks were asked for.
    // Otherwise an item's id comes from its title: "pan" becomes st-pan, so equal titles share an
    // id.
    if (!ignorarSubtareas)
        for (const QString& s : tarea.subtasks)
            creada["checklist"].push_back({{"id", "st-" + s.toStdString()}, {"title", s.toStdString()}});
    if (tarea.fromMessageId) creada["messageId"] = tarea.fromMessageId->toStdString();
    tareasDelServidor[id] = creada;
    co_return creada;
}

QCoro::Task<Json> ServidorFalso::patchMilestone(QString taskId, Json fields) {
    anotar("patchMilestone", taskId);
    camposPedidos.emplace_back(taskId, fields);
    quizasFallar("patchMilestone");
    // An unknown id gets an entry here, which turns into an object with the first field written.
    // The merge is shallow: a nested object or list in fields replaces the old one whole.
    Json& t = tareasDelServidor[taskId];
    for (auto it = fields.begin(); it != fields.end(); ++it) t[it.key()] = it.value();
    auto copia = t;
    co_return copia;
}

// The position is accepted but neither recorded nor used, so a test can check only the task and
// the column.
QCoro::Task<Json> ServidorFalso::moverTareaAColumna(QString taskId, QString columnaId, std::optional<int>) {
    anotar("moverTareaAColumna", taskId);
    columnasPedidas.emplace_back(taskId, columnaId);
    quizasFallar("moverTareaAColumna");
    Json& t = tareasDelServidor[taskId];
    t["columnaId"] = columnaId.toStdString();
    auto copia = t;
    co_return copia;
}

QCoro::Task<Json> ServidorFalso::openSelfChat() {
    anotar("openSelfChat");
    quizasFallar("openSelfChat");
    auto copia = chatPropio;
    co_return copia;
}
// The common path of the task edits: op names the call for the log and for quizasFallar, body is
// what the test sees as sent, and cambio is the effect on the held task. The arguments are taken
// by value because the coroutine can stay suspended at the gate after its caller's temporaries are
// gone. The effect runs last, so a failure set for op leaves the task unchanged.
QCoro::Task<Json> ServidorFalso::editarTarea(std::string op, QString id, Json body, std::function<void(Json&)> cambio) {
    anotar(op, id);
    pedidosDeTareas.push_back(Json{{"op", op}, {"id", id.toStdString()}, {"body", body}});
    if (compuertaDeTareas) co_await *compuertaDeTareas;
    quizasFallar(op);
    // A subtask is named by its own id: its task is the one that holds it.
    QString taskId = id;
    // Only an id that is no task's is looked up among the checklists. If no item has it either,
    // taskId stays as given and the lines below start a task under it.
    if (!tareasDelServidor.count(taskId))
        for (const auto& [tid, t] : tareasDelServidor)
            for (const auto& item : t.value("checklist", Json::array()))
                if (item.value("id", std::string()) == id.toStdString()) taskId = tid;
    // Looked up after the gate, so the edit applies to the task as it is when the answer goes out,
    // and the reference never lives across a suspension.
    Json& tarea = tareasDelServidor[taskId];
    if (!tarea.is_object()) tarea = Json{{"id", taskId.toStdString()}};
    cambio(tarea);
    // A copy: co_return of a reference would move out of the held task.
    Json copia = tarea;
    co_return copia;
}

QCoro::Task<Json> ServidorFalso::cambiarCamposDeTarea(QString taskId, Json campos) {
    auto cambio = [campos](Json& t) {
        for (auto it = campos.begin(); it != campos.end(); ++it) t[it.key()] = *it;
    };
    // A QCoro task starts running at once: the request is recorded on this line, and co_await only
    // waits for the answer or rethrows the failure.
    auto pedido = editarTarea("cambiarCamposDeTarea", taskId, campos, cambio);
    co_return co_await pedido;
}

QCoro::Task<Json> ServidorFalso::addChecklistItem(QString taskId, QString title, std::optional<QString> assignee) {
    subtareasPedidas.emplace_back(taskId, title);
    Json body = {{"title", title.toStdString()}};
    if (assignee) body["assignee"] = assignee->toStdString();
    // Counted before editarTarea notes this call, hence the + 1: the first call gives st-nueva-1.
    // A refused call counts as well, so the one after it gets st-nueva-2.
    const int n = cuantas("addChecklistItem") + 1;
    // Decided when the call is made, so changing subtareasQueFallan while the gate is closed does
    // not affect it.
    const bool falla = subtareasQueFallan.count(title) > 0;
    auto cambio = [body, n, falla](Json& t) {
        // Thrown before the checklist is touched. Failing by title lets one subtask of several be
        // refused, where quizasFallar would go by the name of the call.
        if (falla) throw ApiException(500, QStringLiteral("fallo 500"));
        if (!t["checklist"].is_array()) t["checklist"] = Json::array();
        // The captured body is const, so [] may only read a key that is there: title is. A missing
        // assignee goes through value() and is stored as null.
        t["checklist"].push_back(Json{{"id", "st-nueva-" + std::to_string(n)},
                                      {"title", body["title"]},
                                      {"isDone", false},
                                      {"assignee", body.value("assignee", Json())}});
    };
    auto pedido = editarTarea("addChecklistItem", taskId, body, cambio);
    co_return co_await pedido;
}

QCoro::Task<Json> ServidorFalso::marcarSubtarea(QString itemId, bool isDone) {
    const std::string id = itemId.toStdString();
    auto cambio = [id, isDone](Json& t) {
        for (auto& item : t["checklist"])
            if (item.value("id", std::string()) == id) item["isDone"] = isDone;
    };
    // The item's id goes in as the id; editarTarea finds the task that holds it and answers with
    // that whole task.
    auto pedido = editarTarea("marcarSubtarea", itemId, Json{{"isDone", isDone}}, cambio);
    co_return co_await pedido;
}

QCoro::Task<Json> ServidorFalso::quitarSubtarea(QString itemId) {
    const std::string id = itemId.toStdString();
    auto cambio = [id](Json& t) {
        auto& lista = t["checklist"];
        if (!lista.is_array()) return;
        for (auto it = lista.begin(); it != lista.end(); ++it)
            if (it->value("id", std::string()) == id) {
                // Erasing invalidates the iterator, so the loop has to end here.
                lista.erase(it);
                return;
            }
    };
    auto pedido = editarTarea("quitarSubtarea", itemId, Json::object(), cambio);
    co_return co_await pedido;
}

QCoro::Task<Json> ServidorFalso::agregarAdjuntoATarea(QString taskId, QString mediaUrl, QString name, QString tipo) {
    Json body = {{"mediaUrl", mediaUrl.toStdString()}, {"name", name.toStdString()}, {"type", tipo.toStdString()}};
    auto cambio = [body](Json& t) {
        if (!t["attachments"].is_array()) t["attachments"] = Json::array();
        // Copied so that the id is added to the stored attachment only, not to the body recorded
        // as sent.
        Json a = body;
        a["id"] = "adj-" + std::to_string(t["attachments"].size() + 1);
        t["attachments"].push_back(a);
    };
    auto pedido = editarTarea("agregarAdjuntoATarea", taskId, body, cambio);
    co_return co_await pedido;
}

QCoro::Task<Json> ServidorFalso::quitarAdjuntoDeTarea(QString taskId, QString attachmentId) {
    const std::string id = attachmentId.toStdString();
    auto cambio = [id](Json& t) {
        auto& lista = t["attachments"];
        if (!lista.is_array()) return;
        for (auto it = lista.begin(); it != lista.end(); ++it)
            if (it->value("id", std::string()) == id) {
                lista.erase(it);
                return;
            }
    };
    auto pedido = editarTarea("quitarAdjuntoDeTarea", taskId, Json{{"attachmentId", id}}, cambio);
    co_return co_await pedido;
}

QCoro::Task<Json> ServidorFalso::responderPregunta(QString taskId, QString text, bool crearTarea) {
    Json body = {{"text", text.toStdString()}, {"createTask", crearTarea}};
    auto cambio = [body](Json& t) {
        t["answer"] = Json{{"text", body["text"]}};
        t["status"] = "completed";
    };
    auto pedido = editarTarea("responderPregunta", taskId, body, cambio);
    Json pregunta = co_await pedido;
    Json r = {{"question", pregunta}};
    // The new task exists only in this answer; it is not added to tareasDelServidor. Its title is
    // the question's, or empty if that has none.
    if (crearTarea) r["task"] = Json{{"id", "t-respuesta"}, {"title", pregunta.value("title", std::string())}};
    co_return r;
}
namespace {

Json pedidoDeTablero(const char* op, const QString& id, Json body) {
    return Json{{"op", op}, {"id", id.toStdString()}, {"body", std::move(body)}};
}

}  // namespace

// Only records the move: the held task keeps its fields, so a test checks the campos in
// pedidosDeTablero, not the task.
QCoro::Task<void> ServidorFalso::moverHito(QString taskId, Json campos) {
    anotar("moverHito", taskId);
    pedidosDeTablero.push_back(pedidoDeTablero("moverHito", taskId, campos));
    if (compuertaDeTablero) co_await *compuertaDeTablero;
    quizasFallar("moverHito");
}

QCoro::Task<void> ServidorFalso::ponerPosicionDeHito(QString taskId, int posicion) {
    anotar("ponerPosicionDeHito", taskId);
    pedidosDeTablero.push_back(pedidoDeTablero("ponerPosicionDeHito", taskId, Json{{"position", posicion}}));
    if (compuertaDeTablero) co_await *compuertaDeTablero;
    quizasFallar("ponerPosicionDeHito");
}

QCoro::Task<Json> ServidorFalso::crearEtiquetaDeChat(QString chatId, QString nombre, QString color) {
    anotar("crearEtiquetaDeChat", chatId);
    pedidosDeTablero.push_back(pedidoDeTablero("crearEtiquetaDeChat", chatId,
                                               Json{{"name", nombre.toStdString()}, {"color", color.toStdString()}}));
    if (compuertaDeTablero) co_await *compuertaDeTablero;
    quizasFallar("crearEtiquetaDeChat");
    // A label set by the test wins and is read after the gate, so it can be set while the call is
    // held. Otherwise the call is already counted, and the first label is l-1.
    Json creada = etiquetaCreada ? *etiquetaCreada
                                 : Json{{"id", "l-" + std::to_string(cuantas("crearEtiquetaDeChat"))},
                                        {"name", nombre.toStdString()},
                                        {"color", color.toStdString()},
                                        {"position", 0}};
    co_return creada;
}

QCoro::Task<void> ServidorFalso::cambiarEtiquetaDeChat(QString labelId, Json campos) {
    anotar("cambiarEtiquetaDeChat", labelId);
    pedidosDeTablero.push_back(pedidoDeTablero("cambiarEtiquetaDeChat", labelId, campos));
    if (compuertaDeTablero) co_await *compuertaDeTablero;
    quizasFallar("cambiarEtiquetaDeChat");
}

QCoro::Task<void> ServidorFalso::borrarEtiquetaDeChat(QString labelId) {
    anotar("borrarEtiquetaDeChat", labelId);
    pedidosDeTablero.push_back(pedidoDeTablero("borrarEtiquetaDeChat", labelId, Json()));
    if (compuertaDeTablero) co_await *compuertaDeTablero;
    quizasFallar("borrarEtiquetaDeChat");
}

QCoro::Task<void> ServidorFalso::guardarOrdenDeColumnasDelTablero(QString chatId, QStringList claves) {
    anotar("guardarOrdenDeColumnasDelTablero", chatId);
    // Starts as an array so that an empty order is recorded as [] and not as null.
    Json lista = Json::array();
    for (const auto& k : claves) lista.push_back(k.toStdString());
    pedidosDeTablero.push_back(pedidoDeTablero("guardarOrdenDeColumnasDelTablero", chatId, lista));
    if (compuertaDeTablero) co_await *compuertaDeTablero;
    quizasFallar("guardarOrdenDeColumnasDelTablero");
}
// The common path of the column and work calls. The answer is a by-value argument, so it is fixed
// when the call is made: replacing respuestaDeColumnas while the gate is closed changes later
// calls only.
QCoro::Task<Json> ServidorFalso::pedirColumnas(Json pedido, QString clave, Json respuesta) {
    // Read before pedido is moved into the record, since the failure check after the gate still
    // needs it.
    const std::string op = pedido.value("op", std::string());
    anotar(op, clave);
    pedidosDeColumnas.push_back(std::move(pedido));
    if (compuertaDeColumnas) co_await *compuertaDeColumnas;
    quizasFallar(op);
    co_return respuesta;
}

QCoro::Task<Json> ServidorFalso::crearColumnaDeTablero(QString chatId, QString nombre, TaskWorkflow estado) {
    Json pedido{{"op", "crearColumnaDeTablero"},
                {"chatId", chatId.toStdString()},
                {"nombre", nombre.toStdString()},
                {"estado", estado.name().toStdString()}};
    auto t = pedirColumnas(std::move(pedido), chatId, respuestaDeColumnas);
    co_return co_await t;
}

QCoro::Task<Json> ServidorFalso::cambiarColumnaDeTablero(QString columnaId, std::optional<QString> nombre,
                                                         std::optional<TaskWorkflow> estado) {
    Json pedido{{"op", "cambiarColumnaDeTablero"}, {"columnaId", columnaId.toStdString()}};
    // A value that was not given leaves its key out, so a test can tell "unchanged" from an empty
    // name.
    if (nombre) pedido["nombre"] = nombre->toStdString();
    if (estado) pedido["estado"] = estado->name().toStdString();
    auto t = pedirColumnas(std::move(pedido), columnaId, respuestaDeColumnas);
    co_return co_await t;
}

QCoro::Task<Json> ServidorFalso::borrarColumnaDeTablero(QString columnaId, std::optional<QString> destino) {
    Json pedido{{"op", "borrarColumnaDeTablero"}, {"columnaId", columnaId.toStdString()}};
    if (destino) pedido["destino"] = destino->toStdString();
    auto t = pedirColumnas(std::move(pedido), columnaId, respuestaDeColumnas);
    co_return co_await t;
}

QCoro::Task<Json> ServidorFalso::ordenarColumnasDeTablero(QString chatId, TaskWorkflow estado, QStringList ids) {
    Json lista = Json::array();
    for (const auto& id : ids) lista.push_back(id.toStdString());
    Json pedido{{"op", "ordenarColumnasDeTablero"},
                {"chatId", chatId.toStdString()},
                {"estado", estado.name().toStdString()},
                {"ids", std::move(lista)}};
    auto t = pedirColumnas(std::move(pedido), chatId, respuestaDeColumnas);
    co_return co_await t;
}

QCoro::Task<Json> ServidorFalso::moverTareaAColumnaDeEstado(QString taskId, QString columnaId,
                                                            std::optional<int> position) {
    Json pedido{
        {"op", "moverTareaAColumnaDeEstado"}, {"taskId", taskId.toStdString()}, {"columnaId", columnaId.toStdString()}};
    if (position) pedido["position"] = *position;
    Json respuesta{{"id", taskId.toStdString()}};
    auto t = pedirColumnas(std::move(pedido), taskId, std::move(respuesta));
    co_return co_await t;
}

QCoro::Task<void> ServidorFalso::ponerPosicionDeTarea(QString taskId, int position) {
    Json pedido{{"op", "ponerPosicionDeTarea"}, {"taskId", taskId.toStdString()}, {"position", position}};
    // There is no answer to give back, but the task is still awaited so that a failure reaches the
    // caller.
    auto t = pedirColumnas(std::move(pedido), taskId, Json());
    co_await t;
}

QCoro::Task<Json> ServidorFalso::editarTrabajo(QString taskId, QString entryId, QString texto) {
    Json pedido{{"op", "editarTrabajo"},
                {"taskId", taskId.toStdString()},
                {"entryId", entryId.toStdString()},
                {"text", texto.toStdString()}};
    auto t = pedirColumnas(std::move(pedido), taskId, trabajoEditado);
    co_return co_await t;
}

QCoro::Task<void> ServidorFalso::borrarTrabajo(QString taskId, QString entryId) {
    Json pedido{{"op", "borrarTrabajo"}, {"taskId", taskId.toStdString()}, {"entryId", entryId.toStdString()}};
    auto t = pedirColumnas(std::move(pedido), taskId, Json());
    co_await t;
}

QCoro::Task<Json> ServidorFalso::cargarHistorial(QString taskId, std::optional<int64_t> antes) {
    Json pedido{{"op", "cargarHistorial"}, {"taskId", taskId.toStdString()}};
    if (antes) pedido["antes"] = *antes;
    // The answer is the same with or without antes; only the recorded request shows which page was
    // asked for.
    auto t = pedirColumnas(std::move(pedido), taskId, historial);
    co_return co_await t;
}

}  // namespace tolvan::test
