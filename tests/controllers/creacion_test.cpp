// Task creation against the fake server and store: the requests it sends, the double-submit
// guard, a live update that arrives first, subtasks a server left out, board placement, the
// own chat and the tasks of the demo workspace.
#include "controller_fixture.h"

#include "core/net/api_exception.h"
#include "features/workspace/presentation/controllers/tareas/reglas_de_creacion.h"

#include <stdexcept>

namespace tolvan::test {
namespace {

// Drives the workspace controller through task creation, first as pure rules and then as whole
// operations. The fixture first fills the fake server and runs the start-up load, or builds the
// demo workspace directly, and the tests then compare three things: what the fake server was asked
// for, what the call returned and what the chat's list holds afterwards. Where two operations must
// overlap, a gate holds the server's answer, so the first call is still in flight when the second
// call or the live event arrives. Expected ids such as t1 and t2 follow the order of creation
// within one test, so an added creation shifts the later ones.
constexpr int64_t kAhora = 1'700'000'000'000;

// A group chat with no tasks and two messages: m1 is plain text and m2 a photo whose caption is
// just "Foto". Tests pick them by index, so their order matters.
Json grupo(const std::string& id, Json extra = Json::object()) {
    Json g = {{"id", id},
              {"name", "Grupo " + id},
              {"isGroup", true},
              {"milestones", Json::array()},
              {"messages",
               {ControladorTest::msg("m1", 10, {{"sender", "Ana"}, {"text", "Revisar el contrato"}}),
                ControladorTest::msg("m2", 20,
                                     {{"type", "image"}, {"text", "Foto"}, {"mediaUrl", "/uploads/a/b/plano.jpg"}})}}};
    // Each key of `extra` replaces the whole value under that key and merges nothing. A test that
    // passes "milestones" swaps out the empty list, and one that passed "messages" would lose m1
    // and m2.
    for (auto it = extra.begin(); it != extra.end(); ++it) g[it.key()] = it.value();
    return g;
}

// A direct chat is told apart by its text `peerUserId`; it carries no `isGroup` flag.
Json directo(const std::string& id) {
    return {{"id", id},
            {"name", "Beto"},
            {"peerUserId", "u-beto"},
            {"milestones", Json::array()},
            {"messages", Json::array()}};
}

class Creacion : public ControladorTest {
protected:
    // The clock stands still because the demo tests compare whole generated ids. The time
    // 1700000000000 appears in them a thousandfold, as in "sub_1700000000000000_0".
    void SetUp() override { clock.setNow(kAhora); }

    // Server mode after the start-up load, with these chats.
    void cargar(JsonList chats, Json capacidades = Json::object()) {
        // The profile, capabilities and chats must be in place before `loadFromBackend` runs,
        // since that load is what brings them into the controller. `llamadas` is zeroed last, so
        // nothing the start-up added to it reaches the test.
        crear();
        servidor->me = {{"id", "u-yo"}, {"name", "Renata"}, {"capacidades", capacidades}};
        servidor->chats = std::move(chats);
        runTask(c->loadFromBackend());
        llamadas = 0;
    }

    // Creates with no due date, assignees or description, and waits for the end. It can't be used
    // while a closed gate holds the answer, because `runTask` would wait for something the test
    // has yet to open; those tests call the controller directly and keep the pending task.
    std::optional<Json> enGrupo(const QString& chatId, const QString& title, QStringList subtasks = {},
                                DestinoDeTarea destino = {}) {
        return runTask(c->createMilestoneInGroup(chatId, title, QString(), {}, std::nullopt, true, subtasks, {},
                                                 std::move(destino)));
    }

