// MobileWorkspaceRepository and MiTableroRepository against the dev server.

#include "core/net/api_exception.h"
#include "core/net/request_error.h"
#include "features/workspace/data/mi_tablero_repository.h"
#include "features/workspace/data/mobile_workspace_repository.h"
#include "features/workspace/domain/models/lectura_estricta.h"
#include "repo_wire.h"

namespace tolvan::test {
namespace {

using Repo = WorkspaceRepository;

// Runs two tables of cases through the mobile and personal board repositories against a local dev
// server. SectionsWire runs an optional setup that creates something and yields its id, clears the
// request log, makes the call and compares the one logged request with the expected one.
// SectionsAnswers plants a single canned answer and checks whether the call returns a value or
// which kind of error it throws. CALL builds both tables' coroutines: it captures nothing and
// takes the id by value, so id, m and b live in the coroutine frame across each co_await.
#define CALL(...)                                  \
    [](Repo& r, QString id) -> QCoro::Task<Json> { \
        (void)id;                                  \
        auto m = r.mobile();                       \
        auto b = r.miTablero();                    \
        (void)m;                                   \
        (void)b;                                   \
        __VA_ARGS__;                               \
    }
// For calls with no result to look at: awaits the call and returns JSON null, since the tables
// need a Task<Json>. The variadic parameter lets arguments containing commas through whole.
#define VOID(...) CALL(co_await __VA_ARGS__; co_return Json())

Json titles(const std::vector<MobileTask>& tasks) {
    Json out = Json::array();
    for (const auto& t : tasks) out.push_back(t.title.toStdString());
    return out;
}
Json column(const ColumnaPropia& c) {
    return Json{{"id", c.id.toStdString()}, {"nombre", c.nombre.toStdString()}, {"color", c.color.toStdString()}};
}
// Keeps just the flag and the team ids, in the order received, so an expected value fits on one
// line.
Json teams(const EquiposEstado& e) {
    Json ids = Json::array();
    for (const auto& t : e.equipos) ids.push_back(t.id.toStdString());
    return Json{{"habilitado", e.habilitado}, {"equipos", ids}};
}
// No board becomes JSON null, which keeps it apart from a board with an empty column list.
// Placements are reduced to their number.
Json board(const std::optional<MiTablero>& t) {
    if (!t) return Json();
    Json names = Json::array();
    for (const auto& c : t->columnas) names.push_back(c.nombre.toStdString());
    return Json{{"columnas", names}, {"ubicaciones", t->ubicaciones.size()}};
}
// Sets the title alone. pedirTareaMinimo relies on the remaining fields being left off the wire:
// even with notes of three spaces, its body is just {"title":"Rotar"}.
PedidoAEquipo pedido(const char* title) {
    PedidoAEquipo p;
    p.title = QString::fromUtf8(title);
    return p;
}

// Creates a question ticket in chat 1 for the answer cases and returns the id the server gave it.
// get<std::string>() throws if that id is not a JSON string, so a bad setup fails before the call
// under test.
QCoro::Task<QString> makeQuestion(Repo& r) {
    NuevaTareaEnGrupo t;
    t.chatId = "1";
    t.title = "¿Qué servidor?";
    t.ticket = {TipoDeTicket::pregunta, false};
    co_return QString::fromStdString((co_await r.createMilestone(t))["id"].get<std::string>());
}
// The new option's id is not taken from createAvailability but from the end of the list read
// afterwards, so this depends on the server putting new options last. It also logs two requests,
// which the test must clear.
QCoro::Task<QString> makeOption(Repo& r) {
    auto m = r.mobile();
    co_await m.createAvailability("En foco", "#123456");
    const auto options = co_await m.options();
    co_return options.back().id;
}
QCoro::Task<QString> makeColumn(Repo& r) {
    auto b = r.miTablero();
    co_return (co_await b.crear("Hoy", "#FF0000")).id;
}
// Starts the visit that salirDeVisita then ends. The returned id is empty because that case has no
// placeholder in its path.
QCoro::Task<QString> visit(Repo& r) {
    auto m = r.mobile();
    co_await m.visitar("eq-infra");
    co_return QString();
}

// One request case. An empty setup means the call needs nothing created first, and an empty check
// means that only the request is compared.
struct SectionCase {
    const char* name;
    std::function<QCoro::Task<QString>(Repo&)> setup;  // its id replaces "{id}" in path and body
    std::function<QCoro::Task<Json>(Repo&, QString id)> call;
    Wire wire;
    std::function<void(const Json& result)> check;
};

// The path is compared as sent, so "mia x" is expected as mia%20x in the query. A null body
// expects no body at all, which differs from the "{}" of editarNada, where an edit without changes
// still sends an empty object. The two ubicar cases make a similar distinction: no column is sent
// as an explicit null, not left out.
const SectionCase kCases[] = {
    {"people",
     {},
     CALL(const auto p = co_await m.people(); Json out = Json::array();
          for (const auto& x
               : p) out.push_back(Json{{"id", x.userId.toStdString()}, {"self", x.isSelf}});
          co_return out),
     {"GET", "/api/availability", "", nullptr},
     [](const Json& r) {
         // The server lists nine people with the signed-in user first, the only row whose self
         // flag is checked. The last test also counts on that position.
         ASSERT_EQ(r.size(), 9u);
         EXPECT_EQ(r[0], (Json{{"id", "u-demo"}, {"self", true}}));
     }},
    {"options",
     {},
     CALL(co_return Json((co_await m.options()).size())),
     {"GET", "/api/me/availability-options", "", nullptr},
     [](const Json& r) { EXPECT_EQ(r, 4); }},
    {"myTasks",
     {},
     CALL(co_return titles(co_await m.tasks())),
     {"GET", "/api/me/tasks", "", nullptr},
     [](const Json& r) { EXPECT_EQ(r, Json::array({"Testeo de flujo OTP con bypass"})); }},
    {"someonesTasks",
     {},
     CALL(co_return titles(co_await m.tasks(QString("u-contacto-c")))),
     {"GET", "/api/users/u-contacto-c/tasks", "", nullptr},
     [](const Json& r) { EXPECT_EQ(r, Json::array({"Deploy de Backend a Staging"})); }},
    {"equipos",
     {},
     CALL(co_return teams(co_await m.equipos())),
     {"GET", "/api/equipos", "", nullptr},
     [](const Json& r) {
         // The inner braces hold plain strings rather than pairs, so they build a JSON array and
         // not an object; the team order is therefore compared too.
         EXPECT_EQ(r, (Json{{"habilitado", true}, {"equipos", {"eq-producto", "eq-infra"}}}));
     }},
    {"tareasDeEquipo",
     {},
     CALL(co_return titles(co_await m.tareasDeEquipo("eq-producto"))),
     {"GET", "/api/equipos/eq-producto/tareas", "", nullptr},
     [](const Json& r) { EXPECT_EQ(r.size(), 3u); }},
    {"pedidas",
     {},
     CALL(co_return titles(co_await m.pedidas("eq-producto"))),
     {"GET", "/api/equipos/eq-producto/tareas", "vista=pedidas", nullptr},
     [](const Json& r) { EXPECT_TRUE(r.empty()); }},
    {"pedirTareaMinimo",
     {},
     CALL(PedidoAEquipo p = pedido("Rotar"); p.notes = QString("   "); co_return co_await m.pedirTarea("eq-infra", p)),
     {"POST", "/api/equipos/eq-infra/tareas", "", R"({"title":"Rotar"})"},
     [](const Json& r) { EXPECT_EQ(r["title"], "Rotar"); }},
    {"pedirTareaCompleto",
     {},
     CALL(PedidoAEquipo p = pedido("Rotar"); p.dueDate = "Mañana"; p.notes = QString("  urgente ");
          p.assigneeId = QString("u-contacto-e"); p.origenChatId = QString("1"); p.origenMessageId = QString("2");
          p.copyPhoto = false; co_return co_await m.pedirTarea("eq-infra", p)),
     {"POST", "/api/equipos/eq-infra/tareas", "",
      R"({"title":"Rotar","dueDate":"Mañana","notes":"urgente","assigneeId":"u-contacto-e","origenChatId":"1","origenMessageId":"2","copyPhoto":false})"},
     [](const Json& r) { EXPECT_EQ(r["assignees"], Json::array({"Contacto E."})); }},
    {"visitar",
     {},
     CALL(co_return Json((co_await m.visitar("eq-infra")).toStdString())),
     {"POST", "/api/equipos/eq-infra/visita", "", nullptr},
     [](const Json& r) { EXPECT_EQ(r, "infra"); }},
    {"salirDeVisita",
     visit,
     VOID(m.salirDeVisita("eq-infra")),
     {"DELETE", "/api/equipos/eq-infra/visita", "", nullptr},
     {}},
    {"setSubtaskDone",
     {},
     VOID(m.setSubtaskDone("t1-s3", true)),
     {"PATCH", "/api/checklist/t1-s3", "", R"({"isDone":true})"},
     {}},
    {"moveTask",
     {},
     VOID(m.moveTask("t2", TaskWorkflow::completed)),
     {"PATCH", "/api/milestones/t2", "", R"({"workflowState":"completed"})"},
     {}},
    {"createAvailability",
     {},
     VOID(m.createAvailability("En foco", "#123456")),
     {"POST", "/api/me/availability-options", "", R"({"name":"En foco","color":"#123456"})"},
     {}},
    {"updateAvailability",
     makeOption,
     VOID(m.updateAvailability(id, "Foco", "#654321")),
     {"PATCH", "/api/me/availability-options/{id}", "", R"({"name":"Foco","color":"#654321"})"},
     {}},
    {"deleteAvailability",
     makeOption,
     VOID(m.deleteAvailability(id)),
     {"DELETE", "/api/me/availability-options/{id}", "", nullptr},
     {}},
    {"selectAvailability",
     {},
     VOID(m.selectAvailability("busy")),
     {"PATCH", "/api/me/availability", "", R"({"optionId":"busy"})"},
     {}},
    {"answerOnly",
     makeQuestion,
     VOID(respuestas_de_pregunta::answerQuestion(m, id, "No", false)),
     {"POST", "/api/milestones/{id}/answer", "", R"({"text":"No"})"},
     {}},
    {"answerCreatingTask",
     makeQuestion,
     VOID(respuestas_de_pregunta::answerQuestion(m, id, "Sí", true)),
     {"POST", "/api/milestones/{id}/answer", "", R"({"text":"Sí","createTask":true})"},
     {}},
    {"cargarSinTablero",
     {},
     CALL(co_return board(co_await b.cargar())),
     {"GET", "/api/me/tablero", "", nullptr},
     [](const Json& r) { EXPECT_TRUE(r.is_null()); }},
    {"cargar",
     makeColumn,
     CALL(co_return board(co_await b.cargar())),
     {"GET", "/api/me/tablero", "", nullptr},
     [](const Json& r) { EXPECT_EQ(r["columnas"], Json::array({"Hoy"})); }},
    {"crear",
     {},
     CALL(co_return column(co_await b.crear("Hoy", "#FF0000"))),
     {"POST", "/api/me/tablero/columnas", "", R"({"nombre":"Hoy","color":"#FF0000"})"},
     [](const Json& r) {
         EXPECT_EQ(r["nombre"], "Hoy");
         EXPECT_EQ(r["color"], "#FF0000");
         // The server makes up the id, so no fixed value can be expected, only that it is not the
         // text "null".
         EXPECT_NE(r["id"], "null");
     }},
    {"crearEnEstado",
     {},
     CALL(co_return column(co_await b.crearEnEstado("Revisar", TaskWorkflow::active))),
     {"POST", "/api/me/tablero/columnas", "", R"({"nombre":"Revisar","estado":"active"})"},
     [](const Json& r) { EXPECT_EQ(r["nombre"], "Revisar"); }},
    {"editarNombre",
     makeColumn,
     VOID(b.editar(id, QString("Mañana"))),
     {"PATCH", "/api/me/tablero/columnas/{id}", "", R"({"nombre":"Mañana"})"},
     {}},
    {"editarNada", makeColumn, VOID(b.editar(id)), {"PATCH", "/api/me/tablero/columnas/{id}", "", "{}"}, {}},
    {"pasarAEstado",
     makeColumn,
     VOID(b.pasarAEstado(id, TaskWorkflow::completed)),
     {"PATCH", "/api/me/tablero/columnas/{id}", "", R"({"estado":"completed"})"},
     {}},
    {"borrar", makeColumn, VOID(b.borrar(id)), {"DELETE", "/api/me/tablero/columnas/{id}", "", nullptr}, {}},
    {"borrarHaciaDestino",
     makeColumn,
     VOID(b.borrarHacia(id, QString("mia x"))),
     {"DELETE", "/api/me/tablero/columnas/{id}", "destino=mia%20x", nullptr},
     {}},
    {"borrarHaciaNada",
     makeColumn,
     VOID(b.borrarHacia(id, std::nullopt)),
     {"DELETE", "/api/me/tablero/columnas/{id}", "", nullptr},
     {}},
    {"ordenar",
     makeColumn,
     CALL(const QStringList ids{id}; co_await b.ordenar(ids); co_return Json()),
     {"PUT", "/api/me/tablero/columnas/orden", "", R"({"ids":["{id}"]})"},
     {}},
    {"ordenarEstado",
     makeColumn,
     CALL(const QStringList ids{id}; co_await b.ordenarEstado(TaskWorkflow::active, ids); co_return Json()),
     {"PUT", "/api/me/tablero/columnas/orden", "", R"({"estado":"active","ids":["{id}"]})"},
     {}},
    {"ubicarEnNada",
     makeColumn,
     VOID(b.ubicar("t2", std::nullopt)),
     {"PUT", "/api/me/tablero/ubicaciones/t2", "", R"({"columnaId":null})"},
     {}},
    {"ubicar",
     makeColumn,
     VOID(b.ubicar("t2", id)),
     {"PUT", "/api/me/tablero/ubicaciones/t2", "", R"({"columnaId":"{id}"})"},
     {}},
    {"moverA",
     makeColumn,
     CALL(co_return co_await b.moverA("t2", id)),
     {"PUT", "/api/me/tablero/ubicaciones/t2", "", R"({"columnaId":"{id}"})"},
     [](const Json& r) { EXPECT_EQ(r["columna"]["nombre"], "Hoy"); }},
};

// Puts the id in place of each "{id}", four characters long: with id c9, "/columnas/{id}" becomes
// "/columnas/c9". Text without the placeholder comes back unchanged. The search restarts from the
// beginning after each replacement, so an id must not itself contain "{id}". It is inserted as it
// is, without percent-encoding, so it must also be one that needs none in a path.
std::string withId(std::string text, const QString& id) {
    for (auto at = text.find("{id}"); at != std::string::npos; at = text.find("{id}"))
        text.replace(at, 4, id.toStdString());
    return text;
}

// Joins the server fixture with the case parameter. Each case is a test of its own, with its own
// fixture and server, so what one creates does not reach the next.
class SectionsWire : public RepoWireTest, public ::testing::WithParamInterface<SectionCase> {};

TEST_P(SectionsWire, SendsTheRequestAndReadsTheAnswer) {
    const SectionCase& c = GetParam();
    QString id;
    // An empty std::function tests as false, and calling one would throw, hence the guard here and
    // before check.
    if (c.setup) {
        id = runTask(c.setup(repo));
        // Drops the setup's requests from the log, or the check for exactly one request would
        // count them. What the setup created survives: the cargar case still finds the column
        // "Hoy" afterwards.
        server.reset();
    }
    const Json result = runTask(c.call(repo, id));
    // Wire holds bare pointers, so the filled-in texts are kept in named strings that outlive the
    // comparison.
    const std::string path = withId(c.wire.path, id);
    const std::string body = c.wire.body ? withId(c.wire.body, id) : std::string();
    // A missing body is passed on as nullptr, not as an empty string, because expectRequest uses
    // null to require a body size of 0. Otherwise both bodies are compared as dumped JSON, so
    // spacing in the table does not matter.
    expectOneRequest({c.wire.method, path.c_str(), c.wire.query, c.wire.body ? body.c_str() : nullptr});
    if (c.check) c.check(result);
}

// The case name becomes the last part of the test name, so it must be unique in the table and
// contain only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(, SectionsWire, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// What comes back for other answers: a result, a format error, or which error.
struct AnswerCase {
    const char* name;
    // The path whose next request gets the canned answer. It must be the one the call really uses;
    // otherwise the call would get the server's ordinary answer.
    const char* path;
    // Sent as the answer's status and, in the "api" and "request" cases, also expected in the
    // thrown error.
    int status;
    // Parsed before it is planted, so it must be valid JSON even where the status is 204.
    const char* answer;
    std::function<QCoro::Task<Json>(Repo&, QString)> call;
    // The three words cannot be mistaken for results: a JSON string would carry its own quotes, as
    // "42" does in visitarNumericChatId.
    const char* expected;  // JSON text of the result, or "format", "api", "request"
};

// Shows where the methods differ. An "api" case expects the failure turned into ApiException, a
// "request" case expects RequestError to come through as it is. A 404 is an answer for two reads:
// equipos gives a disabled state and cargar gives no board, while a 500 is still an error for
// both. Lists differ as well: one bad task is skipped, but one entry that is not an object makes
// the whole people list fail.
const AnswerCase kAnswers[] = {
    {"equipos404IsDisabled", "/api/equipos", 404, R"({"error":"no"})", CALL(co_return teams(co_await m.equipos())),
     R"({"habilitado":false,"equipos":[]})"},
    {"equipos500Unconverted", "/api/equipos", 500, R"({"error":"no"})", CALL(co_return teams(co_await m.equipos())),
     "request"},
    {"equiposOfAListIsDisabled", "/api/equipos", 200, "[]", CALL(co_return teams(co_await m.equipos())),
     R"({"habilitado":false,"equipos":[]})"},
    {"cargar404IsNothing", "/api/me/tablero", 404, R"({"error":"no"})", CALL(co_return board(co_await b.cargar())),
     "null"},
    {"cargar500IsApiException", "/api/me/tablero", 500, R"({"error":"no"})", CALL(co_return board(co_await b.cargar())),
     "api"},
    {"cargarOfAListFails", "/api/me/tablero", 200, "[]", CALL(co_return board(co_await b.cargar())), "format"},
    {"people500Unconverted", "/api/availability", 500, R"({"error":"no"})",
     CALL(co_return Json((co_await m.people()).size())), "request"},
    {"peopleWithANonObjectFail", "/api/availability", 200,
     R"([{"userId":"a","name":"A","availability":{"id":"busy","name":"Ocupado","color":"#E53935"}},3])",
     CALL(co_return Json((co_await m.people()).size())), "format"},
    {"optionsOfAnObjectFail", "/api/me/availability-options", 200, "{}",
     CALL(co_return Json((co_await m.options()).size())), "format"},
    // A task that does not read is left out; the others stay.
    {"aTaskWithoutTitleIsSkipped", "/api/me/tasks", 200,
     R"([{"id":"x","chatId":"1"},{"id":"y","chatId":"1","title":"Buena"},{"id":"z","chatId":"1","title":7}])",
     CALL(co_return titles(co_await m.tasks())), R"(["Buena"])"},
    {"aTeamTaskOfTheWrongKindIsSkipped", "/api/equipos/e/tareas", 200,
     R"([{"id":"y","chatId":"1","title":"Buena"},{"id":"z","chatId":"1","title":"Mala","notes":5}])",
     CALL(co_return titles(co_await m.tareasDeEquipo("e"))), R"(["Buena"])"},
    {"teamTasks404Unconverted", "/api/equipos/e/tareas", 404, R"({"error":"no"})",
     CALL(co_return titles(co_await m.tareasDeEquipo("e"))), "request"},
    {"createAvailability500Unconverted", "/api/me/availability-options", 500, R"({"error":"no"})",
     CALL(co_await m.createAvailability("a", "#000000"); co_return Json()), "request"},
    {"selectAvailability403Unconverted", "/api/me/availability", 403, R"({"error":"no"})",
     CALL(co_await m.selectAvailability("a"); co_return Json()), "request"},
    {"pedirTarea500IsApiException", "/api/equipos/e/tareas", 500, R"({"error":"no"})",
     CALL(co_return co_await m.pedirTarea("e", pedido("x"))), "api"},
    {"visitar403IsApiException", "/api/equipos/e/visita", 403, R"({"error":"Este equipo no recibe visitas."})",
     CALL(co_return Json((co_await m.visitar("e")).toStdString())), "api"},
    {"visitarNumericChatId", "/api/equipos/e/visita", 200, R"({"chatId":42})",
     CALL(co_return Json((co_await m.visitar("e")).toStdString())), R"("42")"},
    {"visitarOfAListFails", "/api/equipos/e/visita", 200, "[]",
     CALL(co_return Json((co_await m.visitar("e")).toStdString())), "format"},
    {"visitarWithoutChatFails", "/api/equipos/e/visita", 200, "{}",
     CALL(co_return Json((co_await m.visitar("e")).toStdString())), "format"},
    {"answerQuestion404IsApiException", "/api/milestones/t/answer", 404, R"({"error":"no"})",
     CALL(co_await respuestas_de_pregunta::answerQuestion(m, "t", "x", false); co_return Json()), "api"},
    {"moveTask404IsApiException", "/api/milestones/t", 404, R"({"error":"no"})",
     CALL(co_await m.moveTask("t", TaskWorkflow::active); co_return Json()), "api"},
    {"crearOfAListFails", "/api/me/tablero/columnas", 200, "[]",
     CALL(co_return column(co_await b.crear("a", "#000000"))), "format"},
    {"moverAEmptyBodyIsEmptyMap", "/api/me/tablero/ubicaciones/t", 204, "{}",
     CALL(co_return co_await b.moverA("t", "c")), "{}"},
    {"ubicar500IsApiException", "/api/me/tablero/ubicaciones/t", 500, R"({"error":"no"})",
     CALL(co_await b.ubicar("t", std::nullopt); co_return Json()), "api"},
};

class SectionsAnswers : public RepoWireTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(SectionsAnswers, MapsTheAnswer) {
    const AnswerCase& c = GetParam();
    // The answer is planted for one request only, so each branch below makes the call exactly
    // once.
    answerNext(c.path, c.status, parseJson(c.answer));
    // Copied into a std::string so that == compares the text; on the raw pointer it would compare
    // addresses.
    const std::string expected = c.expected;
    if (expected == "format") {
        // The empty braces pass an empty id: there is no setup here, and the cases write their ids
        // out in the call.
        EXPECT_THROW(runTask(c.call(repo, {})), ErrorDeFormato);
    } else if (expected == "api") {
        // A plain EXPECT_THROW would not give access to the exception, whose status has to match
        // the one the server sent. An exception of another type leaves the test body and is
        // reported by the framework as a failure.
        try {
            runTask(c.call(repo, {}));
            FAIL() << "no error";
        } catch (const ApiException& e) {
            EXPECT_EQ(e.statusCode, c.status);
        }
    } else if (expected == "request") {
        try {
            runTask(c.call(repo, {}));
            // Reached when the call returns normally. FAIL records the failure and returns from
            // the test, so the handlers below do not see it.
            FAIL() << "no error";
        } catch (const ApiException&) {
            // Comes before the RequestError handler, so a converted error fails the case even if
            // the two types were related and the status was right.
            FAIL() << "converted";
        } catch (const RequestError& e) {
            EXPECT_EQ(e.statusCode, c.status);
        }
    } else {
        // Both sides are compared as compact dumps. For visitarNumericChatId the chat id 42
        // becomes the text 42, which dumps with quotes and equals the parsed "42"; a result left
        // as a number would dump without them and fail.
        EXPECT_EQ(runTask(c.call(repo, {})).dump(), parseJson(c.expected).dump());
    }
}

INSTANTIATE_TEST_SUITE_P(, SectionsAnswers, ::testing::ValuesIn(kAnswers),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RepoWireTest, SiblingRepositoriesShareTheClient) {
    // Addresses are compared, not contents: a repository made by mobile() must use the very same
    // client object, and with it the same session, rather than a copy.
    EXPECT_EQ(&repo.mobile().client(), &client);
    EXPECT_EQ(&repo.client(), &client);
    // The availability chosen through one is what the people list shows.
    auto mobile = repo.mobile();
    runTask(mobile.selectAvailability("busy"));
    // Asks through a newly made repository, so the choice has to come back from the server and not
    // from something the first one remembered.
    const auto people = runTask(repo.mobile().people());
    // Index 0 is the signed-in user, whose availability was just changed.
    EXPECT_EQ(people[0].availability.id, QStringLiteral("busy"));
}

}  // namespace
}  // namespace tolvan::test
