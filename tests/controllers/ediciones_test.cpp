// Task edits: what an edit sends, in which order, and what a refusal puts back, against the
// fake server.
#include "controller_fixture.h"

#include "features/workspace/domain/models/cambios_de_tarea.h"

namespace tolvan::test {
namespace {

using Tipo = OperacionDeSubtarea::Tipo;

// ---- The difference tables ----

struct CasoDeCampos {
    // One row of the table: the task before and after, and the exact body to send. An empty object
    // means there is nothing to send.
    const char* nombre;
    Json antes;
    Json despues;
    Json esperado;
};

TEST(CamposDeEdicion, SoloLoQueCambio) {
    const Json base = {{"id", "t1"},
                       {"title", "Cargar"},
                       {"notes", "nota"},
                       {"dueDate", "2026-01-02"},
                       {"assignees", {"Ana", "Beto"}}};
    // Lays the changes over a fresh copy of the base, so rows cannot affect each other. It can set
    // keys but not remove them; the rows that need a key gone erase it in a lambda of their own.
    auto con = [&](Json cambios) {
        Json t = base;
        for (auto it = cambios.begin(); it != cambios.end(); ++it) t[it.key()] = *it;
        return t;
    };
    // Names are compared trimmed and without regard to order, so " Beto", "Ana " equals "Ana",
    // "Beto". When they do differ, the whole list is sent, trimmed and without blanks: "Ana",
    // "Ceci", "" goes out as "Ana", "Ceci".
    const std::vector<CasoDeCampos> casos = {
        {"sin cambios", base, base, Json::object()},
        {"responsables reordenados", base, con({{"assignees", {" Beto", "Ana "}}}), Json::object()},
        {"responsables distintos", base, con({{"assignees", {"Ana", "Ceci", ""}}}), {{"assignees", {"Ana", "Ceci"}}}},
        {"notas borradas", base, con({{"notes", ""}}), {{"notes", ""}}},
        {"notas quitadas",
         base,
         [&] {
             // Notes that are gone count as cleared and are sent as an empty text, the same as in
             // the row above.
             Json t = base;
             t.erase("notes");
             return t;
         }(),
         {{"notes", ""}}},
        {"título recortado igual", base, con({{"title", "  Cargar "}}), Json::object()},
        {"título en blanco no se manda", base, con({{"title", "   "}}), Json::object()},
        {"título nuevo recortado", base, con({{"title", " Descargar "}}), {{"title", "Descargar"}}},
        {"vencimiento nuevo", base, con({{"dueDate", "2026-02-01"}}), {{"dueDate", "2026-02-01"}}},
        {"vencimiento ausente no se manda", base,
         [&] {
             // Unlike the notes, a missing due date is not a change; only an explicit empty text
             // clears it.
             Json t = base;
             t.erase("dueDate");
             return t;
         }(),
         Json::object()},
        {"otras claves no se mandan", base, con({{"labelId", "l1"}, {"status", "critical"}}), Json::object()},
        {"momento nuevo viaja con el texto",
         base,
         con({{"dueDate", "5 Mar 2027"}, {"dueAt", 1804287599999}, {"dueHasTime", false}}),
         {{"dueDate", "5 Mar 2027"}, {"dueAt", 1804287599999}, {"dueHasTime", false}}},
        {"solo la hora cambió",
         con({{"dueAt", 1000}, {"dueHasTime", false}}),
         con({{"dueAt", 2000}, {"dueHasTime", true}}),
         {{"dueAt", 2000}, {"dueHasTime", true}}},
        {"momento igual no se manda", con({{"dueAt", 1000}, {"dueHasTime", true}}),
         con({{"dueAt", 1000}, {"dueHasTime", true}}), Json::object()},
        {"sin límite limpia el momento",
         con({{"dueAt", 1000}, {"dueHasTime", true}}),
         [&] {
             // With the date emptied and the moment's keys gone, both keys go out as null, because
             // leaving them out of the body would say nothing about them. Here the earlier task
             // had a moment; the row with only a new date text sends no nulls.
             Json t = con({{"dueDate", ""}});
             t.erase("dueAt");
             t.erase("dueHasTime");
             return t;
         }(),
         {{"dueDate", ""}, {"dueAt", nullptr}, {"dueHasTime", nullptr}}},
    };
    for (const auto& c : casos) EXPECT_EQ(milestoneFieldOps(&c.antes, c.despues), c.esperado) << c.nombre;
    // A null earlier task means there is nothing to compare with, so the given fields are all
    // sent. The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(milestoneFieldOps(nullptr, Json{{"title", "A"}, {"notes", "n"}}), (Json{{"title", "A"}, {"notes", "n"}}));
}

TEST(SubtareasDeEdicion, OperacionesEnOrden) {
    // The order of this list matters: removals are expected in the order subtasks have here, not
    // in that of the edited list.
    const Json antes = {{"checklist",
                         {{{"id", "s1"}, {"title", "uno"}, {"isDone", false}},
                          {{"id", "s2"}, {"title", "dos"}, {"isDone", true}},
                          {{"id", "s3"}, {"title", "tres"}, {"isDone", false}}}}};
    struct Caso {
        const char* nombre;
        Json checklist;
        std::vector<OperacionDeSubtarea> esperado;
    };
    // An entry with a known id is compared by isDone alone, so rows may leave out the title. One
    // without an id is an addition, unless its title is blank, and its title goes out untrimmed.
    // In the last row "nueva" is added, s2 goes from done to not done, and s1 and s3, absent from
    // the edited list, are removed at the end.
    const std::vector<Caso> casos = {
        {"sin cambios", antes["checklist"], {}},
        {"tildada",
         {{{"id", "s1"}, {"isDone", true}}, {{"id", "s2"}, {"isDone", true}}, {{"id", "s3"}, {"isDone", false}}},
         {{Tipo::marcar, "s1", {}, std::nullopt, true}}},
        {"nueva sin recortar, con responsable; la vacía no",
         {{{"id", "s1"}, {"isDone", false}},
          {{"id", "s2"}, {"isDone", true}},
          {{"id", "s3"}, {"isDone", false}},
          {{"title", " cuatro "}, {"assignee", "Ana"}},
          {{"title", "  "}}},
         {{Tipo::agregar, {}, " cuatro ", QStringLiteral("Ana"), false}}},
        {"id desconocido no da nada",
         {{{"id", "s1"}, {"isDone", false}},
          {{"id", "s2"}, {"isDone", true}},
          {{"id", "s3"}, {"isDone", false}},
          {{"id", "otra"}, {"isDone", true}}},
         {}},
        {"quitadas al final, en su orden",
         {{{"title", "nueva"}}, {{"id", "s2"}, {"isDone", false}}},
         {{Tipo::agregar, {}, "nueva", std::nullopt, false},
          {Tipo::marcar, "s2", {}, std::nullopt, false},
          {Tipo::quitar, "s1", {}, std::nullopt, false},
          {Tipo::quitar, "s3", {}, std::nullopt, false}}},
    };
    for (const auto& c : casos) {
        // checklistOps reads whole tasks, so the row's list is wrapped in one.
        const Json despues = {{"checklist", c.checklist}};
        EXPECT_EQ(checklistOps(&antes, despues), c.esperado) << c.nombre;
    }
}

TEST(CamposDeMovimiento, Tabla) {
    // The four starting points differ in the keys the function looks at. The pending and the
    // urgent task have no label, which decides whether a null label is sent below.
    const Json activa = {{"status", "active"}, {"workflowState", "active"}, {"labelId", "l1"}};
    const Json pendiente = {{"status", "active"}, {"workflowState", "pending"}};
    const Json realizada = {{"status", "completed"}, {"workflowState", "completed"}, {"labelId", "l1"}};
    const Json urgente = {{"status", "critical"}, {"workflowState", "active"}};
    // An empty optional means the move does not touch that aspect. Taking the label off therefore
    // needs a flag of its own, since an empty labelId already means "leave it".
    struct Caso {
        const char* nombre;
        Json tarea;
        bool clearLabel;
        std::optional<QString> labelId;
        std::optional<TaskWorkflow> workflow;
        std::optional<bool> critical;
        Json esperado;
    };
    // Only real differences are sent. Completing drops the label and ignores the urgency: the
    // labelled task sends a null labelId, while the urgent one has no label and sends just its
    // workflowState. Giving a completed task the label "l2" reopens it, although the row asks for
    // no workflow.
    const std::vector<Caso> casos = {
        {"mismo estado, nada", activa, false, std::nullopt, TaskWorkflow::active, std::nullopt, Json::object()},
        {"a realizada suelta la etiqueta",
         activa,
         false,
         std::nullopt,
         TaskWorkflow::completed,
         std::nullopt,
         {{"workflowState", "completed"}, {"labelId", nullptr}}},
        {"de pendiente a activa",
         pendiente,
         false,
         std::nullopt,
         TaskWorkflow::active,
         std::nullopt,
         {{"workflowState", "active"}}},
        {"realizada a una etiqueta se reabre",
         realizada,
         false,
         QStringLiteral("l2"),
         std::nullopt,
         std::nullopt,
         {{"workflowState", "active"}, {"labelId", "l2"}}},
        {"quitar etiqueta", activa, true, std::nullopt, std::nullopt, std::nullopt, {{"labelId", nullptr}}},
        {"misma etiqueta, nada", activa, false, QStringLiteral("l1"), std::nullopt, std::nullopt, Json::object()},
        {"urgente", activa, false, std::nullopt, std::nullopt, true, {{"status", "critical"}}},
        {"ya urgente, nada", urgente, false, std::nullopt, std::nullopt, true, Json::object()},
        {"deja de ser urgente", urgente, false, std::nullopt, std::nullopt, false, {{"status", "active"}}},
        {"a realizada no manda urgencia",
         urgente,
         false,
         std::nullopt,
         TaskWorkflow::completed,
         true,
         {{"workflowState", "completed"}}},
    };
    for (const auto& c : casos)
        EXPECT_EQ(boardPatchFields(c.tarea, c.clearLabel, c.labelId, c.workflow, c.critical), c.esperado) << c.nombre;
}

// ---- Against the fake server ----

Json tareaBase() {
    // The same content serves as the server's copy, the copy in the chat and the starting point of
    // each edit, so whatever a test does not touch compares as equal. The messageId ties the task
    // to message m1 of the chat.
    return Json{
        {"id", "t1"},
        {"title", "Cargar"},
        {"notes", "nota"},
        {"assignees", {"Ana"}},
        {"messageId", "m1"},
        {"status", "active"},
        {"workflowState", "active"},
        {"closed", false},
        {"labelId", "l1"},
        {"checklist",
         {{{"id", "s1"}, {"title", "uno"}, {"isDone", false}}, {{"id", "s2"}, {"title", "dos"}, {"isDone", false}}}}};
}

// Loads a group with one task from the fake server and opens it. Tests then compare three things:
// the task the controller holds, the requests the fake noted in order, and the fake's own copy of
// the task.
class EdicionesTest : public ControladorTest {
protected:
    void SetUp() override {
        // The controller is created first, and the fake is filled before the load that reads it.
        crear();
        servidor->me = Json{{"id", "u1"}, {"name", "Renata P."}};
        // The fake keeps tasks apart from its chat list, and this copy is the one that edits
        // change, so the task has to be put in both.
        servidor->tareasDelServidor["t1"] = tareaBase();
        servidor->chats = {Json{{"id", "g1"},
                                {"name", "Grupo"},
                                {"isGroup", true},
                                {"milestones", {tareaBase()}},
                                {"messages", {msg("m1", 10)}}}};
        runTask(c->loadFromBackend());
        // Tests that deliver frames need a channel, so the socket is started by hand if the load
        // has not left one.
        if (!canal) dentro(c)._initWebSocket();
        c->openChat(QStringLiteral("g1"));
    }

