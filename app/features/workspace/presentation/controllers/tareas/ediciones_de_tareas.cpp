/*
 * Changes tasks that already exist: saved edits, taking a task over, attachments, answers to
 * questions, closing and reopening. Edits and closings are written to the chat's list at once and
 * then confirmed; a refusal puts back just the keys that the change touched. Attachments and
 * answers work the other way round, and the list changes when the server has replied. With no
 * server the local change is final. The host hands out copies of the lists, so a change takes
 * effect through ponerTareas, and after a wait nothing is touched until vivo confirms that the
 * controller remains.
 */
#include "features/workspace/presentation/controllers/tareas/ediciones_de_tareas.h"

#include "core/log.h"
#include "core/net/api_exception.h"
#include "features/workspace/domain/models/cambios_de_tarea.h"
#include "features/workspace/data/acceso_al_servidor.h"
#include "features/workspace/presentation/controllers/tareas/reglas_de_creacion.h"

#include "core/lectura_de_mapas.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <stdexcept>

namespace tolvan {

namespace {

// Text for the log, with the full form of a server error; textoDeFallo makes the one shown to the
// user.
QString error(const std::exception& e) {
    if (const auto* api = dynamic_cast<const ApiException*>(&e)) return api->toString();
    return QString::fromUtf8(e.what());
}

}  // namespace

QString EdicionesDeTareas::textoDeFallo(const std::exception& e, const QString& texto) {
    // The server's words are used when it really answered, that is, with a status code and a
    // message that is not blank. A lost connection falls through to `texto` plus the advice, such
    // as "No se pudo completar la tarea. Revisá la conexión y probá de nuevo."
    if (const auto* api = dynamic_cast<const ApiException*>(&e))
        if (api->statusCode && !api->message.trimmed().isEmpty()) return api->message;
    return texto + QStringLiteral(". Revisá la conexión y probá de nuevo.");
}

// Returns a copy, so callers can edit it freely and must store it with _replaceMilestone.
std::optional<Json> EdicionesDeTareas::tarea(const QString& chatId, const QString& taskId) const {
    const auto tareas = anfitrion_.tareasDe(chatId);
    if (!tareas) return std::nullopt;
    for (const auto& t : *tareas)
        if (textoDe(t, "id") == taskId) return t;
    return std::nullopt;
}

// Replaces the task with the same id, stores the list and notifies. It does not insert: false
// means the task or the chat is no longer there, and nothing was stored.
bool EdicionesDeTareas::_replaceMilestone(const QString& chatId, const Json& task) {
    const auto id = textoDe(task, "id");
    auto tareas = anfitrion_.tareasDe(chatId);
    // A task without an id must stop here, or it would match the first other task that has none.
    if (!id || !tareas) return false;
    for (auto& t : *tareas)
        if (textoDe(t, "id") == id) {
            t = task;
            anfitrion_.ponerTareas(chatId, std::move(*tareas));
            contexto_.notificar();
            return true;
        }
    return false;
}

// Starts from the task as it stands now, not from the old copy, so that changes which arrived
// during the request in other keys survive the undo.
void EdicionesDeTareas::revertir(const QString& chatId, const QString& taskId, const Json& fuente,
                                 const std::vector<std::string>& claves) {
    const auto actual = tarea(chatId, taskId);
    // The task left the list in the meantime, and undoing must not bring it back.
    if (!actual) return;
    _replaceMilestone(chatId, conClavesDe(*actual, fuente, claves));
}

// ---- Saving an edit ----

bool EdicionesDeTareas::guardarTareaSinId(Json editada) {
    // A task without an id can be found just by its position, so the selected index is its
    // identity here. It is checked against the list as it is now, which may have shrunk since the
    // selection.
    const std::optional<int> indice = anfitrion_.indiceDeTareaElegida();
    const QString chatId = contexto_.chatActivoId();
    auto tareas = anfitrion_.tareasDe(chatId);
    if (!indice || !tareas || *indice < 0 || std::size_t(*indice) >= tareas->size()) return false;
    Json& lugar = (*tareas)[std::size_t(*indice)];
    // Only the task without an id that was selected there: never one that has an id.
    if (!textoDe(lugar, "id").value_or(QString()).isEmpty()) return false;
    // An empty or null "id" is dropped, so that the key is absent rather than blank.
    editada.erase("id");
    lugar = std::move(editada);
    anfitrion_.ponerTareas(chatId, std::move(*tareas));
    contexto_.notificar();
    return true;
}

// Shows the edit first and syncs afterwards. Without a server the result is true as soon as the
// list is stored; with one it is the outcome of the sync.
QCoro::Task<bool> EdicionesDeTareas::updateSelectedMilestone(Json editada) {
    const auto id = textoDe(editada, "id");
    if (!id || id->isEmpty()) co_return guardarTareaSinId(std::move(editada));
    const QString chatId = contexto_.chatActivoId();
    auto tareas = anfitrion_.tareasDe(chatId);
    if (!tareas) co_return false;
    // Stays an empty object when the task is not in the list yet, so the comparison made by the
    // sync starts from nothing.
    Json antes = Json::object();
    auto it = std::find_if(tareas->begin(), tareas->end(), [&](const Json& t) { return textoDe(t, "id") == id; });
    if (it == tareas->end()) {
        tareas->insert(tareas->begin(), editada);
    } else {
        antes = *it;
        *it = editada;
    }
    anfitrion_.ponerTareas(chatId, std::move(*tareas));
    contexto_.notificar();
    if (!contexto_.servidorParaCambios()) co_return true;
    auto sync = _syncMilestoneChanges(chatId, std::move(antes), std::move(editada));
    co_return co_await sync;
}

// Fields first, then the subtask changes one by one; on the first refusal the keys this
// edit changed go back to the last copy the server answered, else to the task as it was.
QCoro::Task<bool> EdicionesDeTareas::_syncMilestoneChanges(QString chatId, Json antes, Json despues) {
    // Held for the whole sync, as the requests below are spread over several waits.
    auto servidor = contexto_.servidorParaCambios();
    const auto id = textoDe(despues, "id");
    if (!servidor || !id) co_return false;
    const auto vida = contexto_.vida();
    // Worked out before any request, from the two versions of the edit, so the undo knows its keys
    // whatever the server answers later.
    const std::vector<std::string> claves = clavesCambiadas(antes, despues);
    std::optional<Json> ultima;
    // Captures by reference, so at the time of the call it sees the latest `ultima`. What the
    // server already accepted is kept, and just the rest falls back.
    const auto deshacer = [&] { revertir(chatId, *id, ultima ? *ultima : antes, claves); };

    // Subtasks are not sent here; they have requests of their own further down.
    const Json campos = milestoneFieldOps(&antes, despues);
    if (!campos.empty()) {
        try {
            auto pedido = servidor->cambiarCamposDeTarea(*id, campos);
            Json r = co_await pedido;
            // The token comes first after each wait, on success and on failure alike, because
            // `this` may no longer be valid.
            if (!vivo(vida)) co_return false;
            ultima = r;
            _replaceMilestone(chatId, r);
        } catch (const std::exception& e) {
            if (!vivo(vida)) co_return false;
            logLine("hito",
                    QStringLiteral("no se pudieron guardar los campos de ") + *id + QStringLiteral(": ") + error(e));
            deshacer();
            co_return false;
        }
    }

    // Computed from the two versions of the edit, not from the server's reply to the fields.
    const auto ops = checklistOps(&antes, despues);
    if (ops.empty()) co_return true;
    // If the chats were not loaded from the server, the local checklist is no sound base for a
    // comparison, and sending its differences could add subtasks that the server already has. The
    // edit is undone instead.
    if (!anfitrion_.cargadoDelServer()) {
        logLine("checklist", QStringLiteral("sin datos frescos del server: no se sincroniza la tarea ") + *id +
                                 QStringLiteral(" (se evita duplicar el checklist)"));
        deshacer();
        co_return false;
    }
    // One at a time, stopping at the first refusal. If the second of three fails, the first stays
    // done on the server and `ultima` holds its reply, which is what the undo restores from.
    for (const auto& op : ops) {
        try {
            using Tipo = OperacionDeSubtarea::Tipo;
            // One slot for the three kinds of request, so that the wait and the error handling
            // below are written once.
            std::optional<QCoro::Task<Json>> pedido;
            if (op.tipo == Tipo::agregar)
                pedido.emplace(servidor->addChecklistItem(*id, op.title, op.assignee));
            else if (op.tipo == Tipo::marcar)
                pedido.emplace(servidor->marcarSubtarea(op.id, op.isDone));
            else
                pedido.emplace(servidor->quitarSubtarea(op.id));
            Json r = co_await *pedido;
            if (!vivo(vida)) co_return false;
            ultima = std::move(r);
        } catch (const std::exception& e) {
            if (!vivo(vida)) co_return false;
            logLine("checklist",
                    QStringLiteral("no se pudo sincronizar el hito ") + *id + QStringLiteral(": ") + error(e));
            deshacer();
            co_return false;
        }
    }
    // The list takes the last reply once, after the loop, rather than flickering through the
    // replies in between.
    if (ultima) _replaceMilestone(chatId, *ultima);
    co_return true;
}

// ---- Taking a task over ----

QCoro::Task<bool> EdicionesDeTareas::yoMeEncargo(QString messageId) {
    // Looks in the active chat alone, and finds the task by the message it was made from.
    const QString chatId = contexto_.chatActivoId();
    const auto tareas = anfitrion_.tareasDe(chatId);
    if (!tareas) co_return false;
    const auto it = std::find_if(tareas->begin(), tareas->end(),
                                 [&](const Json& t) { return textoDe(t, "messageId") == messageId; });
    // A task without an id cannot be synced, so it is not taken over.
    if (it == tareas->end() || !textoDe(*it, "id")) co_return false;
    const QString yo = anfitrion_.miNombre().trimmed();
    // A blank name cannot be assigned, and a name already on the list would be added twice.
    if (yo.isEmpty() || _asStringList(campo(*it, "assignees")).contains(yo)) co_return false;
    // Kept apart from the edited copy, because the sync works from the difference between the two.
    const Json antes = *it;
    Json nueva = antes;
    // Indexing creates a missing key as null, and both null and any other wrong type become an
    // empty list before the name is added.
    if (!nueva["assignees"].is_array()) nueva["assignees"] = Json::array();
    nueva["assignees"].push_back(yo.toStdString());
    _replaceMilestone(chatId, nueva);
    if (contexto_.servidorParaCambios()) {
        auto sync = _syncMilestoneChanges(chatId, antes, nueva);
        co_await sync;
    }
    co_return true;
}

// ---- Photos and attachments ----

bool EdicionesDeTareas::_editarAdjuntosLocal(const QString& chatId, const QString& taskId,
                                             const std::function<void(Json&)>& edicion) {
    auto t = tarea(chatId, taskId);
    if (!t) return false;
    // A task with no attachment list, or with something else under that key, starts from an empty
    // array.
    Json lista = campo(*t, "attachments") && (*t)["attachments"].is_array() ? (*t)["attachments"] : Json::array();
    edicion(lista);
    (*t)["attachments"] = std::move(lista);
    return _replaceMilestone(chatId, *t);
}

// Finds the chat by the task, so the task need not be in the active one. With a server it takes
// two requests: the bytes are uploaded for a URL, then the URL is attached. If either fails the
// list stays as it was.
QCoro::Task<bool> EdicionesDeTareas::agregarFotoATarea(QString taskId, QByteArray bytes, QString fileName,
                                                       QString tipo) {
    const auto chatId = anfitrion_.chatDeTarea(taskId);
    if (!chatId) co_return false;
    auto servidor = contexto_.servidorParaCambios();
    if (!servidor) {
        // JSON text cannot hold raw bytes, so the local attachment carries them as base64. It gets
        // no id, which is why quitarAdjuntoDeTarea can also find one by its content.
        const std::string datos = bytes.toBase64().toStdString();
        co_return _editarAdjuntosLocal(*chatId, taskId, [&](Json& lista) {
            lista.push_back(Json{
                {"type", tipo.toStdString()}, {"name", fileName.toStdString()}, {"date", "Ahora"}, {"bytes", datos}});
        });
    }
    const auto vida = contexto_.vida();
    try {
        auto subida = servidor->subirBytes(bytes, fileName, {}, nullptr);
        const QString url = co_await subida;
        if (!vivo(vida)) co_return false;
        auto pedido = servidor->agregarAdjuntoATarea(taskId, url, fileName, tipo);
        const Json r = co_await pedido;
        if (!vivo(vida)) co_return false;
        _replaceMilestone(*chatId, r);
        co_return true;
    } catch (const std::exception& e) {
        // A failure after the controller has gone is not logged, but the result is false either
        // way.
        if (vivo(vida))
            logLine("tarea",
                    QStringLiteral("no se pudo agregar la foto a ") + taskId + QStringLiteral(": ") + error(e));
        co_return false;
    }
}

QCoro::Task<bool> EdicionesDeTareas::quitarAdjuntoDeTarea(QString taskId, Json adjunto) {
    const auto chatId = anfitrion_.chatDeTarea(taskId);
    if (!chatId) co_return false;
    auto servidor = contexto_.servidorParaCambios();
    const auto adjuntoId = textoDe(adjunto, "id");
    // An attachment without an id cannot be named to the server, so it is removed locally even
    // when there is one.
    if (!servidor || !adjuntoId) {
        co_return _editarAdjuntosLocal(*chatId, taskId, [&](Json& lista) {
            // Compares the whole map, so the attachment must be passed unchanged. Of two identical
            // ones just the first goes, and no match leaves the list as it is.
            const auto it = std::find(lista.begin(), lista.end(), adjunto);
            if (it != lista.end()) lista.erase(it);
        });
    }
    const auto vida = contexto_.vida();
    try {
        auto pedido = servidor->quitarAdjuntoDeTarea(taskId, *adjuntoId);
        const Json r = co_await pedido;
        if (!vivo(vida)) co_return false;
        _replaceMilestone(*chatId, r);
        co_return true;
    } catch (const std::exception& e) {
        if (vivo(vida))
            logLine("tarea",
                    QStringLiteral("no se pudo quitar el adjunto ") + *adjuntoId + QStringLiteral(": ") + error(e));
        co_return false;
    }
}

// ---- Answering a question ----

QCoro::Task<std::optional<Json>> EdicionesDeTareas::responderPregunta(QString taskId, QString respuesta,
                                                                      bool crearTarea) {
    // A blank answer is refused before anything is sent or changed.
    respuesta = respuesta.trimmed();
    if (respuesta.isEmpty()) co_return std::nullopt;
    const auto chatId = anfitrion_.chatDeTarea(taskId);
    if (!chatId) co_return std::nullopt;
    std::optional<Json> pregunta;
    std::optional<Json> nueva;
    // Both branches fill `pregunta`, and `nueva` when a task came out of the answer; the list is
    // updated once, below, for both.
    if (auto servidor = contexto_.servidorParaCambios()) {
        const auto vida = contexto_.vida();
        try {
            auto pedido = servidor->responderPregunta(taskId, respuesta, crearTarea);
            const Json r = co_await pedido;
            if (!vivo(vida)) co_return std::nullopt;
            const Json* q = campo(r, "question");
            // A reply without the question is treated like a failed request: the catch below logs
            // it and nothing changes.
            if (!q || !q->is_object()) throw std::runtime_error("la respuesta no trae la pregunta");
            pregunta = *q;
            // The task is optional in the reply, and its absence is no error.
            if (const Json* t = campo(r, "task"); t && t->is_object()) nueva = *t;
        } catch (const std::exception& e) {
            if (vivo(vida))
                logLine("pregunta", QStringLiteral("no se pudo responder ") + taskId + QStringLiteral(": ") + error(e));
            co_return std::nullopt;
        }
    } else {
        pregunta = tarea(*chatId, taskId);
        if (!pregunta) co_return std::nullopt;
        const Json titulo = textoDe(*pregunta, "title").value_or(QString()).toStdString();
        if (crearTarea) {
            // The local task uses the answer as its notes and points back to the question under
            // "question"; the question points to it under "answerTask".
            nueva = Json{{"id", "local_" + std::to_string(contexto_.ahora())},
                         {"title", titulo},
                         {"assignees", Json::array()},
                         {"dueDate", ""},
                         {"kind", "task"},
                         {"workflowState", "pending"},
                         {"status", "active"},
                         {"notes", respuesta.toStdString()},
                         {"question", {{"id", taskId.toStdString()}, {"title", titulo}}}};
        }
        (*pregunta)["status"] = "completed";
        (*pregunta)["workflowState"] = "completed";
        (*pregunta)["answer"] = Json{{"text", respuesta.toStdString()},
                                     {"byName", anfitrion_.miNombre().trimmed().toStdString()},
                                     {"atMs", contexto_.ahora()}};
        if (nueva) (*pregunta)["answerTask"] = Json{{"id", (*nueva)["id"]}, {"title", (*nueva)["title"]}};
    }
    // Read now and not before the request, so that changes made to the list during the wait are
    // not overwritten.
    auto tareas = anfitrion_.tareasDe(*chatId);
    if (tareas) {
        for (auto& t : *tareas)
            if (textoDe(t, "id") == taskId) t = *pregunta;
        // A live update may already have brought the new task; it is put in front just when no
        // task in the list has its id.
        const auto nuevaId = nueva ? textoDe(*nueva, "id") : std::nullopt;
        if (nueva &&
            std::none_of(tareas->begin(), tareas->end(), [&](const Json& t) { return textoDe(t, "id") == nuevaId; }))
            tareas->insert(tareas->begin(), *nueva);
        anfitrion_.ponerTareas(*chatId, std::move(*tareas));
        contexto_.notificar();
    }
    // The new task has precedence, and the answered question is returned when none was created.
    co_return nueva ? nueva : pregunta;
}

// ---- Closing, completing, deleting and reopening ----

QCoro::Task<std::optional<QString>> EdicionesDeTareas::closeMilestone(QString taskId,
                                                                      std::optional<QString> resolution) {
    // Fixed at the start: the user may switch chats during the request, and the undo must reach
    // the chat where the change was made.
    const QString chatId = contexto_.chatActivoId();
    const auto antes = tarea(chatId, taskId);
    if (!antes) co_return std::nullopt;
    const bool completa = resolution == QStringLiteral("completed");
    // Two parallel results are built: `nueva` is the task shown at once and `campos` is what the
    // server is asked to change. "closed" goes into the first alone.
    Json nueva = *antes;
    nueva["closed"] = resolution.has_value();
    Json campos = Json::object();
    if (resolution) {
        nueva["resolution"] = resolution->toStdString();
        campos["resolution"] = resolution->toStdString();
        // Completing also takes the task out of its column, with an explicit null so that the
        // server clears the label too.
        if (completa) {
            nueva["status"] = campos["status"] = "completed";
            nueva["labelId"] = campos["labelId"] = nullptr;
        }
    } else {
        // No resolution means reopening. The key is erased locally but sent as null, since leaving
        // it out of the request would not ask the server to clear it.
        nueva["status"] = campos["status"] = "active";
        nueva.erase("resolution");
        campos["resolution"] = nullptr;
    }
    const std::vector<std::string> claves = clavesCambiadas(*antes, nueva);
    const auto messageId = textoDe(*antes, "messageId");
    // Read before the change, because the undo has to give the message back its earlier mark,
    // which need not be the opposite of the new one.
    const bool estabaCerrada = esVerdadero(*antes, "closed");
    _replaceMilestone(chatId, nueva);
    if (messageId) anfitrion_.marcarMensajeCerrado(chatId, *messageId, resolution.has_value());
    // _replaceMilestone notified before the message was marked, so the views are told again.
    contexto_.notificar();

    auto servidor = contexto_.servidorParaCambios();
    if (!servidor) co_return std::nullopt;
    const Json fuente = *antes;
    // Captures copies of what it restores, as it runs later from _confirmarEnServer. It returns
    // both halves of the change, the task's keys and the message's mark.
    const auto deshacer = [this, chatId, taskId, fuente, claves, messageId, estabaCerrada] {
        revertir(chatId, taskId, fuente, claves);
        if (messageId) anfitrion_.marcarMensajeCerrado(chatId, *messageId, estabaCerrada);
    };
    const QString textoDeError = completa ? QStringLiteral("No se pudo completar la tarea")
                                 : resolution == QStringLiteral("deleted")
                                     ? QStringLiteral("No se pudo eliminar la tarea")
                                     : QStringLiteral("No se pudo reabrir la tarea");
    auto pedido = servidor->cambiarCamposDeTarea(taskId, campos);
    auto confirmacion = _confirmarEnServer(std::move(pedido), deshacer, textoDeError);
    co_return co_await confirmacion;
}

// Waits for a request whose change is already on screen. The reply itself is not used. No text
// comes back on success, and none when the controller went away, where the undo is skipped too
// because it would touch the controller.
QCoro::Task<std::optional<QString>> EdicionesDeTareas::_confirmarEnServer(QCoro::Task<Json> pedido,
                                                                          std::function<void()> deshacer,
                                                                          QString texto) {
    const auto vida = contexto_.vida();
    try {
        co_await pedido;
        co_return std::nullopt;
    } catch (const std::exception& e) {
        if (!vivo(vida)) co_return std::nullopt;
        logLine("server", texto + QStringLiteral(": ") + error(e));
        // Undo first, notify after, so the views repaint with the restored state.
        deshacer();
        contexto_.notificar();
        co_return textoDeFallo(e, texto);
    }
}

// ---- Responsibility ----

bool EdicionesDeTareas::soyResponsableDe(const Json& task) const {
    // Ids decide alone when the task has them and the user's id is known: a namesake whose id is
    // not listed is not responsible. Names are the fallback when either side is missing.
    const QStringList ids = _asStringList(campo(task, "assigneeIds"));
    const auto yo = contexto_.miUserId();
    if (!ids.isEmpty() && yo) return ids.contains(*yo);
    const QString nombre = anfitrion_.miNombre().trimmed().toLower();
    // A blank name would match a blank assignee.
    if (nombre.isEmpty()) return false;
    const Json* lista = campo(task, "assignees");
    if (!lista || !lista->is_array()) return false;
    return std::any_of(lista->begin(), lista->end(), [&](const Json& a) {
        // Compared trimmed and in lower case, so " Ana " and "ana" are the same person; entries
        // that are not text are skipped.
        return a.is_string() && QString::fromStdString(a.get<std::string>()).trimmed().toLower() == nombre;
    });
}

// Counts the tasks that are neither completed nor closed and belong to the user. A task with no
// status counts as open, and a chat that carries no tickets gives 0 even if it has a list.
int EdicionesDeTareas::hitosActivosMiosEn(const Json& chat) const {
    if (!llevaTickets(chat)) return 0;
    const Json* tareas = campo(chat, "milestones");
    if (!tareas || !tareas->is_array()) return 0;
    return static_cast<int>(std::count_if(tareas->begin(), tareas->end(), [&](const Json& t) {
        return textoDe(t, "status") != QStringLiteral("completed") && !esVerdadero(t, "closed") && soyResponsableDe(t);
    }));
}

}  // namespace tolvan
