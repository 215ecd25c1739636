// The sections: people with their availability, availability options, task lists of
// people and teams, requests to teams, visits and the personal board.

#include "handlers.h"
#include "server_context.h"
#include "socket_hub.h"
#include "workspace_extras.h"
#include "workspace_state.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace tolvan::devserver::handlers {

using namespace support;

namespace {

// The four options everyone has. The order matters: availabilityPeople takes index 3, "offline",
// as the state of a person who chose nothing, so a new option must not shift that entry.
const Json& fixedOptions() {
    static const Json options = Json::array({
        {{"id", "available"}, {"name", "Disponible"}, {"color", "#43A047"}, {"custom", false}},
        {{"id", "busy"}, {"name", "Ocupado"}, {"color", "#E53935"}, {"custom", false}},
        {{"id", "away"}, {"name", "Ausente"}, {"color", "#FB8C00"}, {"custom", false}},
        {{"id", "offline"}, {"name", "Desconectado"}, {"color", "#9E9E9E"}, {"custom", false}},
    });
    return options;
}

// Looks an option up among the fixed ones first and then among the custom ones of that user, so
// one person's own option is never found for another. The result is a copy, which callers may
// extend without touching the stored option; nullopt means that this user has no such id.
std::optional<Json> optionOf(ServerContext& ctx, const std::string& userId, const std::string& id) {
    for (const auto& o : fixedOptions())
        if (o["id"] == id) return o;
    for (const auto& o : extras(ctx).customOptions[userId])
        if (o["id"] == id) return o;
    return std::nullopt;
}

// Accepts exactly "#" plus six hex digits: "#43A047" has 7 characters and passes, "#FFF" has 4 and
// fails, and an absent color fails too. The cast to unsigned char is needed because isxdigit is
// undefined for negative char values, such as the bytes of an accented letter.
bool validColor(const std::optional<std::string>& c) {
    if (!c || c->size() != 7 || (*c)[0] != '#') return false;
    return std::all_of(c->begin() + 1, c->end(), [](char ch) { return std::isxdigit(static_cast<unsigned char>(ch)); });
}

// A group task as a row of the sections.
Json rowOf(const WorkspaceState::ChatRecord& chat, const Json& task, const std::string& viewerId) {
    // The extra keys go on a copy, so the task stored in the chat's "milestones" never gains them.
    Json row = task;
    row["chatId"] = (*chat.map)["id"];
    row["chatName"] = chat.map->value("name", "Chat");
    // The tasks of the user's own chat are the personal ones: they belong to no group's board.
    row["personal"] = chat.map->value("isSelf", false);
    // Derived on each read from "status", so a row follows the task's present status; a task
    // without that key is not critical.
    row["critical"] = task.value("status", "") == "critical";
    (void)viewerId;
    return row;
}

// Walks the chats of the viewer, not those of the assignee, and that is what limits the answer to
// shared chats. Closed tasks are kept here, while teamTasks filters them out. A chat without a
// task list is skipped.
std::vector<Json> tasksAssignedTo(ServerContext& ctx, const std::string& viewerId, const std::string& userId) {
    std::vector<Json> out;
    for (auto* chat : ctx.state.chatsOf(viewerId)) {
        const Json* tasks = listIn(*chat->map, "milestones");
        if (!tasks) continue;
        for (const auto& t : *tasks) {
            const auto& ids = t.value("assigneeIds", Json::array());
            if (std::find(ids.begin(), ids.end(), Json(userId)) != ids.end()) out.push_back(rowOf(*chat, t, viewerId));
        }
    }
    return out;
}

// Returns a pointer to the stored team, not a copy, or nullptr for an unknown id; each handler
// that calls it turns that into a 404.
Json* teamOf(ServerContext& ctx, const std::string& id) {
    for (auto& t : extras(ctx).teams)
        if (t["id"] == id) return &t;
    return nullptr;
}

// Membership is read from the team's own "miembros". Being in the team's chat is not enough: a
// visitor is in the chat's member list but not in this one.
bool inTeam(const Json& team, const std::string& userId) {
    for (const auto& m : team["miembros"])
        if (m["userId"] == userId) return true;
    return false;
}

// The workflow states in the order myBoard lists them. baseColumn has a name for each of the
// three, and createBoardColumn checks the same words by hand, so a new state has to be added in
// those places too.
constexpr const char* kEstados[] = {"pending", "active", "completed"};

bool validState(const std::string& estado) {
    return std::find(std::begin(kEstados), std::end(kEstados), estado) != std::end(kEstados);
}

// Builds the built-in column of a state, which is not stored in any board. Its id is "base:" plus
// the state, as in "base:active"; placeTask and deleteBoardColumn read the state back from
// position 5. Anything but pending and active is named "Realizada", so the state must be validated
// first.
Json baseColumn(const std::string& estado) {
    const char* nombre = estado == "pending" ? "Pendiente" : estado == "active" ? "Activa" : "Realizada";
    return Json{{"id", "base:" + estado}, {"nombre", nombre}, {"estado", estado}, {"base", true}};
}

// Moves a task of the caller's chats to a workflow state and tells the other members.
void moveTaskTo(ServerContext& ctx, const Request& request, const std::string& taskId, const Json& estado) {
    // Does nothing when the task is not found, when the state is not a string or when the task is
    // already in that state, so repeating a move sends no second update. A task without
    // "workflowState" compares as "" and therefore does move.
    Json* task = findTask(ctx, request, taskId);
    if (!task || !estado.is_string() || task->value("workflowState", "") == estado) return;
    (*task)["workflowState"] = estado;
    pushTaskUpdate(ctx, request, taskId);
}

// Gives the stored board and creates an empty one on first use. "ubicaciones" maps a task id to a
// column without a state, "colocacion" maps it to a column of the per-state board. Since a mere
// call creates the board, code that only asks whether one exists must look in personalBoard
// itself, as myBoard and ownColumn do.
Json& boardOf(ServerContext& ctx, const std::string& userId) {
    auto& board = extras(ctx).personalBoard[userId];
    if (board.is_null())
        board = Json{{"columnas", Json::array()}, {"ubicaciones", Json::object()}, {"colocacion", Json::object()}};
    return board;
}

// Tells the sockets of one user (or of everyone) that a section changed; the client only
// counts these events and reloads the section.
void avisar(ServerContext& ctx, const char* type, const std::string& userId, Json payload = Json::object()) {
    // An empty userId makes SocketHub::push reach every connection, which is how
    // selectAvailability tells everyone.
    ctx.sockets.push(Json{{"type", type}, {"payload", std::move(payload)}}, userId);
}

}  // namespace

