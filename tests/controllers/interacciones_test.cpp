// Event answers, event changes, poll votes, reactions and the message selection of the
// workspace controller, against the fake server: the optimistic change, what is asked of the
// server, and the rollback after a refusal that keeps what other people changed meanwhile.

#include "controller_fixture.h"

#include "features/workspace/domain/models/asistencia_de_evento.h"
#include "features/workspace/domain/models/evento.h"

#include <QSignalSpy>

namespace tolvan::test {
namespace {

// The clock is set to this fixed moment, so times in the messages can be placed relative to it:
// the event starts exactly one day later, and a poll whose closesAtMs equals it is already closed.
constexpr int64_t kAhora = 1'700'000'000'000;

Json persona(const char* id, const char* nombre, int64_t at) {
    return Json{{"userId", id}, {"name", nombre}, {"atMs", at}};
}

Json votante(const char* id, const char* nombre) { return Json{{"userId", id}, {"name", nombre}}; }

// An event of Ana that the user answered "maybe"; Ana goes.
Json evento(Json extra = Json::object()) {
    Json e = {{"title", "Demo"},
              {"startsAt", kAhora + 86'400'000},
              {"attendance",
               {{"going", {persona("u-ana", "Ana", 5)}},
                {"notGoing", Json::array()},
                {"maybe", {persona("u-yo", "Renata", 3)}},
                {"pending", Json::array()},
                {"counts", {{"going", 1}, {"notGoing", 0}, {"maybe", 1}, {"pending", 0}}},
                {"mine", "maybe"}}},
              {"sala", "grande"}};
    // Each extra key replaces the whole top-level value of the same name; nothing is merged
    // deeper. Passing {"cancelled", true} adds a flag, while passing an "attendance" would drop
    // all the answers listed above.
    for (auto it = extra.begin(); it != extra.end(); ++it) e[it.key()] = it.value();
    return e;
}

// A single-choice poll where Ana voted o1; with `mios`, a multiple-choice one where the
// user voted o1.
Json encuesta(bool multiple = false) {
    Json o1 = {{"id", "o1"}, {"text", "Uno"}, {"count", 1}, {"voters", {votante("u-ana", "Ana")}}};
    Json o2 = {{"id", "o2"}, {"text", "Dos"}, {"count", 0}, {"voters", Json::array()}};
    Json p = {{"question", "¿Cuándo?"},
              {"multiple", multiple},
              {"closed", false},
              {"myVotes", Json::array()},
              {"totalVoters", 1}};
    if (multiple) {
        o1["count"] = 2;
        o1["voters"].push_back(votante("u-yo", "Renata"));
        p["myVotes"] = {"o1"};
    }
    // The options are copied into the poll here, so this has to come after the changes to o1
    // above; a later change to o1 would not reach the poll.
    p["options"] = {o1, o2};
    return p;
}

// The two groups differ on purpose: 👍 belongs to Ana alone and ❤️ to the user alone. Moving the
// user from ❤️ to 👍 must therefore remove one whole group and raise the other from 1 to 2, so a
// rollback has to rebuild a group that is gone.
Json reacciones() {
    return Json{{"reactions",
                 {{{"emoji", "👍"},
                   {"count", 1},
                   {"userIds", {"u-ana"}},
                   {"users", {{{"userId", "u-ana"}, {"name", "Ana"}, {"atMs", 4}}}},
                   {"firstAtMs", 4}},
                  {{"emoji", "❤️"}, {"count", 1}, {"userIds", {"u-yo"}}, {"firstAtMs", 2}}}},
                {"myReaction", "❤️"}};
}

// Times rise with the position, and some tests read messages by index: 0 is e1, 1 is e2, 2 is p1
// and 5 is t1. Add new messages at the end or adjust those tests. Only e2 carries isMe, which
// makes it the one event here that the user may change.
JsonList mensajesDelGrupo() {
    using C = ControladorTest;
    return {C::msg("e1", 10, {{"type", "event"}, {"event", evento()}}),
            C::msg("e2", 20, {{"type", "event"}, {"isMe", true}, {"event", evento()}}),
            C::msg("p1", 30, {{"type", "poll"}, {"poll", encuesta()}}),
            C::msg("pm", 40, {{"type", "poll"}, {"poll", encuesta(true)}}),
            C::msg("r1", 50, reacciones()),
            C::msg("t1", 60)};
}

Json grupo() { return Json{{"id", "g"}, {"name", "Equipo"}, {"isGroup", true}, {"messages", mensajesDelGrupo()}}; }

// The peer u-malo is an ordinary contact until a test puts that id in the server's blocked list
// and loads the list into the controller.
Json directo() {
    return Json{{"id", "d"},
                {"name", "Dana"},
                {"peerUserId", "u-malo"},
                {"messages", {ControladorTest::msg("dm1", 10, reacciones())}}};
}

// Signed in as u-yo ("Renata", avatar "yo.png") with the group open.
class InteraccionesTest : public ControladorTest {
protected:
    // The clock is set before the controller is created, and the fake server is filled before
    // loadFromBackend reads from it. The last wait is for the connection, because the tests push
    // frames as soon as they start.
    void SetUp() override {
        clock.setNow(kAhora);
        crear();
        servidor->me = {{"user", {{"id", "u-yo"}, {"name", "Renata"}, {"avatarUrl", "yo.png"}}}};
        servidor->chats = {grupo(), directo()};
        servidor->mensajes["g"] = mensajesDelGrupo();
        servidor->mensajes["d"] = directo()["messages"].get<JsonList>();
        runTask(c->loadFromBackend());
        abrir("g");
        ASSERT_TRUE(waitUntil([&] { return c->conectado(); }, 2000));
    }
    // This also runs when a fatal check stopped SetUp, hence the test for a controller before
    // disposing of it.
    void TearDown() override {
        if (c) c->dispose();
    }

