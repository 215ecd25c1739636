// Tasks of groups (milestones), their subtasks, attachments and answers; labels, the
// board's column order; work logs and history.

#include "handlers.h"
#include "server_context.h"
#include "socket_hub.h"
#include "columnas_por_estado.h"
#include "tablero_handlers.h"
#include "workspace_extras.h"
#include "workspace_state.h"

#include <QString>
#include <nlohmann/json.hpp>

#include <algorithm>

namespace tolvan::devserver::handlers {

using namespace support;

namespace {

bool isState(const std::optional<std::string>& s) { return tablero::esEstado(s); }

Reply noTask() { return Reply::error(404, QStringLiteral("Esa tarea no existe.")); }

// The avatar is null when none is recorded for the user, so the "avatarUrl" key is present either
// way.
Json creadorDe(ServerContext& ctx, const std::string& userId) {
    const auto& avatars = extras(ctx).avatarUrl;
    const auto avatar = avatars.find(userId);
    return Json{{"id", userId},
                {"name", userName(ctx, userId)},
                {"avatarUrl", avatar != avatars.end() ? Json(avatar->second) : Json()}};
}

// A new task made by userId: its creator goes with it, as the seeded tasks carry theirs.
Json newTask(ServerContext& ctx, const std::string& userId, const std::string& title) {
    // Only builds the value: the caller has to put it in a chat's "milestones". The "creó la
    // tarea" line is not in it either; createTask and newGroupTask add that themselves, while the
    // task made from an answer goes without it.
    return Json{{"id", ctx.state.newId("t-")},
                {"title", title},
                {"notes", ""},
                {"dueDate", nullptr},
                {"progress", 0.0},
                {"status", "active"},
                {"workflowState", "pending"},
                {"assignees", Json::array()},
                {"assigneeIds", Json::array()},
                {"checklist", Json::array()},
                {"activityLog", Json::array()},
                {"attachments", Json::array()},
                {"labelId", nullptr},
                {"position", 0},
                {"closed", false},
                {"createdBy", creadorDe(ctx, userId)},
                {"createdAtMs", now(ctx)}};
}

// The client names a task's people by display name only ("assignees"); the ids that the lists
// of a person's own tasks go by are those of the chat's members so named, in the names' order.
// A name that no member carries keeps its place among the names and adds no id.
Json idsDeResponsables(const ServerContext& ctx, const WorkspaceState::ChatRecord& chat, const Json& nombres) {
    // Names are compared trimmed and without regard to case. The result can be shorter than the
    // list of names, so the two arrays must not be paired by index: with three names of which the
    // second matches nobody, there are two ids.
    Json ids = Json::array();
    if (!nombres.is_array()) return ids;
    for (const Json& nombre : nombres) {
        if (!nombre.is_string()) continue;
        const QString buscado = QString::fromStdString(nombre.get<std::string>()).trimmed();
        if (buscado.isEmpty()) continue;
        for (const std::string& id : chat.memberIds) {
            const auto* persona = ctx.state.user(id);
            if (!persona || QString::fromStdString(persona->name).trimmed().compare(buscado, Qt::CaseInsensitive) != 0)
                continue;
            // Two names that lead to the same member add the id once. The break means that when
            // two members share a name, the one that comes first in memberIds is taken.
            if (std::find(ids.begin(), ids.end(), Json(id)) == ids.end()) ids.push_back(id);
            break;
        }
    }
    return ids;
}

// These lines carry no "id". That is how reflejarEnLaTarea tells them from the work log entries
// that share the same "activityLog" array.
void addActivity(ServerContext& ctx, Json& task, const std::string& userId, const std::string& details) {
    task["activityLog"].push_back(Json{{"user", userName(ctx, userId)},
                                       {"details", details},
                                       {"time", WorkspaceState::timeLabel(now(ctx))},
                                       {"createdAtMs", now(ctx)}});
}

// Progress is the share of subtasks done: one of four gives 0.25. Call it after each change to the
// checklist and before the task is pushed, or the members receive the old figure.
void recomputeProgress(Json& task) {
    const auto& list = task["checklist"];
    // With no subtasks the progress stays as it was, which keeps a value set by hand through
    // patchTask and avoids dividing by zero.
    if (list.empty()) return;
    int done = 0;
    for (const auto& item : list) done += item.value("isDone", false) ? 1 : 0;
    task["progress"] = double(done) / double(list.size());
}

// Looks only in the chats of the requesting user, so a label of a chat they are not in gives
// nullptr, the same as one that does not exist. The pointer goes straight into the chat's "labels"
// array and is good only until that array grows or shrinks.
Json* labelOf(ServerContext& ctx, const Request& request, const std::string& labelId) {
    for (auto* chat : ctx.state.chatsOf(request.userId)) {
        Json* labels = listIn(*chat->map, "labels");
        if (!labels) continue;
        for (auto& l : *labels)
            if (l["id"] == labelId) return &l;
    }
    return nullptr;
}

// The task is looked up first, so that asking for an unknown id does not create a log for it.
// Indexing gives an existing task without entries an empty log, so nullptr means only that the
// task was not found, and then `failure` holds the reply to return.
std::vector<Json>* workLogOf(ServerContext& ctx, const Request& request, Reply* failure) {
    if (!findTask(ctx, request, request.param("taskId"))) {
        *failure = noTask();
        return nullptr;
    }
    return &extras(ctx).workLog[request.param("taskId")];
}

// The task's own copy of its work log: every entry also stands in the task's "activityLog",
// with "activityTotal" counting the whole log, so that a task update carries the work to the
// members who did not log it.
void reflejarEnLaTarea(ServerContext& ctx, const Request& request, const Json& entrada, bool quitar = false) {
    Json* task = findTask(ctx, request, request.param("taskId"));
    if (!task) return;
    Json& log = (*task)["activityLog"];
    if (!log.is_array()) log = Json::array();
    auto& lista = log.get_ref<Json::array_t&>();
    // Entries are matched by id. Activity lines have none, so they read as null here and are left
    // alone.
    const auto mismo = [&](const Json& e) { return e.is_object() && e.value("id", Json()) == entrada["id"]; };
    const auto it = std::find_if(lista.begin(), lista.end(), mismo);
    // One function serves adding, editing and deleting. An edit replaces the entry where it
    // stands, keeping the order; an entry not found is appended; removing one that is not there
    // changes nothing, though the update is still pushed.
    if (quitar) {
        if (it != lista.end()) lista.erase(it);
    } else if (it != lista.end()) {
        *it = entrada;
    } else {
        lista.push_back(entrada);
    }
    (*task)["activityTotal"] = lista.size();
    // The task is pushed by id, so this must come after the array and the total are both written.
    pushTaskUpdate(ctx, request, request.param("taskId"));
}

}  // namespace

// The task is built complete in a local value, with fields, subtasks and activity line, and only
// then handed to publishGroupTask, which stores a copy and pushes it. Whatever is added to `task`
// after that call would reach the reply but neither the chat nor the sockets.
static Reply createTask(ServerContext& ctx, const Request& request) {
    auto* chat = memberChat(ctx, request, request.param("chatId"));
    if (!chat) return noChat();
    // Groups, direct chats and the own chat hold tasks; broadcast lists do not.
    if ((*chat->map).value("isBroadcast", false))
        return badRequest(QStringLiteral("Las listas de difusión no tienen tareas."));
    const auto b = body(request);
    const auto title = b ? text(*b, "title") : std::nullopt;
    // A missing body leaves `title` empty too, so this one test also guards each use of `b` below.
    // The title is trimmed only for the test; it is stored as it was sent.
    if (!title || QString::fromStdString(*title).trimmed().isEmpty())
        return badRequest(QStringLiteral("La tarea necesita un título."));
    Json task = newTask(ctx, request.userId, *title);
    if (b->value("kind", Json()) == "question") task["kind"] = "question";
    // `flag` gives an optional, so a missing "important" does not equal true and the key is left
    // out of the task altogether.
    if (flag(*b, "important") == true) task["important"] = true;
    if (auto v = text(*b, "notes")) task["notes"] = *v;
    if (auto v = text(*b, "dueDate")) task["dueDate"] = *v;
    // Both keys end up in the one "messageId". If a body has both, "copyFromMessageId" wins
    // because it is read last.
    for (const char* key : {"fromMessageId", "copyFromMessageId"})
        if (auto v = text(*b, key)) task["messageId"] = *v;
    if (b->contains("assignees") && (*b)["assignees"].is_array()) {
        task["assignees"] = (*b)["assignees"];
        // The ids come from the names alone; an "assigneeIds" in the body of a new task is not
        // read.
        task["assigneeIds"] = idsDeResponsables(ctx, *chat, task["assignees"]);
    }
    // Entries that are not strings are passed over without failing the request, so ["a", 5, "b"]
    // makes two subtasks. The progress needs no new calculation, since none of them is done yet.
    if (b->contains("subtasks") && (*b)["subtasks"].is_array())
        for (const auto& s : (*b)["subtasks"])
            if (s.is_string())
                task["checklist"].push_back(
                    Json{{"id", ctx.state.newId("st-")}, {"title", s}, {"isDone", false}, {"assignee", nullptr}});
    addActivity(ctx, task, request.userId, "creó la tarea");
    publishGroupTask(ctx, request.param("chatId"), task);
    return Reply::json(200, task);
}

// First half of making a task outside createTask: the caller may still fill in fields on the
// returned value, then passes it to publishGroupTask, which stores and announces it.
Json newGroupTask(ServerContext& ctx, const std::string& userId, const std::string& title) {
    Json task = newTask(ctx, userId, title);
    addActivity(ctx, task, userId, "creó la tarea");
    return task;
}

// Stores the task in the chat and announces it. Appending to "milestones" can move the tasks
// already there, so a pointer got from findTask earlier must not be used after this call. An
// unknown chat id does nothing, and the caller is not told.
void publishGroupTask(ServerContext& ctx, const std::string& chatId, const Json& task) {
    auto* chat = ctx.state.chat(chatId);
    if (!chat) return;
    auto& list = (*chat->map)["milestones"];
    if (!list.is_array()) list = Json::array();
    list.push_back(task);
    // Every member's sockets, the creator's included, so that the creator's other devices
    // see the new task too.
    const Json frame = {{"type", "milestone.updated"}, {"chatId", chatId}, {"payload", task}};
    // Each member is pushed to by id. An empty id would mean every open socket in SocketHub::push,
    // members of the chat or not.
    for (const auto& member : chat->memberIds) ctx.sockets.push(frame, member);
}

// The body is checked in full before the task is touched, so a refused request changes nothing.
// After that the sent fields are copied over as they are, and the fields that depend on them
// (status, assignee ids, closed, column) are worked out around that copy.
static Reply patchTask(ServerContext& ctx, const Request& request) {
    WorkspaceState::ChatRecord* chat = nullptr;
    Json* task = findTask(ctx, request, request.param("taskId"), &chat);
    if (!task) return noTask();
    const auto b = body(request);
    if (!b) return badRequest(QStringLiteral("Falta el cuerpo del pedido."));
    static const char* const allowed[] = {
        "title",     "notes",       "dueDate", "dueAt",    "dueHasTime", "progress",   "status",    "workflowState",
        "assignees", "assigneeIds", "labelId", "position", "closed",     "resolution", "important", "columnaId"};
    // One unknown key refuses the whole request. A new field that clients may change has to be
    // added to the list above, or their patches fail with it.
    for (auto it = b->begin(); it != b->end(); ++it)
        if (std::none_of(std::begin(allowed), std::end(allowed), [&](const char* k) { return it.key() == k; }))
            return badRequest(QStringLiteral("No se puede cambiar \"") + QString::fromStdString(it.key()) + u'"');
    if (b->contains("workflowState") && !isState(text(*b, "workflowState")))
        return badRequest(QStringLiteral("El estado no es válido."));
    // This writes a status only when the body brings none, so a status that was sent is the one
    // that stands after the copy.
    tablero::statusConElEstado(*task, *b);
    for (auto it = b->begin(); it != b->end(); ++it) (*task)[it.key()] = *it;
    // New names without ids would leave the old ids in place, and the task would stay in the lists
    // of people no longer on it. Ids that are sent are kept as given.
    if (chat && b->contains("assignees") && !b->contains("assigneeIds"))
        (*task)["assigneeIds"] = idsDeResponsables(ctx, *chat, (*task)["assignees"]);
    // Runs after the copy so that the resolution decides: null reopens the task and any other
    // value closes it, even if the same body has a "closed" that says otherwise.
    if (b->contains("resolution")) (*task)["closed"] = !(*b)["resolution"].is_null();
    if (chat) {
        // The column follows the state only in this mode, and only if the body names no column:
        // {"workflowState": "completed"} moves the task to that state's entry column, while the
        // same body with a "labelId" leaves it in the column asked for.
        if (ctx.columnasPorEstado >= 1) tablero::entradaDelEstado(*task, *b, tablero::tableroDeGrupo(*chat->map));
        // Only the other members get the frame; the requester has the task in the reply. It comes
        // last so that the frame shows the column just chosen.
        tablero::avisarTarea(ctx, *chat, request.userId, *task);
    }
    return Reply::json(200, *task);
}

// The attachment refers to media by its URL; nothing is uploaded here. Only "mediaUrl" is
// required, and "name" and "type" are stored as null when they are left out.
static Reply addTaskAttachment(ServerContext& ctx, const Request& request) {
    Json* task = findTask(ctx, request, request.param("taskId"));
    if (!task) return noTask();
    const auto b = body(request);
    const auto url = b ? text(*b, "mediaUrl") : std::nullopt;
    if (!url) return badRequest(QStringLiteral("Falta \"mediaUrl\"."));
    (*task)["attachments"].push_back(Json{{"id", ctx.state.newId("adj-")},
                                          {"mediaUrl", *url},
                                          {"name", b->value("name", Json())},
                                          {"type", b->value("type", Json())},
                                          {"createdAtMs", now(ctx)}});
    pushTaskUpdate(ctx, request, request.param("taskId"));
    return Reply::json(200, *task);
}

static Reply removeTaskAttachment(ServerContext& ctx, const Request& request) {
    Json* task = findTask(ctx, request, request.param("taskId"));
    if (!task) return noTask();
    // The erase works on the underlying vector. get_ref throws if "attachments" is not an array,
    // so tasks must be created with that list, as newTask does.
    auto& list = (*task)["attachments"].get_ref<Json::array_t&>();
    const auto before = list.size();
    std::erase_if(list, [&](const Json& a) { return a["id"] == request.param("attachmentId"); });
    // An unchanged size means that no attachment had the id, and the reply is sent before anything
    // is pushed.
    if (list.size() == before) return Reply::error(404, QStringLiteral("Ese adjunto no existe."));
    pushTaskUpdate(ctx, request, request.param("taskId"));
    return Reply::json(200, *task);
}

static Reply addChecklistItem(ServerContext& ctx, const Request& request) {
    Json* task = findTask(ctx, request, request.param("taskId"));
    if (!task) return noTask();
    const auto b = body(request);
    const auto title = b ? text(*b, "title") : std::nullopt;
    if (!title || QString::fromStdString(*title).trimmed().isEmpty())
        return badRequest(QStringLiteral("La subtarea necesita un título."));
    (*task)["checklist"].push_back(Json{{"id", ctx.state.newId("st-")},
                                        {"title", *title},
                                        {"isDone", false},
                                        {"assignee", b->value("assignee", Json())}});
    // An open subtask lowers the progress: two done out of two is 1.0, and with the third it falls
    // to about 0.67. Both this and the activity line come before the push, which sends the task as
    // it is stored by then.
    recomputeProgress(*task);
    addActivity(ctx, *task, request.userId, "añadió la sub-tarea \"" + *title + "\"");
    pushTaskUpdate(ctx, request, request.param("taskId"));
    return Reply::json(200, *task);
}

// The route has only the subtask's id, so its task is found by going through the "milestones" of
// each of the user's chats. The first match ends the search, and a subtask of a chat the user is
// not in gets the same 404 as an unknown one.
static Reply setChecklistDone(ServerContext& ctx, const Request& request) {
    const auto b = body(request);
    const auto done = b ? flag(*b, "isDone") : std::nullopt;
    if (!done) return badRequest(QStringLiteral("Falta \"isDone\"."));
    for (auto* chat : ctx.state.chatsOf(request.userId)) {
        Json* tasks = listIn(*chat->map, "milestones");
        if (!tasks) continue;
        for (auto& task : *tasks)
            for (auto& item : task["checklist"])
                if (item["id"] == request.param("itemId")) {
                    // The reply replaces the client's copy, history included: the change is
                    // written here, in the words the client uses for it.
                    if (item.value("isDone", false) != *done) {
                        const std::string titulo = "\"" + item.value("title", std::string()) + "\"";
                        addActivity(ctx, task, request.userId,
                                    *done ? "marcó subtarea " + titulo + " como realizada"
                                          : "desmarcó subtarea " + titulo);
                    }
                    item["isDone"] = *done;
                    recomputeProgress(task);
                    pushTaskUpdate(ctx, request, task.value("id", std::string()));
                    return Reply::json(200, task);
                }
    }
    return Reply::error(404, QStringLiteral("Esa subtarea no existe."));
}

// Answering closes the question, completes its state and, if asked, makes a follow-up task out of
// the answer. The question is finished first, then copied into the reply, and the pushes come at
// the end.
static Reply answerQuestion(ServerContext& ctx, const Request& request) {
    WorkspaceState::ChatRecord* chat = nullptr;
    Json* task = findTask(ctx, request, request.param("taskId"), &chat);
    if (!task) return noTask();
    if (task->value("kind", Json()) != "question") return badRequest(QStringLiteral("Esa tarea no es una pregunta."));
    const auto b = body(request);
    const auto answer = b ? text(*b, "text") : std::nullopt;
    if (!answer || QString::fromStdString(*answer).trimmed().isEmpty())
        return badRequest(QStringLiteral("La respuesta está vacía."));
    (*task)["answer"] = Json{{"text", *answer}, {"byName", userName(ctx, request.userId)}};
    (*task)["resolution"] = "completed";
    (*task)["closed"] = true;
    // An answered question is done: its state chip and its column say so, not "Pendiente".
    const Json hecha = {{"workflowState", "completed"}};
    // `hecha` plays the part of a patch body with nothing but the state. As it has neither
    // "status" nor "labelId", both helpers act: the status becomes "completed" and the question
    // moves to the entry column of that state.
    tablero::statusConElEstado(*task, hecha);
    (*task)["workflowState"] = "completed";
    if (ctx.columnasPorEstado >= 1) tablero::entradaDelEstado(*task, hecha, tablero::tableroDeGrupo(*chat->map));
    // This is a copy: later changes to the question have to be written to `out` as well, as is
    // done with "answerTask" below.
    Json out = {{"question", *task}};
    if (flag(*b, "createTask") == true) {
        // The whole text of the answer becomes the title of the new task, and "derivedFrom" keeps
        // the question's title.
        Json created = newTask(ctx, request.userId, *answer);
        created["derivedFrom"] = (*task)["title"];
        out["question"]["answerTask"] = Json{{"id", created["id"]}, {"title", created["title"]}};
        (*task)["answerTask"] = out["question"]["answerTask"];
        (*chat->map)["milestones"].push_back(created);
        // Appending to "milestones" may have moved the tasks in memory, so `task` must not be used
        // from here on; what follows works with ids and with the copies in `out` and `created`.
        out["task"] = created;
        // The push goes by id, so the new task has to be in the chat's list already.
        pushTaskUpdate(ctx, request, created["id"].get<std::string>());
    }
    pushTaskUpdate(ctx, request, request.param("taskId"));
    return Reply::json(200, out);
}

// ---- Labels and the board's order ----

static Reply createLabel(ServerContext& ctx, const Request& request) {
    // A new label goes at the end: its position is the number of labels before it is added, 0 for
    // the first and 2 for a third. The other members are sent the label itself, and the requester
    // gets it in the reply.
    auto* chat = memberChat(ctx, request, request.param("chatId"));
    if (!chat) return noChat();
    const auto b = body(request);
    const auto name = b ? text(*b, "name") : std::nullopt;
    if (!name || QString::fromStdString(*name).trimmed().isEmpty())
        return badRequest(QStringLiteral("La etiqueta necesita un nombre."));
    auto& labels = (*chat->map)["labels"];
    // A chat that never had labels has null here, and appending needs an array that is counted as
    // empty.
    if (!labels.is_array()) labels = Json::array();
    Json label = {{"id", ctx.state.newId("l-")},
                  {"name", *name},
                  {"color", b->value("color", Json())},
                  {"position", labels.size()}};
    labels.push_back(label);
    tablero::avisarALosDemas(ctx, *chat, request.userId,
                             Json{{"type", "label.updated"}, {"chatId", request.param("chatId")}, {"payload", label}});
    return Reply::json(200, label);
}

static Reply patchLabel(ServerContext& ctx, const Request& request) {
    Json* label = labelOf(ctx, request, request.param("labelId"));
    if (!label) return Reply::error(404, QStringLiteral("Esa etiqueta no existe."));
    const auto b = body(request);
    if (!b) return badRequest(QStringLiteral("Falta el cuerpo del pedido."));
    for (auto it = b->begin(); it != b->end(); ++it) {
        if (it.key() != "name" && it.key() != "color" && it.key() != "position" && it.key() != "estado")
            return badRequest(QStringLiteral("No se puede cambiar \"") + QString::fromStdString(it.key()) + u'"');
        (*label)[it.key()] = *it;
    }
    // labelOf returns the label without its chat, so the chat is looked up again to know whom to
    // tell and which "chatId" to put in the frame.
    if (auto* chat = tablero::chatDeEtiqueta(ctx, request.userId, request.param("labelId")))
        tablero::avisarALosDemas(ctx, *chat, request.userId,
                                 Json{{"type", "label.updated"}, {"chatId", (*chat->map)["id"]}, {"payload", *label}});
    return Reply::json(200, *label);
}

// Removes the label from the chat that has it and then takes it off that chat's tasks. The others
// receive "label.deleted" first and then one "milestone.updated" for each task that had it, so a
// label on three tasks makes four frames per member.
static Reply deleteLabel(ServerContext& ctx, const Request& request) {
    for (auto* chat : ctx.state.chatsOf(request.userId)) {
        Json* labels = listIn(*chat->map, "labels");
        if (!labels) continue;
        const auto before = labels->size();
        std::erase_if(labels->get_ref<Json::array_t&>(),
                      [&](const Json& l) { return l["id"] == request.param("labelId"); });
        // The same size as before means the label belongs to another chat, so the search goes on.
        // The first chat where something was erased ends it with the return below.
        if (labels->size() == before) continue;
        tablero::avisarALosDemas(ctx, *chat, request.userId,
                                 Json{{"type", "label.deleted"},
                                      {"chatId", (*chat->map)["id"]},
                                      {"payload", {{"id", request.param("labelId")}}}});
        // Its tasks lose the label; the others hear of each.
        if (Json* tasks = listIn(*chat->map, "milestones"))
            for (auto& task : *tasks)
                if (task["labelId"] == request.param("labelId")) {
                    // Cleared before the push, so that the frame already shows the task without a
                    // label.
                    task["labelId"] = nullptr;
                    tablero::avisarTarea(ctx, *chat, request.userId, task);
                }
        return ok();
    }
    return Reply::error(404, QStringLiteral("Esa etiqueta no existe."));
}

static Reply setBoardOrder(ServerContext& ctx, const Request& request) {
    auto* chat = memberChat(ctx, request, request.param("chatId"));
    if (!chat) return noChat();
    const auto b = body(request);
    // Without a body the iterator is a blank one that must not be compared; the test of `b` comes
    // first in the condition below and stops there.
    const auto keys = b ? b->find("columnKeys") : Json::const_iterator();
    if (!b || keys == b->end() || !keys->is_array()) return badRequest(QStringLiteral("Falta \"columnKeys\"."));
    // Every key is checked before the stored order is replaced, so a bad list leaves the old one
    // in place. The new list replaces the old one whole; nothing is merged.
    for (const auto& k : *keys)
        if (!k.is_string()) return badRequest(QStringLiteral("Las claves de columna son textos."));
    (*chat->map)["boardColumnOrder"] = *keys;
    tablero::avisarALosDemas(
        ctx, *chat, request.userId,
        Json{{"type", "board.reordered"}, {"chatId", request.param("chatId")}, {"payload", {{"columnKeys", *keys}}}});
    // The requester gets a bare confirmation, since it sent the order itself; only the others
    // receive the list.
    return ok();
}

// ---- Work log and history ----

static Reply addWorkLog(ServerContext& ctx, const Request& request) {
    // A new entry is kept twice: in the task's work log, which taskHistory pages through, and in
    // the task's own "activityLog", which travels with task updates. The log is written first and
    // reflejarEnLaTarea makes the second copy and the push.
    Reply failure;
    auto* log = workLogOf(ctx, request, &failure);
    if (!log) return failure;
    // A closed task takes no new entries; the 409 tells this apart from a badly formed body.
    if (const Json* task = findTask(ctx, request, request.param("taskId")); task && task->value("closed", false))
        return Reply::error(409, QStringLiteral("La tarea está cerrada."));
    const auto b = body(request);
    // The local `text` hides the helper of the same name within its own initializer, hence the
    // full `support::text`.
    const auto text = b ? support::text(*b, "text") : std::nullopt;
    const auto adjuntos = b ? b->find("adjuntos") : Json::const_iterator();
    // A missing body leaves `text` empty, so the condition stops before `adjuntos` is compared
    // with the end of a body that is not there.
    if (!text || adjuntos == b->end() || !adjuntos->is_array())
        return badRequest(QStringLiteral("Hacen falta \"text\" y \"adjuntos\"."));
    // Blank text is accepted as long as there is at least one attachment, and no attachments as
    // long as there is text.
    if (QString::fromStdString(*text).trimmed().isEmpty() && adjuntos->empty())
        return badRequest(QStringLiteral("El registro está vacío."));
    // The time of an entry is also the paging cursor of taskHistory, so it must be later than the
    // last one even within the same millisecond or if the clock went back: with the last entry at
    // 1000 and the clock at 1000, the new one gets 1001. Equal times would make a page that ends
    // between the two lose the second.
    const int64_t at = std::max(now(ctx), log->empty() ? int64_t(0) : (*log).back()["createdAt"].get<int64_t>() + 1);
    Json entry = {{"id", ctx.state.newId("tr-")},
                  {"kind", "trabajo"},
                  {"userId", request.userId},
                  {"userName", userName(ctx, request.userId)},
                  {"text", *text},
                  {"createdAt", at},
                  {"editedAt", nullptr},
                  {"adjuntos", *adjuntos}};
    log->push_back(entry);
    reflejarEnLaTarea(ctx, request, entry);
    return Reply::json(200, Json{{"entrada", entry}});
}

static Reply editWorkLog(ServerContext& ctx, const Request& request) {
    Reply failure;
    auto* log = workLogOf(ctx, request, &failure);
    if (!log) return failure;
    const auto b = body(request);
    const auto text = b ? support::text(*b, "text") : std::nullopt;
    if (!text) return badRequest(QStringLiteral("Falta \"text\"."));
    for (auto& e : *log) {
        // The id is tested before the owner, so an unknown entry gives 404 and someone else's
        // gives 403.
        if (e["id"] != request.param("entryId")) continue;
        if (e["userId"] != request.userId) return Reply::error(403, QStringLiteral("Solo podés editar tus registros."));
        e["text"] = *text;
        // "createdAt" stays as it was, so an edited entry keeps its place in the order and in the
        // pages.
        e["editedAt"] = now(ctx);
        const Json editada = e;
        reflejarEnLaTarea(ctx, request, editada);
        return Reply::json(200, Json{{"entrada", editada}});
    }
    return Reply::error(404, QStringLiteral("Ese registro no existe."));
}

static Reply deleteWorkLog(ServerContext& ctx, const Request& request) {
    Reply failure;
    auto* log = workLogOf(ctx, request, &failure);
    if (!log) return failure;
    for (auto it = log->begin(); it != log->end(); ++it) {
        if ((*it)["id"] != request.param("entryId")) continue;
        if ((*it)["userId"] != request.userId)
            return Reply::error(403, QStringLiteral("Solo podés borrar tus registros."));
        // Copied before the erase, which destroys the entry; its id is still needed to find the
        // twin in the task's "activityLog".
        const Json borrada = *it;
        log->erase(it);
        reflejarEnLaTarea(ctx, request, borrada, true);
        // The erase makes the loop's iterator invalid, so the function has to return here and not
        // go on looping.
        return ok();
    }
    return Reply::error(404, QStringLiteral("Ese registro no existe."));
}

// Pages backwards through the log, 30 entries unless "limite" says otherwise. The client asks for
// the next page with "antes" set to the "createdAt" of the last entry it received. With entries at
// 10, 20 and 30 and a limit of 2, the first page is 30 and 20 with "hayMas" true, and antes=20
// then gives 10 with "hayMas" false.
static Reply taskHistory(ServerContext& ctx, const Request& request) {
    Reply failure;
    auto* log = workLogOf(ctx, request, &failure);
    if (!log) return failure;
    bool bad = false;
    int64_t limit = 30;
    std::optional<int64_t> before;
    // toLongLong reports success through its argument, so the flag is turned round to mean
    // failure.
    if (request.query.hasQueryItem(QStringLiteral("limite")))
        limit = request.query.queryItemValue(QStringLiteral("limite")).toLongLong(&bad), bad = !bad;
    // "antes" is not read when "limite" was already bad; otherwise a good cursor would overwrite
    // the flag and hide the error.
    if (!bad && request.query.hasQueryItem(QStringLiteral("antes"))) {
        bool okNumber = false;
        before = request.query.queryItemValue(QStringLiteral("antes")).toLongLong(&okNumber);
        bad = !okNumber;
    }
    if (bad || limit <= 0) return badRequest(QStringLiteral("Los parámetros de la página no son válidos."));
    // Newest first, strictly older than the cursor.
    Json entries = Json::array();
    bool more = false;
    for (auto it = log->rbegin(); it != log->rend(); ++it) {
        // The comparison takes in equality, so the entry the cursor came from is not sent again.
        if (before && (*it)["createdAt"].get<int64_t>() >= *before) continue;
        // Tested before the entry is added: reaching this point with a full page proves that one
        // more entry matches, so "hayMas" is not true by mistake when the log ends exactly at the
        // limit.
        if (int64_t(entries.size()) == limit) {
            more = true;
            break;
        }
        entries.push_back(*it);
    }
    return Reply::json(200, Json{{"entradas", entries}, {"hayMas", more}});
}

// Tasks of groups, their attachments and subtasks, labels, board order and work log.
const Route kRutasDeTareas[] = {
    {"POST", "/api/chats/<chatId>/milestones", Access::Device, &createTask},
    {"PATCH", "/api/milestones/<taskId>", Access::Device, &patchTask},
    {"POST", "/api/milestones/<taskId>/attachments", Access::Device, &addTaskAttachment},
    {"DELETE", "/api/milestones/<taskId>/attachments/<attachmentId>", Access::Device, &removeTaskAttachment},
    {"POST", "/api/milestones/<taskId>/checklist", Access::Device, &addChecklistItem},
    {"PATCH", "/api/checklist/<itemId>", Access::Device, &setChecklistDone},
    {"POST", "/api/milestones/<taskId>/answer", Access::Device, &answerQuestion},
    {"POST", "/api/chats/<chatId>/labels", Access::Device, &createLabel},
    {"PATCH", "/api/labels/<labelId>", Access::Device, &patchLabel},
    {"DELETE", "/api/labels/<labelId>", Access::Device, &deleteLabel},
    {"PUT", "/api/chats/<chatId>/board-order", Access::Device, &setBoardOrder},
    {"POST", "/api/milestones/<taskId>/trabajo", Access::Device, &addWorkLog},
    {"PATCH", "/api/milestones/<taskId>/trabajo/<entryId>", Access::Device, &editWorkLog},
    {"DELETE", "/api/milestones/<taskId>/trabajo/<entryId>", Access::Device, &deleteWorkLog},
    {"GET", "/api/milestones/<taskId>/historial", Access::Device, &taskHistory},
};

// The span only refers to the table above, which lasts as long as the program, so callers may keep
// it.
std::span<const Route> rutasDeTareas() { return kRutasDeTareas; }

}  // namespace tolvan::devserver::handlers