// ---- Availability ----

static Reply availabilityPeople(ServerContext& ctx, const Request& request) {
    // Lists every user of the workspace, the caller included. The option starts as offline and is
    // replaced only when the person's chosen id still resolves.
    Json list = Json::array();
    for (const auto& u : ctx.state.users()) {
        auto& x = extras(ctx);
        const auto chosen = x.chosenOption.find(u.id);
        Json option = fixedOptions()[3];
        if (chosen != x.chosenOption.end()) {
            if (auto o = optionOf(ctx, u.id, chosen->second)) option = *o;
            // Only people with a recorded choice carry "updatedAt"; the default offline entry has
            // none.
            option["updatedAt"] = x.chosenAt[u.id];
        }
        // The caller counts as online even without a socket, since they are making this request;
        // the others need at least one open connection.
        list.push_back(Json{{"userId", u.id},
                            {"name", u.name},
                            {"avatarUrl", nullptr},
                            {"isSelf", u.id == request.userId},
                            {"availability", option},
                            {"online", u.id == request.userId || ctx.sockets.enLinea(u.id)}});
    }
    return Reply::json(200, list);
}

static Reply availabilityOptions(ServerContext& ctx, const Request& request) {
    // Works on a copy of the fixed list and appends the caller's own options, so the fixed ones
    // come first and the shared static stays as it is.
    Json list = fixedOptions();
    for (const auto& o : extras(ctx).customOptions[request.userId]) list.push_back(o);
    return Reply::json(200, list);
}

// Checks name and color before an id is taken or anything is stored. Only the owner's sockets are
// told, because custom options are listed for nobody else.
static Reply createAvailabilityOption(ServerContext& ctx, const Request& request) {
    const auto b = body(request);
    const auto name = b ? text(*b, "name") : std::nullopt;
    // Without a body the name is empty as well, so this return also guards the uses of *b below. A
    // name of blanks only is refused, but an accepted one is stored untrimmed.
    if (!name || QString::fromStdString(*name).trimmed().isEmpty())
        return badRequest(QStringLiteral("La opción necesita un nombre."));
    if (!validColor(text(*b, "color")))
        return badRequest(QStringLiteral("El color es \"#\" y seis dígitos hexadecimales."));
    Json option = {{"id", ctx.state.newId("disp-")}, {"name", *name}, {"color", *text(*b, "color")}, {"custom", true}};
    extras(ctx).customOptions[request.userId].push_back(option);
    avisar(ctx, "availability.options.updated", request.userId);
    return Reply::json(200, option);
}