    // Resets llamadas once the messages are there, so a test counts only the full change
    // notifications it causes itself. The ASSERT leaves just this helper: after a timeout the test
    // goes on and the counter is not reset.
    void abrir(const char* chatId) {
        c->openChat(chatId);
        ASSERT_TRUE(waitUntil([&] { return c->mensajesCargados().count(chatId) > 0; }, 2000));
        llamadas = 0;
    }

    // Returns a copy, so a result taken before an action stays as the "before" state to compare
    // with. A missing id records a failure and yields an empty object, which lets the test run on
    // to its other checks.
    Json mensaje(const char* chatId, const char* id) {
        for (const auto& m : chat(chatId)["messages"])
            if (m.value("id", "") == id) return m;
        ADD_FAILURE() << "no hay " << id;
        return Json::object();
    }
    Json mensaje(const char* id) { return mensaje("g", id); }

    // The store's copy of a message of the group, once the writes of this turn started.
    Json guardado(const char* id) {
        // Moving the clock one millisecond and running the pending events lets the deferred writes
        // start. The clock stays moved afterwards, which matters to checks that depend on the
        // exact time. An id that is not stored gives null and records no failure.
        clock.advance(1);
        QCoreApplication::processEvents();
        for (const auto& m : almacen->mensajes["g"])
            if (m.value("id", "") == id) return m;
        return Json();
    }

    // A server copy of a message pushed by the socket.
    void actualizado(const Json& m) { frame({{"type", "message.updated"}, {"chatId", "g"}, {"payload", m}}); }

    // Keeps the order of the list, so comparisons check the position of each person as well as who
    // is there. It serves the attendance lists and the voters of a poll option, since both hold a
    // userId.
    static std::vector<std::string> idsEn(const Json& lista) {
        std::vector<std::string> r;
        for (const auto& p : lista) r.push_back(p.value("userId", ""));
        return r;
    }

