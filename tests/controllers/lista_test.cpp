// Whole chats of the chat list, the own filters and the wallpapers, against the fake server
// and store: the rules, each operation's rollback, and the store's copy of the wallpapers.
#include "controller_fixture.h"

#include "features/workspace/data/local/sqlite_local_store.h"
#include "features/workspace/presentation/controllers/lista/reglas_de_la_lista.h"

#include <QTemporaryDir>

#include <functional>

namespace tolvan::test {
namespace {

// Start time of the test clock in milliseconds. Time moves only when a test advances it, so
// expected pin times and local ids can be written as exact offsets from this value.
constexpr int64_t kAhora = 5'000'000;

// The extra keys are copied after the defaults, so they replace them: chatCon("a",
// {{"unreadCount", 3}}) has 3 unread, not 0.
Json chatCon(const std::string& id, Json extra = Json::object()) {
    Json c = {{"id", id}, {"name", "Chat " + id}, {"unreadCount", 0}};
    for (auto it = extra.begin(); it != extra.end(); ++it) c[it.key()] = it.value();
    return c;
}

// Fixture for the list tests. cargar() gives a controller in server mode, while tests of the demo
// mode call crear(false, ...) themselves and then check that the server got no calls.
class Lista : public ControladorTest {
protected:
    void SetUp() override { clock.setNow(kAhora); }

    // Server mode after the start-up load as "u-yo" (or with no own id), with these chats.
    void cargar(JsonList chats, bool conMiId = true) {
        // The order matters: crear() comes first, then the server is given its data, and only then
        // does the load read it. What the load itself sent is dropped at the end, so a test can
        // count its own requests from zero and look at pedidosDeLista[0].
        crear();
        // Without "id" in this answer, myUserId() stays empty after the load, which is the state
        // the test about leaving a group too early needs.
        servidor->me = conMiId ? Json{{"id", "u-yo"}, {"name", "Yo"}} : Json{{"name", "Yo"}};
        servidor->chats = std::move(chats);
        runTask(c->loadFromBackend());
        servidor->llamadas.clear();
        servidor->pedidosDeLista.clear();
    }

