/*
 * Drives WorkspaceController through a session: loading profile and chats, failing, disconnecting
 * and being disposed, then opening chats, typing and bringing back a hidden one. The inputs sit in
 * the fixture's fakes: servidor holds the backend's answers, the calls that must fail and a log of
 * requests, almacen plays the local cache, and canal keeps the socket frames sent. Each test seeds
 * these before the controller call that reads them, then compares the controller's getters with
 * what the fakes recorded.
 */
#include "controller_fixture.h"
#include "support/por_dentro.h"

namespace tolvan::test {
namespace {

Json chatDe(const char* id, int64_t t) { return Json{{"id", id}, {"name", id}, {"lastMessageAtMs", t}}; }

class SesionTest : public ControladorTest {
protected:
    void SetUp() override {
        // Must come first: the lines below write through servidor. Nothing is loaded yet, so each
        // test can still change the seeds.
        crear();
        servidor->me = {{"user",
                         {{"id", "u-yo"},
                          {"name", "Renata"},
                          {"username", "renata"},
                          {"policies", {{"maxUploadBytes", 0}, {"editMessageMs", 1000}}},
                          {"capacidades", {{"columnasPorEstado", 1}}}}}};
        // The older chat is listed first on purpose, so picking by list position and picking by
        // activity give different results.
        servidor->chats = {chatDe("a", 100), chatDe("b", 200)};
        servidor->contactos = {Json{{"id", "u1"}, {"name", "Uno"}}};
    }
};

TEST_F(SesionTest, EmptyCacheThenServerSelectsTheFirstChatClosed) {
    std::vector<bool> cargando;
    // Samples the flag at every notification, because the loading state has come and gone by the
    // time the load returns.
    QObject::connect(c.get(), &WorkspaceController::cambiado, [&] { cargando.push_back(c->cargandoSinChats()); });
    runTask(c->loadFromBackend());
    EXPECT_NE(std::find(cargando.begin(), cargando.end(), true), cargando.end());
    EXPECT_FALSE(c->cargandoSinChats());
    EXPECT_TRUE(c->chatsCargados());
    // "b" wins with 200 against 100 although it is second in the server's list. It is selected but
    // stays closed until the user opens it.
    EXPECT_EQ(c->activeChatId(), "b");
    EXPECT_TRUE(c->chatCerrado());
    EXPECT_EQ(c->myUserId(), "u-yo");
    EXPECT_EQ(c->profileAvatarLetter(), "R");
    // The profile sends 0, which is not taken as a limit of zero bytes: the controller falls back
    // to 60 * 1024 * 1024. The edit window of 1000 is used as sent.
    EXPECT_EQ(c->maxUploadBytes(), 62'914'560);
    EXPECT_EQ(c->ventanaDeEdicionMs(), 1000);
    EXPECT_TRUE(c->columnasPorEstadoActivas());
    // This capability is absent from the profile, and an absent one reads as off.
    EXPECT_FALSE(c->registrarTrabajoActivo());
    EXPECT_EQ(c->contacts().size(), 1u);
    ASSERT_NE(c->socket(), nullptr);
    // These two requests may still be running when loadFromBackend() finishes, so they are awaited
    // rather than checked at once.
    EXPECT_TRUE(waitUntil(
        [&] { return servidor->cuantas("people") == 1 && servidor->cuantas("fetchChatFilters") == 1; }, 2000));
    EXPECT_EQ(servidor->de("fetchMessages").front().chatId, "b");
    EXPECT_EQ(almacen->chats.size(), 2u);
}

TEST_F(SesionTest, WarmCacheShowsFirstAndKeepsLoadedMessages) {
    almacen->chats["a"] = chatDe("a", 500);
    almacen->mensajes["a"] = {msg("viejo", 400)};
    // Starts at -1 so that a first notification with an empty list would be recorded as 0 and fail
    // the test.
    int primeraVez = -1;
    QObject::connect(c.get(), &WorkspaceController::cambiado, [&] {
        if (primeraVez < 0) primeraVez = static_cast<int>(c->chats().size());
    });
    servidor->mensajes["a"] = {msg("viejo", 400)};
    runTask(c->loadFromBackend());
    // One chat means the first notification came from the cache; the server's list has two.
    EXPECT_EQ(primeraVez, 1);
    EXPECT_FALSE(c->cargandoSinChats());
    // The server's copy of a came without messages; the loaded ones stay.
    ASSERT_NE(dentro(c)._chatPorId("a"), nullptr);
    EXPECT_EQ(chat("a")["messages"].size(), 1u);
}

TEST_F(SesionTest, UserChoiceSurvivesTheServerList) {
    almacen->chats["a"] = chatDe("a", 500);
    // Opened before the load. Without that choice the server's list would select "b", as in the
    // empty cache test.
    c->openChat("a");
    runTask(c->loadFromBackend());
    EXPECT_EQ(c->activeChatId(), "a");
    EXPECT_FALSE(c->chatCerrado());
}

TEST_F(SesionTest, RevokedSessionOpensNoSocket) {
    servidor->fallar["fetchChats"] = 401;
    runTask(c->loadFromBackend());
    EXPECT_TRUE(c->sesionRevocada());
    EXPECT_EQ(c->ultimoError(), "La sesión no corresponde a este servidor");
    // The list counts as loaded even after a 401, so a view waiting on this flag does not wait
    // forever.
    EXPECT_TRUE(c->chatsCargados());
    EXPECT_EQ(c->socket(), nullptr);
}

TEST_F(SesionTest, NetworkFailureWithCacheShowsNoErrorAndStillConnects) {
    almacen->chats["a"] = chatDe("a", 500);
    // Code 0 plays a request that got no HTTP answer; without a cache it surfaces as "Error de
    // red".
    servidor->fallar["fetchChats"] = 0;
    runTask(c->loadFromBackend());
    EXPECT_EQ(c->ultimoError(), std::nullopt);
    EXPECT_NE(c->socket(), nullptr);
    // The secondary requests depend on a successful chat list, while the socket does not.
    EXPECT_EQ(servidor->cuantas("people"), 0);
    EXPECT_EQ(servidor->cuantas("fetchChatFilters"), 0);
}

TEST_F(SesionTest, NetworkFailureWithoutCacheIsShownAndClearedByTheNextLoad) {
    servidor->fallar["fetchChats"] = 0;
    runTask(c->loadFromBackend());
    EXPECT_EQ(c->ultimoError(), "Error de red");
    servidor->fallar.clear();
    // The same controller loads again, so the old error has to be removed by the successful load
    // itself.
    runTask(c->loadFromBackend());
    EXPECT_EQ(c->ultimoError(), std::nullopt);
}

TEST_F(SesionTest, ProfileFailureLeavesTheUserUnknown) {
    servidor->fallar["fetchMe"] = 500;
    runTask(c->loadFromBackend());
    EXPECT_EQ(c->myUserId(), std::nullopt);
    // The profile and the chat list fail independently: losing the first does not empty the
    // second.
    EXPECT_EQ(c->chats().size(), 2u);
}

TEST_F(SesionTest, DisconnectTwiceNotifiesOnce) {
    runTask(c->loadFromBackend());
    ASSERT_TRUE(c->conectado());
    // Zeroed after connecting, so only notifications caused by the two disconnections are counted.
    llamadas = 0;
    c->desconectar();
    c->desconectar();
    EXPECT_EQ(llamadas, 1);
    EXPECT_EQ(c->socket(), nullptr);
}

TEST_F(SesionTest, DisposeSendsOwedReadMarksAndSilencesEverything) {
    runTask(c->loadFromBackend());
    c->openChat("a");
    runTask(c->loadMessages("a"));
    frame(nuevo("a", msg("x1", 1000)));
    frame(nuevo("a", msg("x2", 1001)));
    // Taken after both frames, so the one extra call seen below is the mark still owed when
    // dispose() runs.
    const int antes = servidor->cuantas("markRead");
    int finos = 0;
    QObject::connect(&c->avisoDeMensajes, &AvisoFino::avisado, [&] { ++finos; });
    c->dispose();
    EXPECT_EQ(servidor->cuantas("markRead"), antes + 1);
    llamadas = 0;
    c->notifyListeners();
    // Moves time far enough for a timer left running to fire and be noticed.
    clock.advance(10'000);
    EXPECT_EQ(llamadas, 0);
    EXPECT_EQ(finos, 0);
}

// ---- Opening a chat ----

TEST_F(ControladorTest, OpeningAChatSettlesTheUnreadDivider) {
    Json a = {{"id", "a"}, {"name", "A"}, {"unreadCount", 5}, {"markedUnread", true}};
    conChats({a, Json{{"id", "b"}, {"name", "B"}}});
    // Five messages, but "mio" is the user's own and "sis" is a system one. The divider counts the
    // other three and lands on "f1", whatever the stored count of 5 says.
    servidor->mensajes["a"] = {msg("f1", 10), msg("mio", 11, {{"isMe", true}}), msg("f2", 12),
                               msg("sis", 13, {{"type", "system"}}), msg("f3", 14)};
    std::vector<QString> abiertos;
    QObject::connect(c.get(), &WorkspaceController::alAbrirChat, [&](const QString& id) { abiertos.push_back(id); });
    c->openChat("a");
    EXPECT_EQ(chat("a")["unreadCount"], 0);
    EXPECT_FALSE(chat("a").contains("markedUnread"));
    EXPECT_EQ(abiertos, std::vector<QString>{"a"});
    // The unread count drops to 0 inside openChat(), but the divider needs the messages, which
    // arrive later.
    ASSERT_TRUE(waitUntil([&] { return c->primerNoLeidoId().has_value(); }, 2000));
    EXPECT_EQ(c->noLeidosAlAbrir(), 3);
    EXPECT_EQ(c->primerNoLeidoId(), "f1");
    EXPECT_EQ(servidor->de("markRead").size(), 1u);
}

TEST_F(ControladorTest, OpeningAnotherChatEmptiesTheSelection) {
    conChats({Json{{"id", "a"}}, Json{{"id", "b"}}});
    servidor->mensajes["a"] = {msg("m", 1)};
    c->openChat("a");
    c->seleccion.agregar({"m"});
    // Reopening the chat already open must keep the selection; only a change of chat drops it.
    c->openChat("a");
    EXPECT_TRUE(c->seleccion.activa());
    c->openChat("b");
    EXPECT_FALSE(c->seleccion.activa());
}

TEST_F(ControladorTest, ChatNameIgnoresBlankNames) {
    conChats({Json{{"id", "a"}, {"name", "   "}}, Json{{"id", "b"}, {"name", "Beto"}}});
    // A name of spaces gives the same result as an unknown id, so callers have one case to handle.
    EXPECT_EQ(c->chatNameById("a"), std::nullopt);
    EXPECT_EQ(c->chatNameById("b"), "Beto");
    EXPECT_EQ(c->chatNameById("zz"), std::nullopt);
}

}  // namespace
}  // namespace tolvan::test

namespace tolvan::test {
namespace {

TEST_F(ControladorTest, TypingGoesOutOnTheSocketAndStopsOnOpeningAChat) {
    conChats({Json{{"id", "a"}}, Json{{"id", "b"}}});
    c->openChat("a");
    c->notifyTyping();
    clock.advance(1000);
    // Still within the same burst of typing, 1000 ms later, so it sends no second frame. The two
    // frames are the start in "a" and the stop caused by opening "b".
    c->notifyTyping();
    c->openChat("b");
    const auto frames = canal->enviadosDeTipo("typing");
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0]["chatId"], "a");
    EXPECT_EQ(frames[0]["payload"]["isTyping"], true);
    EXPECT_EQ(frames[1]["payload"]["isTyping"], false);
    EXPECT_FALSE(c->chatEscribiendo());
}

TEST_F(ControladorTest, HiddenChatIsShownThenTheListRefreshed) {
    conChats({});
    servidor->chats = {Json{{"id", "oculto"}}};
    // The failure is deliberate: the list must be reloaded even when the request to show the chat
    // is refused.
    servidor->fallar["mostrarChat"] = 500;
    runTask(c->mostrarChatYRecargar("oculto"));
    EXPECT_EQ(servidor->cuantas("mostrarChat"), 1);
    EXPECT_NE(dentro(c)._chatPorId("oculto"), nullptr);
}

}  // namespace
}  // namespace tolvan::test