    // While the fake server points at this gate, interaction requests are recorded but their
    // answers wait. That gives a test time to look at the optimistic state or push a frame in
    // between. abrir() releases the answers; setting abierta to false holds the next ones again.
    Compuerta compuerta;
};

// ---- Event answers ----

TEST_F(InteraccionesTest, AnswerIsRefusedBeforeAnyRequestWhenTheEventCannotTakeOne) {
    Json sinAsistencia = evento();
    sinAsistencia.erase("attendance");
    const struct {
        const char* id;
        Json mensaje;  // null: no such message
        const char* texto;
    } casos[] = {
        {"nadie", nullptr, "No se encontró el evento"},
        {"x1", msg("x1", 71), "Este evento no acepta respuestas"},
        {"x2", msg("x2", 72, {{"type", "event"}, {"event", sinAsistencia}}), "Este evento no acepta respuestas"},
        {"x3", msg("x3", 73, {{"type", "event"}, {"event", evento({{"cancelled", true}})}}), "El evento se canceló"},
        {"x4", msg("x4", 74, {{"type", "event"}, {"status", "pending"}, {"event", evento()}}),
         "El evento todavía no se envió"},
        {"x5", msg("x5", 75, {{"type", "event"}, {"status", "failed"}, {"event", evento()}}),
         "El evento todavía no se envió"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.id);
        // The message has to arrive in the group first, so that the refusal comes from its content
        // and not from its absence. The null case skips this to test the absence itself.
        if (!caso.mensaje.is_null()) frame(nuevo("g", caso.mensaje));
        EXPECT_EQ(runTask(c->responderEvento(caso.id, RespuestaDeAsistencia::voy)), QString::fromUtf8(caso.texto));
        // A message without an event gives null on both sides, so the same comparison covers x1,
        // where no event may appear, and the others, where the event must stay as it was.
        if (!caso.mensaje.is_null()) {
            EXPECT_EQ(mensaje(caso.id).value("event", Json()), caso.mensaje.value("event", Json()));
        }
    }
    EXPECT_EQ(servidor->cuantas("responderEvento"), 0);
}

TEST_F(InteraccionesTest, AnswerShowsAtOnceQuietlyThenTakesTheServerCopy) {
    servidor->compuertaDeInteracciones = &compuerta;
    Json delServidor = mensaje("e1");
    delServidor["event"]["attendance"]["mine"] = "yes";
    // A path on the local disk has no place in a message from the server. The controller must drop
    // this key when it takes the copy, which is checked after the gate opens.
    delServidor["localPath"] = "/etc/passwd";
    servidor->respondidos["e1"] = delServidor;
    QSignalSpy finos(&c->avisoDeMensajes, &AvisoFino::avisado);

    // The task is kept and not awaited: its first part, up to the held server answer, has already
    // run when the call returns. The checks that follow see that optimistic state, with the user
    // moved from "maybe" to the end of "going".
    auto t = c->responderEvento("e1", RespuestaDeAsistencia::voy);
    const Json a = mensaje("e1")["event"]["attendance"];
    EXPECT_EQ(a["mine"], "yes");
    EXPECT_EQ(idsEn(a["going"]), (std::vector<std::string>{"u-ana", "u-yo"}));
    EXPECT_TRUE(a["maybe"].empty());
    EXPECT_EQ(a["going"][1]["name"], "Renata");
    EXPECT_EQ(mensaje("e1")["event"]["sala"], "grande");  // keys the view does not know stay
    // An answer to an event raises only the fine message notice, not the full change notification
    // that a poll vote raises.
    EXPECT_EQ(llamadas, 0);
    EXPECT_GE(finos.count(), 1);
    EXPECT_EQ(guardado("e1")["event"]["attendance"]["mine"], "yes");  // stored at once
    ASSERT_EQ(servidor->interacciones.size(), 1u);
    EXPECT_EQ(servidor->interacciones[0]["response"], "yes");
    EXPECT_EQ(servidor->interacciones[0]["chatId"], "g");

    compuerta.abrir();
    EXPECT_EQ(runTask(std::move(t)), std::nullopt);
    EXPECT_FALSE(mensaje("e1").contains("localPath"));
    EXPECT_EQ(mensaje("e1")["event"]["attendance"]["mine"], "yes");
    EXPECT_EQ(guardado("e1"), mensaje("e1"));
    EXPECT_EQ(llamadas, 0);

    // The same answer again asks nothing.
    EXPECT_EQ(runTask(c->responderEvento("e1", RespuestaDeAsistencia::voy)), std::nullopt);
    EXPECT_EQ(servidor->cuantas("responderEvento"), 1);
}

TEST_F(InteraccionesTest, WithdrawingAnAnswerSendsNull) {
    // An empty answer means taking the current one back. The user starts with "maybe", so this is
    // a real change and a request goes out, unlike repeating the answer already given.
    EXPECT_EQ(runTask(c->responderEvento("e1", std::nullopt)), std::nullopt);
    ASSERT_EQ(servidor->interacciones.size(), 1u);
    EXPECT_TRUE(servidor->interacciones[0]["response"].is_null());
}

TEST_F(InteraccionesTest, RefusedAnswerPutsBackExactlyWhatItHadAndSaysWhy) {
    const struct {
        int estado;  // -1: a failure that is no server error
        const char* texto;
    } casos[] = {{404, "Este servidor todavía no acepta respuestas a eventos"},
                 {500, "fallo 500"},
                 {0, "Error de red"},
                 {-1, "No se pudo guardar tu respuesta"}};
    // Taken once for all the cases: every refusal must bring the message back to this state, so
    // each case also starts from it.
    const Json antes = mensaje("e1");
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.estado);
        // Both ways of failing are set anew for each case; otherwise the refusal of the previous
        // case would still apply. A 404 gets a text of its own, while 500 and 0 show the text of
        // the error itself.
        servidor->fallar.clear();
        servidor->romperSinApi = caso.estado < 0;
        if (caso.estado >= 0) servidor->fallar["responderEvento"] = caso.estado;
        EXPECT_EQ(runTask(c->responderEvento("e1", RespuestaDeAsistencia::noVoy)), QString::fromUtf8(caso.texto));
        EXPECT_EQ(mensaje("e1"), antes);
    }
}

TEST_F(InteraccionesTest, RefusedAnswerKeepsTheAnswersThatArrivedMeanwhile) {
    servidor->compuertaDeInteracciones = &compuerta;
    servidor->fallar["responderEvento"] = 500;
    auto t = c->responderEvento("e1", RespuestaDeAsistencia::voy);
    // Leo answers "no" meanwhile; the server's copy still has the user's old answer.
    Json copia = msg("e1", 10, {{"type", "event"}, {"event", evento()}});
    copia["event"]["attendance"]["notGoing"] = {persona("u-leo", "Leo", 8)};
    actualizado(copia);
    compuerta.abrir();
    EXPECT_EQ(runTask(std::move(t)), QStringLiteral("fallo 500"));
    // The copy that arrived already lists the user under "maybe", so the rollback must not add a
    // second entry there, and Leo's "no" has to survive it.
    const Json a = mensaje("e1")["event"]["attendance"];
    EXPECT_EQ(idsEn(a["notGoing"]), std::vector<std::string>{"u-leo"});
    EXPECT_EQ(idsEn(a["going"]), std::vector<std::string>{"u-ana"});
    EXPECT_EQ(idsEn(a["maybe"]), std::vector<std::string>{"u-yo"});
    EXPECT_EQ(a["mine"], "maybe");

    // The same when the copy that arrived still shows the user's optimistic answer.
    compuerta.abierta = false;
    // This counts as a new answer, and not a repeated one, only because the rollback above put the
    // user back to "maybe".
    t = c->responderEvento("e1", RespuestaDeAsistencia::voy);
    // Starting from the shown message, the copy has Ana, the user and Eva in "going". After the
    // refusal only the user leaves that list, which gives Ana and Eva, and returns to "maybe".
    copia = mensaje("e1");
    copia["event"]["attendance"]["going"].push_back(persona("u-eva", "Eva", 9));
    actualizado(copia);
    compuerta.abrir();
    EXPECT_EQ(runTask(std::move(t)), QStringLiteral("fallo 500"));
    const Json b = mensaje("e1")["event"]["attendance"];
    EXPECT_EQ(idsEn(b["going"]), (std::vector<std::string>{"u-ana", "u-eva"}));
    EXPECT_EQ(idsEn(b["maybe"]), std::vector<std::string>{"u-yo"});
    EXPECT_EQ(b["mine"], "maybe");
}

