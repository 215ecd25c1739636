// The board of states of a group: its columns (create, rename, pass to another state,
// delete with a destination for their tasks, order within a state) and moving a task into
// a column. Each change is pushed to the other members as "tablero.columnas" with the
// whole board, and as "milestone.updated" for every task it moved.

#include "columnas_por_estado.h"
#include "handlers.h"
#include "server_context.h"
#include "tablero_handlers.h"
#include "workspace_extras.h"
#include "workspace_state.h"

#include <nlohmann/json.hpp>

#include <QUrlQuery>

#include <algorithm>
#include <vector>

namespace tolvan::devserver::handlers {

using namespace support;

namespace {

// In the routes that go through chatOfColumn this one answer covers an unknown id, a base column
// and a column of a group the caller is not in.
Reply noColumn() { return Reply::error(404, QStringLiteral("Esa columna no existe.")); }
Reply nameTaken() { return Reply::error(409, QStringLiteral("Ya hay una columna con ese nombre")); }

// The group of the caller whose board has a non-base column with that id.
WorkspaceState::ChatRecord* chatOfColumn(ServerContext& ctx, const Request& request, const std::string& id) {
    // Base ids such as "base:pending" are the same on each board, so they cannot tell which group
    // is meant. Leaving them out here is also what keeps base columns from being renamed, moved or
    // deleted.
    for (auto* chat : ctx.state.chatsOf(request.userId)) {
        const Json board = tablero::tableroDeGrupo(*chat->map);
        const Json* c = tablero::columnaDe(board, id);
        if (c && !c->value("base", false)) return chat;
    }
    return nullptr;
}

// The state's column list of a board, for changing.
Json& columnsOf(Json& board, const std::string& estado) {
    for (auto& e : board["estados"])
        if (e["estado"] == estado) return e["columnas"];
    // Reached for a state the board lacks, and then gives the pending list. Callers avoid it by
    // checking with esEstado first or by taking the state from a column of the board.
    return board["estados"][0]["columnas"];
}

Json takeColumn(Json& board, const std::string& id) {
    for (auto& e : board["estados"]) {
        auto& cols = e["columnas"].get_ref<Json::array_t&>();
        const auto it = std::find_if(cols.begin(), cols.end(), [&](const Json& c) { return c["id"] == id; });
        if (it == cols.end()) continue;
        // Copied before the erase destroys the element. The copy still names its old state, so a
        // caller that puts it elsewhere must set "estado" itself. An unknown id gives a null Json.
        Json c = *it;
        cols.erase(it);
        return c;
    }
    return Json();
}

// The open tasks of the chat that sit in the column (a label of another state, or no
// label, means the state's base column).
std::vector<Json*> tasksIn(WorkspaceState::ChatRecord& chat, const Json& board, const Json& column) {
    // The pointers lead into the chat's own task list: edits through them change the stored tasks,
    // and they hold only while no task is added to or removed from that list.
    std::vector<Json*> found;
    Json* tasks = listIn(*chat.map, "milestones");
    if (!tasks) return found;
    for (auto& t : *tasks) {
        if (!t.is_object() || t.value("closed", false)) continue;
        const std::string estado = t.value("workflowState", "pending");
        const Json* label = t.contains("labelId") && t["labelId"].is_string()
                                ? tablero::columnaDe(board, t["labelId"].get<std::string>())
                                : nullptr;
        // A label counts only while its column is on the board and in the task's state. An
        // "active" task whose label belongs to a "completed" column is therefore found under
        // "base:active".
        const bool inLabel = label && !label->value("base", false) && (*label)["estado"] == estado;
        const bool hit =
            inLabel ? (*label)["id"] == column["id"] : column.value("base", false) && column["estado"] == estado;
        if (hit) found.push_back(&t);
    }
    return found;
}

// Stores the board in the chat and tells the other members: the board, then each moved task.
// The answer is `reply` with the board under "tablero", or the board itself for a null reply.
Reply storeAndTell(ServerContext& ctx, const Request& request, WorkspaceState::ChatRecord& chat, const Json& board,
                   const std::vector<Json*>& moved, Json reply) {
    tablero::guardarTablero(*chat.map, board);
    // Read back rather than reused, because edits leave the "entrada" marks stale: a new column
    // has none, and a reorder can change which column is first. tableroDeGrupo works them out
    // again.
    const Json stored = tablero::tableroDeGrupo(*chat.map);
    tablero::avisarALosDemas(ctx, chat, request.userId,
                             Json{{"type", "tablero.columnas"},
                                  {"chatId", (*chat.map)["id"]},
                                  {"payload", {{"estados", stored["estados"]}}}});
    for (const Json* t : moved) tablero::avisarTarea(ctx, chat, request.userId, *t);
    if (reply.is_null()) return Reply::json(200, stored);
    reply["tablero"] = stored;
    return Reply::json(200, reply);
}

}  // namespace

static Reply createStateColumn(ServerContext& ctx, const Request& request) {
    auto* chat = memberChat(ctx, request, request.param("chatId"));
    if (!chat) return noChat();
    const auto b = body(request);
    const auto nombre = b ? text(*b, "nombre") : std::nullopt;
    const auto estado = b ? text(*b, "estado") : std::nullopt;
    const QString limpio = nombre ? QString::fromStdString(*nombre).trimmed() : QString();
    if (limpio.isEmpty()) return badRequest(QStringLiteral("Poné un nombre"));
    if (!tablero::esEstado(estado)) return badRequest(QStringLiteral("El estado no es válido."));
    Json board = tablero::tableroDeGrupo(*chat->map);
    // Names are unique over the whole board, not per state, and base columns count: " pendiente "
    // is refused because of "Pendiente".
    if (tablero::nombreTomado(board, limpio)) return nameTaken();
    Json column = {
        {"id", ctx.state.newId("col-")}, {"nombre", limpio.toStdString()}, {"estado", *estado}, {"base", false}};
    columnsOf(board, *estado).push_back(column);
    // A new column holds no tasks, so none are announced. "columna" in the answer lacks "entrada";
    // the same column inside "tablero" has it.
    return storeAndTell(ctx, request, *chat, board, {}, Json{{"columna", column}});
}

// One request may rename, change state or both; an empty object does neither but still stores and
// announces the board. Edits go to a copy of the board, and the refusals come before the chat or a
// task is touched.
static Reply changeStateColumn(ServerContext& ctx, const Request& request) {
    const std::string id = request.param("columnaId");
    auto* chat = chatOfColumn(ctx, request, id);
    if (!chat) return noColumn();
    const auto b = body(request);
    if (!b) return badRequest(QStringLiteral("Falta el cuerpo del pedido."));
    const auto nombre = text(*b, "nombre");
    const auto estado = text(*b, "estado");
    if (b->contains("estado") && !tablero::esEstado(estado))
        return badRequest(QStringLiteral("El estado no es válido."));
    Json board = tablero::tableroDeGrupo(*chat->map);
    std::vector<Json*> moved;
    if (nombre) {
        const QString limpio = QString::fromStdString(*nombre).trimmed();
        if (limpio.isEmpty()) return badRequest(QStringLiteral("Poné un nombre"));
        // Passing the id leaves the column itself out of the comparison, so a change of case or
        // accents in its own name goes through.
        if (tablero::nombreTomado(board, limpio, id)) return nameTaken();
        for (auto& e : board["estados"])
            for (auto& c : e["columnas"])
                if (c["id"] == id) c["nombre"] = limpio.toStdString();
    }
    if (estado && (*tablero::columnaDe(board, id))["estado"] != *estado) {
        // Must run before takeColumn: tasksIn looks each label up on the board, and once the
        // column is off it, its tasks would count as the base column's.
        moved = tasksIn(*chat, board, *tablero::columnaDe(board, id));
        Json column = takeColumn(board, id);
        // Set before the tasks are placed, since ponerEnColumna copies the state from the column
        // to each of them.
        column["estado"] = *estado;
        columnsOf(board, *estado).push_back(column);
        for (Json* t : moved) tablero::ponerEnColumna(*t, column);
    }
    return storeAndTell(ctx, request, *chat, board, moved, Json::object());
}

static Reply deleteStateColumn(ServerContext& ctx, const Request& request) {
    const std::string id = request.param("columnaId");
    auto* chat = chatOfColumn(ctx, request, id);
    if (!chat) return noColumn();
    Json board = tablero::tableroDeGrupo(*chat->map);
    const Json column = *tablero::columnaDe(board, id);
    // The destination: the one asked for when the board has it, else the first other column
    // of the same state.
    const std::string asked = request.query.queryItemValue(QStringLiteral("destino"), QUrl::FullyDecoded).toStdString();
    // An id the board lacks falls through to the search below. That search finds at least the
    // state's base column, which tableroDeGrupo puts in each state.
    const Json* destination = asked.empty() ? nullptr : tablero::columnaDe(board, asked);
    if (!destination)
        for (const auto& c : columnsOf(board, column["estado"].get<std::string>()))
            if (c["id"] != id) {
                destination = &c;
                break;
            }
    if (!destination || (*destination)["id"] == id)
        return badRequest(QStringLiteral("Elegí otra columna para sus tareas"));
    const Json target = *destination;
    // Gathered while the column is still on the board, because its label is looked up there. If
    // the target is in another state, ponerEnColumna changes the tasks' state too.
    const std::vector<Json*> moved = tasksIn(*chat, board, column);
    for (Json* t : moved) tablero::ponerEnColumna(*t, target);
    // With the column off the board, guardarTablero writes neither its label nor its order key,
    // and that is what deletes it.
    takeColumn(board, id);
    return storeAndTell(ctx, request, *chat, board, moved, Json::object());
}

static Reply orderStateColumns(ServerContext& ctx, const Request& request) {
    auto* chat = memberChat(ctx, request, request.param("chatId"));
    if (!chat) return noChat();
    const auto b = body(request);
    const auto estado = b ? text(*b, "estado") : std::nullopt;
    const auto ids = b ? b->find("ids") : Json::const_iterator();
    // The state check must stay first: without a body "estado" is empty, so the condition ends
    // there and b is not dereferenced.
    if (!tablero::esEstado(estado) || ids == b->end() || !ids->is_array())
        return badRequest(QStringLiteral("Hacen falta \"estado\" e \"ids\"."));
    Json board = tablero::tableroDeGrupo(*chat->map);
    Json& columns = columnsOf(board, *estado);
    // The wanted ids come first, each once; ids that are not in this state are ignored, and
    // columns left out follow in their old order. With columns A, B, C and ids [C, X, C] the
    // result is C, A, B, so no column is lost.
    Json reordered = Json::array();
    for (const auto& wanted : *ids)
        for (const auto& c : columns)
            if (c["id"] == wanted && std::find(reordered.begin(), reordered.end(), c) == reordered.end())
                reordered.push_back(c);
    for (const auto& c : columns)
        if (std::find(reordered.begin(), reordered.end(), c) == reordered.end()) reordered.push_back(c);
    // Writes into the board through the reference. The first one becomes the state's entry column,
    // base or not.
    columns = reordered;
    return storeAndTell(ctx, request, *chat, board, {}, Json());
}

static Reply moveTaskToColumn(ServerContext& ctx, const Request& request) {
    WorkspaceState::ChatRecord* chat = nullptr;
    Json* task = findTask(ctx, request, request.param("taskId"), &chat);
    if (!task || !chat) return Reply::error(404, QStringLiteral("Esa tarea no existe."));
    const auto b = body(request);
    const auto columnaId = b ? text(*b, "columnaId") : std::nullopt;
    if (!columnaId) return badRequest(QStringLiteral("Falta \"columnaId\"."));
    const Json board = tablero::tableroDeGrupo(*chat->map);
    // Base columns are accepted here, unlike in the routes that change columns: "base:active"
    // takes the task's label away and makes it active.
    const Json* column = tablero::columnaDe(board, *columnaId);
    if (!column) return noColumn();
    tablero::ponerEnColumna(*task, *column);
    if (b->contains("position") && (*b)["position"].is_number_integer()) (*task)["position"] = (*b)["position"];
    // The board has not changed, so it is not stored and only the task is announced.
    tablero::avisarTarea(ctx, *chat, request.userId, *task);
    return Reply::json(200, *task);
}

// {"columnasPorEstado"?, "registrarTrabajo"?}: the capabilities GET /api/me announces from now on.
static Reply controlCapacidades(ServerContext& ctx, const Request& request) {
    const auto b = body(request);
    if (!b) return badRequest(QStringLiteral("Falta el cuerpo del pedido."));
    for (const auto& [key, value] : b->items()) {
        if (!value.is_number_integer()) return badRequest(QStringLiteral("Las capacidades son números."));
        if (key == "columnasPorEstado")
            ctx.columnasPorEstado = value.get<int>();
        else if (key == "registrarTrabajo")
            ctx.registrarTrabajo = value.get<int>();
        else
            return badRequest(QStringLiteral("Capacidad desconocida: ") + QString::fromStdString(key));
    }
    return Reply::json(200,
                       Json{{"columnasPorEstado", ctx.columnasPorEstado}, {"registrarTrabajo", ctx.registrarTrabajo}});
}

// Per-state columns of a group's board, and the capabilities tests set.
const Route kRutasDeColumnas[] = {
    {"PUT", "/api/milestones/<taskId>/columna", Access::Device, &moveTaskToColumn},
    {"POST", "/api/chats/<chatId>/tablero/columnas", Access::Device, &createStateColumn},
    {"PATCH", "/api/tablero/columnas/<columnaId>", Access::Device, &changeStateColumn},
    {"DELETE", "/api/tablero/columnas/<columnaId>", Access::Device, &deleteStateColumn},
    {"PUT", "/api/chats/<chatId>/tablero/orden", Access::Device, &orderStateColumns},
    {"POST", "/__control/capacidades", Access::Control, &controlCapacidades},
};

std::span<const Route> rutasDeColumnas() { return kRutasDeColumnas; }

}  // namespace tolvan::devserver::handlers
