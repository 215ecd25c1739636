/*
 * Exercises the in-memory access to the server that crearAccesoDeMuestra builds, first by calling
 * it directly and at the end through a controller. The direct tests seed it with JSON chats and
 * contacts, run its coroutine calls to completion with runTask and compare ids or whole JSON
 * values. Marks and stickers persist between calls on one access, so most tests build their own
 * and the order of calls within a test matters. Calls the demo cannot answer, and uploads that
 * were cut, surface as ApiException.
 */
#include "controller_fixture.h"

#include "core/net/api_exception.h"
#include "core/net/corte_de_subida.h"
#include "features/workspace/data/demo/mock_workspace_data.h"
#include "features/workspace/domain/models/mensaje_destacado.h"
#include "features/workspace/presentation/controllers/acceso_de_muestra.h"
#include "support/run_task.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace tolvan::test {
namespace {

// The id doubles as the text. Without a time the createdAtMs key is absent rather than null, and
// `extra`, which must be an object, is merged last so its keys win over the ones set here.
Json mensaje(const std::string& id, std::optional<int64_t> t, Json extra = Json::object()) {
    Json m = {{"id", id}, {"text", id}};
    if (t) m["createdAtMs"] = *t;
    for (auto it = extra.begin(); it != extra.end(); ++it) m[it.key()] = it.value();
    return m;
}

// A chat whose messages are held slightly out of time order ("m3" after "m4") and share
// a millisecond ("m2" and "m3"); "m0" has no time.
Json chatConHistoria() {
    return Json{{"id", "c"},
                {"name", "Historia"},
                {"messages",
                 {mensaje("m0", std::nullopt), mensaje("m1", 100), mensaje("m2", 200), mensaje("m4", 300),
                  mensaje("m3", 200), mensaje("m5", 400)}}};
}

// Keeps the order of the list, so comparing the result checks the sorting too. A message without
// an id shows up as an empty string instead of vanishing.
std::vector<std::string> ids(const JsonList& mensajes) {
    std::vector<std::string> r;
    for (const auto& m : mensajes) r.push_back(m.value("id", ""));
    return r;
}

// The pointer leads into the list passed in and is valid only while that list lives; a temporary
// list lasts just to the end of the full expression. Answers nullptr when no chat has the id.
const Json* chatDe(const JsonList& chats, const std::string& id) {
    for (const auto& c : chats)
        if (c.value("id", "") == id) return &c;
    return nullptr;
}

// ---- The seeded workspace ----

TEST(AccesoDeMuestra, AnswersTheDemoWorkspaceByDefault) {
    // `demo` owns the access and has to outlive the reference used for the calls.
    const auto demo = crearAccesoDeMuestra();
    AccesoAlServidor& acceso = *demo;
    // Wrapping both sides in Json compares them as one array, order and nested fields included.
    EXPECT_EQ(Json(runTask(acceso.fetchChats())), Json(MockWorkspaceData::chats()));
    EXPECT_EQ(Json(runTask(acceso.fetchContacts())), Json(MockWorkspaceData::contacts()));
    EXPECT_EQ(runTask(acceso.fetchMe()), Json::object());
    EXPECT_EQ(acceso.repositorio(), nullptr);
}

TEST(AccesoDeMuestra, KeepsWhatTheCallsChangeAndHandsOutCopies) {
    // The string and the number 7 are not objects: they are dropped on the way in, leaving two
    // chats and one contact.
    const auto demo =
        crearAccesoDeMuestra(JsonList{Json("no es un chat"), Json{{"id", "a"}, {"unreadCount", 2}}, Json{{"id", "b"}}},
                             JsonList{Json{{"name", "Ana"}}, Json(7)});
    AccesoAlServidor& acceso = *demo;
    JsonList chats = runTask(acceso.fetchChats());
    ASSERT_EQ(ids(chats), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(runTask(acceso.fetchContacts()).size(), 1u);

    // Alters only the list received. The next fetch shows no "name" on that chat, which proves
    // that the held data was not touched.
    chats[0]["name"] = "cambiado fuera";
    runTask(acceso.markRead("a"));
    // "b" was seeded without isMuted, so muting has to create the key. Unmuting below leaves it as
    // false instead of removing it, since at() would throw on a missing key.
    runTask(acceso.muteChat("b", true));
    runTask(acceso.mostrarChat("b"));
    chats = runTask(acceso.fetchChats());
    EXPECT_FALSE(chats[0].contains("name"));
    EXPECT_EQ(chatDe(chats, "a")->at("unreadCount"), 0);
    EXPECT_EQ(chatDe(chats, "b")->at("isMuted"), true);
    runTask(acceso.muteChat("b", false));
    EXPECT_EQ(chatDe(runTask(acceso.fetchChats()), "b")->at("isMuted"), false);

    // A chat it does not hold (a group the controller made) has nothing, and marks on it
    // change nothing here.
    const Json antes = Json(runTask(acceso.fetchChats()));
    runTask(acceso.markRead("otro"));
    runTask(acceso.muteChat("otro", true));
    runTask(acceso.mostrarChat("otro"));
    EXPECT_EQ(Json(runTask(acceso.fetchChats())), antes);
    EXPECT_TRUE(runTask(acceso.fetchMessages("otro", 50, std::nullopt, std::nullopt)).empty());
    EXPECT_TRUE(runTask(acceso.fetchChatLinks("otro")).empty());
}

TEST(AccesoDeMuestra, EveryCallHasAnsweredWhenItReturns) {
    // The controller takes the demo workspace in its constructor without an event loop.
    const auto demo = crearAccesoDeMuestra(JsonList{chatConHistoria()}, {});
    AccesoAlServidor& acceso = *demo;
    // Each entry asks isReady() on the task itself, with no co_await or event loop; a QCoro task
    // starts running when it is called, so one that never suspends is finished on return. A task
    // that ended in an exception is ready as well: createChat and registrarTrabajo fail in the
    // demo and still pass here, because the exception stays in the task that nobody awaits.
    const std::vector<std::pair<const char*, std::function<bool(AccesoAlServidor&)>>> llamadas = {
        {"fetchMe", [](AccesoAlServidor& a) { return a.fetchMe().isReady(); }},
        {"fetchChats", [](AccesoAlServidor& a) { return a.fetchChats().isReady(); }},
        {"fetchContacts", [](AccesoAlServidor& a) { return a.fetchContacts().isReady(); }},
        {"fetchMessages", [](AccesoAlServidor& a) { return a.fetchMessages("c", 2, std::nullopt, 100).isReady(); }},
        {"markRead", [](AccesoAlServidor& a) { return a.markRead("c").isReady(); }},
        {"fetchChatLinks", [](AccesoAlServidor& a) { return a.fetchChatLinks("c").isReady(); }},
        {"fetchChatFilters", [](AccesoAlServidor& a) { return a.fetchChatFilters().isReady(); }},
        {"fetchChatFilterOrder", [](AccesoAlServidor& a) { return a.fetchChatFilterOrder().isReady(); }},
        {"people", [](AccesoAlServidor& a) { return a.people().isReady(); }},
        {"blockedUsers", [](AccesoAlServidor& a) { return a.blockedUsers().isReady(); }},
        {"misDestacados", [](AccesoAlServidor& a) { return a.misDestacados().isReady(); }},
        {"createChat", [](AccesoAlServidor& a) { return a.createChat("g", true, {}, false).isReady(); }},
        {"muteChat", [](AccesoAlServidor& a) { return a.muteChat("c", true).isReady(); }},
        {"mostrarChat", [](AccesoAlServidor& a) { return a.mostrarChat("c").isReady(); }},
        {"subirBytes", [](AccesoAlServidor& a) { return a.subirBytes("x", "f.png", {}, nullptr).isReady(); }},
        {"subirArchivo",
         [](AccesoAlServidor& a) {
             return a.subirArchivo("/t/v.mp4", "v.mp4", {}, nullptr, std::nullopt, std::nullopt).isReady();
         }},
        {"stickers", [](AccesoAlServidor& a) { return a.stickers().isReady(); }},
        {"addSticker", [](AccesoAlServidor& a) { return a.addSticker("/s/a.png", true).isReady(); }},
        {"registrarTrabajo", [](AccesoAlServidor& a) { return a.registrarTrabajo("t", {}, "hecho").isReady(); }},
    };
    for (const auto& [nombre, llamada] : llamadas) EXPECT_TRUE(llamada(acceso)) << nombre;
}

// ---- Message pages ----

struct CasoDePagina {
    // An upper limit: fewer messages come back when the bounds leave fewer.
    int limit;
    std::optional<int64_t> before;
    std::optional<int64_t> after;
    std::vector<std::string> esperados;
};

class PaginasDeMuestra : public ::testing::TestWithParam<CasoDePagina> {};

TEST_P(PaginasDeMuestra, AnswerThePageBetweenTheBoundsOldestFirst) {
    const CasoDePagina& caso = GetParam();
    const auto demo = crearAccesoDeMuestra(JsonList{chatConHistoria()}, {});
    AccesoAlServidor& acceso = *demo;
    EXPECT_EQ(ids(runTask(acceso.fetchMessages("c", caso.limit, caso.before, caso.after))), caso.esperados);
}

// Messages are ordered by time, an undated one counts as the oldest, and equal times keep the
// order they are held in, so m2 comes before m3. With limit 3 and before 300, the candidates are
// m0, m1, m2 and m3, and the newest three remain. With limit 2 and after 100, they are m2, m3, m4
// and m5, and the oldest two remain, so a catch-up leaves no gap behind it.
INSTANTIATE_TEST_SUITE_P(
    Casos, PaginasDeMuestra,
    ::testing::Values(
        // Without bounds: the newest page.
        CasoDePagina{50, std::nullopt, std::nullopt, {"m0", "m1", "m2", "m3", "m4", "m5"}},
        CasoDePagina{2, std::nullopt, std::nullopt, {"m4", "m5"}},
        // Older history: the newest below `before`, which is left out.
        CasoDePagina{3, 300, std::nullopt, {"m1", "m2", "m3"}}, CasoDePagina{50, 100, std::nullopt, {"m0"}},
        // A catch-up: the oldest above `after`, which is left out unless one below it is given.
        CasoDePagina{2, std::nullopt, 100, {"m2", "m3"}}, CasoDePagina{50, std::nullopt, 200, {"m4", "m5"}},
        CasoDePagina{50, std::nullopt, 199, {"m2", "m3", "m4", "m5"}}, CasoDePagina{50, std::nullopt, 400, {}},
        // Both bounds: the newest between them.
        CasoDePagina{1, 400, 100, {"m4"}}, CasoDePagina{50, 400, 100, {"m2", "m3", "m4"}}));

TEST(AccesoDeMuestra, ACatchUpThatReincludesItsNewestMillisecondReachesEveryMessageOnce) {
    const auto demo = crearAccesoDeMuestra(JsonList{chatConHistoria()}, {});
    AccesoAlServidor& acceso = *demo;
    std::vector<std::string> vistos;
    std::set<std::string> unicos;
    // Below zero, so that the undated m0 is above the cursor and enters the first page.
    int64_t cursor = -1;
    // The fixed number of rounds ends the test even if the paging never settles.
    for (int vuelta = 0; vuelta < 10; ++vuelta) {
        // Rounds: after -1 gives m0, m1, m2; after 199 gives m2, m3, m4; after 299 gives m4, m5;
        // after 399 gives only m5, which is known, and the loop stops. The limit must be greater
        // than the number of messages sharing a millisecond, or a page could hold nothing but
        // repeats.
        const JsonList pagina = runTask(acceso.fetchMessages("c", 3, std::nullopt, cursor));
        bool nuevo = false;
        for (const auto& m : pagina)
            if (unicos.insert(m.value("id", "")).second) {
                vistos.push_back(m.value("id", ""));
                nuevo = true;
            }
        // Also covers an empty page, so back() below is only reached with at least one message.
        if (!nuevo) break;
        // One millisecond less than the newest seen, because the bound is exclusive. With 200 as
        // the cursor after the first page, m3 would be skipped, as it shares that time with m2.
        cursor = pagina.back().value("createdAtMs", int64_t{0}) - 1;
    }
    EXPECT_EQ(vistos, (std::vector<std::string>{"m0", "m1", "m2", "m3", "m4", "m5"}));
}

// ---- Failures ----

struct CasoDeFallo {
    const char* llamada;
    // The calls answer different types; wrapping each one in a Task<void> coroutine lets them
    // share a table. Awaiting inside the wrapper carries the exception out to runTask.
    std::function<QCoro::Task<void>(AccesoAlServidor&)> hacer;
    int status;
    const char* mensaje;
};

TEST(AccesoDeMuestra, FailsWhereTheDemoHasNoAnswer) {
    const std::vector<CasoDeFallo> casos = {
        {"fetchMessages sin límite",
         [](AccesoAlServidor& a) -> QCoro::Task<void> {
             auto llamada = a.fetchMessages("c", 0, std::nullopt, std::nullopt);
             co_await std::move(llamada);
         },
         400, "Los parámetros de la página no son válidos."},
        {"createChat",
         [](AccesoAlServidor& a) -> QCoro::Task<void> {
             auto llamada = a.createChat("G", true, QStringList{QStringLiteral("u1")}, false);
             co_await std::move(llamada);
         },
         503, "No hay conexión con el servidor"},
        {"registrarTrabajo",
         [](AccesoAlServidor& a) -> QCoro::Task<void> {
             auto llamada = a.registrarTrabajo("t1", {}, "hecho");
             co_await std::move(llamada);
         },
         503, "Registrar trabajo necesita el server"},
    };
    for (const auto& caso : casos) {
        const auto demo = crearAccesoDeMuestra(JsonList{chatConHistoria()}, {});
        AccesoAlServidor& acceso = *demo;
        try {
            runTask(caso.hacer(acceso));
            // Reached only when nothing was thrown; without it a call that quietly succeeded would
            // pass.
            ADD_FAILURE() << caso.llamada << ": no error";
        } catch (const ApiException& e) {
            EXPECT_EQ(e.statusCode, caso.status) << caso.llamada;
            EXPECT_EQ(e.message, QString::fromUtf8(caso.mensaje)) << caso.llamada;
        }
    }
}

// ---- Starred messages, stickers and uploads ----

TEST(AccesoDeMuestra, StarredListHasTheHeldStarredMessagesNewestFirst) {
    // The times interleave the two chats, so grouping by chat would give another order: s2 at 300,
    // s3 at 200, s1 at 100. "n" has no star and must not appear. Chat "d" has no isGroup key and
    // is expected to read as not a group.
    const Json estrella = {{"starred", true}};
    const auto demo = crearAccesoDeMuestra(
        JsonList{Json{{"id", "g"},
                      {"name", "Equipo"},
                      {"isGroup", true},
                      {"messages", {mensaje("s1", 100, estrella), mensaje("n", 150), mensaje("s2", 300, estrella)}}},
                 Json{{"id", "d"}, {"name", "Ana"}, {"messages", {mensaje("s3", 200, estrella)}}}},
        {});
    AccesoAlServidor& acceso = *demo;
    std::vector<std::string> orden;
    for (const Json& item : runTask(acceso.misDestacados())) {
        // Each item goes through the model's own parser, so an item in a shape the model rejects
        // stops the test and prints its JSON.
        const auto d = MensajeDestacado::fromMap(item);
        ASSERT_TRUE(d) << item.dump();
        orden.push_back(QString(d->chatId + "/" + d->messageId + (d->isGroup ? " grupo" : "")).toStdString());
        EXPECT_EQ(d->chatName, d->chatId == "g" ? "Equipo" : "Ana");
    }
    EXPECT_EQ(orden, (std::vector<std::string>{"g/s2 grupo", "d/s3", "g/s1 grupo"}));
}

TEST(AccesoDeMuestra, AddingAStickerTwiceOnlyChangesItsMarkWhenOneIsGiven) {
    const auto demo = crearAccesoDeMuestra();
    AccesoAlServidor& acceso = *demo;
    // The mark of a.png goes from none given to true, and the later call without one leaves it
    // true; b.png goes from true to false. Neither gets a second entry, and the list keeps the
    // order in which they were first added.
    runTask(acceso.addSticker("/s/a.png", std::nullopt));
    runTask(acceso.addSticker("/s/b.png", true));
    runTask(acceso.addSticker("/s/a.png", true));
    runTask(acceso.addSticker("/s/a.png", std::nullopt));
    runTask(acceso.addSticker("/s/b.png", false));
    EXPECT_EQ(Json(runTask(acceso.stickers())),
              Json::parse(R"([{"mediaUrl":"/s/a.png","favorite":true},{"mediaUrl":"/s/b.png","favorite":false}])"));
}

struct CasoDeSubida {
    const char* nombre;
    // Runs before the uploads start, so they meet a cut that has already fired.
    std::function<void(CorteDeSubida&)> cortar;
    // Empty when the uploads are expected to succeed.
    std::optional<TransportErrorKind> fallo;
};

TEST(AccesoDeMuestra, UploadsAnswerAnUrlOfTheirOwnUnlessTheirCutFired) {
    // Who fired the cut decides the kind of error: the user's gives cancelled, the lack of
    // progress gives sendTimeout.
    const std::vector<CasoDeSubida> casos = {
        {"sin cortar", [](CorteDeSubida&) {}, std::nullopt},
        {"cortada por el usuario", [](CorteDeSubida& c) { c.cortar(); }, TransportErrorKind::cancelled},
        {"sin avance", [](CorteDeSubida& c) { c._cortarPorFaltaDeAvance(); }, TransportErrorKind::sendTimeout},
    };
    for (const auto& caso : casos) {
        const auto demo = crearAccesoDeMuestra();
        AccesoAlServidor& acceso = *demo;
        std::vector<double> avances;
        auto alAvanzar = [&](double f) { avances.push_back(f); };
        // Both uploads share this cut. When it has fired, the first one throws and the second is
        // never started.
        auto corte = std::make_shared<CorteDeSubida>();
        caso.cortar(*corte);
        try {
            const QString bytes = runTask(acceso.subirBytes("png", "f.png", alAvanzar, corte));
            const QString archivo =
                runTask(acceso.subirArchivo("/t/v.mp4", "v.mp4", alAvanzar, corte, std::nullopt, std::nullopt));
            EXPECT_FALSE(caso.fallo) << caso.nombre;
            EXPECT_TRUE(bytes.startsWith("/uploads/") && bytes.endsWith("-f.png")) << bytes.toStdString();
            EXPECT_TRUE(archivo.startsWith("/uploads/") && archivo.endsWith("-v.mp4")) << archivo.toStdString();
            // "-f.png" and "-v.mp4" are six characters each. Without them only the generated part
            // is compared; whole addresses would differ by file name alone and prove nothing.
            EXPECT_NE(bytes.chopped(6), archivo.chopped(6));
            // One final 1.0 from each upload, with no steps in between.
            EXPECT_EQ(avances, (std::vector<double>{1.0, 1.0}));
        } catch (const ApiException& e) {
            // An ApiException in the case without a cut fails here too, since a kind never equals
            // an empty optional.
            EXPECT_EQ(e.kind, caso.fallo) << caso.nombre;
            EXPECT_TRUE(avances.empty()) << caso.nombre;
        }
    }
}

// ---- A controller over it ----

TEST_F(ControladorTest, DemoLookupsAnswerFromMemoryAndLeaveTheUsersChangesAlone) {
    crear(false, std::nullopt);
    c->openChat("3");
    c->sendMessage("hola");
    // Taken after the message is sent, so a reload that put the seeded chat back over it would
    // show up as a difference at the end.
    const Json antes = Json(c->chats());
    ASSERT_EQ(antes[2]["lastMessage"], "hola");
    // Runs the loads in a row, including a reload of the very chat that was changed; the
    // comparison below covers the whole list of chats, not just that one.
    runTask(c->refreshChats());
    runTask(c->loadMessages("3"));
    runTask(c->mostrarChatYRecargar("3"));
    runTask(c->cargarBloqueados());
    runTask(c->cargarDestacados());
    runTask(c->refreshChatFilters());
    runTask(c->refreshAvailability());
    runTask(c->loadChatLinks());
    EXPECT_EQ(Json(c->chats()), antes);
    EXPECT_TRUE(c->destacadosListos());
    EXPECT_TRUE(c->listaDeDestacados().empty());
    EXPECT_TRUE(c->bloqueados().empty());
    EXPECT_TRUE(c->filtrosDeChats().empty());
    EXPECT_TRUE(c->enlacesDelChat().empty());
    EXPECT_TRUE(c->disponibilidadPorUsuario().empty());
    EXPECT_TRUE(c->mensajesCargados().empty());
    // Besides the state on screen, nothing may have reached the message store or the fixture's
    // server.
    EXPECT_TRUE(almacen->mensajes.empty());
    EXPECT_EQ(servidor->llamadas.size(), 0u);
}

TEST_F(ControladorTest, DemoGroupMadeByTheControllerKeepsItsMute) {
    crear(false, std::nullopt);
    // The demo answers createChat with an error, yet this is expected to return nothing: the
    // controller makes the group on its own side.
    EXPECT_EQ(runTask(c->createGroup("Equipo", {Json{{"name", "Contacto A."}}}, "Renata")), std::nullopt);
    const QString id = c->activeChatId();
    // The demo access does not hold this group, so the mark changes nothing there and has to
    // survive in the controller. Reloading below must not reset it from chats that lack the group.
    runTask(c->muteChat(id, true));
    EXPECT_TRUE(c->chatSilenciado(id));
    runTask(c->mostrarChatYRecargar(id));
    EXPECT_TRUE(c->chatSilenciado(id));
    // The new group and the three chats that were there before: the reload neither loses nor
    // repeats it.
    EXPECT_EQ(c->chats().size(), 4u);
}

}  // namespace
}  // namespace tolvan::test