// ---- Event changes ----

TEST_F(InteraccionesTest, EventChangeChecksInOrderThenWaitsForTheServer) {
    const Evento valido = Evento::desdeLocal("Demo nueva", QDate(2026, 3, 3), 10, 30, QStringLiteral("Sala"));
    const Evento sinTitulo = Evento::desdeLocal("   ", QDate(2026, 3, 3));
    // e1 has no isMe, so the ownership check stops it even though the new event is valid; an
    // unknown id gets the same text. The two attempts on e2 pass that check and fail on the event:
    // a title of spaces counts as empty, and no event at all is not valid without cancelling.
    EXPECT_EQ(runTask(c->cambiarEvento("e1", valido)), QStringLiteral("Solo quien creó el evento puede cambiarlo"));
    EXPECT_EQ(runTask(c->cambiarEvento("nadie", valido)), QStringLiteral("Solo quien creó el evento puede cambiarlo"));
    EXPECT_EQ(runTask(c->cambiarEvento("e2", sinTitulo)), QStringLiteral("El evento no es válido"));
    EXPECT_EQ(runTask(c->cambiarEvento("e2", std::nullopt)), QStringLiteral("El evento no es válido"));
    EXPECT_EQ(servidor->cuantas("cambiarEvento"), 0);

    servidor->compuertaDeInteracciones = &compuerta;
    Json cambiado = mensaje("e2");
    cambiado["event"]["title"] = "Demo nueva";
    servidor->respondidos["e2"] = cambiado;
    const Json antes = mensaje("e2");
    auto t = c->cambiarEvento("e2", valido);
    EXPECT_EQ(mensaje("e2"), antes);  // nothing changes before the answer
    ASSERT_EQ(servidor->interacciones.size(), 1u);
    EXPECT_EQ(servidor->interacciones[0]["cancel"], false);
    EXPECT_EQ(servidor->interacciones[0]["event"], valido.aPayload());
    compuerta.abrir();
    EXPECT_EQ(runTask(std::move(t)), std::nullopt);
    EXPECT_EQ(mensaje("e2")["event"]["title"], "Demo nueva");
    EXPECT_GE(llamadas, 1);  // a full change notification
    EXPECT_EQ(guardado("e2")["event"]["title"], "Demo nueva");

    // Cancelling sends only the cancellation, whatever the edited event holds.
    EXPECT_EQ(runTask(c->cambiarEvento("e2", valido, true)), std::nullopt);
    // The list of requests was not cleared, so index 0 is still the change above and index 1 is
    // the cancellation.
    EXPECT_EQ(servidor->interacciones[1]["cancel"], true);
    EXPECT_FALSE(servidor->interacciones[1].contains("event"));
}

TEST_F(InteraccionesTest, RefusedEventChangeSaysWhy) {
    const Evento valido = Evento::desdeLocal("Demo nueva", QDate(2026, 3, 3));
    const struct {
        int estado;
        const char* texto;
    } casos[] = {{404, "Este servidor todavía no permite cambiar eventos"},
                 {403, "fallo 403"},
                 {-1, "No se pudo guardar el cambio"}};
    const Json antes = mensaje("e2");
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.estado);
        servidor->fallar.clear();
        servidor->romperSinApi = caso.estado < 0;
        if (caso.estado >= 0) servidor->fallar["cambiarEvento"] = caso.estado;
        // Cancelling needs no event, so std::nullopt is accepted here, while the same value
        // without the cancel flag is refused before any request. Since nothing is shown before the
        // server answers, a refusal leaves the message untouched.
        EXPECT_EQ(runTask(c->cambiarEvento("e2", std::nullopt, true)), QString::fromUtf8(caso.texto));
        EXPECT_EQ(mensaje("e2"), antes);
    }
}

// ---- Poll votes ----