// Replaces name and color together, so a request must bring both even to change one of them.
static Reply updateAvailabilityOption(ServerContext& ctx, const Request& request) {
    const auto b = body(request);
    const auto name = b ? text(*b, "name") : std::nullopt;
    if (!name || QString::fromStdString(*name).trimmed().isEmpty())
        return badRequest(QStringLiteral("La opción necesita un nombre."));
    if (!validColor(text(*b, "color")))
        return badRequest(QStringLiteral("El color es \"#\" y seis dígitos hexadecimales."));
    // Only the caller's custom options are searched, so the id of a fixed option such as "busy"
    // ends in the 404 below. The loop variable is a reference, which makes the assignments change
    // the stored option.
    for (auto& o : extras(ctx).customOptions[request.userId]) {
        if (o["id"] != request.param("optionId")) continue;
        o["name"] = *name;
        o["color"] = *text(*b, "color");
        avisar(ctx, "availability.options.updated", request.userId);
        return Reply::json(200, o);
    }
    return Reply::error(404, QStringLiteral("Esa opción no existe o no se puede cambiar."));
}

static Reply deleteAvailabilityOption(ServerContext& ctx, const Request& request) {
    auto& list = extras(ctx).customOptions[request.userId];
    const auto before = list.size();
    // erase_if takes out the option with that id; an unchanged size afterwards means that nothing
    // matched, which covers both unknown ids and fixed options.
    std::erase_if(list, [&](const Json& o) { return o["id"] == request.param("optionId"); });
    if (list.size() == before) return Reply::error(404, QStringLiteral("Esa opción no existe o no se puede borrar."));
    // Deleting the option in use drops the choice as well, and the person is then listed as
    // offline without "updatedAt".
    if (extras(ctx).chosenOption[request.userId] == request.param("optionId"))
        extras(ctx).chosenOption.erase(request.userId);
    avisar(ctx, "availability.options.updated", request.userId);
    return ok();
}

static Reply selectAvailability(ServerContext& ctx, const Request& request) {
    const auto b = body(request);
    const auto id = b ? text(*b, "optionId") : std::nullopt;
    if (!id) return badRequest(QStringLiteral("Falta \"optionId\"."));
    // The id is resolved before it is stored, so an unknown one changes nothing and the second
    // lookup below has an option to dereference.
    if (!optionOf(ctx, request.userId, *id)) return Reply::error(404, QStringLiteral("Esa opción no existe."));
    extras(ctx).chosenOption[request.userId] = *id;
    extras(ctx).chosenAt[request.userId] = now(ctx);
    Json option = *optionOf(ctx, request.userId, *id);
    // The time is added to the copy that goes out with the event; the option itself is stored
    // without it.
    option["updatedAt"] = extras(ctx).chosenAt[request.userId];
    avisar(ctx, "availability.updated", {}, Json{{"userId", request.userId}, {"availability", option}});
    return ok();
}

// ---- Task lists ----

static Reply myTasks(ServerContext& ctx, const Request& request) {
    // Viewer and assignee are the same person here, so tasks of all the caller's chats qualify.
    return Reply::json(200, Json(tasksAssignedTo(ctx, request.userId, request.userId)));
}

static Reply userTasks(ServerContext& ctx, const Request& request) {
    // An unknown person is a 404, while a known one who shares no chat with the caller gives an
    // empty list.
    if (!ctx.state.user(request.param("userId"))) return Reply::error(404, QStringLiteral("Esa persona no existe."));
    // Only the tasks of chats that the caller shares.
    return Reply::json(200, Json(tasksAssignedTo(ctx, request.userId, request.param("userId"))));
}

// ---- Teams ----

static Reply teams(ServerContext& ctx, const Request& request) {
    Json list = Json::array();
    for (const auto& t : extras(ctx).teams) {
        Json view = t;
        // A person is a member, a visitor or neither. A visitor is in the chat of the team but not
        // in its "miembros"; a team without a chat can have members but no visitors.
        view["soyMiembro"] = inTeam(t, request.userId);
        auto* chat = ctx.state.chat(t.value("chatId", ""));
        view["soyVisita"] = !inTeam(t, request.userId) && chat && WorkspaceState::isMember(*chat, request.userId);
        // Counts the tasks on the team's chat that are not closed. A task without "closed" counts
        // as open, and a team without a chat gives 0.
        int open = 0;
        if (const Json* tasks = chat ? listIn(*chat->map, "milestones") : nullptr)
            for (const auto& task : *tasks) open += task.value("closed", false) ? 0 : 1;
        view["tareasAbiertas"] = open;
        list.push_back(std::move(view));
    }
    return Reply::json(
        200,
        Json{{"habilitado", true},
             {"soyAdmin", false},
             {"organizacion", {{"nombre", "Organización Demo"}, {"permitirVisitas", true}, {"permitirPedidos", true}}},
             {"equipos", list}});
}