    // Hands back a copy, so a test has to call it again to see later changes. A chat without a
    // task list counts as one with no tasks.
    Json tareas(const char* chatId) { return chat(chatId).value("milestones", Json::array()); }
    // Keeps the order of the list, which the tests rely on to check that new tasks go to the
    // front. A task without an id gives an empty string and is not skipped.
    std::vector<std::string> idsDeTareas(const char* chatId) {
        std::vector<std::string> r;
        for (const auto& t : tareas(chatId)) r.push_back(t.value("id", ""));
        return r;
    }
};

// ---- Rules ----

TEST(ReglasDeCreacion, WhichChatsCarryTickets) {
    struct Caso {
        const char* nombre;
        Json chat;
        bool lleva;
        bool privado;
    };
    // The broadcast and the own chat both have a `peerUserId`, which shows that their flags win
    // over the person. In the last case the id is a number: it must be read as no person at all,
    // and must not throw.
    const Caso casos[] = {
        {"grupo", {{"isGroup", true}}, true, false},
        {"directo", {{"peerUserId", "u-b"}}, true, true},
        {"difusion", {{"isBroadcast", true}, {"peerUserId", "u-b"}}, false, false},
        {"propio", {{"isSelf", true}, {"peerUserId", "u-yo"}}, false, false},
        {"sin persona", {{"name", "x"}}, false, false},
        {"persona no texto", {{"peerUserId", 7}}, false, false},
    };
    for (const auto& caso : casos) {
        EXPECT_EQ(WorkspaceController::llevaTickets(caso.chat), caso.lleva) << caso.nombre;
        EXPECT_EQ(WorkspaceController::esPrivadoConTickets(caso.chat), caso.privado) << caso.nombre;
    }
}

TEST(ReglasDeCreacion, WhatAMessageBringsIntoATask) {
    const Json foto = {{"type", "image"}, {"text", "Foto"}, {"mediaUrl", "/uploads/x/plano.jpg"}};
    // The attachment's name is the last part of the media path: "/uploads/x/plano.jpg" gives
    // "plano.jpg".
    const Json adjunto = Json::array(
        {{{"type", "foto"}, {"name", "plano.jpg"}, {"date", "Ahora"}, {"mediaUrl", "/uploads/x/plano.jpg"}}});
    struct Caso {
        const char* nombre;
        Json mensaje;
        std::optional<QString> descripcion;
        bool copiarFoto;
        Json esperado;
    };
    // Notes come from the description when it has text, and otherwise from the message. The
    // message text is dropped when it is a bare photo caption ("Foto" or "Foto: ..."), a system
    // notice or a repeat of the title. A photo with an empty `mediaUrl` brings no attachment even
    // when copying is asked for.
    const Caso casos[] = {
        {"foto con leyenda Foto", foto, std::nullopt, true, {{"attachments", adjunto}}},
        {"foto con descripcion en blanco", foto, QStringLiteral("  "), true, {{"attachments", adjunto}}},
        {"foto sin copiar", foto, std::nullopt, false, Json::object()},
        {"leyenda Foto: algo",
         {{"type", "image"}, {"text", "Foto: plano"}, {"mediaUrl", ""}},
         std::nullopt,
         true,
         Json::object()},
        {"texto como notas", {{"text", " Llamar a Beto "}}, std::nullopt, true, {{"notes", "Llamar a Beto"}}},
        {"texto igual al titulo", {{"text", "Tarea"}}, std::nullopt, true, Json::object()},
        {"sistema", {{"type", "system"}, {"text", "Beto entró"}}, std::nullopt, true, Json::object()},
        {"descripcion decide", {{"text", "otro"}}, QStringLiteral(" Mía "), true, {{"notes", "Mía"}}},
    };
    // The title is passed with spaces around it, so the case whose text equals the title holds
    // only if both are compared trimmed.
    for (const auto& caso : casos)
        EXPECT_EQ(WorkspaceController::loQueElMensajeLlevaAlTicket(caso.mensaje, QStringLiteral(" Tarea "),
                                                                   caso.descripcion, caso.copiarFoto),
                  caso.esperado)
            << caso.nombre;
}

TEST(ReglasDeCreacion, PlacementFieldsAndInsertion) {
    // A label wins over a state: with both given, only `labelId` is sent. Pending yields no
    // fields, just like no placement at all, so it costs no second request.
    EXPECT_EQ(camposDeColocacion(QStringLiteral("l1"), TaskWorkflow::active), (Json{{"labelId", "l1"}}));
    EXPECT_EQ(camposDeColocacion(std::nullopt, TaskWorkflow::completed), (Json{{"workflowState", "completed"}}));
    EXPECT_EQ(camposDeColocacion(std::nullopt, TaskWorkflow::pending), Json::object());
    EXPECT_EQ(camposDeColocacion(std::nullopt, std::nullopt), Json::object());

    Json lista = Json::array({{{"id", "t1"}, {"title", "del evento"}}});
    // An id already in the list is refused and the copy held there stays untouched, title
    // included.
    EXPECT_FALSE(insertarTarea(lista, {{"id", "t1"}, {"title", "de REST"}}));
    EXPECT_EQ(lista.size(), 1u);
    EXPECT_EQ(lista[0]["title"], "del evento");
    // Tasks without an id can't be matched to one another, so two equal ones both go in.
    EXPECT_TRUE(insertarTarea(lista, {{"title", "sin id"}}));
    EXPECT_TRUE(insertarTarea(lista, {{"title", "sin id"}}));
    EXPECT_EQ(lista.size(), 3u);
    // Both insertions went to the front, which pushed t1 from position 0 to 2. Replacing finds it
    // by id and leaves it at that position.
    reemplazarTarea(lista, {{"id", "t1"}, {"title", "nueva"}});
    EXPECT_EQ(lista[2]["title"], "nueva");
}

// ---- Requests ----

// What each operation asks the server to create (the fields the repository turns into the
// request body).
TEST_F(Creacion, RequestsOfEachOperation) {
    Json conFoto = grupo("g1");
    cargar({conFoto, grupo("g2"), directo("d1"), {{"id", "self"}, {"isSelf", true}, {"name", "Notas"}}});
    const EleccionDeTicket pregunta{TipoDeTicket::pregunta, true};

    // Title and description arrive trimmed, but the blank subtask is still in the list at this
    // stage, so the expected request holds all three entries.
    runTask(c->createMilestoneInGroup("g1", "  Plan  ", "mañana", {"Ana", "Beto"}, QStringLiteral("  detalle "), false,
                                      {"a", " ", "b"}, pregunta));
    // A blank description is not the same as none: it is sent as an empty string, while
    // `std::nullopt` leaves the notes out of the request.
    runTask(c->createMilestoneInGroup("d1", "Llamar", QString(), {}, QStringLiteral("   "), true, {}, {}));
    DestinoDeTarea copia;
    copia.origenMessageId = QStringLiteral("m9");
    runTask(c->createMilestoneInGroup("g2", "Copiada", QString(), {}, std::nullopt, true, {}, {}, copia));
    runTask(c->createMilestoneFromMessage(chat("g1")["messages"][0], "g1", "Contrato", "viernes", {"Ana"}, std::nullopt,
                                          false));
    // Takes no chat. The task goes to the chat marked `isSelf`, assigned to the signed-in user by
    // name, which is why the last expected row has "self" and "Renata".
    runTask(c->crearTareaPersonal("Mía", QStringLiteral("nota"), QString(), {"x"}, {}, std::nullopt));

    ASSERT_EQ(servidor->tareasPedidas.size(), 5u);
    struct Esperado {
        QString chatId, title;
        QStringList assignees;
        std::optional<bool> copyPhoto;
        std::optional<QString> dueDate, notes;
        QStringList subtasks;
        EleccionDeTicket ticket;
        std::optional<QString> fromMessageId, copyFromMessageId;
    };
    // `copyPhoto` is sent only when it is false: the calls that pass true expect an empty value
    // here. The last two columns keep two origins apart, the message a task is made from (m1) and
    // the message it is copied from (m9).
    const Esperado esperados[] = {
        {"g1", "Plan", {"Ana", "Beto"}, false, "mañana", "detalle", {"a", " ", "b"}, pregunta, {}, {}},
        {"d1", "Llamar", {}, {}, {}, "", {}, {}, {}, {}},
        {"g2", "Copiada", {}, {}, {}, {}, {}, {}, {}, "m9"},
        {"g1", "Contrato", {"Ana"}, false, "viernes", {}, {}, {}, "m1", {}},
        {"self", "Mía", {"Renata"}, false, {}, "nota", {"x"}, {}, {}, {}},
    };
    for (size_t i = 0; i < std::size(esperados); ++i) {
        const auto& p = servidor->tareasPedidas[i];
        const auto& e = esperados[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(p.chatId, e.chatId);
        EXPECT_EQ(p.title, e.title);
        EXPECT_EQ(p.assignees, e.assignees);
        EXPECT_EQ(p.copyPhoto, e.copyPhoto);
        EXPECT_EQ(p.dueDate, e.dueDate);
        EXPECT_EQ(p.notes, e.notes);
        EXPECT_EQ(p.subtasks, e.subtasks);
        EXPECT_TRUE(p.ticket == e.ticket);
        EXPECT_EQ(p.fromMessageId, e.fromMessageId);
        EXPECT_EQ(p.copyFromMessageId, e.copyFromMessageId);
    }
    // The message became a task of its chat.
    EXPECT_EQ(chat("g1")["messages"][0].value("isMilestone", false), true);
}

TEST_F(Creacion, RefusedTargetsAndBlankTitles) {
    cargar({grupo("g1"), {{"id", "b1"}, {"isBroadcast", true}}, {{"id", "self"}, {"isSelf", true}}});
    // A broadcast, the own chat and an unknown id are refused alike, with the same exception and
    // text.
    for (const char* chatId : {"b1", "self", "nadie"}) {
        try {
            enGrupo(chatId, "Tarea");
            ADD_FAILURE() << chatId;
        } catch (const std::logic_error& e) {
            EXPECT_STREQ(e.what(), "El grupo ya no está disponible") << chatId;
        }
    }
    EXPECT_EQ(enGrupo("g1", "   "), std::nullopt);
    // Creating from a message answers a refused chat with an empty result, where
    // `createMilestoneInGroup` throws. Callers have to handle both forms.
    EXPECT_EQ(
        runTask(c->createMilestoneFromMessage(chat("g1")["messages"][0], "b1", "T", QString(), {}, std::nullopt, true)),
        std::nullopt);
    EXPECT_EQ(servidor->cuantas("createMilestone"), 0);
    EXPECT_TRUE(c->creacionesEnCurso().empty());
}

// ---- The double-submit guard and the live update ----

TEST_F(Creacion, TwoIdenticalCreationsSendOneRequestAndTheNextCreatesAgain) {
    cargar({grupo("g1")});
    Compuerta compuerta;
    servidor->compuertaDeCreacion = &compuerta;
    // The call runs as far as the gate at once, without being awaited, and so holds its key before
    // the second call starts.
    auto primera = c->createMilestoneInGroup("g1", "Plan", QString(), {}, std::nullopt, true, {}, {});
    // The key is built from the trimmed title, so " Plan " collides with "Plan" and this call ends
    // empty while the first is still waiting.
    auto segunda = c->createMilestoneInGroup("g1", " Plan ", QString(), {}, std::nullopt, true, {}, {});
    EXPECT_EQ(runTask(std::move(segunda)), std::nullopt);
    // Another title or another origin is another creation.
    auto otra = c->createMilestoneInGroup("g1", "Otro", QString(), {}, std::nullopt, true, {}, {});
    EXPECT_EQ(servidor->cuantas("createMilestone"), 2);
    EXPECT_EQ(c->creacionesEnCurso(), (std::set<QString>{"g1/Plan", "g1/Otro"}));
    compuerta.abrir();
    const auto creada = runTask(std::move(primera));
    ASSERT_TRUE(creada);
    runTask(std::move(otra));
    EXPECT_TRUE(c->creacionesEnCurso().empty());
    // Newest first: "Otro" was the second creation and stands in front.
    EXPECT_EQ(idsDeTareas("g1"), (std::vector<std::string>{"t2", "t1"}));

    servidor->compuertaDeCreacion = nullptr;
    // With the key released, the same title is a new creation and sends a third request. The guard
    // covers only creations in flight, not tasks that exist.
    EXPECT_TRUE(enGrupo("g1", "Plan"));
    EXPECT_EQ(servidor->cuantas("createMilestone"), 3);
}

TEST_F(Creacion, SameMessageTwiceSendsOneRequestAndThenGivesTheExistingTask) {
    cargar({grupo("g1")});
    Compuerta compuerta;
    servidor->compuertaDeCreacion = &compuerta;
    const Json m1 = chat("g1")["messages"][0];
    auto primera = c->createMilestoneFromMessage(m1, "g1", "Uno", QString(), {}, std::nullopt, true);
    // For a message the guard goes by the message and not the title, so a different title is still
    // the same creation.
    auto segunda = c->createMilestoneFromMessage(m1, "g1", "Otro título", QString(), {}, std::nullopt, true);
    EXPECT_EQ(runTask(std::move(segunda)), std::nullopt);
    compuerta.abrir();
    const auto creada = runTask(std::move(primera));
    ASSERT_TRUE(creada);
    EXPECT_EQ(servidor->cuantas("createMilestone"), 1);
    // Made already: that task, nothing sent.
    const auto otra = runTask(c->createMilestoneFromMessage(m1, "g1", "Tres", QString(), {}, std::nullopt, true));
    // `m1` was copied before the creation and carries no mark of it, so the existing task must be
    // found through the message's id.
    EXPECT_EQ(otra, creada);
    EXPECT_EQ(servidor->cuantas("createMilestone"), 1);
}

TEST_F(Creacion, FailedRequestReleasesTheKeyAndInsertsNothing) {
    cargar({grupo("g1")});
    // The key has to be released on the failing path too; otherwise the retry below would come
    // back empty as a double submit.
    servidor->fallar["createMilestone"] = 500;
    EXPECT_THROW(enGrupo("g1", "Plan"), ApiException);
    EXPECT_TRUE(c->creacionesEnCurso().empty());
    EXPECT_TRUE(tareas("g1").empty());
    servidor->fallar.clear();
    EXPECT_TRUE(enGrupo("g1", "Plan"));
    EXPECT_EQ(tareas("g1").size(), 1u);
}

TEST_F(Creacion, LiveUpdateBeforeTheAnswerLeavesOneTask) {
    cargar({grupo("g1"), grupo("g2")});
    dentro(c)._initWebSocket();
    Compuerta compuerta;
    servidor->compuertaDeCreacion = &compuerta;
    // Without a placement the copy the event brought stays; the answer of a placement made
    // after the creation is newer than that copy and takes its place.
    struct Caso {
        const char* chatId;
        std::optional<TaskWorkflow> workflow;
        const char* tareaId;
        Json esperada;
    };
    // The ids are those the fake server will give to the first and second creation, so the event
    // names the very task whose answer is still held. Each case has its own chat and can therefore
    // expect a list of exactly one.
    const Caso casos[] = {
        {"g1", std::nullopt, "t1", {{"id", "t1"}, {"title", "del evento"}}},
        {"g2",
         TaskWorkflow::active,
         "t2",
         {{"id", "t2"}, {"title", "Plan"}, {"checklist", Json::array()}, {"workflowState", "active"}}},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.chatId);
        // Opening the gate leaves it open, so it is closed again before each case.
        compuerta.abierta = false;
        DestinoDeTarea destino;
        destino.workflow = caso.workflow;
        auto creacion =
            c->createMilestoneInGroup(caso.chatId, "Plan", QString(), {}, std::nullopt, true, {}, {}, destino);
        frame({{"type", "milestone.updated"},
               {"chatId", caso.chatId},
               {"payload", {{"id", caso.tareaId}, {"title", "del evento"}}}});
        // The event must have landed before the gate opens. If the answer came first, the order
        // this test is about would not occur.
        ASSERT_TRUE(waitUntil([&] { return tareas(caso.chatId).size() == 1; }));
        compuerta.abrir();
        ASSERT_TRUE(runTask(std::move(creacion)));
        const Json lista = tareas(caso.chatId);
        ASSERT_EQ(lista.size(), 1u);
        EXPECT_EQ(lista[0], caso.esperada);
    }
}

// ---- Subtasks and placement ----

TEST_F(Creacion, SubtasksTheServerLeftOutArePostedOneByOneAndFailuresCounted) {
    cargar({grupo("g1")});
    servidor->ignorarSubtareas = true;
    // Of the four subtasks the empty one is dropped and " uno " is trimmed, leaving three posts.
    // "dos" fails without stopping "tres", so the checklist ends with two items and the count of
    // unsaved ones is 1.
    servidor->subtareasQueFallan = {"dos"};
    const auto creada = enGrupo("g1", "Plan", {" uno ", "", "dos", "tres"});
    ASSERT_TRUE(creada);
    EXPECT_EQ(servidor->subtareasPedidas,
              (std::vector<std::pair<QString, QString>>{{"t1", "uno"}, {"t1", "dos"}, {"t1", "tres"}}));
    EXPECT_EQ(creada->value("subtareasSinGuardar", 0), 1);
    const Json guardada = tareas("g1")[0];
    ASSERT_EQ(guardada["checklist"].size(), 2u);
    EXPECT_EQ(guardada["checklist"][1]["title"], "tres");
    // The count is only for the caller, to report it; it must not end up in the stored task.
    EXPECT_FALSE(guardada.contains("subtareasSinGuardar"));

    // A server that made them gets no posts.
    servidor->ignorarSubtareas = false;
    const auto completa = enGrupo("g1", "Otra", {"uno", "dos"});
    ASSERT_TRUE(completa);
    EXPECT_FALSE(completa->contains("subtareasSinGuardar"));
    // The three calls are those of the first task, so the second one added none.
    EXPECT_EQ(servidor->cuantas("addChecklistItem"), 3);
}

TEST_F(Creacion, PlacementByColumnOrStateAndAFailedMoveKeepsTheTask) {
    // The capability is what lets a placement go through the state columns here. `enColumna` has
    // both a column and a state, and the column alone is sent.
    cargar({grupo("g1")}, {{"columnasPorEstado", 1}});
    DestinoDeTarea enColumna;
    enColumna.labelId = QStringLiteral("col-7");
    enColumna.workflow = TaskWorkflow::active;
    EXPECT_EQ(enGrupo("g1", "A", {}, enColumna)->value("columnaId", ""), "col-7");
    EXPECT_EQ(servidor->columnasPedidas, (std::vector<std::pair<QString, QString>>{{"t1", "col-7"}}));

    DestinoDeTarea realizada;
    realizada.workflow = TaskWorkflow::completed;
    EXPECT_EQ(enGrupo("g1", "B", {}, realizada)->value("workflowState", ""), "completed");
    DestinoDeTarea pendiente;
    pendiente.workflow = TaskWorkflow::pending;
    enGrupo("g1", "C", {}, pendiente);
    // Four placements could have patched fields, but only the completed one did: the column used
    // its own request, and pending needs none.
    ASSERT_EQ(servidor->camposPedidos.size(), 1u);
    EXPECT_EQ(servidor->camposPedidos[0].second, (Json{{"workflowState", "completed"}}));

    // The task already exists on the server when the move fails, so the error is not passed on.
    // The caller gets the task without `columnaId`, and it stays in the list as t4, the fourth
    // creation.
    servidor->fallar["moverTareaAColumnaDeEstado"] = 500;
    const auto creada = enGrupo("g1", "D", {}, enColumna);
    ASSERT_TRUE(creada);
    EXPECT_FALSE(creada->contains("columnaId"));
    EXPECT_EQ(tareas("g1")[0]["id"], "t4");
}

// ---- The own chat ----

TEST_F(Creacion, PersonalTaskOpensTheOwnChatOnceAndMovesNoMessage) {
    cargar({grupo("g1")});
    // The loaded chats include no own chat, so the first personal task has to open it. The second
    // finds it there, which keeps `openSelfChat` at one call.
    servidor->chatPropio = {{"id", "self-1"}, {"isSelf", true}, {"name", "Mis notas"}};
    ASSERT_TRUE(runTask(c->crearTareaPersonal("Uno", std::nullopt, QString(), {}, {}, std::nullopt)));
    ASSERT_TRUE(runTask(c->crearTareaPersonal("Dos", std::nullopt, QString(), {}, {}, TaskWorkflow::active)));
    EXPECT_EQ(servidor->cuantas("openSelfChat"), 1);
    EXPECT_EQ(idsDeTareas("self-1"), (std::vector<std::string>{"t2", "t1"}));
    EXPECT_TRUE(chat("self-1")["messages"].empty());
    // Only "Dos" asked for a state, so there is a single change of fields.
    EXPECT_EQ(servidor->camposPedidos.size(), 1u);
}

// ---- The demo workspace ----

TEST_F(Creacion, DemoTasksStayLocal) {
    crear(false, JsonList{grupo("g1"), directo("d1")});
    llamadas = 0;
    const auto sinFlujo =
        runTask(c->createMilestoneInGroup("g1", " Plan ", "lunes", {"Ana"}, QStringLiteral(" notas "), true,
                                          {"a", " ", "b"}, EleccionDeTicket{TipoDeTicket::tarea, true}));
    ASSERT_TRUE(sinFlujo);
    // A demo task gets an id only when it is created with a state, as the "Hecha" task below
    // shows. Code that handles demo tasks can't count on an id.
    EXPECT_FALSE(sinFlujo->contains("id"));
    EXPECT_EQ((*sinFlujo)["title"], "Plan");
    EXPECT_EQ((*sinFlujo)["status"], "critical");
    EXPECT_EQ((*sinFlujo)["notes"], "notas");
    ASSERT_EQ((*sinFlujo)["checklist"].size(), 2u);
    EXPECT_EQ((*sinFlujo)["checklist"][0]["id"], "sub_1700000000000000_0");
    EXPECT_EQ((*sinFlujo)["activityLog"][0]["details"], "creó la tarea a partir del chat");

    DestinoDeTarea realizada;
    realizada.workflow = TaskWorkflow::completed;
    const auto conFlujo =
        runTask(c->createMilestoneInGroup("g1", "Hecha", QString(), {}, std::nullopt, true, {}, {}, realizada));
    ASSERT_TRUE(conFlujo);
    // The suffix fits a counter shared with the subtasks: "a" took 0, "b" comes next, and this
    // task ends in 2.
    EXPECT_EQ((*conFlujo)["id"], "ms_1700000000000000_2");
    EXPECT_EQ((*conFlujo)["status"], "completed");
    EXPECT_EQ((*conFlujo)["workflowState"], "completed");

    const Json foto = chat("g1")["messages"][1];
    const auto deMensaje =
        runTask(c->createMilestoneFromMessage(foto, "g1", "Plano", QString(), {}, std::nullopt, true));
    ASSERT_TRUE(deMensaje);
    EXPECT_FALSE(deMensaje->contains("id"));
    EXPECT_EQ((*deMensaje)["messageId"], "m2");
    EXPECT_FALSE(deMensaje->contains("notes"));
    EXPECT_EQ((*deMensaje)["attachments"][0]["name"], "plano.jpg");
    // `foto` is the copy read before the creation, so the answer comes from the task that stores
    // "m2" as its `messageId`.
    EXPECT_TRUE(c->mensajeYaEsHito(foto));

    // Each creation in the chat announced itself there; nothing went to a server.
    std::vector<std::string> avisos;
    for (const auto& m : chat("g1")["messages"])
        if (m.value("type", "") == "system") avisos.push_back(m.value("text", ""));
    EXPECT_EQ(avisos, (std::vector<std::string>{"Nueva tarea creada: \"Plan\"", "Nueva tarea creada: \"Hecha\"",
                                                "Nueva tarea creada: \"Plano\""}));
    EXPECT_EQ(tareas("g1").size(), 3u);
    EXPECT_TRUE(servidor->llamadas.empty());

    // The own chat is made locally, once, and gets no notice.
    ASSERT_TRUE(runTask(c->crearTareaPersonal("Mía", std::nullopt, QString(), {}, {}, std::nullopt)));
    ASSERT_TRUE(runTask(c->crearTareaPersonal("Otra", std::nullopt, QString(), {}, {}, std::nullopt)));
    EXPECT_EQ(tareas("self_local").size(), 2u);
    EXPECT_TRUE(chat("self_local")["messages"].empty());
    EXPECT_EQ(tareas("self_local")[0]["assignees"], (Json::array({"Renata P."})));
}

TEST_F(Creacion, DemoColumnOfABoardOfStatesGivesTheState) {
    crear(false,
          JsonList{
              grupo("g1", {{"labels", Json::array({{{"id", "col-a"}, {"name", "Revisión"}, {"estado", "active"}}})}})});
    // Set by hand because the demo workspace runs no server load that could bring the capability.
    dentro(c)._columnasPorEstadoActivas() = true;
    struct Caso {
        const char* labelId;
        const char* estado;
        std::optional<std::string> label;
    };
    // Each case asks for pending, so the first two prove that the column's state wins. A "base:"
    // column gives its state and leaves no `labelId`; a labelled column gives its `estado` and
    // stays on the task; an unknown label is kept, with the requested state.
    const Caso casos[] = {{"base:completed", "completed", std::nullopt},
                          {"col-a", "active", "col-a"},
                          {"desconocida", "pending", "desconocida"}};
    for (const auto& caso : casos) {
        DestinoDeTarea d;
        d.labelId = QString::fromUtf8(caso.labelId);
        d.workflow = TaskWorkflow::pending;
        const auto t =
            runTask(c->createMilestoneInGroup("g1", caso.labelId, QString(), {}, std::nullopt, true, {}, {}, d));
        ASSERT_TRUE(t) << caso.labelId;
        EXPECT_EQ((*t)["workflowState"], caso.estado) << caso.labelId;
        EXPECT_EQ(t->contains("labelId") ? std::optional<std::string>((*t)["labelId"]) : std::nullopt, caso.label)
            << caso.labelId;
    }
}

// ---- Readers ----

TEST_F(Creacion, MessagesWithTasksOfTheActiveChat) {
    // The ids are gathered from the tasks and not from the messages: m3 counts although the chat
    // has no such message. An empty or absent `messageId` is skipped. A task is closed by either
    // `closed` or a "completed" status, hence m2 and m3.
    cargar({grupo("g1", {{"milestones", Json::array({{{"id", "t1"}, {"messageId", "m1"}},
                                                     {{"id", "t2"}, {"messageId", "m2"}, {"closed", true}},
                                                     {{"id", "t3"}, {"messageId", "m3"}, {"status", "completed"}},
                                                     {{"id", "t4"}, {"messageId", ""}},
                                                     {{"id", "t5"}}})}})});
    // These readers take no chat id; they answer for the open chat, so it has to be opened first.
    c->openChat("g1");
    EXPECT_EQ(c->messageIdsConHito(), (std::set<QString>{"m1", "m2", "m3"}));
    EXPECT_EQ(c->messageIdsConHitoCerrado(), (std::set<QString>{"m2", "m3"}));
    EXPECT_EQ(c->milestoneDeMensaje(QStringLiteral("m2")).value_or(Json())["id"], "t2");
    EXPECT_EQ(c->milestoneDeMensaje(std::nullopt), std::nullopt);
    // The message's own flag is enough, even though no task points to m9.
    EXPECT_TRUE(c->mensajeYaEsHito({{"id", "m9"}, {"isMilestone", true}}));
    EXPECT_FALSE(c->mensajeYaEsHito({{"id", "m9"}}));
}

}  // namespace
}  // namespace tolvan::test