TEST_F(InteraccionesTest, VoteIsRefusedWithoutChangeForMissingUnsentOrClosedPolls) {
    // Here the closed flag stays false, so only the comparison of closesAtMs with the clock can
    // refuse the vote.
    Json cerradaPorHora = encuesta();
    cerradaPorHora["closesAtMs"] = kAhora;  // at the current millisecond: closed
    Json cerrada = encuesta();
    cerrada["closed"] = true;
    const struct {
        const char* id;
        Json mensaje;
    } casos[] = {
        {"nadie", nullptr},
        {"y1", msg("y1", 70)},
        {"y2", msg("y2", 70, {{"type", "poll"}, {"status", "pending"}, {"poll", encuesta()}})},
        {"y3", msg("y3", 70, {{"type", "poll"}, {"status", "failed"}, {"poll", encuesta()}})},
        {"y4", msg("y4", 70, {{"type", "poll"}, {"poll", cerrada}})},
        {"y5", msg("y5", 70, {{"type", "poll"}, {"poll", cerradaPorHora}})},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.id);
        if (!caso.mensaje.is_null()) frame(nuevo("g", caso.mensaje));
        // Reset after the message has arrived, so that the check below sees only what the refused
        // vote itself would notify.
        llamadas = 0;
        EXPECT_FALSE(runTask(c->votarEncuesta(caso.id, "o1")));
        if (!caso.mensaje.is_null()) {
            EXPECT_EQ(mensaje(caso.id).value("poll", Json()), caso.mensaje.value("poll", Json()));
        }
        EXPECT_EQ(llamadas, 0);
    }
    EXPECT_EQ(servidor->cuantas("votarEncuesta"), 0);
}

TEST_F(InteraccionesTest, VoteShowsAtOnceThenTakesTheServerCopy) {
    servidor->compuertaDeInteracciones = &compuerta;
    Json delServidor = mensaje("p1");
    delServidor["poll"]["myVotes"] = {"o2"};
    delServidor["poll"]["totalVoters"] = 2;
    servidor->respondidos["p1"] = delServidor;

    auto t = c->votarEncuesta("p1", "o2");
    // The vote is added to o2, whose count goes from 0 to 1 with the user as its first voter,
    // while Ana's vote on o1 keeps its count of 1.
    const Json p = mensaje("p1")["poll"];
    EXPECT_EQ(p["myVotes"], Json({"o2"}));
    EXPECT_EQ(p["options"][1]["count"], 1);
    EXPECT_EQ(p["options"][1]["voters"][0]["userId"], "u-yo");
    EXPECT_EQ(p["options"][0]["count"], 1);
    EXPECT_GE(llamadas, 1);                                       // a full change notification
    EXPECT_EQ(guardado("p1")["poll"]["myVotes"], Json::array());  // not stored before the answer
    EXPECT_EQ(servidor->interacciones[0]["optionIds"], Json({"o2"}));

    compuerta.abrir();
    EXPECT_TRUE(runTask(std::move(t)));
    EXPECT_EQ(mensaje("p1")["poll"]["totalVoters"], 2);
    EXPECT_EQ(guardado("p1")["poll"]["totalVoters"], 2);
}

TEST_F(InteraccionesTest, TapsMakeTheSelectionThatIsSent) {
    servidor->respondidos.clear();
    const struct {
        const char* mensaje;
        const char* opcion;
        Json enviado;
    } casos[] = {
        {"p1", "o1", {"o1"}},               // single choice: that option
        {"pm", "o2", {"o1", "o2"}},         // multiple: added to the user's votes
        {"pm", "o1", Json::array({"o2"})},  // a chosen option is taken away
    };
    // The order of the rows matters, because each tap starts from the votes the previous one left.
    // In pm the user begins with o1; tapping o2 sends o1 and o2, and tapping o1 then leaves o2
    // alone.
    for (const auto& caso : casos) {
        SCOPED_TRACE(std::string(caso.mensaje) + caso.opcion);
        servidor->interacciones.clear();
        // The server keeps what the client showed.
        servidor->compuertaDeInteracciones = &compuerta;
        compuerta.abierta = false;
        auto t = c->votarEncuesta(caso.mensaje, caso.opcion);
        // The gate is still closed, so the message read here holds the optimistic vote. Giving it
        // back as the server's answer makes that vote the starting point of the next row.
        servidor->respondidos[caso.mensaje] = mensaje(caso.mensaje);
        compuerta.abrir();
        EXPECT_TRUE(runTask(std::move(t)));
        ASSERT_EQ(servidor->interacciones.size(), 1u);
        EXPECT_EQ(servidor->interacciones[0]["optionIds"], caso.enviado);
    }
    // Tapping the only vote of a single-choice poll sends an empty selection.
    servidor->compuertaDeInteracciones = nullptr;
    servidor->respondidos.clear();
    // p1 still has the vote for o1 from the first row above, so this tap takes it away. The vote
    // also succeeds when the server sends no copy of the message back.
    EXPECT_TRUE(runTask(c->votarEncuesta("p1", "o1")));
    EXPECT_EQ(servidor->interacciones.back()["optionIds"], Json::array());
}