    // Returns a copy of the task as held at this moment, or a null Json if it is gone. Call it
    // again after each change.
    Json tarea() {
        for (const auto& t : chat("g1")["milestones"])
            if (t.value("id", std::string()) == "t1") return t;
        return Json();
    }

    // Turns each noted request into "operation:id". The id is the subtask's when marking or
    // removing one, and the task's when changing fields or adding a subtask.
    std::vector<std::string> ops() {
        std::vector<std::string> r;
        for (const auto& p : servidor->pedidosDeTareas)
            r.push_back(p["op"].get<std::string>() + ":" + p["id"].get<std::string>());
        return r;
    }
};

TEST_F(EdicionesTest, UnaEdicionSinCambiosNoMandaNada) {
    // An edit with no differences counts as saved, with no request made.
    EXPECT_TRUE(runTask(c->updateSelectedMilestone(tareaBase())));
    EXPECT_TRUE(servidor->pedidosDeTareas.empty());
}

TEST_F(EdicionesTest, CamposPrimeroYLuegoSubtareasEnOrden) {
    Json editada = tareaBase();
    editada["title"] = "Descargar";
    // Against the base, s2 is now done, "tres" has no id and is new, and s1 is missing and so
    // removed.
    editada["checklist"] = Json{{{"id", "s2"}, {"title", "dos"}, {"isDone", true}}, {{"title", "tres"}}};
    EXPECT_TRUE(runTask(c->updateSelectedMilestone(editada)));
    EXPECT_EQ(ops(), (std::vector<std::string>{"cambiarCamposDeTarea:t1", "marcarSubtarea:s2", "addChecklistItem:t1",
                                               "quitarSubtarea:s1"}));
    // Only the changed field is in the body; the rest of the task is not sent along.
    EXPECT_EQ(servidor->pedidosDeTareas[0]["body"], (Json{{"title", "Descargar"}}));
    // The held task is the server's last copy: the removed subtask is gone there too.
    const Json t = tarea();
    EXPECT_EQ(t["title"], "Descargar");
    ASSERT_EQ(t["checklist"].size(), 2u);
    EXPECT_EQ(t["checklist"][0]["id"], "s2");
    // The new subtask was sent without an id; having one shows that the server's answer replaced
    // the local entry.
    EXPECT_EQ(t["checklist"][1]["id"], "st-nueva-1");
    EXPECT_EQ(servidor->tareasDelServidor["t1"]["checklist"], t["checklist"]);
}

TEST_F(EdicionesTest, QuitarUnaSubtareaGuardadaSeMandaYSiFallaVuelve) {
    // The fake refuses the operation with this name using the given status, each time until the
    // entry is cleared.
    servidor->fallar["quitarSubtarea"] = 500;
    Json editada = tareaBase();
    editada["checklist"].erase(0);
    EXPECT_FALSE(runTask(c->updateSelectedMilestone(editada)));
    // The whole list is compared, so the subtask has to come back in its old place as well.
    EXPECT_EQ(tarea()["checklist"], tareaBase()["checklist"]);
}

TEST_F(EdicionesTest, UnFalloDeSubtareaDejaLoQueElServidorYaTenia) {
    // A 0 is a failure without an answer from the server, which the controller reports as a
    // connection problem.
    servidor->fallar["marcarSubtarea"] = 0;
    Json editada = tareaBase();
    editada["title"] = "Descargar";
    editada["checklist"][0]["isDone"] = true;
    EXPECT_FALSE(runTask(c->updateSelectedMilestone(editada)));
    const Json t = tarea();
    EXPECT_EQ(t["title"], "Descargar");  // the server took the fields
    // Only the refused step is undone. The fields were sent and accepted before it, so putting the
    // whole task back would leave the held copy behind the server's.
    EXPECT_EQ(t["checklist"][0]["isDone"], false);
}

TEST_F(EdicionesTest, ElDeshacerConservaUnCambioLlegadoEntretanto) {
    // Holds the fake's task requests until it is opened, which leaves the save halfway while
    // something else happens.
    Compuerta compuerta;
    servidor->compuertaDeTareas = &compuerta;
    servidor->fallar["cambiarCamposDeTarea"] = 0;
    Json editada = tareaBase();
    editada["title"] = "Descargar";
    editada["notes"] = "";
    bool listo = false;
    // Starts as true so that the false expected below can only come from the save.
    bool resultado = true;
    // The lambda has a name because its captures live in the closure, not in the coroutine's
    // frame: a temporary closure would be destroyed while the coroutine is still suspended. The
    // edited task and the flags are declared before it for the same reason.
    auto guardar = [&]() -> QCoro::Task<void> {
        auto t = c->updateSelectedMilestone(editada);
        resultado = co_await t;
        listo = true;
    };
    auto guardado = guardar();
    // The edit shows at once, before the server has answered.
    EXPECT_EQ(tarea()["title"], "Descargar");
    // Someone else moves the task while the save is in flight.
    Json movida = editada;
    // The frame repeats the edited title and notes and differs only in the label, so the undo has
    // to tell the save's own fields from the one that came from elsewhere.
    movida["labelId"] = "l9";
    frame(Json{{"type", "milestone.updated"}, {"chatId", "g1"}, {"payload", movida}});
    compuerta.abrir();
    // Checked without waiting: opening the gate runs the save to its end.
    ASSERT_TRUE(listo);
    EXPECT_FALSE(resultado);
    const Json t = tarea();
    // The two fields of the refused save go back to their old values while the label from the
    // frame stays. Restoring the task as it was before the save would have lost "l9".
    EXPECT_EQ(t["title"], "Cargar");
    EXPECT_EQ(t["notes"], "nota");
    EXPECT_EQ(t["labelId"], "l9");
}

TEST_F(EdicionesTest, YoMeEncargoUnaSolaVez) {
    // The task is found through the id of its message, not its own, and the user's name is added
    // after the people already there.
    EXPECT_TRUE(runTask(c->yoMeEncargo(QStringLiteral("m1"))));
    EXPECT_EQ(tarea()["assignees"], (Json{"Ana", "Renata P."}));
    EXPECT_EQ(servidor->pedidosDeTareas.at(0)["body"], (Json{{"assignees", {"Ana", "Renata P."}}}));
    // Already being responsible gives false and makes no second request. An id that matches no
    // task's message gives false too.
    EXPECT_FALSE(runTask(c->yoMeEncargo(QStringLiteral("m1"))));
    EXPECT_EQ(servidor->pedidosDeTareas.size(), 1u);
    EXPECT_FALSE(runTask(c->yoMeEncargo(QStringLiteral("otro"))));
}

TEST_F(EdicionesTest, CerrarCompletarYReabrir) {
    EXPECT_EQ(runTask(c->closeMilestone(QStringLiteral("t1"), QStringLiteral("completed"))), std::nullopt);
    // Completing also takes the label off, with an explicit null in the same request.
    EXPECT_EQ(servidor->pedidosDeTareas.back()["body"],
              (Json{{"resolution", "completed"}, {"status", "completed"}, {"labelId", nullptr}}));
    EXPECT_EQ(tarea()["labelId"], nullptr);
    EXPECT_EQ(tarea()["closed"], true);
    // The message the task came from carries its own closed flag, which has to follow the task
    // both ways.
    EXPECT_EQ(chat("g1")["messages"][0]["milestoneClosed"], true);

    // An empty resolution reopens the task: the request sends a null, and the held task loses the
    // key.
    EXPECT_EQ(runTask(c->closeMilestone(QStringLiteral("t1"), std::nullopt)), std::nullopt);
    EXPECT_EQ(servidor->pedidosDeTareas.back()["body"], (Json{{"status", "active"}, {"resolution", nullptr}}));
    EXPECT_FALSE(tarea().contains("resolution"));
    EXPECT_EQ(chat("g1")["messages"][0]["milestoneClosed"], false);
}

TEST_F(EdicionesTest, UnCierreRechazadoVuelveConSuTexto) {
    struct Caso {
        std::optional<QString> resolucion;
        int fallo;
        QString esperado;
    };
    // Without an answer from the server the text is the controller's own and depends on the action
    // tried. With an answer, as in the 409 row, the server's text is shown as it came.
    const std::vector<Caso> casos = {
        {QStringLiteral("completed"), 0, "No se pudo completar la tarea. Revisá la conexión y probá de nuevo."},
        {QStringLiteral("deleted"), 0, "No se pudo eliminar la tarea. Revisá la conexión y probá de nuevo."},
        {QStringLiteral("deleted"), 409, "fallo 409"},
    };
    // The rows share one task, so each also depends on the one before having put everything back:
    // status, label, resolution and the flag on the message.
    for (const auto& caso : casos) {
        servidor->fallar["cambiarCamposDeTarea"] = caso.fallo;
        EXPECT_EQ(runTask(c->closeMilestone(QStringLiteral("t1"), caso.resolucion)), caso.esperado);
        const Json t = tarea();
        EXPECT_EQ(t["closed"], false);
        EXPECT_EQ(t["labelId"], "l1");
        EXPECT_EQ(t["status"], "active");
        EXPECT_FALSE(t.contains("resolution"));
        EXPECT_EQ(chat("g1")["messages"][0]["milestoneClosed"], false);
    }
    servidor->fallar.clear();
    servidor->fallar["cambiarCamposDeTarea"] = 0;
    // Requests are set to fail, so getting no text back for an unknown task means that none was
    // attempted.
    EXPECT_EQ(runTask(c->closeMilestone(QStringLiteral("otra"), QStringLiteral("completed"))), std::nullopt);
}

TEST_F(EdicionesTest, AdjuntosYFotos) {
    EXPECT_TRUE(runTask(c->agregarFotoATarea(QStringLiteral("t1"), QByteArray("png"), QStringLiteral("a.png"))));
    EXPECT_EQ(servidor->cuantas("subirBytes"), 1);
    Json adj = tarea()["attachments"].at(0);
    EXPECT_EQ(adj["type"], "foto");
    EXPECT_EQ(adj["name"], "a.png");

    // One added locally (no id) goes without asking; one of the server's is asked for.
    Json local = {{"type", "foto"}, {"name", "b.png"}, {"date", "Ahora"}};
    Json t = tarea();
    t["attachments"].push_back(local);
    // Written straight into the held chat, since an attachment without an id cannot come from the
    // fake server.
    dentro(c)._chatPorId(QStringLiteral("g1"))->at("milestones")[0] = t;
    EXPECT_TRUE(runTask(c->quitarAdjuntoDeTarea(QStringLiteral("t1"), local)));
    EXPECT_EQ(tarea()["attachments"].size(), 1u);
    EXPECT_EQ(servidor->cuantas("quitarAdjuntoDeTarea"), 0);

    servidor->fallar["quitarAdjuntoDeTarea"] = 500;
    EXPECT_FALSE(runTask(c->quitarAdjuntoDeTarea(QStringLiteral("t1"), adj)));
    // The refused removal puts the attachment back; the next attempt, with the failure cleared,
    // takes it away.
    EXPECT_EQ(tarea()["attachments"].size(), 1u);
    servidor->fallar.clear();
    EXPECT_TRUE(runTask(c->quitarAdjuntoDeTarea(QStringLiteral("t1"), adj)));
    EXPECT_TRUE(tarea()["attachments"].empty());
}

TEST_F(EdicionesTest, ResponsableYTareasAbiertasMias) {
    Json mia = tareaBase();
    // Without ids the name decides, ignoring case and outer spaces: " renata p. " matches "Renata
    // P.".
    mia["assignees"] = Json{" renata p. "};
    EXPECT_TRUE(c->soyResponsableDe(mia));
    // Once ids are present they decide alone: the name still matches, but u2 is someone else.
    mia["assigneeIds"] = Json{"u2"};
    EXPECT_FALSE(c->soyResponsableDe(mia));
    mia["assigneeIds"] = Json{"u1"};
    EXPECT_TRUE(c->soyResponsableDe(mia));
    Json cerrada = mia;
    cerrada["closed"] = true;
    // One of the three counts: the second is closed and the third is assigned to Ana. The chat
    // marked isSelf below counts none, even with an open task of the user's.
    const Json grupo = {{"isGroup", true}, {"milestones", {mia, cerrada, tareaBase()}}};
    EXPECT_EQ(c->hitosActivosMiosEn(grupo), 1);
    const Json propio = {{"isSelf", true}, {"milestones", {mia}}};
    EXPECT_EQ(c->hitosActivosMiosEn(propio), 0);
}

TEST_F(EdicionesTest, ResponderUnaPregunta) {
    // A blank answer stops before any request, and the result is the same empty one that a refusal
    // gives.
    EXPECT_EQ(runTask(c->responderPregunta(QStringLiteral("t1"), QStringLiteral("  "), true)), std::nullopt);
    EXPECT_TRUE(servidor->pedidosDeTareas.empty());
    const auto nueva = runTask(c->responderPregunta(QStringLiteral("t1"), QStringLiteral(" Sí "), true));
    ASSERT_TRUE(nueva.has_value());
    EXPECT_EQ((*nueva)["id"], "t-respuesta");
    // The answer is sent without its outer spaces.
    EXPECT_EQ(servidor->pedidosDeTareas.at(0)["body"], (Json{{"text", "Sí"}, {"createTask", true}}));
    // The task created from the answer goes first in the chat's list; the question stays in the
    // list with the answer noted on it.
    EXPECT_EQ(chat("g1")["milestones"][0]["id"], "t-respuesta");
    EXPECT_EQ(tarea()["answer"]["text"], "Sí");

    servidor->fallar["responderPregunta"] = 500;
    const Json antes = chat("g1")["milestones"];
    EXPECT_EQ(runTask(c->responderPregunta(QStringLiteral("t1"), QStringLiteral("No"), false)), std::nullopt);
    // The whole list is compared, so a refusal must leave neither a new task nor a changed answer
    // behind.
    EXPECT_EQ(chat("g1")["milestones"], antes);
}

// Before the server's chat list arrived the held checklist may be stale: sending its changes
// could duplicate subtasks, so they are not sent and the task goes back.
class EdicionesSinDatosDelServidor : public ControladorTest {};

TEST_F(EdicionesSinDatosDelServidor, UnCambioDeSubtareasNoSeMandaYVuelve) {
    Json guardado = {{"id", "g1"}, {"name", "Grupo"}, {"isGroup", true}, {"milestones", {tareaBase()}}};
    // The chat is placed in the cache before the controller exists, and the chat list request
    // fails, so the held task can only come from the cache.
    almacen->chats[QStringLiteral("g1")] = guardado;
    crear();
    servidor->fallar["fetchChats"] = 500;
    // The fake still knows the task. The fields can therefore be saved, and the false below comes
    // from the subtasks alone.
    servidor->tareasDelServidor["t1"] = tareaBase();
    runTask(c->loadFromBackend());
    ASSERT_NE(dentro(c)._chatPorId(QStringLiteral("g1")), nullptr);
    c->openChat(QStringLiteral("g1"));

    Json editada = tareaBase();
    editada["title"] = "Descargar";
    editada["checklist"][0]["isDone"] = true;
    EXPECT_FALSE(runTask(c->updateSelectedMilestone(editada)));
    const Json t = chat("g1")["milestones"][0];
    EXPECT_EQ(t["title"], "Descargar");  // the fields went through
    EXPECT_EQ(t["checklist"][0]["isDone"], false);
    // Nothing was asked for, so the mark went back without a refusal from the server.
    EXPECT_EQ(servidor->cuantas("marcarSubtarea"), 0);
}

// The demo workspace keeps every edit locally (its access refuses every task edit, so a
// call to it would end in false or a text).
class EdicionesDeMuestra : public ControladorTest {
protected:
    // The chats are handed over on creation and there is no load from a server. The second task is
    // a copy of the first turned into a question, with its own id and a message that is not in the
    // chat.
    void SetUp() override {
        Json pregunta = tareaBase();
        pregunta["id"] = "q1";
        pregunta["kind"] = "question";
        pregunta["messageId"] = "m2";
        crear(false, JsonList{Json{{"id", "g1"},
                                   {"name", "Grupo"},
                                   {"isGroup", true},
                                   {"milestones", {tareaBase(), pregunta}},
                                   {"messages", {msg("m1", 10)}}}});
        c->openChat(QStringLiteral("g1"));
    }

