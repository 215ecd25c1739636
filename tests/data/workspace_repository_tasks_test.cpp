// WorkspaceRepository's task, label, board-column and work-log operations against the dev
// server.

#include "core/net/api_exception.h"
#include "features/workspace/domain/models/lectura_estricta.h"
#include "repo_wire.h"

namespace tolvan::test {
namespace {

using Repo = WorkspaceRepository;

// Like a plain coroutine lambda, but it also receives the id produced by the row's setup. The id
// is taken by value so that the coroutine frame owns its copy across suspensions, while the Repo
// stays a reference and must outlive the task. The cast to void avoids an unused-parameter warning
// in rows that need no id. Being variadic lets the body contain commas.
#define CALL(...)                                  \
    [](Repo& r, QString id) -> QCoro::Task<Json> { \
        (void)id;                                  \
        __VA_ARGS__;                               \
    }
// Awaits an operation without a result and yields null, so that the row has the same type as the
// others.
#define VOID(...) CALL(co_await __VA_ARGS__; co_return Json())

// One operation on the demo data. The setup, if there is one, creates something and returns its
// id; that id goes both to the call and into the expected path, since the server chooses it at run
// time.
struct TaskCase {
    // Used as the test's name suffix, so it must be unique here and hold only letters, digits and
    // underscores.
    const char* name;
    // Left empty by rows that work on demo data with known ids, such as "t1".
    std::function<QCoro::Task<QString>(Repo&)> setup;  // its id replaces "{id}"
    std::function<QCoro::Task<Json>(Repo&, QString id)> call;
    // A null body normally goes to the comparison as it is. On a PUT row it instead tells the test
    // to build the expected body itself, because that body contains the generated id.
    Wire wire;
    std::function<void(const Json& result)> check;
};

// Fills in the chat, title and ticket and leaves the other fields at their defaults, so a row sets
// only what it wants to see in the body. With the default ticket, the plain row sends neither
// "kind" nor "important".
NuevaTareaEnGrupo tarea(const char* chatId, const char* title, EleccionDeTicket ticket = {}) {
    NuevaTareaEnGrupo t;
    t.chatId = QString::fromUtf8(chatId);
    t.title = QString::fromUtf8(title);
    t.ticket = ticket;
    return t;
}

// Folds the page struct into one Json object, so that history calls fit the tables' common result
// type. The expected texts in the shape table use these same two keys.
Json page(const PaginaDeHistorialCruda& p) { return Json{{"entradas", listJson(p.entradas)}, {"hayMas", p.hayMas}}; }

// Creates a question that is not important in chat 1, for the rows that answer it. Those rows need
// the new id in their path.
QCoro::Task<QString> makeQuestion(Repo& r) {
    const NuevaTareaEnGrupo t = tarea("1", "¿Qué servidor?", {TipoDeTicket::pregunta, false});
    co_return QString::fromStdString((co_await r.createMilestone(t))["id"].get<std::string>());
}
// Task t1 starts without attachments, as the addAttachment row confirms by finding one afterwards,
// so index 0 is the attachment just added.
QCoro::Task<QString> makeAttachment(Repo& r) {
    const Json task = co_await r.agregarAdjuntoATarea("t1", "/uploads/a.pdf", "a.pdf", "file");
    co_return QString::fromStdString(task["attachments"][0]["id"].get<std::string>());
}
// The reply carries both the new column and the whole board; the id is read from the column. It is
// created in the active state, which the rows that move, delete and order it depend on.
QCoro::Task<QString> makeColumn(Repo& r) {
    const Json answer = co_await r.crearColumnaDeTablero("1", "Revisión", TaskWorkflow::active);
    co_return QString::fromStdString(answer["columna"]["id"].get<std::string>());
}
// Logs one entry without attachments on t1. Its text "Primero" is what the history row later looks
// for.
QCoro::Task<QString> makeEntry(Repo& r) {
    const Json entry = co_await r.registrarTrabajo("t1", JsonList{}, "Primero");
    co_return QString::fromStdString(entry["id"].get<std::string>());
}

// The create rows show which fields are always sent and which depend on their value. An unset due
// date goes out as null, and notes set to an empty string go out as "", but unset notes are left
// out. "kind" appears for a question and not for a plain task, even an important one, and
// "copyPhoto" appears in the row that turns it off.
const TaskCase kCases[] = {
    {"createPlainTask",
     {},
     CALL(co_return co_await r.createMilestone(tarea("1", "Plain"))),
     {"POST", "/api/chats/1/milestones", "", R"({"title":"Plain","dueDate":null})"},
     [](const Json& r) {
         EXPECT_EQ(r["title"], "Plain");
         // The id is chosen by the server, so the check is only that it is not empty. value()
         // gives "" when the key is missing, which then fails the check.
         EXPECT_FALSE(r.value("id", "").empty());
     }},
    {"createImportantQuestionWithEverything",
     {},
     CALL(NuevaTareaEnGrupo t = tarea("1", "¿Q?", {TipoDeTicket::pregunta, true}); t.assignees << "Contacto A.";
          t.copyPhoto = false; t.dueDate = QString("Mañana"); t.notes = QString(""); t.subtasks << "a";
          t.fromMessageId = QString("2"); co_return co_await r.createMilestone(t)),
     {"POST", "/api/chats/1/milestones", "",
      R"({"kind":"question","important":true,"title":"¿Q?","fromMessageId":"2","notes":"","copyPhoto":false,"dueDate":"Mañana","assignees":["Contacto A."],"subtasks":["a"]})"},
     [](const Json& r) {
         EXPECT_EQ(r["kind"], "question");
         // The single subtask "a" becomes the one checklist item.
         EXPECT_EQ(r["checklist"].size(), 1u);
         EXPECT_EQ(r["messageId"], "2");
     }},
    {"createImportantPlainTaskCopyingFrom",
     {},
     CALL(NuevaTareaEnGrupo t = tarea("1", "X", {TipoDeTicket::tarea, true}); t.copyFromMessageId = QString("3");
          co_return co_await r.createMilestone(t)),
     {"POST", "/api/chats/1/milestones", "",
      R"({"important":true,"title":"X","copyFromMessageId":"3","dueDate":null})"},
     [](const Json& r) { EXPECT_EQ(r["important"], true); }},
    {"patchMilestone",
     {},
     CALL(Json f{{"resolution", "completed"}, {"status", "completed"}, {"labelId", nullptr}};
          co_return co_await r.cambiarCamposDeTarea("t2", f)),
     {"PATCH", "/api/milestones/t2", "", R"({"resolution":"completed","status":"completed","labelId":null})"},
     [](const Json& r) {
         // "closed" is not part of the patch; the server sets it when the task is completed. The
         // null labelId has to be sent explicitly, as it is what clears the label.
         EXPECT_EQ(r["closed"], true);
         EXPECT_TRUE(r["labelId"].is_null());
     }},
    {"moverAColumnaConPosicion",
     {},
     CALL(co_return co_await r.moverTareaAColumnaDeEstado("t1", "base:completed", 2)),
     {"PUT", "/api/milestones/t1/columna", "", R"({"columnaId":"base:completed","position":2})"},
     [](const Json& r) {
         // Naming the column is enough to change the state: "base:completed" gives the workflow
         // state "completed".
         EXPECT_EQ(r["workflowState"], "completed");
         EXPECT_EQ(r["position"], 2);
     }},
    {"moverAColumna",
     {},
     CALL(co_return co_await r.moverTareaAColumnaDeEstado("t2", "base:active")),
     {"PUT", "/api/milestones/t2/columna", "", R"({"columnaId":"base:active"})"},
     [](const Json& r) { EXPECT_EQ(r["workflowState"], "active"); }},
    {"addAttachment",
     {},
     CALL(co_return co_await r.agregarAdjuntoATarea("t1", "/uploads/a.pdf", "a.pdf", "file")),
     {"POST", "/api/milestones/t1/attachments", "", R"({"mediaUrl":"/uploads/a.pdf","name":"a.pdf","type":"file"})"},
     [](const Json& r) {
         // Guards the index below, and a size of one also shows that t1 had no attachments before.
         ASSERT_EQ(r["attachments"].size(), 1u);
         EXPECT_EQ(r["attachments"][0]["name"], "a.pdf");
     }},
    {"removeAttachment",
     makeAttachment,
     CALL(co_return co_await r.quitarAdjuntoDeTarea("t1", id)),
     {"DELETE", "/api/milestones/t1/attachments/{id}", "", nullptr},
     [](const Json& r) { EXPECT_TRUE(r["attachments"].empty()); }},
    {"addChecklistItem",
     {},
     CALL(co_return co_await r.addChecklistItem("t1", "Nueva")),
     {"POST", "/api/milestones/t1/checklist", "", R"({"title":"Nueva"})"},
     [](const Json& r) { EXPECT_EQ(r["checklist"].size(), 4u); }},
    {"addChecklistItemWithAssignee",
     {},
     CALL(co_return co_await r.addChecklistItem("t1", "Nueva", QString("Contacto A."))),
     {"POST", "/api/milestones/t1/checklist", "", R"({"title":"Nueva","assignee":"Contacto A."})"},
     [](const Json& r) { EXPECT_EQ(r["checklist"][3]["assignee"], "Contacto A."); }},
    {"setChecklistDone",
     {},
     CALL(co_return co_await r.marcarSubtarea("t1-s3", true)),
     {"PATCH", "/api/checklist/t1-s3", "", R"({"isDone":true})"},
     [](const Json& r) { EXPECT_EQ(r["progress"], 1.0); }},
    {"answerCreatingTask",
     makeQuestion,
     CALL(co_return co_await r.responderPregunta(id, "El nuevo", true)),
     {"POST", "/api/milestones/{id}/answer", "", R"({"text":"El nuevo","createTask":true})"},
     [](const Json& r) {
         // With createTask set, the answer's text also becomes the title of a new task returned
         // next to the question. The answerOnly row shows the opposite: the flag is left out of
         // the body and no task comes back.
         EXPECT_EQ(r["question"]["answer"]["text"], "El nuevo");
         EXPECT_EQ(r["task"]["title"], "El nuevo");
     }},
    {"answerOnly",
     makeQuestion,
     CALL(co_return co_await r.responderPregunta(id, "No", false)),
     {"POST", "/api/milestones/{id}/answer", "", R"({"text":"No"})"},
     [](const Json& r) { EXPECT_FALSE(r.contains("task")); }},
    {"createLabel",
     {},
     CALL(co_return co_await r.crearEtiquetaDeChat("1", "Urgente", "#FF0000")),
     {"POST", "/api/chats/1/labels", "", R"({"name":"Urgente","color":"#FF0000"})"},
     [](const Json& r) {
         EXPECT_EQ(r["name"], "Urgente");
         EXPECT_FALSE(r.value("id", "").empty());
     }},
    {"patchLabel",
     {},
     CALL(Json f{{"name", "Trabadas"}}; co_return co_await r.patchLabel("l-bloqueadas", f)),
     {"PATCH", "/api/labels/l-bloqueadas", "", R"({"name":"Trabadas"})"},
     [](const Json& r) { EXPECT_EQ(r["name"], "Trabadas"); }},
    {"deleteLabel",
     {},
     VOID(r.borrarEtiquetaDeChat("l-bloqueadas")),
     {"DELETE", "/api/labels/l-bloqueadas", "", nullptr},
     {}},
    {"setBoardColumnOrder",
     {},
     CALL(const QStringList keys{"status:pending", "label:l-bloqueadas"};
          co_await r.guardarOrdenDeColumnasDelTablero("1", keys); co_return Json()),
     {"PUT", "/api/chats/1/board-order", "", R"({"columnKeys":["status:pending","label:l-bloqueadas"]})"},
     {}},
    {"crearColumna",
     {},
     CALL(co_return co_await r.crearColumnaDeTablero("1", "Revisión", TaskWorkflow::active)),
     {"POST", "/api/chats/1/tablero/columnas", "", R"({"nombre":"Revisión","estado":"active"})"},
     [](const Json& r) {
         EXPECT_EQ(r["columna"]["nombre"], "Revisión");
         // The board groups columns by state, so a new column leaves the number of states at
         // three.
         EXPECT_EQ(r["tablero"]["estados"].size(), 3u);
     }},
    {"cambiarColumnaSinNada",
     makeColumn,
     CALL(co_return co_await r.cambiarColumnaDeTablero(id)),
     {"PATCH", "/api/tablero/columnas/{id}", "", "{}"},
     [](const Json& r) { EXPECT_TRUE(r.contains("tablero")); }},
    {"cambiarColumna",
     makeColumn,
     CALL(co_return co_await r.cambiarColumnaDeTablero(id, QString("Otra"), TaskWorkflow::completed)),
     {"PATCH", "/api/tablero/columnas/{id}", "", R"({"nombre":"Otra","estado":"completed"})"},
     // Passed to the completed state, after its base column.
     [](const Json& r) { EXPECT_EQ(r["tablero"]["estados"][2]["columnas"][1]["nombre"], "Otra"); }},
    {"borrarColumnaSinDestino",
     makeColumn,
     CALL(co_return co_await r.borrarColumnaDeTablero(id, std::nullopt)),
     {"DELETE", "/api/tablero/columnas/{id}", "", nullptr},
     [](const Json& r) { EXPECT_EQ(r["tablero"]["estados"][1]["columnas"][0]["id"], "base:active"); }},
    {"borrarColumnaHaciaUnDestinoConEspacio",
     makeColumn,
     CALL(co_return co_await r.borrarColumnaDeTablero(id, QString("col x"))),
     {"DELETE", "/api/tablero/columnas/{id}", "destino=col%20x", nullptr},
     [](const Json& r) { EXPECT_TRUE(r.contains("tablero")); }},
    {"ordenarColumnas",
     makeColumn,
     CALL(const QStringList ids{id, "otra"};
          co_return co_await r.ordenarColumnasDeTablero("1", TaskWorkflow::active, ids)),
     {"PUT", "/api/chats/1/tablero/orden", "", nullptr},
     [](const Json& r) { EXPECT_EQ(r["estados"].size(), 3u); }},
    {"registrarTrabajo",
     {},
     CALL(JsonList adj{Json{{"mediaUrl", "/uploads/x.png"}, {"name", "x.png"}, {"type", "foto"}, {"size", 10}}};
          co_return co_await r.registrarTrabajo("t1", adj, "Hecho")),
     {"POST", "/api/milestones/t1/trabajo", "",
      R"({"text":"Hecho","adjuntos":[{"mediaUrl":"/uploads/x.png","name":"x.png","type":"foto","size":10}]})"},
     [](const Json& r) {
         EXPECT_EQ(r["text"], "Hecho");
         EXPECT_EQ(r["adjuntos"].size(), 1u);
     }},
    {"editarTrabajo",
     makeEntry,
     CALL(co_return co_await r.editarTrabajo("t1", id, "Editado")),
     {"PATCH", "/api/milestones/t1/trabajo/{id}", "", R"({"text":"Editado"})"},
     [](const Json& r) {
         EXPECT_EQ(r["text"], "Editado");
         // The time of the edit is not known in advance, so only its type is checked.
         EXPECT_TRUE(r["editedAt"].is_number());
     }},
    {"borrarTrabajo",
     makeEntry,
     VOID(r.borrarTrabajo("t1", id)),
     {"DELETE", "/api/milestones/t1/trabajo/{id}", "", nullptr},
     {}},
    {"historialSinCursor",
     makeEntry,
     CALL(co_return page(co_await r.paginaDeHistorial("t1", std::nullopt))),
     {"GET", "/api/milestones/t1/historial", "limite=30", nullptr},
     [](const Json& r) {
         // The entry made by the setup is the only one on t1. One entry is below the limit of 30,
         // so hayMas must be false.
         ASSERT_EQ(r["entradas"].size(), 1u);
         EXPECT_EQ(r["entradas"][0]["text"], "Primero");
         EXPECT_EQ(r["hayMas"], false);
     }},
    {"historialConCursor",
     makeEntry,
     CALL(co_return page(co_await r.paginaDeHistorial("t1", 1000))),
     {"GET", "/api/milestones/t1/historial", "antes=1000&limite=30", nullptr},
     [](const Json& r) { EXPECT_TRUE(r["entradas"].empty()); }},
};

// A separate class so that the shared fixture can carry a TaskCase parameter.
class TasksWire : public RepoWireTest, public ::testing::WithParamInterface<TaskCase> {};

// Runs the row's setup, forgets the requests it made, performs the call and compares the single
// logged request with the row, after putting the id in place.
TEST_P(TasksWire, SendsTheRequestAndReadsTheAnswer) {
    const TaskCase& c = GetParam();
    // Stays empty when there is no setup; such rows do not use it.
    QString id;
    if (c.setup) {
        id = runTask(c.setup(repo));
        // Drops the setup's requests from the log but keeps what it created. Without this the log
        // would hold more than one request and the assertion below would fail.
        server.reset();
    }
    const Json result = runTask(c.call(repo, id));
    // A copy, because the row is const and the path may need the id. It also has to live until the
    // comparisons below have used its c_str().
    std::string path = c.wire.path;
    // The 4 is the length of "{id}". Only the first occurrence is replaced, and a path without the
    // placeholder stays unchanged.
    if (const auto at = path.find("{id}"); at != std::string::npos) path.replace(at, 4, id.toStdString());
    const Json log = requests();
    // Guards log[0], and prints the whole log on failure so that an extra request can be
    // identified.
    ASSERT_EQ(log.size(), 1u) << log.dump();
    // Takes GET and DELETE rows with a null body as well as each row with a body. What remains is
    // a PUT without one, which here is just ordenarColumnas. The method is wrapped in a
    // std::string because comparing two char pointers would compare addresses.
    if (c.wire.body || std::string(c.wire.method) != "PUT") {
        expectRequest(log[0], {c.wire.method, path.c_str(), c.wire.query, c.wire.body});
    } else {
        // The order call's body names the column made by the setup.
        const std::string body = R"({"estado":"active","ids":[")" + id.toStdString() + R"(","otra"]})";
        // For an id "c7" the expected body is {"estado":"active","ids":["c7","otra"]}. The id is
        // inserted unescaped, so it must not contain quotes or backslashes.
        expectRequest(log[0], {c.wire.method, path.c_str(), c.wire.query, body.c_str()});
    }
    if (c.check) c.check(result);
}

INSTANTIATE_TEST_SUITE_P(, TasksWire, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Logs 32 entries, two more than the page size of 30, and follows the cursor to the end. Page one
// holds "31" down to "2", and page two holds "1" and "0".
TEST_F(RepoWireTest, HistoryPagesGoBackInTime) {
    // Each text is its index, so the texts show the order of creation.
    for (int i = 0; i < 32; ++i) runTask(repo.registrarTrabajo("t1", JsonList{}, QString::number(i)));
    const auto first = runTask(repo.paginaDeHistorial("t1", std::nullopt));
    // Must hold before the first and last entries are read.
    ASSERT_EQ(first.entradas.size(), 30u);
    EXPECT_TRUE(first.hayMas);
    EXPECT_EQ(first.entradas[0]["text"], "31");
    // Entries come newest first, so the last one is the oldest on the page and its time is where
    // the next page starts.
    const auto cursor = first.entradas.back()["createdAt"].get<int64_t>();
    const auto second = runTask(repo.paginaDeHistorial("t1", cursor));
    // The entry the cursor came from is not returned again; if it were, "2" would show up here and
    // make three.
    ASSERT_EQ(second.entradas.size(), 2u);
    EXPECT_FALSE(second.hayMas);
    EXPECT_EQ(second.entradas[1]["text"], "0");
}

// A canned reply with the result the repository must build from it, or the format error it must
// raise.
struct ShapeCase {
    const char* name;
    const char* path;
    int status;
    const char* answer;
    // Has the id parameter only because CALL produces it; the test passes an empty one.
    std::function<QCoro::Task<Json>(Repo&, QString)> call;
    // Written as JSON text, so "{}" expects an empty object, while nullptr expects a throw.
    const char* expected;  // nullptr: a format error
};

// The column and work-log calls turn a reply without a usable object into {}, but an "entrada" of
// 3 throws while a null one does not. History drops bad items, so [{"id":"a"},1] keeps one entry,
// and it counts hayMas only when it is a real boolean: the text "true" reads as false. Creating a
// task or marking a subtask is strict and fails on an array or a text.
const ShapeCase kShapes[] = {
    {"moverEmptyBodyIsEmptyMap", "/api/milestones/t1/columna", 204, "{}",
     CALL(co_return co_await r.moverTareaAColumnaDeEstado("t1", "c")), "{}"},
    {"moverArrayIsEmptyMap", "/api/milestones/t1/columna", 200, "[1]",
     CALL(co_return co_await r.moverTareaAColumnaDeEstado("t1", "c")), "{}"},
    {"columnaTextIsEmptyMap", "/api/chats/1/tablero/columnas", 200, R"("ok")",
     CALL(co_return co_await r.crearColumnaDeTablero("1", "n", TaskWorkflow::pending)), "{}"},
    {"trabajoSinEntrada", "/api/milestones/t1/trabajo", 200, "{}",
     CALL(co_return co_await r.registrarTrabajo("t1", {}, "x")), "{}"},
    {"trabajoEntradaNull", "/api/milestones/t1/trabajo", 200, R"({"entrada":null})",
     CALL(co_return co_await r.registrarTrabajo("t1", {}, "x")), "{}"},
    {"trabajoEntradaNumeroFalla", "/api/milestones/t1/trabajo", 200, R"({"entrada":3})",
     CALL(co_return co_await r.registrarTrabajo("t1", {}, "x")), nullptr},
    {"edicionSinEntrada", "/api/milestones/t1/trabajo/e", 200, "[]",
     CALL(co_return co_await r.editarTrabajo("t1", "e", "x")), "{}"},
    {"historialHayMasTexto", "/api/milestones/t1/historial", 200, R"({"entradas":[{"id":"a"},1],"hayMas":"true"})",
     CALL(co_return page(co_await r.paginaDeHistorial("t1", std::nullopt))),
     R"({"entradas":[{"id":"a"}],"hayMas":false})"},
    {"historialDeUnaLista", "/api/milestones/t1/historial", 200, "[]",
     CALL(co_return page(co_await r.paginaDeHistorial("t1", std::nullopt))), R"({"entradas":[],"hayMas":false})"},
    {"historialHayMas", "/api/milestones/t1/historial", 200, R"({"entradas":3,"hayMas":true})",
     CALL(co_return page(co_await r.paginaDeHistorial("t1", std::nullopt))), R"({"entradas":[],"hayMas":true})"},
    {"createMilestoneOfAnArrayFails", "/api/chats/1/milestones", 200, "[]",
     CALL(co_return co_await r.createMilestone(tarea("1", "x"))), nullptr},
    {"checklistOfATextFails", "/api/checklist/i", 200, R"("ok")", CALL(co_return co_await r.marcarSubtarea("i", true)),
     nullptr},
};

// Separate from TasksWire because a fixture carries one parameter type.
class TasksShapes : public RepoWireTest, public ::testing::WithParamInterface<ShapeCase> {};

TEST_P(TasksShapes, ReadsTheAnswerOrFailsWithAFormatError) {
    const ShapeCase& c = GetParam();
    // Must precede the call, since it decides what that call receives.
    answerNext(c.path, c.status, parseJson(c.answer));
    // Returns early because there is no expected text to parse. Only ErrorDeFormato satisfies this
    // branch.
    if (!c.expected) {
        EXPECT_THROW(runTask(c.call(repo, {})), ErrorDeFormato);
        return;
    }
    // Both sides are dumped, so spacing in the table does not matter.
    EXPECT_EQ(runTask(c.call(repo, {})).dump(), parseJson(c.expected).dump());
}

INSTANTIATE_TEST_SUITE_P(, TasksShapes, ::testing::ValuesIn(kShapes),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RepoWireTest, TaskFailuresAreApiExceptions) {
    try {
        // Reaching FAIL means that nothing was thrown.
        runTask(repo.cambiarCamposDeTarea("no-existe", Json{{"title", "x"}}));
        FAIL();
    } catch (const ApiException& e) {
        EXPECT_EQ(e.statusCode, 404);
        EXPECT_EQ(e.message, QStringLiteral("Esa tarea no existe."));
    }
    // Also through the map-making path.
    answerNext("/api/chats/1/tablero/columnas", 500, Json{{"error", "Se cayó."}});
    // This operation accepts odd bodies and returns {} for them, as the shape table shows, but an
    // error status must still throw and not be read as an empty result.
    try {
        runTask(repo.crearColumnaDeTablero("1", "n", TaskWorkflow::pending));
        FAIL();
    } catch (const ApiException& e) {
        EXPECT_EQ(e.statusCode, 500);
    }
    // The server refuses a second column of the same name.
    runTask(repo.crearColumnaDeTablero("1", "Revisión", TaskWorkflow::active));
    // The canned 500 was used up by the earlier call, so the creation just above reaches the real
    // server and succeeds. This second attempt uses a different state, which shows that a name
    // must be unique across the states of the chat's board and not just within one.
    try {
        runTask(repo.crearColumnaDeTablero("1", "Revisión", TaskWorkflow::pending));
        FAIL();
    } catch (const ApiException& e) {
        EXPECT_EQ(e.statusCode, 409);
        EXPECT_EQ(e.message, QStringLiteral("Ya hay una columna con ese nombre"));
    }
}

}  // namespace
}  // namespace tolvan::test