TEST_F(InteraccionesTest, RefusedVoteRestoresThePreviousVotesAndKeepsOtherVotes) {
    servidor->fallar["votarEncuesta"] = 500;
    const Json antes = mensaje("pm");
    EXPECT_FALSE(runTask(c->votarEncuesta("pm", "o2")));
    EXPECT_EQ(mensaje("pm"), antes);  // nothing else touched it: exactly as it was

    // Leo votes o2 while the user's vote is under way; the server's copy has the user's
    // old votes.
    servidor->compuertaDeInteracciones = &compuerta;
    auto t = c->votarEncuesta("pm", "o2");
    Json copia = antes;
    copia["poll"]["options"][1]["voters"] = {votante("u-leo", "Leo")};
    copia["poll"]["options"][1]["count"] = 1;
    copia["poll"]["totalVoters"] = 3;
    actualizado(copia);
    compuerta.abrir();
    EXPECT_FALSE(runTask(std::move(t)));
    // The copy that arrived never had the vote for o2, so there is nothing to take out of it: o2
    // keeps Leo with a count of 1, and the user's votes are o1 as before.
    Json p = mensaje("pm")["poll"];
    EXPECT_EQ(p["myVotes"], Json({"o1"}));
    EXPECT_EQ(idsEn(p["options"][1]["voters"]), std::vector<std::string>{"u-leo"});
    EXPECT_EQ(p["options"][1]["count"], 1);

    // A copy that still shows the user's optimistic vote: only that vote is undone.
    compuerta.abierta = false;
    t = c->votarEncuesta("pm", "o2");
    // The shown message has the user's vote on o2 next to Leo's, a count of 2. Eva then joins o1,
    // making it 3. The refusal must lower only o2, from 2 to 1, and leave o1 with Ana, the user
    // and Eva.
    copia = mensaje("pm");
    copia["poll"]["options"][0]["voters"].push_back(votante("u-eva", "Eva"));
    copia["poll"]["options"][0]["count"] = 3;
    actualizado(copia);
    compuerta.abrir();
    EXPECT_FALSE(runTask(std::move(t)));
    p = mensaje("pm")["poll"];
    EXPECT_EQ(p["myVotes"], Json({"o1"}));
    EXPECT_EQ(idsEn(p["options"][0]["voters"]), (std::vector<std::string>{"u-ana", "u-yo", "u-eva"}));
    EXPECT_EQ(idsEn(p["options"][1]["voters"]), std::vector<std::string>{"u-leo"});
    EXPECT_EQ(p["options"][1]["count"], 1);
    EXPECT_EQ(guardado("pm")["poll"], p);  // the restored copy is stored
}

// ---- Reactions ----

TEST_F(InteraccionesTest, WhoMayReact) {
    servidor->bloqueados = {Json{{"id", "u-malo"}}};
    runTask(c->cargarBloqueados());
    ASSERT_TRUE(c->estaBloqueado(QStringLiteral("u-malo")));
    // A block counts only in a direct chat, where the peer is the other person: the same
    // peerUserId in a group does not prevent reacting. A direct chat without a peer is allowed,
    // while an empty chat object and the controller's empty chat are not.
    const struct {
        const char* nombre;
        Json chat;
        bool puede;
    } casos[] = {
        {"ningún chat", Json::object(), false},
        {"el chat vacío", WorkspaceController::emptyChat(), false},
        {"grupo con el bloqueado", {{"id", "g"}, {"isGroup", true}, {"peerUserId", "u-malo"}}, true},
        {"directo con el bloqueado", {{"id", "d"}, {"peerUserId", "u-malo"}}, false},
        {"directo con otro", {{"id", "d2"}, {"peerUserId", "u-ana"}}, true},
        {"directo sin persona", {{"id", "d3"}}, true},
    };
    for (const auto& caso : casos) EXPECT_EQ(c->puedoReaccionarEn(caso.chat), caso.puede) << caso.nombre;
}

TEST_F(InteraccionesTest, TappingReactsAtOnceAndTellsTheServerEachTime) {
    QSignalSpy finos(&c->avisoDeMensajes, &AvisoFino::avisado);
    const Json antes = guardado("r1");
    c->reactToMessage("r1", "👍");
    Json m = mensaje("r1");
    EXPECT_EQ(m["myReaction"], "👍");
    ASSERT_EQ(m["reactions"].size(), 1u);  // moved from ❤️, which was only the user's
    EXPECT_EQ(m["reactions"][0]["count"], 2);
    EXPECT_EQ(m["reactions"][0]["userIds"], Json({"u-ana", "u-yo"}));

    // A second tap on the same emoji takes the reaction away. It does not bring back the earlier
    // ❤️, so only Ana's 👍 remains.
    c->reactToMessage("r1", "👍");
    m = mensaje("r1");
    EXPECT_TRUE(m["myReaction"].is_null());
    EXPECT_EQ(m["reactions"][0]["userIds"], Json({"u-ana"}));

    c->reactToMessage("t1", "🎉");
    EXPECT_EQ(mensaje("t1")["reactions"][0]["emoji"], "🎉");
    // This removes the only reaction of the message, and the whole "reactions" key must go with it
    // instead of staying as an empty list.
    c->reactToMessage("t1", "🎉");
    EXPECT_FALSE(mensaje("t1").contains("reactions"));

    // A message that is not loaded: only the request goes out.
    c->reactToMessage("nadie", "👍");

    // reactToMessage returns nothing to wait for, so the test polls the fake server. Five taps
    // make five requests, and a tap that removes a reaction sends its emoji just as one that adds
    // it does.
    ASSERT_TRUE(waitUntil([&] { return servidor->cuantas("reactToMessage") == 5; }, 2000));
    std::vector<std::string> emojis;
    for (const auto& p : servidor->interacciones) emojis.push_back(p.value("emoji", ""));
    EXPECT_EQ(emojis, (std::vector<std::string>{"👍", "👍", "🎉", "🎉", "👍"}));
    EXPECT_EQ(llamadas, 0);
    // Only four of the five taps touch a loaded message, so no more than four notices can be
    // required.
    EXPECT_GE(finos.count(), 4);
    EXPECT_EQ(guardado("r1"), antes);  // reactions are not stored
}