// Answers two questions by the "vista" parameter. With "pedidas" it gives what this team asked of
// others, found by "pedidoPor" over all the boards; otherwise it gives the open tasks of the
// team's own board plus the requests kept for it in teamRequests.
static Reply teamTasks(ServerContext& ctx, const Request& request) {
    Json* team = teamOf(ctx, request.param("equipoId"));
    if (!team) return Reply::error(404, QStringLiteral("Ese equipo no existe."));
    if (request.query.queryItemValue(QStringLiteral("vista")) == QLatin1String("pedidas")) {
        Json list = Json::array();
        for (const auto& t : extras(ctx).teams) {
            auto* board = ctx.state.chat(t.value("chatId", ""));
            if (const Json* tasks = board ? listIn(*board->map, "milestones") : nullptr)
                for (const auto& task : *tasks)
                    if (task.value("pedidoPor", "") == request.param("equipoId") && !task.value("closed", false))
                        list.push_back(rowOf(*board, task, request.userId));
        }
        // Requests to teams without a group are on no board, so the kept lists of every target are
        // searched too. They were stored as finished rows and need no rowOf.
        for (const auto& [target, asked] : extras(ctx).teamRequests)
            for (const auto& r : asked)
                if (r.value("pedidoPor", "") == request.param("equipoId")) list.push_back(r);
        return Reply::json(200, list);
    }
    Json list = Json::array();
    auto* chat = ctx.state.chat(team->value("chatId", ""));
    if (const Json* tasks = chat ? listIn(*chat->map, "milestones") : nullptr)
        for (const auto& t : *tasks)
            if (!t.value("closed", false)) list.push_back(rowOf(*chat, t, request.userId));
    // Empty for a team whose chat exists, because askTeam stores here only when it finds no chat.
    for (const auto& r : extras(ctx).teamRequests[request.param("equipoId")]) list.push_back(r);
    return Reply::json(200, list);
}

// A small copy of the team for use inside tasks. It is taken when the request is made, so a later
// change of the team's name or color does not reach tasks that already carry it.
static Json referenciaDeEquipo(const Json& team) {
    return Json{{"id", team["id"]}, {"nombre", team.value("nombre", "")}, {"color", team.value("color", "")}};
}

// The line under the message a request was made from: the message's "tareasCreadas" gains
// the task (where it is, for which team, its state and due date), and every member of the
// chat, the requester included, gets the message again as "message.updated".
static void noteCreatedTask(ServerContext& ctx, WorkspaceState::ChatRecord& origen, const std::string& chatId,
                            const std::string& messageId, const Json& task, const Json& team) {
    // Searches the messages of the chat of origin and stops at the first with that id. When none
    // matches, nothing is written and nobody is told, but the task made by the request stays.
    for (auto& m : origen.messages) {
        if (m.value("id", "") != messageId) continue;
        Json entry = {{"id", task["id"]},
                      {"titulo", task.value("title", "")},
                      {"chatId", team.value("chatId", "")},
                      {"equipoId", team["id"]},
                      {"equipoNombre", team.value("nombre", "")},
                      {"workflowState", task.value("workflowState", "pending")},
                      {"cerrada", false}};
        if (const std::string color = team.value("color", ""); !color.empty()) entry["equipoColor"] = color;
        // "2026-12-24…" reads "Vence 24/12".
        if (task.contains("dueDate") && task["dueDate"].is_string()) {
            const std::string due = task["dueDate"].get<std::string>();
            // The length test comes first because substr throws when its start lies past the end
            // of the text. Shorter dates simply leave "vence" out.
            if (due.size() >= 10) entry["vence"] = "Vence " + due.substr(8, 2) + "/" + due.substr(5, 2);
        }
        // A missing or malformed list is replaced by an empty one, so that push_back works; an
        // existing list keeps the entries of earlier requests.
        if (!m.contains("tareasCreadas") || !m["tareasCreadas"].is_array()) m["tareasCreadas"] = Json::array();
        m["tareasCreadas"].push_back(std::move(entry));
        // Each member gets their own rendering through messageFor, so the frame is built inside
        // the loop instead of once for all.
        for (const auto& member : origen.memberIds)
            ctx.sockets.push(Json{{"type", "message.updated"},
                                  {"chatId", chatId},
                                  {"payload", WorkspaceState::messageFor(m, member)}},
                             member);
        return;
    }
}

