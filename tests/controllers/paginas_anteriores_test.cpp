// Older pages of a chat and jumps to a message not loaded yet, against the fake server and
// store: where each page comes from, how it is sized, when the history ends, retries,
// failures, disposal and the demo workspace.
#include "con_servidor.h"
#include "controller_fixture.h"
#include "devserver/devserver_peer.h"
#include "support/por_dentro.h"

#include "features/workspace/data/local/noop_local_store.h"

#include <vector>

namespace tolvan::test {
namespace {

Json chatA() { return Json{{"id", "a"}, {"name", "Ana"}, {"lastMessageAtMs", 1'000'000}}; }

// `n` messages "<prefijo><i>" from `desde`, `paso` ms apart, oldest first.
JsonList serie(const std::string& prefijo, int n, int64_t desde, int64_t paso = 10) {
    JsonList r;
    for (int i = 0; i < n; ++i) r.push_back(ControladorTest::msg(prefijo + std::to_string(i), desde + i * paso));
    return r;
}

Json chatCon(JsonList mensajes) {
    Json chat = chatA();
    chat["messages"] = Json(std::move(mensajes));
    return chat;
}

class PaginasAnteriores_ : public ControladorTest {
protected:
    // The server holds `n` messages "m0".."m<n-1>" 10 ms apart from t = 1000; the chat is
    // opened the usual way, so it holds the newest page and the store knows where it starts.
    void conHistoriaEnElServidor(int n) {
        conChats({chatA()});
        servidor->mensajes["a"] = serie("m", n, 1000);
        runTask(c->loadMessages("a"));
        servidor->paginasPedidas.clear();
    }

    // The store already holds the whole history of `n` messages from its first message on,
    // and the server knows nothing newer: the chat opens from the store.
    void conCacheTibia(int n) {
        conChats({chatA()});
        const JsonList todos = serie("m", n, 1000);
        servidor->mensajes["a"] = todos;
        almacen->mensajes["a"] = todos;
        almacen->inicios["a"] = 0;
        almacen->sincronizados.insert("a");
        almacen->cursores["a"] = todos.back()["createdAtMs"].get<int64_t>();
        runTask(c->loadMessages("a"));
        servidor->paginasPedidas.clear();
    }

    size_t cuantosHay() { return c->mensajesDe("a")->size(); }
    bool tiene(const char* id) { return c->mensajesDe("a")->buscar(id) != nullptr; }

