// Pins, stars, the direct chat with a person and the search of the open chat, against the
// fake server and store.
#include "controller_fixture.h"

#include "features/workspace/domain/models/mensaje_fijado.h"
#include "features/workspace/presentation/controllers/mensajes/fijados_y_destacados.h"
#include "features/workspace/presentation/controllers/pantalla_del_workspace.h"

namespace tolvan::test {
namespace {

// Checks pinning, starring, opening a direct chat and searching, by driving the controller and
// then comparing its chats, the store and the requests the fake server received. The tests mostly
// load a few built chats through cargarComo, set the server's answer or failure, run one call and
// look at all sides. A gate holds an answer back where the state in between matters. Time is a
// fake clock that starts at this value in milliseconds, so expiry times can be compared exactly.
constexpr int64_t kAhora = 1'000'000;
// 604,800,000 ms: a seven-day pin made at kAhora expires at 605,800,000.
constexpr int64_t kSieteDias = 7LL * 24 * 3600 * 1000;

// A group with three messages of different kinds: m1 is text from Ana, m2 an image with empty
// text, which a pin has to show by a label, and m3 has no sender set here. Keys in extra replace
// the defaults, so a test can set the name, the owner or a pin.
Json grupo(const std::string& id, Json extra = Json::object()) {
    Json g = {{"id", id},
              {"name", "Grupo " + id},
              {"isGroup", true},
              {"messages",
               {ControladorTest::msg("m1", 10, {{"sender", "Ana"}}),
                ControladorTest::msg("m2", 20, {{"type", "image"}, {"text", ""}, {"sender", "Beto"}}),
                ControladorTest::msg("m3", 30)}}};
    for (auto it = extra.begin(); it != extra.end(); ++it) g[it.key()] = it.value();
    return g;
}

// A chat without isGroup and without messages. With no peer the key is left out altogether, which
// lets a test make a chat that can be found only by its members or its name.
Json directo(const std::string& id, const std::string& nombre, std::optional<std::string> peer,
             Json extra = Json::object()) {
    Json d = {{"id", id}, {"name", nombre}, {"messages", Json::array()}};
    if (peer) d["peerUserId"] = *peer;
    for (auto it = extra.begin(); it != extra.end(); ++it) d[it.key()] = it.value();
    return d;
}

// Reports the chat as on screen and ignores the other notices, except that it counts
// chatDirectoAbierto, so a test can tell that opening a direct chat reached the screen exactly
// once.
class PantallaFalsa : public PantallaDelWorkspace {
public:
    bool chatEnPantalla() const override { return true; }
    void chatAbierto() override {}
    void chatCreado() override {}
    void chatDirectoAbierto() override { ++directosAbiertos; }
    const Json* tareaElegida() const override { return nullptr; }
    void tareaElegidaCambio(const Json*, std::optional<int>) override {}
    void elegirTareaDelTablero(const Json&, int) override {}
    void closeMilestoneDetails() override {}
    int directosAbiertos = 0;
};

// Sets the clock before a test's first call, so pins made without moving it carry kAhora. The
// helpers read the state anew each time, because the controller replaces or removes pins and flags
// as answers come in.
class Fijados : public ControladorTest {
protected:
    void SetUp() override { clock.setNow(kAhora); }

    // Server mode after the start-up load as user `yo`, with these chats.
    void cargarComo(const std::string& yo, JsonList chats) {
        // A new store for each load, so a test that loads twice, or once per table row, does not
        // find the chats of the round before.
        almacen = std::make_shared<AlmacenFalso>();
        crear();
        c->setPantalla(&pantalla);
        // The profile and the chats have to be in place before loadFromBackend, which fetches
        // them.
        servidor->me = {{"id", yo}, {"name", "Yo"}};
        servidor->chats = std::move(chats);
        runTask(c->loadFromBackend());
        // Drops what start-up counted, so a later check that llamadas is above 0 can only be met
        // by the call under test.
        llamadas = 0;
    }

    // Gives a copy as of now: after a star or an unstar it must be called again to see the flag.
    // The message must exist, since the pointer is not checked.
    Json mensaje(const char* chatId, const char* id) { return *dentro(c)._mensajeDelChat(chatId, id); }
    // Null stands both for no pin and for a pin stored as null; tests that need the key itself
    // gone ask contains() instead.
    Json fijadoDe(const char* chatId) { return chat(chatId).value("pinnedMessage", Json()); }
    // The chat's pin as the store has it once this loop turn's writes went out.
    Json fijadoGuardado(const char* chatId) {
        // Runs what is due without moving the time, so expiry times computed from kAhora stay
        // valid.
        clock.advance(0);
        return almacen->chats[chatId].value("pinnedMessage", Json());
    }