// A request to a team: a task on the board of the team's group, carrying the teams it goes
// from and to and, when asked from a message, where that message is (and its photo when asked
// to copy it). A team without a group keeps its requests apart, listed with its tasks.
static Reply askTeam(ServerContext& ctx, const Request& request) {
    Json* team = teamOf(ctx, request.param("equipoId"));
    if (!team) return Reply::error(404, QStringLiteral("Ese equipo no existe."));
    const auto b = body(request);
    const auto title = b ? text(*b, "title") : std::nullopt;
    if (!title || QString::fromStdString(*title).trimmed().isEmpty())
        return badRequest(QStringLiteral("El pedido necesita un título."));
    const auto origenChatId = text(*b, "origenChatId");
    const auto origenMessageId = text(*b, "origenMessageId");
    WorkspaceState::ChatRecord* origen = nullptr;
    if (origenChatId) {
        // The origin is resolved before any task is made, so a refused request leaves nothing
        // behind. Without "origenChatId" the pointer stays null, and the photo copy and the note
        // under the message are skipped.
        origen = memberChat(ctx, request, *origenChatId);
        if (!origen) return Reply::error(404, QStringLiteral("No sos miembro del chat de origen."));
    }
    const auto assigneeId = text(*b, "assigneeId");
    // The person must be in the "miembros" of the team asked; a visitor of its chat is refused.
    if (assigneeId && std::none_of((*team)["miembros"].begin(), (*team)["miembros"].end(),
                                   [&](const Json& m) { return m.value("userId", "") == *assigneeId; }))
        return badRequest(QStringLiteral("Esa persona no es parte del equipo."));
    // The team asked from: the one of the chat of origin, else the requester's first team.
    const Json* desde = nullptr;
    // Keeps the first team of the requester as a fallback and goes on looking for the one that
    // owns the chat of origin. For a requester in teams A and B who asks from B's chat, A is noted
    // first, then B replaces it and ends the loop; from any other chat the result stays A.
    for (const auto& t : extras(ctx).teams) {
        if (!inTeam(t, request.userId)) continue;
        if (origenChatId && t.value("chatId", "") == *origenChatId) {
            desde = &t;
            break;
        }
        if (!desde) desde = &t;
    }
    Json task = newGroupTask(ctx, request.userId, *title);
    // Notes made only of blanks are dropped, whereas a due date is stored as it came.
    if (auto v = text(*b, "notes"); v && !QString::fromStdString(*v).trimmed().isEmpty()) task["notes"] = *v;
    if (auto v = text(*b, "dueDate")) task["dueDate"] = *v;
    if (assigneeId) {
        // Ids and names go into two lists, and both have to grow together.
        task["assigneeIds"].push_back(*assigneeId);
        task["assignees"].push_back(userName(ctx, *assigneeId));
    }
    task["paraEquipo"] = referenciaDeEquipo(*team);
    if (desde) task["desdeEquipo"] = referenciaDeEquipo(*desde);
    // The key teamTasks searches for its "pedidas" view. A requester without a team leaves it as
    // "", and "desdeEquipo" is then absent.
    task["pedidoPor"] = desde ? (*desde)["id"] : Json("");
    task["pedidoPorUserId"] = request.userId;
    if (origenChatId) task["origenChatId"] = *origenChatId;
    if (origenMessageId) task["origenMessageId"] = *origenMessageId;
    // Copies the photo unless "copyPhoto" is false, and only from an image message that has a
    // media address. The attachment gets its own id but points to the same "mediaUrl"; the file is
    // not duplicated.
    if (origen && origenMessageId && flag(*b, "copyPhoto") != false) {
        for (const auto& m : origen->messages) {
            if (m.value("id", "") != *origenMessageId) continue;
            const std::string url = m.value("mediaUrl", "");
            if (m.value("type", "") == "image" && !url.empty())
                task["attachments"].push_back(Json{{"id", ctx.state.newId("adj-")},
                                                   {"mediaUrl", url},
                                                   {"name", nullptr},
                                                   {"type", "foto"},
                                                   {"createdAtMs", now(ctx)}});
        }
    }
    const std::string chatId = team->value("chatId", "");
    Json row = task;
    // With a group, the task is published on its board and the answer is the usual row. Without
    // one, the same four keys that rowOf adds are set by hand, so that the kept request can be
    // listed next to real tasks.
    if (ctx.state.chat(chatId)) {
        publishGroupTask(ctx, chatId, task);
        row = rowOf(*ctx.state.chat(chatId), task, request.userId);
    } else {
        row["chatId"] = chatId;
        row["chatName"] = team->value("nombre", "");
        row["personal"] = false;
        row["critical"] = false;
        extras(ctx).teamRequests[request.param("equipoId")].push_back(row);
    }
    // All members of the asked team hear of the request, whether or not it went to a board.
    for (const auto& m : (*team)["miembros"]) avisar(ctx, "pedido.actualizado", m.value("userId", ""), row);
    // Comes last and uses the task itself, not the row, because the entry under the message takes
    // its chat from the team.
    if (origen && origenMessageId) noteCreatedTask(ctx, *origen, *origenChatId, *origenMessageId, task, *team);
    return Reply::json(200, row);
}

