/*
 * Turns a message or a creation request into the data of a task, and merges tasks into a chat's
 * JSON list by id. No function keeps state: the two list functions change the array they are
 * given, and the others return new values. For a task with an id, inserting and replacing may come
 * in either order, since the second call finds the entry and adds no other.
 */
#include "features/workspace/presentation/controllers/tareas/reglas_de_creacion.h"

#include "core/lectura_de_mapas.h"
#include "features/workspace/domain/models/json_read.h"

#include <nlohmann/json.hpp>

namespace tolvan {

bool llevaTickets(const Json& chat) {
    if (esTrue(campo(chat, "isGroup"))) return true;
    if (esTrue(campo(chat, "isBroadcast"))) return false;
    if (esTrue(campo(chat, "isSelf"))) return false;
    return soloTexto(campo(chat, "peerUserId")).has_value();
}

bool esPrivadoConTickets(const Json& chat) { return !esTrue(campo(chat, "isGroup")) && llevaTickets(chat); }

namespace {

// An image's caption "Foto", or one starting with "Foto: ", is no text of its own.
bool esLeyendaDeFoto(const QString& text) {
    return text == QStringLiteral("Foto") || text.startsWith(QStringLiteral("Foto: "));
}

}  // namespace

Json loQueElMensajeLlevaAlTicket(const Json& message, const QString& title, const std::optional<QString>& descripcion,
                                 bool copiarFoto) {
    Json r = Json::object();
    const QString type = soloTexto(campo(message, "type")).value_or(QStringLiteral("user"));
    QString text = soloTexto(campo(message, "text")).value_or(QString()).trimmed();
    // The caption is dropped here so that it does not end up as the task's notes.
    if (type == QStringLiteral("image") && esLeyendaDeFoto(text)) text.clear();
    if (descripcion) {
        // A blank description writes no notes and does not fall back to the message's text.
        const QString d = descripcion->trimmed();
        if (!d.isEmpty()) r["notes"] = utf8DeTexto(d);
    } else if (type != QStringLiteral("system") && !text.isEmpty() && text != title.trimmed()) {
        // Text that merely repeats the title is left out: "Comprar pan" under the title " Comprar
        // pan " adds no notes.
        r["notes"] = utf8DeTexto(text);
    }
    const QString url = soloTexto(campo(message, "mediaUrl")).value_or(QString());
    if (copiarFoto && type == QStringLiteral("image") && !url.isEmpty()) {
        // The name is what follows the last slash: "/media/a.jpg" gives "a.jpg". Without a slash
        // lastIndexOf returns -1, so the whole url is the name.
        const QString name = url.mid(url.lastIndexOf(u'/') + 1);
        r["attachments"] = Json::array(
            {{{"type", "foto"}, {"name", utf8DeTexto(name)}, {"date", "Ahora"}, {"mediaUrl", utf8DeTexto(url)}}});
    }
    return r;
}

NuevaTareaEnGrupo nuevaTareaParaElServidor(const PedidoDeTarea& pedido) {
    NuevaTareaEnGrupo t;
    t.chatId = pedido.chatId;
    t.title = pedido.title.trimmed();
    t.assignees = pedido.assignees;
    if (!pedido.copiarFoto) t.copyPhoto = false;
    if (!pedido.dueDate.isEmpty()) t.dueDate = pedido.dueDate;
    // A description that was given but is blank is still assigned, as empty text.
    if (pedido.descripcion) t.notes = pedido.descripcion->trimmed();
    t.subtasks = pedido.subtareas;
    t.ticket = pedido.ticket;
    t.fromMessageId = pedido.fromMessageId;
    t.copyFromMessageId = pedido.copyFromMessageId;
    return t;
}

QString claveDeCreacion(const QString& chatId, const std::optional<QString>& origen, const QString& tituloLimpio) {
    // With an origin message the title plays no part. Otherwise it is used as given, so the caller
    // must trim it first: "Pan" in chat c1 gives "c1/Pan".
    return chatId + u'/' + (origen ? *origen : tituloLimpio);
}

QStringList subtareasDeseadas(const QStringList& subtareas) {
    QStringList r;
    for (const QString& s : subtareas)
        if (const QString t = s.trimmed(); !t.isEmpty()) r.push_back(t);
    return r;
}

namespace {

const Json* campoIdDeTarea(const Json& tarea) {
    const Json* id = campo(tarea, "id");
    // A null id counts as missing, so two tasks with null ids are not taken for the same one.
    return id && !id->is_null() ? id : nullptr;
}

}  // namespace

bool insertarTarea(Json& tareas, const Json& tarea) {
    // Anything that is not an array is discarded for an empty list. A task without an id skips the
    // search and is always inserted.
    if (!tareas.is_array()) tareas = Json::array();
    if (const Json* id = campoIdDeTarea(tarea))
        for (const auto& t : tareas)
            if (const Json* otro = campoIdDeTarea(t); otro && *otro == *id) return false;
    tareas.insert(tareas.begin(), tarea);
    return true;
}

void reemplazarTarea(Json& tareas, const Json& tarea) {
    if (!tareas.is_array()) tareas = Json::array();
    if (const Json* id = campoIdDeTarea(tarea))
        for (auto& t : tareas)
            if (const Json* otro = campoIdDeTarea(t); otro && *otro == *id) {
                // The task keeps its place in the list, and only the first match is replaced.
                t = tarea;
                return;
            }
    tareas.insert(tareas.begin(), tarea);
}

Json camposDeColocacion(const std::optional<QString>& labelId, const std::optional<TaskWorkflow>& workflow) {
    // A label wins over the workflow: with both given, only "labelId" is written.
    Json campos = Json::object();
    if (labelId)
        campos["labelId"] = utf8DeTexto(*labelId);
    else if (workflow && *workflow != TaskWorkflow::pending)
        campos["workflowState"] = utf8DeTexto(workflow->name());
    return campos;
}

}  // namespace tolvan