TEST_F(InteraccionesTest, NoReactionInADirectChatWithABlockedPerson) {
    servidor->bloqueados = {Json{{"id", "u-malo"}}};
    runTask(c->cargarBloqueados());
    // dm1 carries the same reactions as r1, the user's ❤️ included, so any change made by the tap
    // would show in the comparison below.
    abrir("d");
    const Json antes = mensaje("d", "dm1");
    c->reactToMessage("dm1", "👍");
    EXPECT_EQ(mensaje("d", "dm1"), antes);
    EXPECT_EQ(servidor->cuantas("reactToMessage"), 0);
}

TEST_F(InteraccionesTest, RefusedReactionIsRolledBack) {
    servidor->fallar["reactToMessage"] = 500;
    const Json antes = mensaje("r1");
    c->reactToMessage("r1", "👍");
    // The tap shows at once, so being equal to the earlier state means that the refusal has been
    // handled. The comparison covers the whole message, so the ❤️ group has to return with its
    // data and in its place.
    ASSERT_TRUE(waitUntil([&] { return mensaje("r1") == antes; }, 2000));
    c->reactToMessage("r1", "❤️");  // taking the reaction away is rolled back as well
    ASSERT_TRUE(waitUntil([&] { return mensaje("r1") == antes; }, 2000));
    // Without this count the waits above would also pass if the taps were simply ignored.
    EXPECT_EQ(servidor->cuantas("reactToMessage"), 2);
}

TEST_F(InteraccionesTest, RefusedReactionKeepsTheReactionsThatArrivedMeanwhile) {
    servidor->fallar["reactToMessage"] = 500;
    servidor->compuertaDeInteracciones = &compuerta;

    // A copy that still shows the user's tap, with Leo's 🎉 added: only the tap is undone.
    c->reactToMessage("r1", "👍");
    Json copia = mensaje("r1");
    copia["reactions"].push_back({{"emoji", "🎉"}, {"count", 1}, {"userIds", {"u-leo"}}});
    actualizado(copia);
    compuerta.abrir();
    ASSERT_TRUE(waitUntil([&] { return mensaje("r1")["myReaction"] == "❤️"; }, 2000));
    Json m = mensaje("r1");
    // Indexed by emoji because the position of the restored ❤️ among the other reactions is not
    // part of what is checked.
    std::map<std::string, Json> porEmoji;
    for (const auto& r : m["reactions"]) porEmoji[r["emoji"]] = r["userIds"];
    EXPECT_EQ(porEmoji["👍"], Json({"u-ana"}));
    EXPECT_EQ(porEmoji["❤️"], Json({"u-yo"}));
    EXPECT_EQ(porEmoji["🎉"], Json({"u-leo"}));

    // The server's copy, which never had the tap, arrives with Leo's reaction: it stands.
    compuerta.abierta = false;
    c->reactToMessage("t1", "👍");
    Json servidorVe = msg("t1", 60, {{"reactions", {{{"emoji", "🎉"}, {"count", 1}, {"userIds", {"u-leo"}}}}}});
    actualizado(servidorVe);
    compuerta.abrir();
    ASSERT_TRUE(waitUntil([&] { return servidor->cuantas("reactToMessage") == 2; }, 2000));
    // The request is recorded before its answer, so the wait above may end too early. This gives
    // the refusal a turn to be handled before the message is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(mensaje("t1")["reactions"], servidorVe["reactions"]);
    EXPECT_FALSE(mensaje("t1").contains("myReaction"));
}

TEST_F(InteraccionesTest, RefusalOfAnEarlierTapLeavesTheLaterOneThatStands) {
    servidor->compuertaDeInteracciones = &compuerta;
    servidor->rechazosPendientes = 1;  // the first tap is refused, the second goes through
    c->reactToMessage("t1", "👍");
    c->reactToMessage("t1", "🎉");
    compuerta.abrir();
    // Undoing the first tap blindly would return t1 to having no reactions and lose the 🎉 that the
    // server accepted. By the time the 👍 is refused it has already been replaced, so there is
    // nothing left to undo.
    ASSERT_TRUE(waitUntil([&] { return servidor->rechazosPendientes == 0; }, 2000));
    QCoreApplication::processEvents();
    const Json m = mensaje("t1");
    EXPECT_EQ(m["myReaction"], "🎉");
    ASSERT_EQ(m["reactions"].size(), 1u);
    EXPECT_EQ(m["reactions"][0]["emoji"], "🎉");
}