// Adds team information to a chat as one user sees it; a chat that belongs to no team is left
// untouched. Members get the team's id and color. Anyone else also gets "visita" and, if they are
// in a team of their own, "visitaDesde" with the first such team.
void withTeamKeys(ServerContext& ctx, const std::string& userId, Json& chat) {
    const std::string id = chat.value("id", std::string());
    for (const auto& team : extras(ctx).teams) {
        if (team.value("chatId", std::string()) != id) continue;
        chat["equipoId"] = team["id"];
        chat["equipoColor"] = team.value("color", std::string());
        if (inTeam(team, userId)) return;
        chat["visita"] = true;
        for (const auto& own : extras(ctx).teams) {
            if (!inTeam(own, userId)) continue;
            chat["visitaDesde"] = Json{{"id", own["id"]}, {"nombre", own["nombre"]}, {"color", own["color"]}};
            break;
        }
        return;
    }
}

static Reply visitTeam(ServerContext& ctx, const Request& request) {
    Json* team = teamOf(ctx, request.param("equipoId"));
    if (!team) return Reply::error(404, QStringLiteral("Ese equipo no existe."));
    // The order of the checks decides the answer: a member gets 409 even when the team has no
    // chat, and only an outsider reaches the 403.
    if (inTeam(*team, request.userId)) return Reply::error(409, QStringLiteral("Ya sos parte de este equipo."));
    auto* chat = ctx.state.chat(team->value("chatId", ""));
    if (!chat) return Reply::error(403, QStringLiteral("Este equipo no recibe visitas."));
    // A visit is just membership of the team's chat, with "miembros" unchanged. The test keeps a
    // repeated visit from listing the person twice.
    if (!WorkspaceState::isMember(*chat, request.userId)) chat->memberIds.push_back(request.userId);
    avisar(ctx, "equipos.updated", request.userId);
    return Reply::json(200, Json{{"chatId", (*chat->map)["id"]}});
}

static Reply leaveVisit(ServerContext& ctx, const Request& request) {
    Json* team = teamOf(ctx, request.param("equipoId"));
    if (!team) return Reply::error(404, QStringLiteral("Ese equipo no existe."));
    auto* chat = ctx.state.chat(team->value("chatId", ""));
    // A member of the team is refused here although they are in the chat, so this route cannot
    // take them out of their own group.
    if (inTeam(*team, request.userId) || !chat || !WorkspaceState::isMember(*chat, request.userId))
        return Reply::error(409, QStringLiteral("No estás de visita en este equipo."));
    std::erase(chat->memberIds, request.userId);
    // The group leaves the visitor's list at once, as for a member who left it.
    ctx.sockets.push(Json{{"type", "chat.removed"}, {"chatId", (*chat->map)["id"]}, {"payload", Json::object()}},
                     request.userId);
    avisar(ctx, "equipos.updated", request.userId);
    return ok();
}

// ---- Personal board ----

static Reply myBoard(ServerContext& ctx, const Request& request) {
    // Looks at the map directly, since boardOf would create the board and this 404 would never be
    // given.
    const auto& boards = extras(ctx).personalBoard;
    if (!boards.count(request.userId)) return Reply::error(404, QStringLiteral("Todavía no armaste tu tablero."));
    // Own columns are those without a state; columns with one make the per-state board,
    // each state led by its base column.
    const Json& board = boards.at(request.userId);
    // The reply starts as a copy of the stored board, so "columnas" can be emptied and filled
    // again without changing what is saved.
    Json reply = board;
    reply["columnas"] = Json::array();
    bool porEstado = false;
    Json estados = Json::array();
    // For example, with own columns X (no state) and Y ("active"), "columnas" becomes [X], and
    // "estados" holds [base:pending], [base:active, Y] and [base:completed].
    for (const char* estado : kEstados) estados.push_back(Json{{"estado", estado}, {"columnas", {baseColumn(estado)}}});
    for (const auto& c : board["columnas"]) {
        if (!c.contains("estado")) {
            reply["columnas"].push_back(c);
            continue;
        }
        porEstado = true;
        for (auto& e : estados)
            if (e["estado"] == c["estado"]) e["columnas"].push_back(c);
    }
    // Without any column that has a state, "estados" is left out, and the base columns with it.
    if (porEstado) reply["estados"] = estados;
    return Reply::json(200, reply);
}

static Reply createBoardColumn(ServerContext& ctx, const Request& request) {
    const auto b = body(request);
    const auto nombre = b ? text(*b, "nombre") : std::nullopt;
    if (!nombre || QString::fromStdString(*nombre).trimmed().isEmpty())
        return badRequest(QStringLiteral("Poné un nombre"));
    Json column = {{"id", ctx.state.newId("mia-")}, {"nombre", *nombre}, {"color", b->value("color", "#6E7584")}};
    // The state is optional and decides which board the column belongs to. It is checked before
    // boardOf runs, so a refused request neither adds a column nor creates a board.
    if (auto estado = text(*b, "estado")) {
        if (*estado != "pending" && *estado != "active" && *estado != "completed")
            return badRequest(QStringLiteral("El estado no es válido."));
        column["estado"] = *estado;
    }
    boardOf(ctx, request.userId)["columnas"].push_back(column);
    avisar(ctx, "mi_tablero.updated", request.userId);
    return Reply::json(200, column);
}