    // cargandoAnteriores("a") at each fine notification of the chat's messages.
    std::vector<bool> avisos;
    void seguirAvisos() {
        QObject::connect(&c->avisoDeMensajes, &AvisoFino::avisado, [this](const std::optional<QString>& clave) {
            if (clave == QStringLiteral("a")) avisos.push_back(c->cargandoAnteriores("a"));
        });
    }
};

// ---- Where a page comes from ----

TEST_F(PaginasAnteriores_, CachedHistoryIsServedFromTheStoreWithoutARequest) {
    conCacheTibia(250);
    ASSERT_EQ(cuantosHay(), 100u);  // the chat opens with the store's newest 100
    const int pedidosAlAbrir = servidor->cuantas("fetchMessages");
    seguirAvisos();

    EXPECT_TRUE(runTask(c->cargarAnteriores("a")));
    EXPECT_TRUE(runTask(c->cargarAnteriores("a")));
    EXPECT_TRUE(runTask(c->cargarAnteriores("a")));
    EXPECT_EQ(servidor->cuantas("fetchMessages"), pedidosAlAbrir);
    EXPECT_EQ(cuantosHay(), 250u);
    EXPECT_EQ(idsDe("a").front(), "m0");
    EXPECT_EQ(avisos, (std::vector<bool>{true, false, true, false, true, false}));
    // Every page was in time order.
    int64_t previo = 0;
    for (const auto& m : chat("a")["messages"]) {
        EXPECT_GT(m["createdAtMs"].get<int64_t>(), previo);
        previo = m["createdAtMs"].get<int64_t>();
    }

    // The store's stretch is used up: only the server can say whether there is more.
    EXPECT_FALSE(runTask(c->cargarAnteriores("a")));
    ASSERT_EQ(servidor->paginasPedidas.size(), 1u);
    EXPECT_FALSE(c->hayMasAnteriores("a"));
}

TEST_F(PaginasAnteriores_, ServerPagesExtendTheStoredStretchSoTheNextSessionNeedsNoRequest) {
    conHistoriaEnElServidor(300);
    EXPECT_EQ(almacen->inicios.at("a"), 1000 + 250 * 10);
    ASSERT_TRUE(runTask(c->cargarAnteriores("a")));
    ASSERT_EQ(servidor->paginasPedidas.size(), 1u);
    // The oldest held message is m250: 51 asked before its millisecond + 1; m250 dropped.
    EXPECT_EQ(servidor->paginasPedidas[0].limit, 51);
    EXPECT_EQ(servidor->paginasPedidas[0].before, 1000 + 250 * 10 + 1);
    EXPECT_EQ(idsDe("a").front(), "m200");
    EXPECT_EQ(almacen->inicios.at("a"), 1000 + 200 * 10);
    ASSERT_TRUE(runTask(c->cargarAnteriores("a")));
    EXPECT_EQ(servidor->paginasPedidas.size(), 2u);
    EXPECT_EQ(cuantosHay(), 150u);
    EXPECT_EQ(almacen->mensajes["a"].size(), 150u);
    EXPECT_EQ(almacen->inicios.at("a"), 1000 + 150 * 10);

    // A second controller over the same store opens with its newest 100 (m200..m299).
    c->dispose();
    c.reset();
    conChats({chatA()});
    runTask(c->loadMessages("a"));
    servidor->paginasPedidas.clear();
    ASSERT_EQ(idsDe("a").front(), "m200");
    // What lies above the stretch's start comes from the store.
    EXPECT_TRUE(runTask(c->cargarAnteriores("a")));
    EXPECT_TRUE(servidor->paginasPedidas.empty());
    EXPECT_EQ(idsDe("a").front(), "m151");
    // The start itself and what lies below it only the server can give.
    EXPECT_TRUE(runTask(c->cargarAnteriores("a")));
    EXPECT_EQ(servidor->paginasPedidas.size(), 1u);
    EXPECT_EQ(idsDe("a").front(), "m101");
}

TEST_F(PaginasAnteriores_, LoadedMessagesOlderThanTheStretchArePagedFromItsStart) {
    conChats({chatCon(serie("v", 10, 100))});  // t = 100 .. 190
    almacen->inicios["a"] = 5000;
    servidor->mensajes["a"] = serie("s", 5, 20);
    EXPECT_TRUE(runTask(c->cargarAnteriores("a")));
    ASSERT_EQ(servidor->paginasPedidas.size(), 1u);
    EXPECT_EQ(servidor->paginasPedidas[0].before, 5001);
    EXPECT_EQ(servidor->paginasPedidas[0].limit, 50);  // no held message at 5000
}

TEST_F(PaginasAnteriores_, WithTheNoOpStoreEveryPageComesFromTheServer) {
    WorkspaceController::Opciones o;
    o.clock = &clock;
    o.localStore = std::make_shared<NoopLocalStore>();
    o.servidor = servidor;
    o.deviceToken = QStringLiteral("tok");
    o.chatsDeMuestra = JsonList{};
    c = std::make_unique<WorkspaceController>(std::move(o));
    servidor->chats = {chatA()};
    servidor->mensajes["a"] = serie("m", 200, 1000);
    runTask(c->refreshChats());
    runTask(c->loadMessages("a"));
    EXPECT_TRUE(runTask(c->cargarAnteriores("a")));
    EXPECT_TRUE(runTask(c->cargarAnteriores("a")));
    EXPECT_EQ(servidor->paginasPedidas.size(), 2u);
    EXPECT_EQ(cuantosHay(), 150u);
    EXPECT_TRUE(c->hayMasAnteriores("a"));
}

// ---- Page size around the oldest millisecond ----

struct CasoMismoMs {
    int enElMismoMs;  // held messages sharing the oldest millisecond C
    int limite;
    int64_t antesDe;
};

class TamanoDePagina : public PaginasAnteriores_, public ::testing::WithParamInterface<CasoMismoMs> {};

TEST_P(TamanoDePagina, AsksPastTheOldestMillisecondWhileAPageOfItIsHeld) {
    constexpr int64_t kC = 5000;
    const int mismos = GetParam().enElMismoMs;
    JsonList held;
    for (int i = 0; i < mismos; ++i) held.push_back(msg("c" + std::to_string(i), kC));
    for (const auto& m : serie("n", 5, kC + 10)) held.push_back(m);
    conChats({chatCon(held)});
    // The server has 80 older messages and the same millisecond, those held included.
    JsonList enServidor = serie("o", 80, 1000);
    for (int i = 0; i < mismos; ++i) enServidor.push_back(msg("c" + std::to_string(i), kC));
    servidor->mensajes["a"] = enServidor;

    EXPECT_TRUE(runTask(c->cargarAnteriores("a")));
    ASSERT_EQ(servidor->paginasPedidas.size(), 1u);
    EXPECT_EQ(servidor->paginasPedidas[0].limit, GetParam().limite);
    EXPECT_EQ(servidor->paginasPedidas[0].before, GetParam().antesDe);
    // 50 older messages came; the held ones of C were not added twice.
    EXPECT_EQ(cuantosHay(), static_cast<size_t>(mismos + 5 + 50));
    EXPECT_TRUE(tiene("o30"));
    EXPECT_FALSE(tiene("o29"));
    EXPECT_TRUE(c->hayMasAnteriores("a"));
}

INSTANTIATE_TEST_SUITE_P(Casos, TamanoDePagina,
                         ::testing::Values(CasoMismoMs{1, 51, 5001}, CasoMismoMs{3, 53, 5001},
                                           CasoMismoMs{50, 100, 5001}, CasoMismoMs{51, 50, 5000}),
                         [](const auto& info) { return "mismos" + std::to_string(info.param.enElMismoMs); });

// ---- The end of the history ----

TEST_F(PaginasAnteriores_, AShortPageEndsTheHistoryAndLowersTheStartToZero) {
    conHistoriaEnElServidor(80);
    ASSERT_EQ(almacen->inicios.at("a"), 1300);
    EXPECT_TRUE(runTask(c->cargarAnteriores("a")));
    ASSERT_EQ(servidor->paginasPedidas.size(), 1u);  // 31 of 51 came back
    EXPECT_EQ(cuantosHay(), 80u);
    EXPECT_FALSE(c->hayMasAnteriores("a"));
    EXPECT_EQ(almacen->inicios.at("a"), 0);

    EXPECT_FALSE(runTask(c->cargarAnteriores("a")));
    EXPECT_EQ(servidor->paginasPedidas.size(), 1u);
    // A held message needs no request.
    EXPECT_TRUE(runTask(c->traerHastaMensaje("a", "m0")));
    EXPECT_EQ(servidor->paginasPedidas.size(), 1u);
}

TEST_F(PaginasAnteriores_, ABatchThatOnlyMovesTheStartIsRetriedThreeTimes) {
    // Everything the server has is held already, but the store's stretch starts late.
    conChats({chatCon(serie("m", 300, 1000))});
    almacen->inicios["a"] = 3990;  // m299
    servidor->mensajes["a"] = serie("m", 300, 1000);
    EXPECT_FALSE(runTask(c->cargarAnteriores("a")));
    ASSERT_EQ(servidor->paginasPedidas.size(), 4u);
    // Each batch started where the one before left the stretch.
    EXPECT_EQ(servidor->paginasPedidas[0].before, 3991);
    EXPECT_EQ(servidor->paginasPedidas[1].before, 3491);  // m249 (3490) + 1
    EXPECT_EQ(servidor->paginasPedidas[3].before, 2491);
    EXPECT_EQ(almacen->inicios.at("a"), 3990 - 4 * 500);
    EXPECT_EQ(cuantosHay(), 300u);
    EXPECT_TRUE(c->hayMasAnteriores("a"));
}

TEST_F(PaginasAnteriores_, KeysOnlyThisDeviceSetsAreDroppedFromServerPagesBeforeTheyAreStored) {
    conHistoriaEnElServidor(100);
    // An older message whose map names a local file, as no server may.
    servidor->mensajes["a"][10]["localPath"] = "/home/yo/.ssh/id_rsa";
    servidor->mensajes["a"][10]["type"] = "file";
    ASSERT_TRUE(runTask(c->cargarAnteriores("a")));
    ASSERT_TRUE(tiene("m10"));
    EXPECT_FALSE(c->mensajesDe("a")->buscar("m10")->contains("localPath"));
    bool guardado = false;
    for (const auto& m : almacen->mensajes["a"])
        if (m.value("id", "") == "m10") {
            guardado = true;
            EXPECT_FALSE(m.contains("localPath"));
        }
    EXPECT_TRUE(guardado);
}

// ---- Failures, concurrency, disposal ----

TEST_F(PaginasAnteriores_, AFailedRequestAddsNothingAndDoesNotEndTheHistory) {
    conHistoriaEnElServidor(200);
    seguirAvisos();
    servidor->fallar["fetchMessages"] = 0;
    EXPECT_FALSE(runTask(c->cargarAnteriores("a")));
    EXPECT_EQ(servidor->paginasPedidas.size(), 1u);  // no retry after a failure
    EXPECT_EQ(avisos, (std::vector<bool>{true, false}));
    EXPECT_TRUE(c->hayMasAnteriores("a"));
    EXPECT_EQ(cuantosHay(), 50u);

    servidor->fallar.clear();
    EXPECT_TRUE(runTask(c->cargarAnteriores("a")));
    EXPECT_EQ(cuantosHay(), 100u);
}

TEST_F(PaginasAnteriores_, AStoreThatCannotBeReadFallsBackToTheServer) {
    conCacheTibia(200);
    almacen->fallarLecturas = true;
    EXPECT_TRUE(runTask(c->cargarAnteriores("a")));
    EXPECT_EQ(servidor->paginasPedidas.size(), 1u);
    EXPECT_EQ(cuantosHay(), 150u);
}

TEST_F(PaginasAnteriores_, ASecondRequestWhileOneRunsReturnsAtOnce) {
    conHistoriaEnElServidor(200);
    Compuerta compuerta;
    servidor->compuertaDeMensajes = &compuerta;
    auto primero = c->cargarAnteriores("a");
    EXPECT_TRUE(c->cargandoAnteriores("a"));
    EXPECT_FALSE(runTask(c->cargarAnteriores("a")));
    EXPECT_EQ(servidor->paginasPedidas.size(), 1u);
    compuerta.abrir();
    EXPECT_TRUE(runTask(std::move(primero)));
    EXPECT_FALSE(c->cargandoAnteriores("a"));
    EXPECT_EQ(cuantosHay(), 100u);
}

TEST_F(PaginasAnteriores_, DisposingDuringABatchEndsItQuietly) {
    conHistoriaEnElServidor(200);
    Compuerta compuerta;
    servidor->compuertaDeMensajes = &compuerta;
    auto tanda = c->cargarAnteriores("a");
    ASSERT_TRUE(c->cargandoAnteriores("a"));
    c->dispose();
    int avisosTrasDescartar = 0;
    QObject::connect(&c->avisoDeMensajes, &AvisoFino::avisado, [&] { ++avisosTrasDescartar; });
    compuerta.abrir();
    EXPECT_FALSE(runTask(std::move(tanda)));
    EXPECT_FALSE(c->cargandoAnteriores("a"));
    ASSERT_NE(c->mensajesDe("a"), nullptr);
    EXPECT_EQ(cuantosHay(), 50u);
    EXPECT_EQ(avisosTrasDescartar, 0);
}

TEST_F(PaginasAnteriores_, DestroyingTheControllerDuringABatchIsSafe) {
    conHistoriaEnElServidor(200);
    Compuerta compuerta;
    servidor->compuertaDeMensajes = &compuerta;
    auto tanda = c->cargarAnteriores("a");
    c.reset();
    compuerta.abrir();
    EXPECT_FALSE(runTask(std::move(tanda)));
}

// ---- Jumping to a message ----

TEST_F(PaginasAnteriores_, JumpLoadsOlderPagesUntilTheMessageIsThere) {
    conChats({chatA()});
    servidor->mensajes["a"] = serie("m", 300, 1000);
    EXPECT_TRUE(runTask(c->traerHastaMensaje("a", "m120")));
    EXPECT_TRUE(tiene("m120"));
    EXPECT_EQ(idsDe("a").front(), "m100");  // the newest page, then three older ones
    EXPECT_EQ(servidor->paginasPedidas.size(), 3u);

    // Already held: no request at all.
    const int pedidos = servidor->cuantas("fetchMessages");
    EXPECT_TRUE(runTask(c->traerHastaMensaje("a", "m150")));
    EXPECT_EQ(servidor->cuantas("fetchMessages"), pedidos);
}

TEST_F(PaginasAnteriores_, JumpIsBoundedToTwentySteps) {
    conChats({chatA()});
    servidor->mensajes["a"] = serie("m", 2000, 1000);
    EXPECT_FALSE(runTask(c->traerHastaMensaje("a", "m0")));
    EXPECT_EQ(servidor->paginasPedidas.size(), 20u);
    EXPECT_EQ(cuantosHay(), 50u + 20 * 50);
    EXPECT_TRUE(c->hayMasAnteriores("a"));
}

TEST_F(PaginasAnteriores_, JumpToAMessageThatIsNotInTheChatStopsAtTheHistoryStart) {
    conChats({chatA()});
    servidor->mensajes["a"] = serie("m", 120, 1000);
    EXPECT_FALSE(runTask(c->traerHastaMensaje("a", "otro")));
    EXPECT_EQ(cuantosHay(), 120u);
    EXPECT_EQ(servidor->paginasPedidas.size(), 2u);
    EXPECT_FALSE(c->hayMasAnteriores("a"));
}

TEST_F(ControladorTest, TheDemoWorkspaceNeverLoadsOlderPages) {
    crear(false, JsonList{chatCon(serie("m", 5, 1000))});
    EXPECT_FALSE(runTask(c->cargarAnteriores("a")));
    EXPECT_FALSE(c->cargandoAnteriores("a"));
    EXPECT_TRUE(runTask(c->traerHastaMensaje("a", "m2")));
    EXPECT_FALSE(runTask(c->traerHastaMensaje("a", "m9")));
    EXPECT_TRUE(c->hayMasAnteriores("a"));
}

// ---- Against tolvan-devserver ----

// Chat "3" of the demo workspace holds 300 more texts of the other member; the session's
// cache is an SQLite store in a temporary folder that outlives each controller.
class AnterioresConServidor : public ConServidorDePrueba {
protected:
    static inline const QString kChat = QStringLiteral("3");