    // The chat's list flags, as the test compares them.
    Json banderas(const char* id) {
        const Json& ch = chat(id);
        Json r = Json::object();
        // Only keys that are present are copied. A rollback that left "pinnedAt" as null, where
        // the key was absent before, would therefore compare as different.
        for (const char* k : {"pinnedAt", "archivedAt", "unreadCount", "markedUnread"})
            if (ch.contains(k)) r[k] = ch[k];
        return r;
    }
};

// ---- Rules ----

TEST(ReglasDeLaLista, NewPinIsAlwaysTheNewest) {
    // The rule is the larger of the current time and the newest pin plus one. A pin at kAhora - 10
    // leaves kAhora, one at kAhora gives kAhora + 1, and one at kAhora + 50 gives kAhora + 51.
    // Chats without a pin, such as "b", do not count.
    struct Caso {
        const char* nombre;
        JsonList chats;
        int64_t esperado;
    } casos[] = {
        {"no pins", {chatCon("a")}, kAhora},
        {"older pin", {chatCon("a", {{"pinnedAt", kAhora - 10}})}, kAhora},
        {"pin in the same millisecond", {chatCon("a", {{"pinnedAt", kAhora}})}, kAhora + 1},
        {"pin from a clock ahead", {chatCon("a", {{"pinnedAt", kAhora + 50}}), chatCon("b")}, kAhora + 51},
    };
    for (const auto& caso : casos) EXPECT_EQ(marcaDeNuevoFijado(kAhora, caso.chats), caso.esperado) << caso.nombre;
}

TEST(ReglasDeLaLista, FilterNamesAndTheOrderWithoutDeletedFilters) {
    // A key is either a fixed word with a fixed name or "filtro:" followed by the id of an own
    // filter. An id that is not in the list gives an empty name instead of an error.
    const JsonList filtros = {{{"id", "f1"}, {"name", "Equipo"}}, {{"id", "f2"}, {"name", "Casa"}}};
    struct Caso {
        const char* clave;
        const char* nombre;
    } casos[] = {{"no_leidos", "No leídos"}, {"grupos", "Grupos"}, {"filtro:f2", "Casa"}, {"filtro:nadie", ""}};
    for (const auto& caso : casos) EXPECT_EQ(nombreDeFiltro(caso.clave, filtros), caso.nombre) << caso.clave;

    // The order holds keys with the "filtro:" prefix, but the deleted filters are given as bare
    // ids: "f1" takes out "filtro:f1". The remaining keys keep their relative order.
    EXPECT_EQ(ordenSinBorrados({"grupos", "filtro:f1", "no_leidos", "filtro:f2"}, {"f1"}),
              (QStringList{"grupos", "no_leidos", "filtro:f2"}));
    // The id identifies a contact, and the name takes its place when the id is empty.
    EXPECT_EQ(idDeContacto({{"id", "u1"}, {"name", "Ana"}}), "u1");
    EXPECT_EQ(idDeContacto({{"id", ""}, {"name", "Ana"}}), "Ana");
}

TEST(ReglasDeLaLista, WallpaperOfAChatAndTheTypeOfTheDefault) {
    const Json verde = {{"type", "color"}, {"value", "verde"}};
    const Json foto = {{"type", "image"}, {"value", "https://x/f.jpg"}};
    // The key "*" holds the default for all chats and every other key is a chat id. A lookup tries
    // the chat's own entry first, then "*", and gives nullopt when neither exists.
    const std::map<QString, Json> fondos = {{"*", verde}, {"c1", foto}};
    EXPECT_EQ(fondoPara(fondos, "c1"), foto);
    EXPECT_EQ(fondoPara(fondos, "c2"), verde);
    EXPECT_EQ(fondoPara({}, "c2"), std::nullopt);
    // The type depends on the "*" entry alone, so an own wallpaper of c1 still gives
    // "predeterminado". A colour gives its value, an image gives "personalizado", and a colour
    // whose value is no string, here the number 3, counts as no default.
    struct Caso {
        std::map<QString, Json> fondos;
        const char* tipo;
    } casos[] = {
        {{}, "predeterminado"},           {{{"c1", foto}}, "predeterminado"},
        {{{"*", verde}}, "verde"},        {{{"*", {{"type", "color"}, {"value", 3}}}}, "predeterminado"},
        {{{"*", foto}}, "personalizado"},
    };
    for (const auto& caso : casos) EXPECT_EQ(tipoDeFondo(caso.fondos), caso.tipo);
}

// ---- One-chat operations ----

struct CasoDeVuelta {
    const char* nombre;
    Json antes;  // the chat's flags before
    // The controller is a parameter and not a capture, because each case runs on a controller that
    // is created only inside the loop.
    std::function<QCoro::Task<std::optional<QString>>(WorkspaceController&)> operacion;
    const char* op;     // the server call that fails
    // This also decides which text is expected: an ApiException brings its own message, "fallo
    // 500", while another failure gives the fixed text of the operation.
    bool sinApi;        // the failure is no ApiException
    const char* texto;  // the answer
};

// Each operation changes the chat, asks the server and must undo its change when that request
// fails, both in memory and in the store. Archiving a pinned chat is the case with two flags to
// restore, since archiving also takes the pin away.
TEST_F(Lista, EveryFailedOneChatChangePutsTheOldFlagsBack) {
    const CasoDeVuelta casos[] = {
        {"pin", Json::object(), [](auto& c) { return c.fijarChat("a", true); }, "pinChat", false, "fallo 500"},
        {"pin, broken answer", Json::object(), [](auto& c) { return c.fijarChat("a", true); }, "pinChat", true,
         "No se pudo fijar el chat"},
        {"unpin",
         {{"pinnedAt", 42}},
         [](auto& c) { return c.fijarChat("a", false); },
         "pinChat",
         true,
         "No se pudo desfijar el chat"},
        {"unread",
         {{"unreadCount", 0}},
         [](auto& c) { return c.marcarNoLeido("a", true); },
         "markChatUnread",
         true,
         "No se pudo marcar el chat"},
        {"read, counted unread",
         {{"unreadCount", 3}},
         [](auto& c) { return c.marcarNoLeido("a", false); },
         "markRead",
         false,
         "fallo 500"},
        {"read, only marked",
         {{"unreadCount", 0}, {"markedUnread", true}},
         [](auto& c) { return c.marcarNoLeido("a", false); },
         "markRead",
         false,
         "fallo 500"},
        {"archive a pinned chat",
         {{"pinnedAt", 42}},
         [](auto& c) { return c.archivarChat("a", true); },
         "archiveChat",
         false,
         "fallo 500"},
        {"unarchive",
         {{"archivedAt", 7}},
         [](auto& c) { return c.archivarChat("a", false); },
         "archiveChat",
         true,
         "No se pudo desarchivar el chat"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        cargar({chatCon("a", caso.antes), chatCon("b")});
        // Taken from the loaded chat and not from caso.antes, which lacks the keys that chatCon()
        // adds, such as an "unreadCount" of 0.
        const Json antes = banderas("a");
        // Failures set for the previous case are removed, so that only the operation of this case
        // fails.
        servidor->fallar.clear();
        servidor->fallarSinApi.clear();
        if (caso.sinApi)
            servidor->fallarSinApi.insert(caso.op);
        else
            servidor->fallar[caso.op] = 500;
        EXPECT_EQ(runTask(caso.operacion(*c)), caso.texto);
        // Exactly one request shows that the text came from the server's failure, not from a check
        // that refused the change beforehand, and that nothing was retried.
        EXPECT_EQ(servidor->cuantas(caso.op), 1);
        EXPECT_EQ(banderas("a"), antes);
        // Runs the store writes queued for the end of the turn. Without it the store would be
        // compared before the rollback had reached it.
        clock.advance(0);
        // A missing key reads as null on both sides, so a flag that was absent before must be
        // absent or null in the store.
        EXPECT_EQ(Json(almacen->chats["a"]).value("pinnedAt", Json()), antes.value("pinnedAt", Json()));
        EXPECT_EQ(Json(almacen->chats["a"]).value("markedUnread", Json()), antes.value("markedUnread", Json()));
    }
}

TEST_F(Lista, PinsAreLimitedToThreeAndTheServersTimeIsKept) {
    cargar({chatCon("a"), chatCon("b"), chatCon("c"), chatCon("d")});
    // The server answers with its own pin time, which replaces the one the controller computed
    // from its clock.
    servidor->marcaDelServidor = 777;
    for (const char* id : {"a", "b", "c"}) EXPECT_EQ(runTask(c->fijarChat(id, true)), std::nullopt);
    EXPECT_EQ(chat("a")["pinnedAt"], 777);
    EXPECT_EQ(c->cantidadDeFijados(), 3);
    // The limit is checked before anything is sent: the number of pin requests stays at 3 and chat
    // "d" gets no pin, not even for a moment that would need a rollback.
    EXPECT_EQ(runTask(c->fijarChat("d", true)), "Podés fijar hasta 3 chats. Desfijá uno para fijar este.");
    EXPECT_FALSE(chat("d").contains("pinnedAt"));
    EXPECT_EQ(servidor->cuantas("pinChat"), 3);
    // Unpinning one lets the fourth through; asking again what holds already sends nothing.
    EXPECT_EQ(runTask(c->fijarChat("b", false)), std::nullopt);
    EXPECT_EQ(runTask(c->fijarChat("b", false)), std::nullopt);
    EXPECT_EQ(runTask(c->fijarChat("d", true)), std::nullopt);
    // Three pins, one unpin of "b" and the pin of "d" make 5. The second unpin of "b" found
    // nothing to change and is not among them.
    EXPECT_EQ(servidor->cuantas("pinChat"), 5);
    EXPECT_EQ(runTask(c->fijarChat("nadie", true)), "El chat ya no está disponible");
}

TEST_F(Lista, TwoPinsInOneMillisecondGetIncreasingTimesInTheDemo) {
    // The clock stands still between the two pins, so the second can only be newer through the
    // rule that adds one to the newest pin: kAhora for "a", then kAhora + 1 for "b".
    crear(false, JsonList{chatCon("a"), chatCon("b")});
    EXPECT_EQ(runTask(c->fijarChat("a", true)), std::nullopt);
    EXPECT_EQ(runTask(c->fijarChat("b", true)), std::nullopt);
    EXPECT_EQ(chat("a")["pinnedAt"], kAhora);
    EXPECT_EQ(chat("b")["pinnedAt"], kAhora + 1);
    // Archiving removes the pin as well, so an archived chat does not use up one of the three
    // places.
    EXPECT_EQ(runTask(c->archivarChat("a", true)), std::nullopt);
    EXPECT_FALSE(chat("a").contains("pinnedAt"));
    EXPECT_EQ(c->cantidadDeArchivados(), 1);
    ASSERT_EQ(c->chatsArchivados().size(), 1u);
    EXPECT_EQ(c->chatsArchivados()[0]["id"], "a");
    // The demo mode applies all of this locally, without a single call to the server.
    EXPECT_EQ(servidor->llamadas.size(), 0u);
}

TEST_F(Lista, UnreadBadgeCountsUnmutedUnarchivedChatsWithUnread) {
    // Chat "a" counts through its unread messages and "b" through the manual mark alone. "c" is
    // muted, "d" is archived and "e" has nothing unread, so the badge shows 2.
    cargar({chatCon("a", {{"unreadCount", 2}}), chatCon("b", {{"markedUnread", true}}),
            chatCon("c", {{"unreadCount", 1}, {"isMuted", true}}),
            chatCon("d", {{"unreadCount", 1}, {"archivedAt", 5}}), chatCon("e")});
    EXPECT_EQ(c->chatsSinLeerParaAvisar(), 2);
    EXPECT_EQ(runTask(c->marcarNoLeido("a", false)), std::nullopt);
    EXPECT_EQ(c->chatsSinLeerParaAvisar(), 1);
    EXPECT_EQ(servidor->cuantas("markRead"), 1);
}

// ---- Removal from the list ----

TEST_F(Lista, LeavingAGroupAndHidingAChatRemoveThemOnceTheServerAgreed) {
    // The way out depends on the kind of chat: a group is left by removing the own user from its
    // members, a direct chat is only hidden.
    cargar({chatCon("g", {{"isGroup", true}}), chatCon("d"), chatCon("e")});
    c->openChat("g");
    EXPECT_EQ(runTask(c->deleteChatFromList("g")), std::nullopt);
    ASSERT_EQ(servidor->pedidosDeLista.size(), 1u);
    EXPECT_EQ(servidor->pedidosDeLista[0]["op"], "removeMember");
    EXPECT_EQ(servidor->pedidosDeLista[0]["body"]["userId"], "u-yo");
    EXPECT_EQ(c->chats().size(), 2u);
    // The removed chat was the active one, so the first of the remaining chats becomes active and
    // the view is marked as closed.
    EXPECT_EQ(c->activeChatId(), QString::fromStdString(c->chats()[0]["id"].get<std::string>()));
    EXPECT_TRUE(c->chatCerrado());
    clock.advance(0);
    // The removal from the store is queued like other writes, hence the clock step before this
    // check.
    EXPECT_EQ(almacen->quitados, std::vector<QString>{"g"});

    EXPECT_EQ(runTask(c->deleteChatFromList("d")), std::nullopt);
    EXPECT_EQ(servidor->cuantas("hideChat"), 1);
    c->openChat("e");
    EXPECT_EQ(runTask(c->deleteChatFromList("e")), std::nullopt);
    EXPECT_TRUE(c->chats().empty());
    // After removing the last chat here the active id is empty. The chat.removed event behaves
    // differently and keeps the old id.
    EXPECT_EQ(c->activeChatId(), "");
}

// The chat leaves the list only after the server agreed, so a failure needs no rollback: it gives
// the text of the failure and the chat is still there.
TEST_F(Lista, ARefusedRemovalKeepsTheChat) {
    struct Caso {
        const char* nombre;
        Json chat;
        const char* op;
        bool sinApi;
        const char* texto;
    } casos[] = {
        {"group refused", chatCon("x", {{"isGroup", true}}), "removeMember", false, "fallo 500"},
        {"group, broken answer", chatCon("x", {{"isGroup", true}}), "removeMember", true, "No se pudo salir del grupo"},
        {"direct chat", chatCon("x"), "hideChat", true, "No se pudo eliminar el chat"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        cargar({caso.chat});
        servidor->fallar.clear();
        servidor->fallarSinApi.clear();
        if (caso.sinApi)
            servidor->fallarSinApi.insert(caso.op);
        else
            servidor->fallar[caso.op] = 500;
        EXPECT_EQ(runTask(c->deleteChatFromList("x")), caso.texto);
        EXPECT_EQ(servidor->cuantas(caso.op), 1);
        EXPECT_EQ(c->chats().size(), 1u);
    }
}

TEST_F(Lista, LeavingAGroupBeforeTheOwnIdIsKnownIsRefusedWithoutARequest) {
    cargar({chatCon("g", {{"isGroup", true}})}, false);
    // Precondition of the test: the start-up answer had no id, so there is no user to name in the
    // removeMember request.
    ASSERT_FALSE(c->myUserId());
    EXPECT_EQ(runTask(c->deleteChatFromList("g")), "No se pudo salir del grupo");
    EXPECT_TRUE(servidor->pedidosDeLista.empty());
    EXPECT_EQ(c->chats().size(), 1u);
}

// ---- Own filters and the bar ----

TEST_F(Lista, FiltersChangeOnlyAfterTheServerAccepted) {
    cargar({chatCon("a")});
    // The name is trimmed before it is sent, so the server and the local list both hold "Equipo".
    // A filter that was just created also becomes the active one.
    EXPECT_EQ(runTask(c->crearFiltroDeChats("  Equipo ", {"u1", "u2"})), std::nullopt);
    ASSERT_EQ(c->chatFilters().size(), 1u);
    EXPECT_EQ(c->chatFilters()[0]["name"], "Equipo");
    EXPECT_EQ(servidor->pedidosDeLista[0]["body"]["name"], "Equipo");
    EXPECT_EQ(c->chatFilter(), "filtro:f1");
    EXPECT_EQ(c->nombreDeFiltro("filtro:f1"), "Equipo");
    EXPECT_EQ(runTask(c->crearFiltroDeChats("Casa", {})), std::nullopt);
    EXPECT_EQ(runTask(c->editarFiltroDeChats("f1", "Obra", {"u3"})), std::nullopt);
    EXPECT_EQ(c->chatFilters()[0]["name"], "Obra");
    EXPECT_EQ(c->chatFilter(), "filtro:f2");  // editing keeps the active filter

    // A status of 0 stands for no answer from the server and gives the text "Error de red".
    servidor->fallar["updateChatFilter"] = 0;
    EXPECT_EQ(runTask(c->editarFiltroDeChats("f1", "Nada", {})), "Error de red");
    servidor->fallarSinApi.insert("createChatFilter");
    EXPECT_EQ(runTask(c->crearFiltroDeChats("Otro", {})), "No se pudo guardar el filtro. Revisá la conexión.");
    servidor->fallarSinApi.insert("deleteChatFilter");
    EXPECT_EQ(runTask(c->borrarFiltroDeChats("f2")), "No se pudo borrar el filtro. Revisá la conexión.");
    // None of the three failed operations touched the local list: there are still two filters and
    // "f1" still has the name "Obra".
    EXPECT_EQ(c->chatFilters().size(), 2u);
    EXPECT_EQ(c->chatFilters()[0]["name"], "Obra");
    servidor->fallarSinApi.clear();

    // Deleting another filter keeps the active one; deleting the active one falls back.
    EXPECT_EQ(runTask(c->borrarFiltroDeChats("f1")), std::nullopt);
    EXPECT_EQ(c->chatFilter(), "filtro:f2");
    EXPECT_EQ(runTask(c->borrarFiltroDeChats("f2")), std::nullopt);
    EXPECT_EQ(c->chatFilter(), "todos");
    EXPECT_TRUE(c->chatFilters().empty());
}

TEST_F(Lista, SavingTheBarDropsDeletedKeysAndAPartialFailureKeepsTheEarlierDeletion) {
    cargar({chatCon("a")});
    // The filters get the ids f1, f2 and f3 in the order of creation. Each becomes active in turn,
    // so the test then selects f1 explicitly.
    for (const char* n : {"Uno", "Dos", "Tres"}) runTask(c->crearFiltroDeChats(n, {}));
    servidor->pedidosDeLista.clear();
    c->setChatFilter("filtro:f1");

    // The order passed in still names the filter being deleted. Its key is taken out before the
    // order is kept and sent, so the server does not receive a key of a deleted filter.
    EXPECT_EQ(runTask(c->guardarBarraDeFiltros({"filtro:f3", "grupos", "filtro:f1", "filtro:f2"}, {"f1"})),
              std::nullopt);
    EXPECT_EQ(c->ordenDeLaBarra(), (QStringList{"filtro:f3", "grupos", "filtro:f2"}));
    EXPECT_EQ(servidor->pedidosDeLista.back()["body"]["orden"], Json::array({"filtro:f3", "grupos", "filtro:f2"}));
    EXPECT_EQ(c->chatFilter(), "todos");

    // The second deletion fails: the first stays done, the order stays as it was.
    servidor->filtrosQueFallan.insert("f3");
    // Deletions run in the order given and stop at the first failure: f2 is gone, f3 stays and the
    // new order is never sent. The bar therefore still holds the key of f2, although that filter
    // no longer exists.
    EXPECT_EQ(runTask(c->guardarBarraDeFiltros({"no_leidos"}, {"f2", "f3"})), "fallo 500");
    ASSERT_EQ(c->chatFilters().size(), 1u);
    EXPECT_EQ(c->chatFilters()[0]["id"], "f3");
    EXPECT_EQ(c->ordenDeLaBarra(), (QStringList{"filtro:f3", "grupos", "filtro:f2"}));
    EXPECT_EQ(servidor->cuantas("saveChatFilterOrder"), 1);
}

TEST_F(Lista, DemoFiltersLiveInMemory) {
    crear(false, JsonList{chatCon("a")});
    EXPECT_EQ(runTask(c->crearFiltroDeChats(" Casa ", {"Ana"})), std::nullopt);
    ASSERT_EQ(c->chatFilters().size(), 1u);
    const std::string id = c->chatFilters()[0]["id"];
    // A local id is built from the clock: 5'000'000 ms times 1000 gives "local-5000000000".
    EXPECT_EQ(id, "local-" + std::to_string(kAhora * 1000));
    EXPECT_EQ(c->chatFilter(), QString::fromStdString("filtro:" + id));
    EXPECT_EQ(runTask(c->guardarBarraDeFiltros({"grupos", QString::fromStdString("filtro:" + id)},
                                               {QString::fromStdString(id)})),
              std::nullopt);
    EXPECT_TRUE(c->chatFilters().empty());
    EXPECT_EQ(c->ordenDeLaBarra(), QStringList{"grupos"});
    EXPECT_EQ(servidor->llamadas.size(), 0u);
}

// ---- The own typing signal on the socket ----

TEST_F(Lista, TypingForTenSecondsSendsTrueEveryThreeSecondsAndFalseFourSecondsAfterTheLastChange) {
    conChats({chatCon("a"), chatCon("b")});
    c->openChat("a");
    const int64_t t0 = clock.now();
    std::vector<std::pair<int64_t, bool>> linea;
    size_t vistos = 0;
    auto anotar = [&] {
        // Reads only the frames added since the last call and stamps them with the current clock.
        // The times are thus only as fine as the clock steps between the calls.
        const auto frames = canal->enviadosDeTipo("typing");
        for (; vistos < frames.size(); ++vistos)
            linea.emplace_back(clock.now() - t0, frames[vistos]["payload"]["isTyping"].get<bool>());
    };
    // A change every 250 ms for ten seconds must not send a frame each time. The signal goes out
    // at 0, 3000, 6000 and 9000, and typing ends before the next one would be due at 12'000.
    for (int64_t ms = 0; ms <= 10'000; ms += 250) {
        clock.advanceTo(t0 + ms);
        c->notifyTyping();
        anotar();
    }
    // The last change was at 10'000, so the false is due at 14'000, the fourth of these steps. The
    // two further steps show that nothing more is sent.
    for (int i = 0; i < 6; ++i) {
        clock.advance(1000);
        anotar();
    }
    EXPECT_EQ(linea, (std::vector<std::pair<int64_t, bool>>{
                         {0, true}, {3000, true}, {6000, true}, {9000, true}, {14'000, false}}));
    // Typing in another chat: false for the old one before the first true for the new one.
    c->notifyTyping();
    c->openChat("b");
    c->notifyTyping();
    const auto frames = canal->enviadosDeTipo("typing");
    ASSERT_GE(frames.size(), 3u);
    const auto n = frames.size();
    EXPECT_EQ(frames[n - 2]["chatId"], "a");
    EXPECT_EQ(frames[n - 2]["payload"]["isTyping"], false);
    EXPECT_EQ(frames[n - 1]["chatId"], "b");
    EXPECT_EQ(frames[n - 1]["payload"]["isTyping"], true);
}

// ---- Wallpapers, with the real store ----

class FondosConAlmacen : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        abrir();
    }
    void abrir() {
        if (c) {
            // Disposing first lets the controller hand over its last writes, and the wait below
            // still runs on the old store, because store is replaced only afterwards.
            c->dispose();
            c.reset();
            runTask(store->loadChats());  // lets the last writes finish
        }
        store = std::make_shared<SqliteLocalStore>(dir.path());
        runTask(store->init());
        WorkspaceController::Opciones o;
        o.clock = &clock;
        o.localStore = store;
        // Sample chats and no server: the controller runs in demo mode, but with the real store
        // behind it.
        o.chatsDeMuestra = JsonList{chatCon("a"), chatCon("b")};
        c = std::make_unique<WorkspaceController>(std::move(o));
    }
    std::map<QString, Json> guardados() {
        // Two stages are needed: the clock step hands the queued writes to the store, and
        // loadChats() then waits until the store has worked through them. Only then does reading
        // the wallpapers show the final state.
        clock.advance(0);
        runTask(store->loadChats());
        return runTask(store->loadAllWallpapers());
    }
    void TearDown() override {
        if (c) c->dispose();
        c.reset();
        // The store finishes its pending work before the temporary folder is deleted.
        if (store) runTask(store->loadChats());
    }

    // The order of the members matters, since they are destroyed in reverse: the folder must
    // outlive the store, and the clock must outlive the controller, which holds a pointer to it.
    QTemporaryDir dir;
    ManualClock clock;
    std::shared_ptr<SqliteLocalStore> store;
    std::unique_ptr<WorkspaceController> c;
};

TEST_F(FondosConAlmacen, ADefaultForAllChatsDropsEveryOwnWallpaperAlsoInTheStore) {
    const Json azul = {{"type", "color"}, {"value", "azul"}};
    const Json verde = {{"type", "color"}, {"value", "verde"}};
    // The flag false sets the wallpaper of this chat alone, while true sets the default under "*".
    runTask(c->setChatWallpaper("a", false, azul));
    runTask(c->setChatWallpaper("b", false, azul));
    EXPECT_EQ(c->wallpaperFor("a"), azul);
    EXPECT_EQ(guardados().size(), 2u);

    runTask(c->setChatWallpaper("a", true, verde));
    EXPECT_EQ(c->wallpaperFor("a"), verde);
    EXPECT_EQ(c->wallpaperFor("b"), verde);
    EXPECT_EQ(c->chatWallpaperType(), "verde");
    // One row is left: the own entries of "a" and "b" were deleted from the store too. Otherwise
    // they would come back over the default at the next start.
    EXPECT_EQ(guardados(), (std::map<QString, Json>{{"*", verde}}));

    // A chat's own wallpaper wins over the default; clearing it goes back to the default.
    runTask(c->setChatWallpaper("b", false, azul));
    EXPECT_EQ(c->wallpaperFor("b"), azul);
    // nullopt removes the chat's own entry instead of storing an empty one, so the store is back
    // to the "*" row.
    runTask(c->setChatWallpaper("b", false, std::nullopt));
    EXPECT_EQ(c->wallpaperFor("b"), verde);
    EXPECT_EQ(guardados(), (std::map<QString, Json>{{"*", verde}}));
}

}  // namespace
}  // namespace tolvan::test