namespace {
// Finds the column named in the route within the caller's board, or nullptr. The count test keeps
// the search from creating a board. The pointer leads into the stored "columnas" array and must
// not be used after columns are added or removed.
Json* ownColumn(ServerContext& ctx, const Request& request) {
    if (!extras(ctx).personalBoard.count(request.userId)) return nullptr;
    for (auto& c : boardOf(ctx, request.userId)["columnas"])
        if (c["id"] == request.param("columnaId")) return &c;
    return nullptr;
}
}  // namespace

static Reply changeBoardColumn(ServerContext& ctx, const Request& request) {
    Json* column = ownColumn(ctx, request);
    if (!column) return Reply::error(404, QStringLiteral("Esa columna no existe."));
    const auto b = body(request);
    if (!b) return badRequest(QStringLiteral("Falta el cuerpo del pedido."));
    // Validated before the first write, so a bad state leaves name and color as they were.
    if (auto estado = text(*b, "estado"); estado && !validState(*estado))
        return badRequest(QStringLiteral("El estado no es válido."));
    // Only the keys that arrive as text are written, and the rest keep their values.
    for (const char* key : {"nombre", "color", "estado"})
        if (auto v = text(*b, key)) (*column)[key] = *v;
    if (auto estado = text(*b, "estado")) {
        // The column's tasks pass to the new state with it.
        for (const auto& [taskId, columnaId] : boardOf(ctx, request.userId)["colocacion"].items())
            if (columnaId == request.param("columnaId")) moveTaskTo(ctx, request, taskId, *estado);
    }
    avisar(ctx, "mi_tablero.updated", request.userId);
    return ok();
}

static Reply deleteBoardColumn(ServerContext& ctx, const Request& request) {
    if (!ownColumn(ctx, request)) return Reply::error(404, QStringLiteral("Esa columna no existe."));
    Json& board = boardOf(ctx, request.userId);
    // The optional column that inherits the tasks: an own id or a base one such as "base:pending".
    // Empty means that the tasks lose their placement.
    const std::string destino =
        request.query.queryItemValue(QStringLiteral("destino"), QUrl::FullyDecoded).toStdString();
    // The placements are rebuilt in a new object, because erasing entries during the walk would
    // disturb the iteration. Entries of other columns are copied, and those of the deleted one go
    // to the destination or are left out.
    Json placements = Json::object();
    for (auto it = board["ubicaciones"].begin(); it != board["ubicaciones"].end(); ++it) {
        if (*it != request.param("columnaId"))
            placements[it.key()] = *it;
        else if (!destino.empty())
            placements[it.key()] = destino;
    }
    board["ubicaciones"] = placements;
    // Per-state placements go to the destination (and its state), or back to their state's
    // entry column without one.
    std::optional<Json> estadoDestino;
    // "base:active" starts with the 5 characters "base:", so substr(5) gives "active". An own
    // column with a state supplies it in the loop below. If neither applies, estadoDestino stays
    // empty and the per-state placements of the deleted column are dropped.
    if (destino.rfind("base:", 0) == 0 && validState(destino.substr(5))) estadoDestino = destino.substr(5);
    for (const auto& c : board["columnas"])
        if (c["id"] == destino && c.contains("estado")) estadoDestino = c["estado"];
    Json colocacion = Json::object();
    for (const auto& [taskId, columnaId] : board["colocacion"].items()) {
        if (columnaId != request.param("columnaId")) {
            colocacion[taskId] = columnaId;
        } else if (estadoDestino) {
            colocacion[taskId] = destino;
            // Moving a placement also moves the task itself, so its state agrees with the column
            // it lands in.
            moveTaskTo(ctx, request, taskId, *estadoDestino);
        }
    }
    board["colocacion"] = colocacion;
    // The column goes last, after the destination has been looked up in this same list. get_ref
    // exposes the underlying array, which std::erase_if can work on.
    std::erase_if(board["columnas"].get_ref<Json::array_t&>(),
                  [&](const Json& c) { return c["id"] == request.param("columnaId"); });
    avisar(ctx, "mi_tablero.updated", request.userId);
    return ok();
}