    // As tarea() in the other fixture, but by id, since this chat holds two tasks and gains a
    // third when the question is answered.
    Json tareaDe(const char* id) {
        for (const auto& t : chat("g1")["milestones"])
            if (t.value("id", std::string()) == id) return t;
        return Json();
    }
};

TEST_F(EdicionesDeMuestra, TodoQuedaLocal) {
    Json editada = tareaBase();
    editada["title"] = "Descargar";
    editada["checklist"].erase(0);
    // Success here means the change was kept in the held chat.
    EXPECT_TRUE(runTask(c->updateSelectedMilestone(editada)));
    EXPECT_EQ(tareaDe("t1")["title"], "Descargar");

    EXPECT_TRUE(runTask(c->agregarFotoATarea(QStringLiteral("t1"), QByteArray("png"), QStringLiteral("a.png"))));
    const Json adj = tareaDe("t1")["attachments"].at(0);
    // The attachment is made on the spot and carries the fixed text "Ahora" in place of a date.
    EXPECT_EQ(adj["date"], "Ahora");
    EXPECT_EQ(adj["type"], "foto");
    EXPECT_TRUE(runTask(c->quitarAdjuntoDeTarea(QStringLiteral("t1"), adj)));
    EXPECT_TRUE(tareaDe("t1")["attachments"].empty());

    EXPECT_EQ(runTask(c->closeMilestone(QStringLiteral("t1"), QStringLiteral("deleted"))), std::nullopt);
    EXPECT_EQ(tareaDe("t1")["resolution"], "deleted");

    const auto nueva = runTask(c->responderPregunta(QStringLiteral("q1"), QStringLiteral("Mañana"), true));
    ASSERT_TRUE(nueva.has_value());
    EXPECT_EQ((*nueva)["notes"], "Mañana");
    // The link goes both ways: the new task names its question and takes the answer as its notes,
    // and the question, now completed, names the new task under answerTask.
    EXPECT_EQ((*nueva)["question"]["id"], "q1");
    const Json q = tareaDe("q1");
    EXPECT_EQ(q["status"], "completed");
    // The answer is signed with the profile's name, trimmed, so the expected value is trimmed as
    // well.
    EXPECT_EQ(q["answer"]["byName"], c->profileName().trimmed().toStdString());
    EXPECT_EQ(q["answerTask"]["id"], (*nueva)["id"]);
}

}  // namespace
}  // namespace tolvan::test