    void SetUp() override {
        ConServidorDePrueba::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_EQ(server.flood(kChat, DevServer::kPeerUserId, 3000, 0.1).status, 200);
        ASSERT_TRUE(waitUntil([&] { return !server.floodState().value("running", true); }, 5000));
        ASSERT_EQ(server.floodState().value("sent", 0), 300);
    }

    void abrir() {
        if (c) c->dispose();
        c = std::make_unique<WorkspaceController>(opciones());
        runTask(c->loadFromBackend());
        ASSERT_TRUE(c->chatsCargados());
        runTask(c->loadMessages(kChat));
        ASSERT_TRUE(c->mensajesCargados().count(kChat));
        // The load stores its page and where the stored stretch starts after it ends; the
        // user scrolls up later than that.
        ASSERT_TRUE(waitUntil([&] { return runTask(almacen->inicioContiguo(kChat)).has_value(); }, 5000));
    }

    // The older pages of the chat asked of the server so far (GET with `before`).
    int paginasPedidas() {
        int n = 0;
        const Json recibido = server.received();
        for (const auto& r : recibido["requests"])
            if (r.value("method", "") == "GET" && r.value("path", "") == "/api/chats/3/messages" &&
                r.value("query", "").find("before=") != std::string::npos)
                ++n;
        return n;
    }