static Reply orderBoardColumns(ServerContext& ctx, const Request& request) {
    const auto b = body(request);
    const auto ids = b ? b->find("ids") : Json::const_iterator();
    // The test for a missing body has to stay first: without one, ids is a default iterator that
    // must not be compared.
    if (!b || ids == b->end() || !ids->is_array()) return badRequest(QStringLiteral("Falta \"ids\"."));
    Json& columns = boardOf(ctx, request.userId)["columnas"];
    // Columns named in "ids" come first in that order, unknown ids are ignored, and columns not
    // mentioned follow in their present order. With columns A, B, C and ids [C, A] the result is
    // C, A, B, so a client with an outdated list loses no column.
    Json ordered = Json::array();
    for (const auto& id : *ids)
        for (const auto& c : columns)
            if (c["id"] == id) ordered.push_back(c);
    for (const auto& c : columns)
        if (std::find(ordered.begin(), ordered.end(), c) == ordered.end()) ordered.push_back(c);
    columns = ordered;
    avisar(ctx, "mi_tablero.updated", request.userId);
    return ok();
}

static Reply placeTask(ServerContext& ctx, const Request& request) {
    const auto b = body(request);
    if (!b || !b->contains("columnaId")) return badRequest(QStringLiteral("Falta \"columnaId\"."));
    Json& board = boardOf(ctx, request.userId);
    const std::string taskId = request.param("taskId");
    const Json& columnaId = (*b)["columnaId"];
    // Null takes the task off both boards; erasing a key that is not there does nothing, so
    // clearing twice is fine.
    if (columnaId.is_null()) {
        board["ubicaciones"].erase(taskId);
        board["colocacion"].erase(taskId);
        avisar(ctx, "mi_tablero.updated", request.userId);
        return Reply::json(200, Json{{"columna", nullptr}});
    }
    if (!columnaId.is_string()) return badRequest(QStringLiteral("\"columnaId\" es un texto o null."));
    std::optional<Json> columna;
    const std::string id = columnaId.get<std::string>();
    // Base columns are stored nowhere, so they are rebuilt from their id; other ids must match a
    // column of the caller. "base:completed" resolves this way even on a board without columns.
    if (id.rfind("base:", 0) == 0 && validState(id.substr(5))) columna = baseColumn(id.substr(5));
    for (const auto& c : board["columnas"])
        if (c["id"] == columnaId) columna = c;
    if (!columna) return Reply::error(404, QStringLiteral("Esa columna no existe."));
    // The column's state chooses the map, and a placement in one leaves the other alone, so a task
    // can have a place on both the free and the per-state board.
    if (columna->contains("estado")) {
        // A column of another state moves the task to that state.
        board["colocacion"][taskId] = columnaId;
        moveTaskTo(ctx, request, taskId, (*columna)["estado"]);
    } else {
        board["ubicaciones"][taskId] = columnaId;
    }
    avisar(ctx, "mi_tablero.updated", request.userId);
    return Reply::json(200, Json{{"columna", *columna}});
}

// Sections: availability, task lists, teams, the personal board.
const Route kRutasDeSecciones[] = {
    {"GET", "/api/availability", Access::Device, &availabilityPeople},
    {"GET", "/api/me/availability-options", Access::Device, &availabilityOptions},
    {"POST", "/api/me/availability-options", Access::Device, &createAvailabilityOption},
    {"PATCH", "/api/me/availability-options/<optionId>", Access::Device, &updateAvailabilityOption},
    {"DELETE", "/api/me/availability-options/<optionId>", Access::Device, &deleteAvailabilityOption},
    {"PATCH", "/api/me/availability", Access::Device, &selectAvailability},
    {"GET", "/api/me/tasks", Access::Device, &myTasks},
    {"GET", "/api/users/<userId>/tasks", Access::Device, &userTasks},
    {"GET", "/api/equipos", Access::Device, &teams},
    {"GET", "/api/equipos/<equipoId>/tareas", Access::Device, &teamTasks},
    {"POST", "/api/equipos/<equipoId>/tareas", Access::Device, &askTeam},
    {"POST", "/api/equipos/<equipoId>/visita", Access::Device, &visitTeam},
    {"DELETE", "/api/equipos/<equipoId>/visita", Access::Device, &leaveVisit},
    {"GET", "/api/me/tablero", Access::Device, &myBoard},
    {"POST", "/api/me/tablero/columnas", Access::Device, &createBoardColumn},
    {"PUT", "/api/me/tablero/columnas/orden", Access::Device, &orderBoardColumns},
    {"PATCH", "/api/me/tablero/columnas/<columnaId>", Access::Device, &changeBoardColumn},
    {"DELETE", "/api/me/tablero/columnas/<columnaId>", Access::Device, &deleteBoardColumn},
    {"PUT", "/api/me/tablero/ubicaciones/<taskId>", Access::Device, &placeTask},
};

// The span only views the static table, which lives as long as the program.
std::span<const Route> rutasDeSecciones() { return kRutasDeSecciones; }

}  // namespace tolvan::devserver::handlers