    PantallaFalsa pantalla;
};

// ---- Rules ----

TEST(ReglasDeFijado, RightToPinByChatKindAndRole) {
    const std::optional<QString> yo = QStringLiteral("u-yo");
    // The other member is the admin and the own one is not, so the rule must find the own entry;
    // seeing some admin in the list is not enough.
    const Json miembros = Json::array({{{"id", "u-otro"}, {"isAdmin", true}}, {{"id", "u-yo"}, {"isAdmin", false}}});
    const Json comoAdmin = Json::array({{{"id", "u-yo"}, {"isAdmin", true}}});
    // The rows fix the order of the rule. A broadcast list refuses even its owner, and a direct
    // chat allows. In a group, an unknown own id allows, and so does adminsOnlyManage being a real
    // false; an absent flag or the text "false" counts as restricted, and then only the owner or
    // an admin may pin.
    struct Caso {
        const char* nombre;
        Json chat;
        std::optional<QString> usuario;
        bool puede;
    } casos[] = {
        {"broadcast list", {{"isBroadcast", true}}, yo, false},
        {"broadcast list marked as group", {{"isBroadcast", true}, {"isGroup", true}, {"ownerId", "u-yo"}}, yo, false},
        {"direct chat", {{"peerUserId", "u-otro"}}, yo, true},
        {"group, own id unknown", {{"isGroup", true}, {"members", miembros}}, std::nullopt, true},
        {"group open to all", {{"isGroup", true}, {"adminsOnlyManage", false}}, yo, true},
        {"group, flag absent, plain member", {{"isGroup", true}, {"members", miembros}}, yo, false},
        {"group, flag false as text", {{"isGroup", true}, {"adminsOnlyManage", "false"}}, yo, false},
        {"group of admins, owner", {{"isGroup", true}, {"adminsOnlyManage", true}, {"ownerId", "u-yo"}}, yo, true},
        {"group of admins, admin", {{"isGroup", true}, {"adminsOnlyManage", true}, {"members", comoAdmin}}, yo, true},
        {"group of admins, member", {{"isGroup", true}, {"adminsOnlyManage", true}, {"members", miembros}}, yo, false},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(FijadosYDestacados::puedoFijarMensajes(caso.chat, caso.usuario), caso.puede) << caso.nombre;
}

TEST(ReglasDeFijado, EligibilityAndPreviewText) {
    // A pin needs a text id and a message that is not deleted, system, pending or failed. The
    // preview is worked out apart from that, so refused rows have one too. A sticker shows its
    // label even with a caption; the other kinds fall back to a label when the text is missing,
    // null or blank. Text is trimmed, and the number 42 becomes "42".
    const struct {
        Json message;
        bool fijable;
        const char* vista;
    } casos[] = {
        {{{"id", "a"}, {"type", "sticker"}, {"text", "con pie"}}, true, "Sticker"},
        {{{"id", "a"}, {"type", "image"}}, true, "Foto"},
        {{{"id", "a"}, {"type", "video"}, {"text", "  "}}, true, "Video"},
        {{{"id", "a"}, {"type", "audio"}, {"text", nullptr}}, true, "Audio"},
        {{{"id", "a"}, {"type", "file"}}, true, "Archivo"},
        {{{"id", "a"}, {"type", "poll"}}, true, "Mensaje"},
        {{{"id", "a"}, {"text", "  hola  "}}, true, "hola"},
        {{{"id", "a"}, {"text", 42}}, true, "42"},
        {{{"id", 7}, {"text", "x"}}, false, "x"},
        {{{"text", "x"}}, false, "x"},
        {{{"id", "a"}, {"deleted", true}}, false, "Mensaje"},
        {{{"id", "a"}, {"type", "system"}, {"text", "aviso"}}, false, "aviso"},
        {{{"id", "a"}, {"status", "pending"}}, false, "Mensaje"},
        {{{"id", "a"}, {"status", "failed"}}, false, "Mensaje"},
        {{{"id", "a"}, {"status", "read"}}, true, "Mensaje"},
    };
    for (const auto& caso : casos) {
        EXPECT_EQ(WorkspaceController::sePuedeFijar(caso.message), caso.fijable) << caso.message.dump();
        EXPECT_EQ(FijadosYDestacados::textoParaFijado(caso.message).toStdString(), caso.vista) << caso.message.dump();
    }
}

TEST_F(Fijados, ControllerAsksTheRuleWithTheProfilesId) {
    cargarComo("u-yo", {grupo("g", {{"adminsOnlyManage", true}, {"ownerId", "u-otro"}})});
    EXPECT_FALSE(c->puedoFijarMensajes(chat("g")));
    // This group was never loaded: the right is judged on the chat passed in, with the own id
    // taken from the loaded profile.
    EXPECT_TRUE(c->puedoFijarMensajes(grupo("h", {{"adminsOnlyManage", true}, {"ownerId", "u-yo"}})));
}

// ---- Pins ----

TEST_F(Fijados, PinIsOptimisticStoredAndThenTheServersOwn) {
    cargarComo("u-yo", {grupo("g")});
    Compuerta compuerta;
    servidor->compuertaDeFijados = &compuerta;
    // Not run to its end yet: the task has started and stopped at the gate, so what follows sees
    // the state between the request and the answer.
    auto tarea = c->fijarMensaje("g", mensaje("g", "m1"), PlazoDeFijado::dias7);
    const Json optimista = fijadoDe("g");
    // All seven keys are compared, so a key added to or lost from the optimistic pin shows up
    // here. The expiry is 1,000,000 + 604,800,000 = 605,800,000.
    EXPECT_EQ(optimista, (Json{{"messageId", "m1"},
                               {"text", "t m1"},
                               {"expiresAt", kAhora + kSieteDias},
                               {"type", "user"},
                               {"sender", "Ana"},
                               {"pinnedBy", "u-yo"},
                               {"pinnedAt", kAhora}}));
    EXPECT_GT(llamadas, 0);
    const auto vigente = c->mensajeFijadoDe("g");
    ASSERT_TRUE(vigente);
    EXPECT_EQ(vigente->messageId, "m1");
    ASSERT_EQ(servidor->pedidosDeFijar.size(), 1u);
    EXPECT_EQ(servidor->pedidosDeFijar[0], std::make_pair(QStringLiteral("m1"), QStringLiteral("7d")));

    // Differs from the optimistic pin in its expiry and has no sender or pinnedAt, so equality
    // below proves that the answer replaces the pin and is not merged into it.
    const Json delServidor = {{"messageId", "m1"}, {"text", "t m1"}, {"expiresAt", kAhora + 5}, {"pinnedBy", "u-yo"}};
    servidor->fijadoRespondido = delServidor;
    compuerta.abrir();
    EXPECT_EQ(runTask(std::move(tarea)), std::nullopt);
    EXPECT_EQ(fijadoDe("g"), delServidor);
    EXPECT_EQ(fijadoGuardado("g"), delServidor);
    // The gate is a local and the server outlives it, so the pointer must be cleared before the
    // test ends.
    servidor->compuertaDeFijados = nullptr;
}

TEST_F(Fijados, AnswerWithoutAPinLeavesTheOptimisticOne) {
    cargarComo("u-yo", {grupo("g")});
    // No fijadoRespondido is set, so the answer brings no pin. The image has empty text and is
    // shown as "Foto"; 24 hours from kAhora is 87,400,000.
    EXPECT_EQ(runTask(c->fijarMensaje("g", mensaje("g", "m2"), PlazoDeFijado::horas24)), std::nullopt);
    EXPECT_EQ(fijadoDe("g")["messageId"], "m2");
    EXPECT_EQ(fijadoDe("g")["text"], "Foto");
    EXPECT_EQ(fijadoDe("g")["expiresAt"], kAhora + 24LL * 3600 * 1000);
}

TEST_F(Fijados, FailedSecondPinRestoresTheFirstExactly) {
    cargarComo("u-yo", {grupo("g")});
    // The text "uno" and pinnedAt 3 are values the client would not compute from m1, so only
    // putting back the saved pin itself, not building it again, passes the comparison.
    const Json primero = {{"messageId", "m1"}, {"text", "uno"}, {"expiresAt", kAhora + 99}, {"pinnedAt", 3}};
    servidor->fijadoRespondido = primero;
    ASSERT_EQ(runTask(c->fijarMensaje("g", mensaje("g", "m1"), PlazoDeFijado::dias30)), std::nullopt);
    servidor->fallar["fijarMensaje"] = 403;
    EXPECT_EQ(runTask(c->fijarMensaje("g", mensaje("g", "m3"), PlazoDeFijado::dias7)), QStringLiteral("fallo 403"));
    EXPECT_EQ(fijadoDe("g"), primero);
    EXPECT_EQ(fijadoGuardado("g"), primero);
    // With no pin before, a refused one leaves none.
    cargarComo("u-yo", {grupo("h")});
    // Code 0 still fails the call but stands for no HTTP answer, hence the network text in place
    // of "fallo" and a number.
    servidor->fallar["fijarMensaje"] = 0;
    EXPECT_EQ(runTask(c->fijarMensaje("h", mensaje("h", "m1"), PlazoDeFijado::dias7)), QStringLiteral("Error de red"));
    // Asks for the key, because a rollback that left pinnedMessage as null would look the same
    // through fijadoDe.
    EXPECT_FALSE(chat("h").contains("pinnedMessage"));
}

TEST_F(Fijados, RefusedPinKeepsAPinThatArrivedMeanwhile) {
    cargarComo("u-yo", {grupo("g")});
    // The live event below needs the channel, so it is opened here if loading has not done so.
    if (!canal) dentro(c)._initWebSocket();
    ASSERT_TRUE(canal);
    Compuerta compuerta;
    servidor->compuertaDeFijados = &compuerta;
    // Set before the call but thrown only after the gate, which leaves time for the event to
    // arrive between the optimistic pin and the refusal.
    servidor->fallar["fijarMensaje"] = 500;
    auto tarea = c->fijarMensaje("g", mensaje("g", "m1"), PlazoDeFijado::dias7);
    const Json ajeno = {{"messageId", "m3"}, {"text", "t m3"}, {"expiresAt", kAhora + 50}, {"pinnedBy", "u-otro"}};
    frame({{"type", "chat.pinned_message"}, {"chatId", "g"}, {"payload", {{"pinnedMessage", ajeno}}}});
    compuerta.abrir();
    EXPECT_EQ(runTask(std::move(tarea)), QStringLiteral("fallo 500"));
    // The rollback may undo only the call's own pin. Before the call there was none, so restoring
    // blindly would remove the pin of u-otro, which the server does hold.
    EXPECT_EQ(fijadoDe("g"), ajeno);
    servidor->compuertaDeFijados = nullptr;
}

TEST_F(Fijados, PinRefusalsThatAskNothing) {
    cargarComo("u-yo", {grupo("g")});
    EXPECT_EQ(runTask(c->fijarMensaje("no-esta", mensaje("g", "m1"), PlazoDeFijado::dias7)),
              QStringLiteral("El chat ya no está disponible"));
    EXPECT_EQ(runTask(c->desfijarMensaje("no-esta")), QStringLiteral("El chat ya no está disponible"));
    Json pendiente = mensaje("g", "m1");
    // Only the copy is changed; the refusal is decided on the message handed in, not on the one
    // held in the chat.
    pendiente["status"] = "pending";
    EXPECT_EQ(runTask(c->fijarMensaje("g", pendiente, PlazoDeFijado::dias7)),
              QStringLiteral("Ese mensaje no se puede fijar"));
    // Nothing pinned: unpinning sends nothing.
    EXPECT_EQ(runTask(c->desfijarMensaje("g")), std::nullopt);
    // Counts cannot be negative, so a sum of 0 means that neither call was sent.
    EXPECT_EQ(servidor->cuantas("fijarMensaje") + servidor->cuantas("desfijarMensaje"), 0);
    EXPECT_FALSE(chat("g").contains("pinnedMessage"));
}

TEST_F(Fijados, ExpiredPinIsHiddenButUnpinningItStillAsks) {
    // Expires exactly at the current time, the edge of the rule: a pin is shown while now is below
    // expiresAt. It is hidden at 1,000,000 and shown at 999,999.
    const Json vencido = {{"messageId", "m1"}, {"text", "t"}, {"expiresAt", kAhora}};
    cargarComo("u-yo", {grupo("g", {{"pinnedMessage", vencido}})});
    EXPECT_FALSE(c->mensajeFijadoDe("g"));
    // Expiry only hides the pin from mensajeFijadoDe; the chat still holds it.
    EXPECT_EQ(fijadoDe("g"), vencido);
    clock.setNow(kAhora - 1);
    EXPECT_TRUE(c->mensajeFijadoDe("g"));
    EXPECT_FALSE(c->mensajeFijadoDe("no-esta"));
    EXPECT_EQ(runTask(c->desfijarMensaje("g")), std::nullopt);
    EXPECT_EQ(servidor->cuantas("desfijarMensaje"), 1);
    EXPECT_FALSE(chat("g").contains("pinnedMessage"));
    EXPECT_EQ(fijadoGuardado("g"), Json());
}

TEST_F(Fijados, RefusedUnpinPutsThePinBack) {
    // Has a sender but no pinnedBy or pinnedAt, so the comparisons below fail if the rollback
    // fills in or drops a key.
    const Json pin = {{"messageId", "m1"}, {"text", "t"}, {"expiresAt", kAhora + 10}, {"sender", "Ana"}};
    cargarComo("u-yo", {grupo("g", {{"pinnedMessage", pin}})});
    servidor->fallar["desfijarMensaje"] = 409;
    EXPECT_EQ(runTask(c->desfijarMensaje("g")), QStringLiteral("fallo 409"));
    EXPECT_EQ(fijadoDe("g"), pin);
    EXPECT_EQ(fijadoGuardado("g"), pin);
}

// ---- Stars ----

TEST_F(Fijados, StarIsOptimisticAndTakesTheServersTime) {
    cargarComo("u-yo", {grupo("g")});
    // Far from kAhora, so 4242 in the list can only be the server's time and not one taken from
    // the local clock.
    servidor->destacadoEn = 4242;
    EXPECT_EQ(runTask(c->alternarDestacado("g", mensaje("g", "m3"))), std::nullopt);
    EXPECT_EQ(mensaje("g", "m3")["starred"], true);
    ASSERT_EQ(c->listaDeDestacados().size(), 1u);
    EXPECT_EQ(c->listaDeDestacados()[0].messageId, "m3");
    EXPECT_EQ(c->listaDeDestacados()[0].chatName, "Grupo g");
    EXPECT_EQ(c->listaDeDestacados()[0].starredAt, 4242);
    EXPECT_EQ(servidor->mensajesDestacadosPedidos, QStringList{"m3"});
}

TEST_F(Fijados, RefusedStarIsTakenBack) {
    cargarComo("u-yo", {grupo("g")});
    servidor->fallar["destacarMensaje"] = 500;
    EXPECT_EQ(runTask(c->alternarDestacado("g", mensaje("g", "m1"))), QStringLiteral("fallo 500"));
    // The flag is removed, not set to false, so the message is again as it was loaded.
    EXPECT_FALSE(mensaje("g", "m1").contains("starred"));
    EXPECT_TRUE(c->listaDeDestacados().empty());
    Json sistema = mensaje("g", "m1");
    sistema["type"] = "system";
    EXPECT_EQ(runTask(c->alternarDestacado("g", sistema)), QStringLiteral("Ese mensaje no se puede destacar"));
    EXPECT_EQ(runTask(c->alternarDestacado("g", Json{{"id", 5}})), QStringLiteral("Ese mensaje no se puede destacar"));
    // Only the first call was sent: a system message and an id that is a number are refused before
    // the server is asked.
    EXPECT_EQ(servidor->cuantas("destacarMensaje"), 1);
}

TEST_F(Fijados, RefusedUnstarPutsTheEntryBackWhereItWasAndTheFlagOnTheMessage) {
    cargarComo("u-yo", {grupo("g")});
    // Newest first: m3, m2 (loaded), then m9 of another chat, not loaded.
    servidor->destacados = {Json{{"messageId", "m3"}, {"chatId", "g"}, {"starredAt", 3}, {"message", {{"id", "m3"}}}},
                            Json{{"messageId", "m2"}, {"chatId", "g"}, {"starredAt", 2}, {"message", {{"id", "m2"}}}},
                            Json{{"messageId", "m9"}, {"chatId", "x"}, {"starredAt", 1}, {"message", {{"id", "m9"}}}}};
    // Fills the list of stars without setting the flag on the loaded messages, so m2 is in the
    // list but still counts as unstarred for alternarDestacado.
    runTask(c->cargarDestacados());
    ASSERT_EQ(runTask(c->alternarDestacado("g", mensaje("g", "m2"))), std::nullopt);  // not flagged yet: stars
    ASSERT_EQ(mensaje("g", "m2")["starred"], true);
    // Starring a message that already has an entry must not add a second one: three stay three.
    ASSERT_EQ(c->listaDeDestacados().size(), 3u);

    servidor->fallar["quitarDestacado"] = 500;
    // A starred map given to alternarDestacado unstars.
    EXPECT_EQ(runTask(c->alternarDestacado("g", mensaje("g", "m2"))), QStringLiteral("fallo 500"));
    ASSERT_EQ(c->listaDeDestacados().size(), 3u);
    // Back at index 1 with its old time 2, between the entries of times 3 and 1. An entry appended
    // at the end or given a new time would fail here.
    EXPECT_EQ(c->listaDeDestacados()[1].messageId, "m2");
    EXPECT_EQ(c->listaDeDestacados()[1].starredAt, 2);
    EXPECT_EQ(mensaje("g", "m2")["starred"], true);
    // Not loaded: the entry alone goes and comes back.
    EXPECT_EQ(runTask(c->quitarDestacado("x", "m9")), QStringLiteral("fallo 500"));
    EXPECT_EQ(c->listaDeDestacados()[2].messageId, "m9");

    servidor->fallar.clear();
    EXPECT_EQ(runTask(c->quitarDestacado("x", "m9")), std::nullopt);
    EXPECT_EQ(runTask(c->quitarDestacado("g", "m2")), std::nullopt);
    ASSERT_EQ(c->listaDeDestacados().size(), 1u);
    EXPECT_FALSE(mensaje("g", "m2").contains("starred"));
    // Neither an entry nor a flag: nothing is asked.
    const int antes = servidor->cuantas("quitarDestacado");
    EXPECT_EQ(runTask(c->quitarDestacado("g", "m1")), std::nullopt);
    EXPECT_EQ(servidor->cuantas("quitarDestacado"), antes);
}

TEST_F(Fijados, DemoWorkspacePinsAndStarsOnlyLocally) {
    crear(false, JsonList{grupo("g")});
    Json m1 = mensaje("g", "m1");
    EXPECT_EQ(runTask(c->fijarMensaje("g", m1, PlazoDeFijado::dias7)), std::nullopt);
    EXPECT_EQ(fijadoDe("g")["messageId"], "m1");
    EXPECT_EQ(runTask(c->alternarDestacado("g", m1)), std::nullopt);
    EXPECT_EQ(mensaje("g", "m1")["starred"], true);
    // The message is read again because alternarDestacado goes by the starred flag of the map it
    // gets; the older m1 has none and would star once more.
    EXPECT_EQ(runTask(c->alternarDestacado("g", mensaje("g", "m1"))), std::nullopt);
    EXPECT_FALSE(mensaje("g", "m1").contains("starred"));
    EXPECT_EQ(runTask(c->desfijarMensaje("g")), std::nullopt);
    EXPECT_FALSE(chat("g").contains("pinnedMessage"));
}

// ---- The direct chat with a person ----

TEST_F(Fijados, DirectChatIsFoundByThePersonsIdNeverByNameAloneWhenTheIdIsKnown) {
    // The chats that merely share the name come before the right ones, so a search that stops at
    // the first "Ana" opens the wrong chat.
    const JsonList chats = {
        grupo("grupo-ana", {{"name", "Ana"}}),
        directo("mismo-nombre", "Ana", std::nullopt),
        directo("otra-ana", "Ana", "u-otra-ana"),
        directo("por-miembros", "Anita", std::nullopt,
                {{"members", Json::array({{{"id", "u-yo"}}, {{"id", "u-ana"}, {"isAdmin", false}}})}}),
        directo("por-peer", "Ana M.", "u-ana"),
    };
    // abierto is the held chat expected to open, and nullopt means the server has to make one. In
    // the own-id row, u-yo is a member of the chat, so matching by members must leave the own id
    // out. In the last row the group and the chat known to be with u-otra-ana come first, yet the
    // one without a peer is taken.
    struct Caso {
        const char* nombre;
        JsonList chats;
        QString userId;
        std::optional<std::string> abierto;
    } casos[] = {
        {"peerUserId wins over every name", chats, "u-ana", "por-peer"},
        {"members, without a peerUserId match", {chats[0], chats[1], chats[2], chats[3]}, "u-ana", "por-miembros"},
        {"a name alone is never taken with an id", {chats[0], chats[1], chats[2]}, "u-ana", std::nullopt},
        {"the own id does not match every chat by members", {chats[3]}, "u-yo", std::nullopt},
        {"by name without an id, never a group", {chats[0], chats[2], chats[1]}, "", "mismo-nombre"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        cargarComo("u-yo", caso.chats);
        servidor->creado = directo("nuevo", "Ana", "u-ana");
        // Forgets the calls made while loading, so the counts below belong to this opening alone.
        servidor->llamadas.clear();
        const bool abierto = runTask(c->openDirectChatWith("Ana", caso.userId));
        if (caso.abierto) {
            EXPECT_TRUE(abierto);
            EXPECT_EQ(c->activeChatId().toStdString(), *caso.abierto);
            EXPECT_EQ(servidor->cuantas("createChat"), 0);
            // Opened as a chat is: its read mark goes to the server.
            EXPECT_EQ(servidor->cuantas("markRead"), 1);
        } else if (!caso.userId.isEmpty()) {
            EXPECT_TRUE(abierto);
            EXPECT_EQ(c->activeChatId(), "nuevo");
            EXPECT_EQ(servidor->cuantas("createChat"), 1);
            EXPECT_EQ(servidor->miembrosCreados, QStringList{caso.userId});
            // The server is asked to reuse a direct chat it already has, which covers one the
            // client does not hold.
            EXPECT_EQ(servidor->reusarDirectoPedido, true);
        }
        EXPECT_EQ(c->errorDeChatDirecto(), std::nullopt);
    }
}

TEST_F(Fijados, ChatFromTheServerIsAddedOnceSelectedAndNotLoaded) {
    cargarComo("u-yo", {grupo("g"), directo("d", "Dana", "u-dana")});
    c->openChat("g");
    ASSERT_TRUE(waitUntil([&] { return c->mensajesCargados().count("g") > 0; }));
    servidor->creado = directo("d", "Dana", "u-dana");
    // Without the key, an answer for a chat already held comes in the short form that carries no
    // messages.
    servidor->creado.erase("messages");
    // Held under its id but not found by the person (the server's answer is the same chat).
    EXPECT_TRUE(runTask(c->openDirectChatWith("Dana", "u-dana-2")));
    EXPECT_EQ(c->chats().size(), 2u);
    EXPECT_EQ(c->activeChatId(), "d");
    EXPECT_EQ(pantalla.directosAbiertos, 1);

    servidor->creado = Json{{"id", "n"}, {"name", "Nora"}, {"peerUserId", "u-nora"}, {"lastMessageAtMs", 5}};
    servidor->llamadas.clear();
    EXPECT_TRUE(runTask(c->openDirectChatWith("Nora", "u-nora")));
    EXPECT_EQ(c->chats().size(), 3u);
    EXPECT_EQ(c->activeChatId(), "n");
    EXPECT_FALSE(c->chatCerrado());
    // The answer had neither key; both are filled with empty lists so that code reading the chat
    // finds arrays.
    EXPECT_EQ(chat("n")["messages"], Json::array());
    EXPECT_EQ(chat("n")["milestones"], Json::array());
    // A sum of 0 rules out both: a chat just received from the server is selected without loading
    // messages or sending a read mark.
    EXPECT_EQ(servidor->cuantas("fetchMessages") + servidor->cuantas("markRead"), 0);
    EXPECT_EQ(pantalla.directosAbiertos, 2);
}

TEST_F(Fijados, RefusedDirectChatKeepsTheServersTextAndTheActiveChat) {
    cargarComo("u-yo", {grupo("g")});
    c->openChat("g");
    servidor->fallar["createChat"] = 403;
    EXPECT_FALSE(runTask(c->openDirectChatWith("Ana", "u-ana")));
    EXPECT_EQ(c->errorDeChatDirecto(), QStringLiteral("fallo 403"));
    EXPECT_EQ(c->ultimoError(), QStringLiteral("fallo 403"));
    EXPECT_EQ(c->activeChatId(), "g");
    // An answer without an id opens nothing.
    servidor->fallar.clear();
    // The call succeeds but there is no id to open, so the error is the client's own text and the
    // list stays as it was.
    servidor->creado = Json{{"name", "Ana"}};
    EXPECT_FALSE(runTask(c->openDirectChatWith("Ana", "u-ana")));
    EXPECT_EQ(c->errorDeChatDirecto(), QStringLiteral("No se pudo abrir el chat"));
    EXPECT_EQ(c->chats().size(), 1u);
    // The next call starts without the old error.
    servidor->creado = directo("a", "Ana", "u-ana");
    EXPECT_TRUE(runTask(c->openDirectChatWith("Ana", "u-ana")));
    EXPECT_EQ(c->errorDeChatDirecto(), std::nullopt);
}

TEST_F(Fijados, DemoWorkspaceWithoutTheChatAnswersFalseWithoutAnError) {
    crear(false, JsonList{directo("d", "Dana", "u-dana")});
    // There is no server to create the chat, so false here means "not held" and must not leave an
    // error to be shown.
    EXPECT_FALSE(runTask(c->openDirectChatWith("Ana", "u-ana")));
    EXPECT_EQ(c->errorDeChatDirecto(), std::nullopt);
    EXPECT_TRUE(runTask(c->openDirectChatWith("Dana", "u-dana")));
    EXPECT_EQ(c->activeChatId(), "d");
}

// ---- Search of the open chat ----

TEST_F(Fijados, SearchFindsTrimmedCaseFoldedTextStepsAndWraps) {
    Json g = grupo("g");
    // Positions count from 0 over all messages, including those without text: a is 0, d is 3 and g
    // is 6. The null text, the missing text and the accented "holá" are there to be passed over.
    g["messages"] = {msg("a", 1, {{"text", "Hola equipo"}}),    msg("b", 2, {{"type", "image"}, {"text", nullptr}}),
                     msg("c", 3, {{"text", "sin saludo"}}),     msg("d", 4, {{"text", "HOLA otra vez"}}),
                     msg("e", 5, {{"text", "holá con tilde"}}), msg("f", 6, {{"type", "sticker"}}),
                     msg("g", 7, {{"text", "y hola"}})};
    cargarComo("u-yo", {g});
    c->openChat("g");
    // The search goes through the loaded messages, so it must not start before they have arrived.
    ASSERT_TRUE(waitUntil([&] { return c->mensajesCargados().count("g") > 0; }));

    c->openSearch();
    EXPECT_TRUE(c->messageSearchOpen());
    c->updateSearch("  hola ");
    EXPECT_EQ(c->messageSearchQuery(), "  hola ");
    EXPECT_EQ(c->messageSearchHits(), (std::vector<int>{0, 3, 6}));
    // The focus starts on the last hit, the newest message, not on the first.
    EXPECT_EQ(c->searchFocusedIndex(), 6);
    // Pairs of step and expected message index, over the hits 0, 3 and 6. The focus starts at
    // place 2: +1 wraps to place 0, and -1 from there back to place 2. Later +2 from place 2 gives
    // 4, which wraps to place 1 (message 3), and -4 from there gives -3, which wraps to place 0
    // (message 0).
    const std::pair<int, int> pasos[] = {{1, 0}, {-1, 6}, {-1, 3}, {-1, 0}, {-1, 6}, {2, 3}, {-4, 0}};
    for (const auto& [paso, indice] : pasos) {
        c->stepSearch(paso);
        EXPECT_EQ(c->searchFocusedIndex(), indice) << paso;
    }
    // Texts that are missing or null never match.
    c->updateSearch("null");
    EXPECT_TRUE(c->messageSearchHits().empty());
    // Blanks clear the hits but keep the typed text; stepping then does nothing.
    c->updateSearch("   ");
    EXPECT_EQ(c->messageSearchQuery(), "   ");
    EXPECT_TRUE(c->messageSearchHits().empty());
    // messageSearchFocus is a place in the list of hits, with -1 for none, while
    // searchFocusedIndex is the index of the message itself and is empty then.
    EXPECT_EQ(c->messageSearchFocus(), -1);
    EXPECT_EQ(c->searchFocusedIndex(), std::nullopt);
    // Taken here to show that a step without hits does not even notify the listeners; the check at
    // the end uses it to show that the later search and close do.
    const int antes = llamadas;
    c->stepSearch(1);
    EXPECT_EQ(llamadas, antes);
    EXPECT_EQ(c->messageSearchFocus(), -1);

    c->updateSearch("TILDE");
    EXPECT_EQ(c->messageSearchHits(), (std::vector<int>{4}));
    c->closeSearch();
    EXPECT_FALSE(c->messageSearchOpen());
    EXPECT_TRUE(c->messageSearchQuery().isEmpty());
    EXPECT_TRUE(c->messageSearchHits().empty());
    EXPECT_EQ(c->searchFocusedIndex(), std::nullopt);
    EXPECT_GT(llamadas, antes);
}

}  // namespace
}  // namespace tolvan::test