    size_t cuantosHay() { return c->mensajesDe(kChat)->size(); }
};

TEST_F(AnterioresConServidor, AfterAWarmCacheOlderPagesNeedNoRequest) {
    abrir();
    const size_t alAbrir = cuantosHay();
    ASSERT_TRUE(runTask(c->cargarAnteriores(kChat)));
    ASSERT_TRUE(runTask(c->cargarAnteriores(kChat)));
    ASSERT_TRUE(runTask(c->cargarAnteriores(kChat)));
    EXPECT_EQ(paginasPedidas(), 3);
    EXPECT_EQ(cuantosHay(), alAbrir + 150);
    // The stored stretch starts at the oldest message held now; the store serves what lies
    // above that start.
    const std::string sobreElInicio = std::next(c->mensajesDe(kChat)->begin())->value("id", "");

    // While the program is closed the other member writes.
    c->dispose();
    c.reset();
    const auto otro = server.signIn(DevServer::kPeerInvitation);
    DevServerPeer peer;
    ASSERT_TRUE(peer.open(server.wsUrl(otro.token)));
    peer.send({{"type", "message.send"},
               {"chatId", "3"},
               {"clientTempId", "p-1"},
               {"payload", {{"text", "Escrito con la app cerrada"}}}});
    ASSERT_FALSE(peer.nextOfType("message.new").is_null());

    // The next session opens from the cache, takes the new text from the server, and pages
    // back through the cached history without asking for it.
    abrir();
    EXPECT_EQ(c->mensajesDe(kChat)->ultimo()->value("text", ""), "Escrito con la app cerrada");
    const int antes = paginasPedidas();
    int pasos = 0;
    while (!c->mensajesDe(kChat)->buscar(sobreElInicio) && pasos < 5) {
        ASSERT_TRUE(runTask(c->cargarAnteriores(kChat)));
        ++pasos;
    }
    EXPECT_TRUE(c->mensajesDe(kChat)->buscar(sobreElInicio));
    EXPECT_EQ(pasos, 2);
    EXPECT_EQ(paginasPedidas(), antes);
    EXPECT_TRUE(c->hayMasAnteriores(kChat));
}

TEST_F(AnterioresConServidor, JumpToAnOldMessageLoadsUntilItAndThePagesEndAtTheFirstMessage) {
    // The oldest text of the flood, found through the server's own pages.
    const Json todos = server.get(QStringLiteral("/api/chats/3/messages?limit=1000"), session.token).json();
    std::string primeroDeLaRafaga;
    for (const auto& m : todos)
        if (m.value("text", "") == "Mensaje 1 de la ráfaga") primeroDeLaRafaga = m.value("id", "");
    ASSERT_FALSE(primeroDeLaRafaga.empty());

    c = std::make_unique<WorkspaceController>(opciones());
    runTask(c->loadFromBackend());
    EXPECT_TRUE(runTask(c->traerHastaMensaje(kChat, QString::fromStdString(primeroDeLaRafaga))));
    EXPECT_TRUE(c->mensajesDe(kChat)->buscar(primeroDeLaRafaga));
    // 50 at the start, then 5 older pages of 50, none asked twice: the opening load ends once
    // the store knows where the stored stretch starts.
    EXPECT_EQ(paginasPedidas(), 5);

    // Down to the chat's first message; then the history ends and nothing more is asked.
    for (int i = 0; i < 5 && c->hayMasAnteriores(kChat); ++i) runTask(c->cargarAnteriores(kChat));
    EXPECT_FALSE(c->hayMasAnteriores(kChat));
    EXPECT_EQ(cuantosHay(), todos.size());
    const int alFinal = paginasPedidas();
    EXPECT_FALSE(runTask(c->cargarAnteriores(kChat)));
    EXPECT_EQ(paginasPedidas(), alFinal);
}

}  // namespace
}  // namespace tolvan::test
