// HttpAgentesRepository against the dev server: what each call sends, how its answer is
// read, how failures come back, and ids that must not change the path.

#include "core/net/api_exception.h"
#include "features/workspace/data/agentes_repository.h"
#include "features/workspace/domain/models/lectura_estricta.h"
#include "repo_wire.h"

#include <stdexcept>

namespace tolvan::test {
namespace {

using Agentes = HttpAgentesRepository;

// Builds a table entry's coroutine from its body. It is variadic because commas in the body would
// otherwise split it into several macro arguments. The lambda captures nothing, so the suspended
// coroutine depends on its parameters alone: id is held by value, while the repository is a
// reference and must outlive the task.
#define AGENTE(...)                                   \
    [](Agentes& a, QString id) -> QCoro::Task<Json> { \
        (void)id;                                     \
        __VA_ARGS__;                                  \
    }
// For calls that return nothing: awaiting the call is the whole test, and the null Json only
// satisfies the common signature.
#define NADA(...) AGENTE(co_await __VA_ARGS__; co_return Json())

Json textosDe(const QStringList& list) {
    // Starts as an array so that an empty list compares equal to [] and not to null.
    Json out = Json::array();
    for (const QString& t : list) out.push_back(t.toStdString());
    return out;
}

// Flattens a grant into JSON so that checks can compare its fields by key, whichever call it came
// from.
Json acceso(const AccesoDelegado& x) {
    return Json{{"id", x.id.toStdString()},         {"etiqueta", x.etiqueta.toStdString()},
                {"alcance", textosDe(x.alcance)},   {"estado", x.estado.toStdString()},
                {"origen", x.origen.toStdString()}, {"chatsTodos", x.chatsTodos},
                {"chatsDirectos", x.chatsDirectos}};
}

// Setup steps that create a grant on the server and return its id, which later fills the "{id}"
// marks. The grant made here is still waiting for its code to be exchanged.
QCoro::Task<QString> conCodigo(Agentes& a) { co_return (co_await a.crear("Claude de escritorio", false)).acceso.id; }
QCoro::Task<QString> conLink(Agentes& a) { co_return (co_await a.crearConLink("Asistente web", true)).acceso.id; }
// Returns the code instead of the id, because the exchange call takes the code; "{id}" in that
// row's body therefore becomes the code.
QCoro::Task<QString> codigoPendiente(Agentes& a) { co_return (co_await a.crear("Por canjear", false)).codigo; }

// One call to the repository, seen from both ends: the request it must send and the result it must
// build from the answer. An empty setup means the call needs no existing grant, and an empty check
// means that only the request matters.
struct AgenteCase {
    const char* name;
    std::function<QCoro::Task<QString>(Agentes&)> setup;  // its id replaces "{id}" in path and body
    std::function<QCoro::Task<Json>(Agentes&, QString id)> call;
    Wire wire;
    std::function<void(const Json& result, const QString& id)> check;
};

// The rows also fix what is left out of a request. A read-only grant by code sends no "alcance" at
// all, whereas a link sends "tablero" and adds "escritura" when writing is allowed. Changing chats
// sends just the flags that were given, down to an empty object when there are none. Codes typed
// with spaces or a line break around them are sent trimmed, so " QWER-7788 " goes out as
// "QWER-7788".
const AgenteCase kAgentes[] = {
    {"listar",
     conCodigo,
     AGENTE(Json out = Json::array(); const auto lista = co_await a.listar(); for (const auto& x
                                                                                   : lista) out.push_back(acceso(x));
            co_return out),
     {"GET", "/api/me/agentes", "", nullptr},
     [](const Json& r, const QString& id) {
         ASSERT_EQ(r.size(), 1u);
         EXPECT_EQ(r[0]["id"], id.toStdString());
         // A grant by code stays pending until the code is exchanged, and this setup never
         // exchanges it.
         EXPECT_EQ(r[0]["estado"], "pendiente");
     }},
    {"crearSoloLectura",
     {},
     AGENTE(const auto c = co_await a.crear("Claude", false);
            co_return Json({{"acceso", acceso(c.acceso)}, {"codigo", !c.codigo.isEmpty()}, {"vence", c.venceEn > 0}})),
     {"POST", "/api/me/agentes", "", R"({"etiqueta":"Claude"})"},
     [](const Json& r, const QString&) {
         EXPECT_EQ(r["acceso"]["etiqueta"], "Claude");
         // The request named no scope, and the answer still reads as an empty list.
         EXPECT_EQ(r["acceso"]["alcance"], Json::array());
         EXPECT_TRUE(r["codigo"].get<bool>());
         EXPECT_TRUE(r["vence"].get<bool>());
     }},
    {"crearConEscritura",
     {},
     AGENTE(co_return acceso((co_await a.crear("Claude", true)).acceso)),
     {"POST", "/api/me/agentes", "", R"({"etiqueta":"Claude","alcance":["escritura"]})"},
     [](const Json& r, const QString&) { EXPECT_EQ(r["alcance"], Json::array({"escritura"})); }},
    {"crearConLinkSoloLectura",
     {},
     AGENTE(const auto l = co_await a.crearConLink("Web", false);
            co_return Json({{"acceso", acceso(l.acceso)}, {"link", l.link.toStdString()}})),
     {"POST", "/api/me/agentes", "", R"({"etiqueta":"Web","alcance":["tablero"],"modo":"link"})"},
     [](const Json& r, const QString&) {
         EXPECT_EQ(r["acceso"]["origen"], "link");
         // The host depends on the server, so only the part of the link that names the route is
         // compared.
         EXPECT_NE(r["link"].get<std::string>().find("/mcp/"), std::string::npos);
     }},
    {"crearConLinkConEscritura",
     {},
     AGENTE(co_return acceso((co_await a.crearConLink("Web", true)).acceso)),
     {"POST", "/api/me/agentes", "", R"({"etiqueta":"Web","alcance":["tablero","escritura"],"modo":"link"})"},
     [](const Json& r, const QString&) {
         EXPECT_EQ(r["alcance"], Json::array({"tablero", "escritura"}));
     }},
    {"rotarLink",
     conLink,
     AGENTE(const auto l = co_await a.rotarLink(id);
            co_return Json({{"id", l.acceso.id.toStdString()}, {"link", l.link.toStdString()}})),
     {"POST", "/api/me/agentes/{id}/link", "", nullptr},
     [](const Json& r, const QString& id) {
         EXPECT_EQ(r["id"], id.toStdString());
         EXPECT_FALSE(r["link"].get<std::string>().empty());
     }},
    {"revocar",
     conCodigo,
     AGENTE(co_return acceso(co_await a.revocar(id))),
     {"DELETE", "/api/me/agentes/{id}", "", nullptr},
     [](const Json& r, const QString&) { EXPECT_EQ(r["estado"], "revocado"); }},
    {"cambiarPermiso",
     conCodigo,
     AGENTE(co_return acceso(co_await a.cambiarPermiso(id, true))),
     {"PATCH", "/api/me/agentes/{id}", "", R"({"escritura":true})"},
     [](const Json& r, const QString&) { EXPECT_EQ(r["alcance"], Json::array({"escritura"})); }},
    {"cambiarChatsSoloTodos",
     conCodigo,
     AGENTE(co_return acceso(co_await a.cambiarChats(id, true))),
     {"PATCH", "/api/me/agentes/{id}", "", R"({"chatsTodos":true})"},
     [](const Json& r, const QString&) {
         EXPECT_TRUE(r["chatsTodos"].get<bool>());
         // Only chatsTodos was sent, so the other flag must keep its initial false.
         EXPECT_FALSE(r["chatsDirectos"].get<bool>());
     }},
    {"cambiarChatsSoloDirectos",
     conCodigo,
     AGENTE(co_return acceso(co_await a.cambiarChats(id, std::nullopt, true))),
     {"PATCH", "/api/me/agentes/{id}", "", R"({"chatsDirectos":true})"},
     [](const Json& r, const QString&) { EXPECT_TRUE(r["chatsDirectos"].get<bool>()); }},
    {"cambiarChatsNada",
     conCodigo,
     AGENTE(co_return acceso(co_await a.cambiarChats(id))),
     {"PATCH", "/api/me/agentes/{id}", "", "{}"},
     [](const Json& r, const QString& id) { EXPECT_EQ(r["id"], id.toStdString()); }},
    {"chatsDelAgente",
     conCodigo,
     AGENTE(Json out = Json::array(); const auto chats = co_await a.chatsDelAgente(id);
            for (const auto& c
                 : chats) out.push_back(c.id.toStdString());
            co_return out),
     {"GET", "/api/me/agentes/{id}/chats", "", nullptr},
     [](const Json& r, const QString&) { EXPECT_FALSE(r.empty()); }},
    {"guardarChatsDelAgente",
     conCodigo,
     AGENTE(QStringList ids; ids << "self-u-demo"
                                 << "1";
            co_await a.guardarChatsDelAgente(id, ids); co_return Json()),
     {"PUT", "/api/me/agentes/{id}/chats", "", R"({"chatIds":["self-u-demo","1"]})"},
     {}},
    {"canjear",
     codigoPendiente,
     AGENTE(co_return Json((co_await a.canjear(id)).toStdString())),
     {"POST", "/api/agente-delegado/canjear", "", R"({"codigo":"{id}"})"},
     [](const Json& r, const QString&) { EXPECT_EQ(r.get<std::string>().rfind("llave-", 0), 0u); }},
    {"verSolicitud",
     {},
     AGENTE(const auto s = co_await a.verSolicitud(" QWER-7788 "); co_return Json(
                {{"nombre", s.nombre.toStdString()}, {"host", s.host.toStdString()}, {"escritura", s.pideEscritura}})),
     {"POST", "/api/me/agentes/solicitud", "", R"({"codigo":"QWER-7788"})"},
     [](const Json& r, const QString&) {
         EXPECT_EQ(r, (Json{{"nombre", "Asistente de prueba"}, {"host", "asistente.test"}, {"escritura", true}}));
     }},
    {"aprobarConexion",
     {},
     AGENTE(co_return acceso(co_await a.aprobarConexion("QWER-7788\n", false))),
     {"POST", "/api/me/agentes/aprobar", "", R"({"codigo":"QWER-7788","escritura":false})"},
     [](const Json& r, const QString&) {
         EXPECT_EQ(r["origen"], "oauth");
         // Approving a request makes the grant active at once, with no code left to exchange;
         // without write permission its scope is just "tablero".
         EXPECT_EQ(r["estado"], "activo");
         EXPECT_EQ(r["alcance"], Json::array({"tablero"}));
     }},
    {"rechazarConexion",
     {},
     NADA(a.rechazarConexion("  QWER-7788")),
     {"POST", "/api/me/agentes/rechazar", "", R"({"codigo":"QWER-7788"})"},
     {}},
    {"conexionPorUrlDisponible",
     {},
     AGENTE(co_return Json(co_await a.conexionPorUrlDisponible())),
     {"GET", "/.well-known/oauth-authorization-server", "", nullptr},
     [](const Json& r, const QString&) { EXPECT_EQ(r, true); }},
};

// Fills the marks in an expected path or body: with the id "a1", "/api/me/agentes/{id}/link"
// becomes "/api/me/agentes/a1/link". Text without a mark comes back unchanged, so rows that need
// no id pass through the same step.
std::string conId(std::string text, const QString& id) {
    for (auto at = text.find("{id}"); at != std::string::npos; at = text.find("{id}"))
        text.replace(at, 4, id.toStdString());
    return text;
}

class AgentesWire : public RepoWireTest, public ::testing::WithParamInterface<AgenteCase> {
protected:
    // Built after the base fixture, whose repo it comes from, and anew for each test.
    Agentes agentes = repo.agentes();
};

// Runs the setup, then the call under test, and compares first the request and then the result.
TEST_P(AgentesWire, SendsTheRequestAndReadsTheAnswer) {
    const AgenteCase& c = GetParam();
    QString id;
    if (c.setup) {
        id = runTask(c.setup(agentes));
        // Drops the setup's own requests, so that the single one expected below is the call's. The
        // grant itself survives this, as the listing row relies on finding it.
        server.reset();
    }
    const Json result = runTask(c.call(agentes, id));
    const std::string path = conId(c.wire.path, id);
    // A std::string cannot be built from a null pointer, so the missing body is tested for first.
    // Null and "{}" stay different expectations: one row sends an empty object on purpose.
    const std::string body = c.wire.body ? conId(c.wire.body, id) : std::string();
    // The filled path and body live in named strings because the Wire built here holds plain
    // pointers into them.
    expectOneRequest({c.wire.method, path.c_str(), c.wire.query, c.wire.body ? body.c_str() : nullptr});
    if (c.check) c.check(result, id);
}

// Test names come from the rows, so a name must be unique in its table and use only characters
// that GoogleTest accepts in names.
INSTANTIATE_TEST_SUITE_P(, AgentesWire, ::testing::ValuesIn(kAgentes),
                         [](const auto& info) { return std::string(info.param.name); });

// Other answers: a result, a format error, or an ApiException with its status and message.
struct RespuestaCase {
    const char* name;
    const char* path;
    // Sent with the canned answer, and also the status that the resulting ApiException must carry.
    int status;
    const char* answer;
    std::function<QCoro::Task<Json>(Agentes&, QString)> call;
    const char* expected;  // JSON text of the result, "format", or "api:<message>" ("api:" any message)
};

// Reduces a listing to its length, which is enough to tell an empty result from a failure.
#define LISTA(...) AGENTE(co_return Json((co_await __VA_ARGS__).size()))

// Three ways of reading an odd answer. A listing whose key is missing or null counts as empty, but
// a list at the top level or a number among the grants is a format error. Calls that must return
// one thing, such as a grant, a request or a key, report a format error when it is missing or
// null. The probe for connecting by URL turns failures into false: 404, 500, a list, a string, or
// an endpoint that is missing or null. A present endpoint counts whatever its type, so even 0
// gives true.
const RespuestaCase kRespuestas[] = {
    {"listarObjetoVacio", "/api/me/agentes", 200, "{}", LISTA(a.listar()), "0"},
    {"listarAccesosNull", "/api/me/agentes", 200, R"({"accesos":null})", LISTA(a.listar()), "0"},
    {"listarDeUnaLista", "/api/me/agentes", 200, "[]", LISTA(a.listar()), "format"},
    {"listarConUnNumero", "/api/me/agentes", 200, R"({"accesos":[3]})", LISTA(a.listar()), "format"},
    {"chatsObjetoVacio", "/api/me/agentes/x/chats", 200, "{}", LISTA(a.chatsDelAgente("x")), "0"},
    {"chatsNull", "/api/me/agentes/x/chats", 200, R"({"chats":null})", LISTA(a.chatsDelAgente("x")), "0"},
    {"crearVenceEnTexto", "/api/me/agentes", 200,
     R"({"acceso":{"id":"a","etiqueta":"e","estado":"pendiente"},"codigo":"c","venceEn":"mañana"})",
     AGENTE(co_return Json((co_await a.crear("e", false)).venceEn)), "format"},
    {"crearSinAcceso", "/api/me/agentes", 200, R"({"codigo":"c","venceEn":1})",
     AGENTE(co_return Json((co_await a.crear("e", false)).venceEn)), "format"},
    {"revocarSinAcceso", "/api/me/agentes/x", 200, "{}", AGENTE(co_return acceso(co_await a.revocar("x"))), "format"},
    {"revocarAccesoNull", "/api/me/agentes/x", 200, R"({"acceso":null})",
     AGENTE(co_return acceso(co_await a.revocar("x"))), "format"},
    {"verSolicitudSinSolicitud", "/api/me/agentes/solicitud", 200, "{}",
     AGENTE(co_return Json((co_await a.verSolicitud("c")).host.toStdString())), "format"},
    {"canjearSinLlave", "/api/agente-delegado/canjear", 200, "{}",
     AGENTE(co_return Json((co_await a.canjear("c")).toStdString())), "format"},
    {"error409ConTexto", "/api/me/agentes/x", 409, R"({"error":"Ese acceso ya fue desconectado."})",
     AGENTE(co_return acceso(co_await a.cambiarPermiso("x", true))), "api:Ese acceso ya fue desconectado."},
    {"error500ConTexto", "/api/me/agentes", 500, R"({"error":"Se cayó la base."})", LISTA(a.listar()),
     "api:Se cayó la base."},
    {"error404SinTexto", "/api/agente-delegado/canjear", 404, R"({"codigo":3})",
     AGENTE(co_return Json((co_await a.canjear("c")).toStdString())), "api:"},
    {"guardarChats403", "/api/me/agentes/x/chats", 403, R"({"error":"No podés."})",
     NADA(a.guardarChatsDelAgente("x", {})), "api:No podés."},
    {"rechazar500", "/api/me/agentes/rechazar", 500, R"({"error":"no"})", NADA(a.rechazarConexion("c")), "api:no"},
    {"sondeo404", "/.well-known/oauth-authorization-server", 404, R"({"error":"no"})",
     AGENTE(co_return Json(co_await a.conexionPorUrlDisponible())), "false"},
    {"sondeo500", "/.well-known/oauth-authorization-server", 500, "{}",
     AGENTE(co_return Json(co_await a.conexionPorUrlDisponible())), "false"},
    {"sondeoLista", "/.well-known/oauth-authorization-server", 200, R"([{"authorization_endpoint":"x"}])",
     AGENTE(co_return Json(co_await a.conexionPorUrlDisponible())), "false"},
    {"sondeoTexto", "/.well-known/oauth-authorization-server", 200, R"("authorization_endpoint")",
     AGENTE(co_return Json(co_await a.conexionPorUrlDisponible())), "false"},
    {"sondeoSinEndpoint", "/.well-known/oauth-authorization-server", 200, R"({"issuer":"x"})",
     AGENTE(co_return Json(co_await a.conexionPorUrlDisponible())), "false"},
    {"sondeoEndpointNull", "/.well-known/oauth-authorization-server", 200, R"({"authorization_endpoint":null})",
     AGENTE(co_return Json(co_await a.conexionPorUrlDisponible())), "false"},
    {"sondeoEndpointCualquiera", "/.well-known/oauth-authorization-server", 200, R"({"authorization_endpoint":0})",
     AGENTE(co_return Json(co_await a.conexionPorUrlDisponible())), "true"},
};

class AgentesRespuestas : public RepoWireTest, public ::testing::WithParamInterface<RespuestaCase> {
protected:
    Agentes agentes = repo.agentes();
};

TEST_P(AgentesRespuestas, MapsTheAnswer) {
    const RespuestaCase& c = GetParam();
    // The answer must be in place before the call runs. It is tied to a path, which is why the
    // rows use the literal id "x" in both the path and the call.
    answerNext(c.path, c.status, parseJson(c.answer));
    const std::string expected = c.expected;
    if (expected == "format") {
        // The id argument stays empty here, since these rows write their ids into the call itself.
        EXPECT_THROW(runTask(c.call(agentes, {})), ErrorDeFormato);
    } else if (expected.rfind("api:", 0) == 0) {
        // Caught by hand because the status and message are checked too, not only the exception's
        // type.
        try {
            runTask(c.call(agentes, {}));
            FAIL() << "no error";
        } catch (const ApiException& e) {
            EXPECT_EQ(e.statusCode, c.status);
            // Skips the four characters of "api:", so "api:no" expects the message "no".
            const std::string message = expected.substr(4);
            // With no error text in the answer, as in the 404 row that holds just a number, the
            // wording is left open but some message must still be there to show.
            if (message.empty())
                EXPECT_FALSE(e.message.isEmpty());
            else
                EXPECT_EQ(e.message.toStdString(), message);
        }
    } else {
        // Compared as text, so a length held as an unsigned integer and the 0 parsed from the row
        // both come out as "0".
        EXPECT_EQ(runTask(c.call(agentes, {})).dump(), parseJson(c.expected).dump());
    }
}

INSTANTIATE_TEST_SUITE_P(, AgentesRespuestas, ::testing::ValuesIn(kRespuestas),
                         [](const auto& info) { return std::string(info.param.name); });

// Ids that would address another path: encoded as one segment, or refused unsent.
struct IdHostilCase {
    const char* name;
    const char* id;
    const char* path;  // nullptr: refused before sending
};

// Percent-encoding keeps a separator inside the segment: "a?b=1#c" becomes "a%3Fb%3D1%23c", and
// the slashes of "../../chats/1" become %2F. It cannot help with "." and "..", because dots are
// not escaped and such segments are resolved away as path steps. An empty id would leave no
// segment at all. Those three are therefore refused.
const IdHostilCase kIdsHostiles[] = {
    {"barra", "../../chats/1", "/api/me/agentes/..%2F..%2Fchats%2F1"},
    {"consulta", "a?b=1#c", "/api/me/agentes/a%3Fb%3D1%23c"},
    {"espacio", "a b", "/api/me/agentes/a%20b"},
    {"vacio", "", nullptr},
    {"punto", ".", nullptr},
    {"dosPuntos", "..", nullptr},
};

class AgentesIdsHostiles : public RepoWireTest, public ::testing::WithParamInterface<IdHostilCase> {
protected:
    Agentes agentes = repo.agentes();
};

// Runs one awkward id through the six calls that put a grant id in their path, so that a call
// building its path differently would stand out.
TEST_P(AgentesIdsHostiles, QuedanEnUnSegmento) {
    const IdHostilCase& c = GetParam();
    const QString id = QString::fromUtf8(c.id);
    // Each call that takes a grant id, with the suffix it adds to the path.
    const std::vector<std::pair<std::function<QCoro::Task<void>()>, std::pair<const char*, const char*>>> calls = {
        {[&]() -> QCoro::Task<void> { co_await agentes.revocar(id); }, {"DELETE", ""}},
        {[&]() -> QCoro::Task<void> { co_await agentes.cambiarPermiso(id, false); }, {"PATCH", ""}},
        {[&]() -> QCoro::Task<void> { co_await agentes.cambiarChats(id, true); }, {"PATCH", ""}},
        {[&]() -> QCoro::Task<void> { co_await agentes.rotarLink(id); }, {"POST", "/link"}},
        {[&]() -> QCoro::Task<void> { co_await agentes.chatsDelAgente(id); }, {"GET", "/chats"}},
        {[&]() -> QCoro::Task<void> { co_await agentes.guardarChatsDelAgente(id, {}); }, {"PUT", "/chats"}},
    };
    // The lambdas are coroutines that capture by reference, so their closures must stay alive
    // until the task ends; the vector holds them for the whole loop.
    for (const auto& [call, want] : calls) {
        // Clears the log between calls, so that the count of one below belongs to this call alone.
        server.reset();
        if (c.path) {
            try {
                runTask(call());
                // No grant has such an id, so success would mean that the request reached some
                // other resource. The failure is recorded without leaving the loop, and the
                // remaining calls are still tried.
                ADD_FAILURE() << "an unknown grant was found";
            } catch (const ApiException& e) {
                EXPECT_EQ(e.statusCode, 404);
            }
            const Json log = requests();
            ASSERT_EQ(log.size(), 1u) << log.dump();
            EXPECT_EQ(log[0].value("method", ""), want.first);
            // The suffix follows the encoded id: for "a b", rotating the link must ask for
            // "/api/me/agentes/a%20b/link".
            EXPECT_EQ(log[0].value("path", ""), std::string(c.path) + want.second);
            // An unescaped "a?b=1#c" would leave "b=1" here and cut the path short.
            EXPECT_EQ(log[0].value("query", ""), "");
        } else {
            // The refusal must come from the client itself: the exception is not an ApiException,
            // and the server has seen no request.
            EXPECT_THROW(runTask(call()), std::invalid_argument) << want.first << want.second;
            EXPECT_TRUE(requests().empty()) << requests().dump();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(, AgentesIdsHostiles, ::testing::ValuesIn(kIdsHostiles),
                         [](const auto& info) { return std::string(info.param.name); });

// The server keeps what the calls change: a grant made by code becomes active when its code
// is exchanged, its chat choice is read back, and the code cannot be used twice.
TEST_F(RepoWireTest, UnAccesoPorCodigoSeCanjeaUnaVezYGuardaSusChats) {
    Agentes agentes = repo.agentes();
    const CodigoDeAgente codigo = runTask(agentes.crear("Claude", true));
    // The first exchange yields a key and uses up the code, which the second attempt then depends
    // on.
    EXPECT_FALSE(runTask(agentes.canjear(codigo.codigo)).isEmpty());
    try {
        runTask(agentes.canjear(codigo.codigo));
        ADD_FAILURE() << "a used code was exchanged again";
    } catch (const ApiException& e) {
        // A used code is answered like an unknown one.
        EXPECT_EQ(e.statusCode, 404);
    }
    runTask(agentes.guardarChatsDelAgente(codigo.acceso.id, QStringList{"1"}));
    const auto chats = runTask(agentes.chatsDelAgente(codigo.acceso.id));
    QStringList elegidos;
    // The listing carries chats that were not chosen as well, each with its flag, so the saved
    // choice has to be filtered out of it.
    for (const auto& c : chats)
        if (c.elegido) elegidos << c.id;
    EXPECT_EQ(elegidos, QStringList{"1"});
    const auto lista = runTask(agentes.listar());
    ASSERT_EQ(lista.size(), 1u);
    // The earlier exchange moved the grant out of "pendiente"; the failed second one must not have
    // changed that or added another grant.
    EXPECT_EQ(lista[0].estado, QStringLiteral("activo"));
    // The count in the listing agrees with the one chat saved above.
    EXPECT_EQ(lista[0].chats, 1);
}

}  // namespace
}  // namespace tolvan::test