// ---- Selection ----

TEST_F(InteraccionesTest, SelectionListsInTheChatsOrderAndNotifiesOnlyOnChange) {
    QSignalSpy cambios(&c->seleccion, &SeleccionDeMensajes::cambiada);
    c->toggleMessageSelection("t1");
    c->toggleMessageSelection("e1");
    c->toggleMessageSelection("p1");
    c->toggleMessageSelection("p1");
    c->toggleMessageSelection("fantasma");  // any id is accepted; it lists nothing
    EXPECT_EQ(cambios.count(), 5);
    // Five taps leave t1, e1 and the unknown id selected, as p1 was switched on and off again. The
    // count includes the unknown id, but the list built from the chat holds only e1 and t1, in
    // message order and not in the order of the taps.
    EXPECT_EQ(c->selectedMessageCount(), 3);
    std::vector<std::string> ids;
    for (const auto& m : c->seleccionadosEnOrden()) ids.push_back(m["id"]);
    EXPECT_EQ(ids, (std::vector<std::string>{"e1", "t1"}));

    // Both ids are already selected, so adding them changes nothing and the signal count stays at
    // 5. Of the two clearings below only the first changes something, which makes 6.
    c->seleccion.agregar({QStringLiteral("t1"), QStringLiteral("e1")});
    EXPECT_EQ(cambios.count(), 5);
    c->clearMessageSelection();
    c->clearMessageSelection();
    EXPECT_EQ(cambios.count(), 6);
    EXPECT_EQ(c->selectedMessageCount(), 0);
    EXPECT_TRUE(c->seleccionadosEnOrden().empty());
}

// ---- Who the user is, and the demo workspace ----

TEST_F(ControladorTest, WithoutAnIdOrANameTheUserAnswersAsYoAndVos) {
    crear();
    // The profile has no id and its name is only spaces, so the controller must fall back to "yo"
    // and "Vos" for the entries it adds itself.
    servidor->me = {{"user", {{"name", "   "}}}};
    servidor->chats = {grupo()};
    servidor->mensajes["g"] = mensajesDelGrupo();
    runTask(c->loadFromBackend());
    c->openChat("g");
    ASSERT_TRUE(waitUntil([&] { return c->mensajesCargados().count("g") > 0; }, 2000));
    Compuerta compuerta;  // the server never answers while the test looks
    servidor->compuertaDeInteracciones = &compuerta;
    auto respuesta = c->responderEvento("e1", RespuestaDeAsistencia::voy);
    auto voto = c->votarEncuesta("p1", "o2");
    const Json m = chat("g")["messages"];
    const Json& va = m[0]["event"]["attendance"]["going"][1];
    EXPECT_EQ(va["userId"], "yo");
    EXPECT_EQ(va["name"], "Vos");
    EXPECT_EQ(m[2]["poll"]["options"][1]["voters"][0]["userId"], "yo");
    // Answers that come after the end are dropped.
    c->dispose();
    // The gate opens only after dispose(), so both answers reach a controller that has ended. The
    // event answer then reports no error text, the vote reports false, and the poll stays as it
    // was last shown.
    compuerta.abrir();
    EXPECT_EQ(runTask(std::move(respuesta)), std::nullopt);
    EXPECT_FALSE(runTask(std::move(voto)));
    EXPECT_EQ(chat("g")["messages"][2], m[2]);
}

TEST_F(ControladorTest, DemoWorkspaceKeepsAnswersVotesAndReactionsLocally) {
    Json g = grupo();
    // The demo workspace is expected to start with chat "1" active. The calls below name no chat,
    // so the group needs that id for them to find its messages.
    g["id"] = "1";
    crear(false, JsonList{g});
    ASSERT_EQ(c->activeChatId(), "1");
    EXPECT_EQ(runTask(c->responderEvento("e1", RespuestaDeAsistencia::noVoy)), std::nullopt);
    EXPECT_TRUE(runTask(c->votarEncuesta("p1", "o2")));
    c->reactToMessage("t1", "👍");
    const Json m = chat("1")["messages"];
    EXPECT_EQ(m[0]["event"]["attendance"]["mine"], "no");
    EXPECT_EQ(m[2]["poll"]["myVotes"], Json({"o2"}));
    EXPECT_EQ(m[5]["myReaction"], "👍");
    Json propio = m[1];
    // Answers, votes and reactions can live locally, but changing an event needs the server, even
    // for the user's own event and even to cancel it. The refusal leaves the message as it was.
    EXPECT_EQ(runTask(c->cambiarEvento("e2", std::nullopt, true)),
              QStringLiteral("Hace falta conexión con el servidor"));
    EXPECT_EQ(chat("1")["messages"][1], propio);
    EXPECT_TRUE(servidor->interacciones.empty());
    c->dispose();
}

}  // namespace
}  // namespace tolvan::test
