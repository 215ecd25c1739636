// Per-state columns of a group, the work log and lending tasks, against the fakes.

#include "controller_fixture.h"

#include "core/net/api_exception.h"

#include "features/workspace/presentation/controllers/tareas/columnas_por_estado_del_grupo.h"
#include "features/workspace/presentation/controllers/tareas/prestamo_de_tareas.h"
#include "features/workspace/presentation/viewmodels/estado_de_pantalla_principal.h"

#include <QStringList>

namespace tolvan::test {
namespace {

// labelId is a Json so that nullptr can be passed: a null label places the task in the base column
// of its state. The status is "active" whatever the state.
Json tarea(const char* id, const char* estado, Json labelId, int position, bool closed = false) {
    return Json{{"id", id},           {"title", std::string("T ") + id},
                {"status", "active"}, {"workflowState", estado},
                {"labelId", labelId}, {"position", position},
                {"closed", closed}};
}

// A group whose pending state shows "Revisión" (c1) before its base column, and whose active
// state has "En curso" (c2) after its base column.
Json grupo() {
    // Column c1 holds the open t1 and t2 and the closed t3 at positions 3 to 5, and t4 sits in the
    // active base column. The stored order uses "label:" and "status:" keys, whereas the board
    // names the same columns "c1" and "base:pending".
    return Json{
        {"id", "g"},
        {"name", "Obra"},
        {"isGroup", true},
        {"members", Json::array({Json{{"id", "u-yo"}}, Json{{"id", "u-ana"}}})},
        {"labels", Json::array({Json{{"id", "c1"}, {"name", "Revisión"}, {"estado", "pending"}, {"position", 0}},
                                Json{{"id", "c2"}, {"name", "En curso"}, {"estado", "active"}, {"position", 1}}})},
        {"boardColumnOrder",
         Json::array({"label:c1", "status:pending", "status:active", "label:c2", "status:completed"})},
        {"milestones", Json::array({tarea("t1", "pending", "c1", 3), tarea("t2", "pending", "c1", 4),
                                    tarea("t3", "pending", "c1", 5, true), tarea("t4", "active", nullptr, 0)})}};
}

// Runs column, work log and lending operations on the group "g" and checks two things: the chat
// the controller keeps, and the requests the fake server recorded in pedidosDeColumnas. Tests call
// cargar() for a controller with a server, or crear(false, ...) for one without.
class Columnas : public ControladorTest {
protected:
    // Starts over with a new store and controller, so a test may call it again to get the original
    // board back. The user and chats are set after crear() and before loadFromBackend(), which
    // reads them. The counter is cleared last so that loading does not count.
    void cargar(JsonList chats = {grupo()}) {
        almacen = std::make_shared<AlmacenFalso>();
        crear();
        servidor->me = {{"id", "u-yo"}, {"name", "Yo"}};
        servidor->chats = std::move(chats);
        runTask(c->loadFromBackend());
        c->selectChat("g");
        llamadas = 0;
    }
    QStringList idsDe(TaskWorkflow estado) {
        QStringList ids;
        // Rebuilt from the stored chat on each call, so it shows the labels and order the
        // controller holds now. Chat "g" must be loaded.
        const TableroPorEstado tablero = tableroDeChat(*dentro(c)._chatPorId("g"));
        for (const auto& col : tablero.de(estado)) ids.push_back(col.id);
        return ids;
    }
    // Hands out a copy, or null when no task has the id, so a result taken earlier can be compared
    // with a later one.
    Json tareaDe(const char* id) {
        for (const auto& t : (*dentro(c)._chatPorId("g"))["milestones"])
            if (t.value("id", "") == id) return t;
        return Json();
    }
};

// ---- Names ----

TEST_F(Columnas, CreateRefusesBlankNamesAndNamesOfAnyColumnAsTheyCompare) {
    cargar();
    // Names are compared trimmed, with inner blanks collapsed, and without case or accents: "
    // REVISION " equals "Revisión" and "en    cursó" equals "En curso". Base columns count
    // ("activa"), and so do columns of other states, since c2 is active while the new column is
    // for pending.
    const std::vector<std::pair<QString, QString>> casos = {
        {QStringLiteral("   "), QStringLiteral("Poné un nombre")},
        {QStringLiteral("activa"), QStringLiteral("Ya hay una columna con ese nombre")},
        {QStringLiteral("  REVISION "), QStringLiteral("Ya hay una columna con ese nombre")},
        {QStringLiteral("en    cursó"), QStringLiteral("Ya hay una columna con ese nombre")},
    };
    for (const auto& [nombre, error] : casos) {
        const auto r = runTask(c->crearColumnaPorEstado(nombre, TaskWorkflow::pending));
        EXPECT_EQ(r.first, error) << nombre.toStdString();
        EXPECT_EQ(r.second, std::nullopt);
    }
    // All four names are refused before anything is sent.
    EXPECT_EQ(servidor->cuantas("crearColumnaDeTablero"), 0);
}

TEST_F(Columnas, CreateAppliesTheServersBoardAndGivesItsColumnId) {
    cargar();
    // The answer places c9 between c1 and the base column. Finding it there afterwards shows that
    // the server's board was taken over, not that the column was simply added at the end.
    const Json columna = {{"id", "c9"}, {"nombre", "Bloqueada"}, {"estado", "pending"}};
    servidor->respuestaDeColumnas = {
        {"columna", columna},
        {"tablero",
         {{"estados", Json::array({Json{
                          {"estado", "pending"},
                          {"columnas",
                           Json::array({Json{{"id", "c1"}, {"nombre", "Revisión"}}, columna,
                                        Json{{"id", "base:pending"}, {"nombre", "Pendiente"}, {"base", true}}})}}})}}}};
    const auto r = runTask(c->crearColumnaPorEstado(QStringLiteral(" Bloqueada "), TaskWorkflow::pending));
    EXPECT_EQ(r.first, std::nullopt);
    EXPECT_EQ(r.second, QStringLiteral("c9"));
    ASSERT_EQ(servidor->pedidosDeColumnas.size(), 1u);
    // The name goes out trimmed, although it was typed with blanks around it.
    EXPECT_EQ(servidor->pedidosDeColumnas[0]["nombre"], "Bloqueada");
    EXPECT_EQ(servidor->pedidosDeColumnas[0]["estado"], "pending");
    EXPECT_EQ(idsDe(TaskWorkflow::pending), (QStringList{"c1", "c9", "base:pending"}));
}

TEST_F(Columnas, RenameRefusals) {
    cargar();
    EXPECT_EQ(runTask(c->renombrarColumnaPorEstado("zz", "X")), QStringLiteral("Esa columna ya no está"));
    EXPECT_EQ(runTask(c->renombrarColumnaPorEstado("base:active", "X")),
              QStringLiteral("La columna de base de un estado no se renombra"));
    EXPECT_EQ(runTask(c->renombrarColumnaPorEstado("c1", " en curso")),
              QStringLiteral("Ya hay una columna con ese nombre"));
    EXPECT_EQ(runTask(c->renombrarColumnaPorEstado("c1", "revisión ")), std::nullopt);  // its own name
    // The one request comes from the last rename: "revisión " matches the column's own name, which
    // is no duplicate, and is still sent. The three refusals send nothing.
    EXPECT_EQ(servidor->cuantas("cambiarColumnaDeTablero"), 1);
}

// ---- Order ----

TEST_F(Columnas, UnchangedOrderSendsNothingAndOmittedColumnsKeepTheirPlaceAfter) {
    cargar();
    EXPECT_EQ(runTask(c->ordenarColumnasDeEstado(TaskWorkflow::pending, {"c1", "base:pending"})), std::nullopt);
    // The omitted base:pending is put after the listed columns, which gives the current order
    // again, so there is nothing to send.
    EXPECT_EQ(runTask(c->ordenarColumnasDeEstado(TaskWorkflow::pending, {"c1"})), std::nullopt);
    EXPECT_EQ(runTask(c->moverColumnaEnSuEstado("c1", -1)), std::nullopt);  // already first
    EXPECT_EQ(servidor->cuantas("ordenarColumnasDeTablero"), 0);

    // The unknown "zz" is dropped and the omitted base:active follows c2. The request carries the
    // completed list, not the one the caller passed.
    EXPECT_EQ(runTask(c->ordenarColumnasDeEstado(TaskWorkflow::active, {"c2", "zz"})), std::nullopt);
    EXPECT_EQ(idsDe(TaskWorkflow::active), (QStringList{"c2", "base:active"}));
    ASSERT_EQ(servidor->pedidosDeColumnas.size(), 1u);
    EXPECT_EQ(servidor->pedidosDeColumnas[0]["ids"], Json::array({"c2", "base:active"}));
}

TEST_F(Columnas, RefusedOrderRestoresTheBoard) {
    cargar();
    // Status 0 stands for a failure without an HTTP answer here, and the caller gets the text
    // about the connection.
    servidor->fallar["ordenarColumnasDeTablero"] = 0;
    EXPECT_EQ(runTask(c->moverColumnaEnSuEstado("c1", 1)),
              QStringLiteral("No se guardó el orden de las columnas. Revisá la conexión y probá de nuevo."));
    EXPECT_EQ(idsDe(TaskWorkflow::pending), (QStringList{"c1", "base:pending"}));
    // The stored keys are compared as well, since the column ids alone would not show a change in
    // how the order is written.
    EXPECT_EQ((*dentro(c)._chatPorId("g"))["boardColumnOrder"], grupo()["boardColumnOrder"]);
}

// ---- Pass to another state ----

TEST_F(Columnas, PassAndUndoBringColumnAndOpenTasksBack) {
    cargar();
    // The result carries the previous state and the previous column order, which is what
    // deshacerPasoDeColumna needs to go back.
    const PasoDeColumna paso = runTask(c->pasarColumnaAEstado("c1", TaskWorkflow::active));
    EXPECT_EQ(paso.error, std::nullopt);
    EXPECT_EQ(paso.estadoAnterior, TaskWorkflow::pending);
    EXPECT_EQ(paso.ordenAnterior, (QStringList{"c1", "base:pending"}));
    // A column that arrives from another state goes to the end, after c2.
    EXPECT_EQ(idsDe(TaskWorkflow::active), (QStringList{"base:active", "c2", "c1"}));
    EXPECT_EQ(idsDe(TaskWorkflow::pending), (QStringList{"base:pending"}));
    for (const char* id : {"t1", "t2"}) {
        EXPECT_EQ(tareaDe(id)["workflowState"], "active") << id;
        EXPECT_EQ(tareaDe(id)["labelId"], "c1") << id;
    }
    EXPECT_EQ(tareaDe("t3")["workflowState"], "pending");  // closed tasks stay
    ASSERT_EQ(servidor->pedidosDeColumnas.size(), 1u);
    // One request covers the column and its tasks; t1 and t2 are not sent one by one.
    EXPECT_EQ(servidor->pedidosDeColumnas[0],
              (Json{{"op", "cambiarColumnaDeTablero"}, {"columnaId", "c1"}, {"estado", "active"}}));

    // Undoing takes two requests: first the state, then the order. The second is needed because an
    // arriving column goes to the end, and c1 used to stand before base:pending.
    EXPECT_EQ(runTask(c->deshacerPasoDeColumna(paso)), std::nullopt);
    EXPECT_EQ(idsDe(TaskWorkflow::pending), (QStringList{"c1", "base:pending"}));
    EXPECT_EQ(idsDe(TaskWorkflow::active), (QStringList{"base:active", "c2"}));
    const Json antes = grupo()["milestones"];
    // Covers the first three tasks, the ones in c1. The closed t3 is included because neither the
    // pass nor the undo may alter it.
    for (size_t i = 0; i < 3; ++i) {
        const Json t = tareaDe(antes[i]["id"].get<std::string>().c_str());
        EXPECT_EQ(t["workflowState"], antes[i]["workflowState"]);
        EXPECT_EQ(t["labelId"], antes[i]["labelId"]);
        EXPECT_EQ(t["position"], antes[i]["position"]);
        EXPECT_EQ(t["status"], antes[i]["status"]);
    }
    ASSERT_EQ(servidor->pedidosDeColumnas.size(), 3u);
    EXPECT_EQ(servidor->pedidosDeColumnas[1]["estado"], "pending");
    EXPECT_EQ(servidor->pedidosDeColumnas[2]["ids"], Json::array({"c1", "base:pending"}));
}

TEST_F(Columnas, RefusedPassRestoresBoardAndTasksWithTheReason) {
    // With a 500 the reason from the failed call is shown as it is. With 0 there is none, so the
    // controller writes its own text naming the target state.
    const std::vector<std::pair<int, QString>> casos = {
        {500, QStringLiteral("fallo 500")},
        {0, QStringLiteral("No se pudo pasar la columna a Realizada. Revisá la conexión y probá de nuevo.")},
    };
    for (const auto& [status, texto] : casos) {
        // Each round reloads, so the second refusal starts from an untouched board and not from
        // the one the first round restored.
        cargar();
        const Json antes = *dentro(c)._chatPorId("g");
        servidor->fallar["cambiarColumnaDeTablero"] = status;
        const PasoDeColumna paso = runTask(c->pasarColumnaAEstado("c1", TaskWorkflow::completed));
        EXPECT_EQ(paso.error, texto);
        const Json despues = *dentro(c)._chatPorId("g");
        EXPECT_EQ(despues["labels"], antes["labels"]);
        EXPECT_EQ(despues["boardColumnOrder"], antes["boardColumnOrder"]);
        EXPECT_EQ(despues["milestones"], antes["milestones"]);
    }
}

TEST_F(Columnas, PassRefusals) {
    cargar();
    EXPECT_EQ(runTask(c->pasarColumnaAEstado("zz", TaskWorkflow::active)).error,
              QStringLiteral("Esa columna ya no está"));
    EXPECT_EQ(runTask(c->pasarColumnaAEstado("base:pending", TaskWorkflow::active)).error,
              QStringLiteral("La columna de base de un estado no se pasa a otro"));
    // Passing a column to the state it is already in counts as done: no error, and no request
    // either.
    const PasoDeColumna mismo = runTask(c->pasarColumnaAEstado("c2", TaskWorkflow::active));
    EXPECT_EQ(mismo.error, std::nullopt);
    EXPECT_EQ(servidor->pedidosDeColumnas.size(), 0u);
}

// ---- Delete ----

TEST_F(Columnas, DeleteAlwaysSendsTheDestinationItsTasksWentTo) {
    cargar();
    // Without a destination the tasks go to the base column of the same state: t1 loses its label
    // and stays pending. The request still names base:pending explicitly, so the server does not
    // have to choose.
    EXPECT_EQ(runTask(c->borrarColumnaPorEstado("c1", std::nullopt)), std::nullopt);
    EXPECT_EQ(idsDe(TaskWorkflow::pending), (QStringList{"base:pending"}));
    EXPECT_EQ(tareaDe("t1")["labelId"], nullptr);
    EXPECT_EQ(tareaDe("t1")["workflowState"], "pending");
    ASSERT_EQ(servidor->pedidosDeColumnas.size(), 1u);
    EXPECT_EQ(servidor->pedidosDeColumnas[0]["destino"], "base:pending");

    // The first part deleted c1, so the board is loaded again before deleting it with another
    // destination.
    cargar();
    EXPECT_EQ(runTask(c->borrarColumnaPorEstado("c1", QStringLiteral("c2"))), std::nullopt);
    EXPECT_EQ(tareaDe("t2")["labelId"], "c2");
    // The destination belongs to another state, so its tasks take both its label and its state: t2
    // goes from pending to active.
    EXPECT_EQ(tareaDe("t2")["workflowState"], "active");
    EXPECT_EQ(servidor->pedidosDeColumnas.back()["destino"], "c2");
}

TEST_F(Columnas, DeleteRefusalsAndRollback) {
    cargar();
    // Deleting a column that is already gone is a success, since the wanted result holds. Renaming
    // or passing an unknown column gives an error instead.
    EXPECT_EQ(runTask(c->borrarColumnaPorEstado("zz", std::nullopt)), std::nullopt);
    EXPECT_EQ(runTask(c->borrarColumnaPorEstado("base:active", std::nullopt)),
              QStringLiteral("La columna de base de un estado no se borra"));
    // A column cannot receive its own tasks, as it is about to disappear.
    EXPECT_EQ(runTask(c->borrarColumnaPorEstado("c1", QStringLiteral("c1"))),
              QStringLiteral("Elegí otra columna para sus tareas"));
    EXPECT_EQ(servidor->pedidosDeColumnas.size(), 0u);

    // A copy, because the chat in the controller changes during the attempt and is then restored.
    const Json antes = *dentro(c)._chatPorId("g");
    servidor->fallar["borrarColumnaDeTablero"] = 0;
    EXPECT_EQ(runTask(c->borrarColumnaPorEstado("c2", std::nullopt)),
              QStringLiteral("No se pudo borrar la columna. Revisá la conexión y probá de nuevo."));
    EXPECT_EQ((*dentro(c)._chatPorId("g"))["labels"], antes["labels"]);
    EXPECT_EQ((*dentro(c)._chatPorId("g"))["milestones"], antes["milestones"]);
}

// ---- Task moves ----

TEST_F(Columnas, MovingToABaseColumnSendsItsIdAndClearsTheLabel) {
    cargar();
    const ColumnaDeEstado base = ColumnaDeEstado::baseDe(TaskWorkflow::active);
    // The list gives the wanted order of the target column, and an index in it becomes a position:
    // t4 gets 0 and t1 gets 1. The position of t1 travels in the move itself, so just t4 needs a
    // request of its own, sent after the move.
    EXPECT_TRUE(runTask(c->moverTareaAColumnaPorEstado("t1", base, QStringList{"t4", "t1"})));
    EXPECT_EQ(tareaDe("t1")["labelId"], nullptr);
    EXPECT_EQ(tareaDe("t1")["workflowState"], "active");
    EXPECT_EQ(tareaDe("t1")["position"], 1);
    ASSERT_EQ(servidor->pedidosDeColumnas.size(), 2u);
    EXPECT_EQ(
        servidor->pedidosDeColumnas[0],
        (Json{{"op", "moverTareaAColumnaDeEstado"}, {"taskId", "t1"}, {"columnaId", "base:active"}, {"position", 1}}));
    EXPECT_EQ(servidor->pedidosDeColumnas[1],
              (Json{{"op", "ponerPosicionDeTarea"}, {"taskId", "t4"}, {"position", 0}}));
}

TEST_F(Columnas, ReorderingInsideItsColumnSendsOnlyPositions) {
    cargar();
    const ColumnaDeEstado c1 = *tableroDeChat(*dentro(c)._chatPorId("g")).columna(QStringLiteral("c1"));
    // The task t2 is already in c1, so no move is sent. Both tasks get new positions: t2 goes from
    // 4 to 0 and t1 from 3 to 1.
    EXPECT_TRUE(runTask(c->moverTareaAColumnaPorEstado("t2", c1, QStringList{"t2", "t1"})));
    EXPECT_EQ(servidor->cuantas("moverTareaAColumnaDeEstado"), 0);
    EXPECT_EQ(servidor->cuantas("ponerPosicionDeTarea"), 2);
    EXPECT_EQ(tareaDe("t2")["position"], 0);
}

TEST_F(Columnas, RefusedMoveRestoresTheWholeBoard) {
    cargar();
    const Json antes = (*dentro(c)._chatPorId("g"))["milestones"];
    // The move goes out before the positions, so when it is refused no position is sent and the
    // server is not left with a half-applied order.
    servidor->fallar["moverTareaAColumnaDeEstado"] = 409;
    const ColumnaDeEstado c2 = *tableroDeChat(*dentro(c)._chatPorId("g")).columna(QStringLiteral("c2"));
    EXPECT_FALSE(runTask(c->moverTareaAColumnaPorEstado("t1", c2, QStringList{"t1", "t2"})));
    EXPECT_EQ((*dentro(c)._chatPorId("g"))["milestones"], antes);
    EXPECT_EQ(servidor->cuantas("ponerPosicionDeTarea"), 0);
    // A task that is in no loaded chat is refused too.
    EXPECT_FALSE(runTask(c->moverTareaAColumnaPorEstado("nada", c2)));
}

// The task whose details show follows every copy of it: the moved one, the restored one
// after a refusal, and none once the chat no longer holds it.
TEST_F(Columnas, TheShownTaskFollowsMovesRefusalsAndRemoval) {
    cargar();
    EstadoDePantallaPrincipal pantalla;
    c->setPantalla(&pantalla);
    // An unknown id selects nothing and returns false. For a known one, the panel switches to the
    // list and the index is its place in the chat's milestones, 1 for t2.
    EXPECT_FALSE(c->selectMilestoneForBoard("nada"));
    ASSERT_TRUE(c->selectMilestoneForBoard("t2"));
    EXPECT_EQ(pantalla.rightPanelMode(), "list");
    ASSERT_TRUE(pantalla.selectedMilestone());
    EXPECT_EQ(pantalla.selectedMilestoneIndex(), 1);
    // Copied, because the selected task is replaced as the chat changes. The copy must still say
    // c1 at the end.
    const Json original = *pantalla.selectedMilestone();
    const ColumnaDeEstado c2 = *tableroDeChat(*dentro(c)._chatPorId("g")).columna(QStringLiteral("c2"));

    ASSERT_TRUE(runTask(c->moverTareaAColumnaPorEstado("t2", c2)));
    EXPECT_EQ(*pantalla.selectedMilestone(), tareaDe("t2"));
    EXPECT_EQ((*pantalla.selectedMilestone())["labelId"], "c2");

    servidor->fallar["moverTareaAColumnaDeEstado"] = 409;
    const ColumnaDeEstado c1 = *tableroDeChat(*dentro(c)._chatPorId("g")).columna(QStringLiteral("c1"));
    // The refusal returns t2 to c2, where it was just before this attempt, not to c1, where it
    // began. Here c1 is merely the refused target.
    EXPECT_FALSE(runTask(c->moverTareaAColumnaPorEstado("t2", c1)));
    EXPECT_EQ((*pantalla.selectedMilestone())["labelId"], "c2");

    Json sinT2 = grupo();
    // Index 1 is t2. The reload then brings a chat without it, and the selection must become null
    // instead of keeping an old task.
    sinT2["milestones"].erase(1);
    servidor->chats = {sinT2};
    runTask(c->loadFromBackend());
    EXPECT_EQ(pantalla.selectedMilestone(), nullptr);
    EXPECT_EQ(original["labelId"], "c1");
    // The screen is a local and is destroyed before the fixture's controller, so it is detached
    // first.
    c->setPantalla(nullptr);
}

TEST_F(Columnas, DemoModeKeepsTheChangeAndSendsNothing) {
    almacen = std::make_shared<AlmacenFalso>();
    // The chats are handed over directly because without a server there is no load to bring them.
    crear(false, JsonList{grupo()});
    c->selectChat("g");
    const auto r = runTask(c->crearColumnaPorEstado(QStringLiteral("Nueva"), TaskWorkflow::completed));
    EXPECT_EQ(r.first, std::nullopt);
    ASSERT_TRUE(r.second);
    // Without a server to assign an id, the controller makes one with this prefix, and later calls
    // find the column by it.
    EXPECT_TRUE(r.second->startsWith(QStringLiteral("col_")));
    EXPECT_EQ(runTask(c->borrarColumnaPorEstado("c1", std::nullopt)), std::nullopt);
    EXPECT_EQ(idsDe(TaskWorkflow::completed), (QStringList{"base:completed", *r.second}));
    EXPECT_TRUE(servidor->pedidosDeColumnas.empty());
}

// ---- Work log ----

TEST_F(Columnas, WhoMayLogWork) {
    // Two variants of the group, each with a task id of its own: one has no members key at all,
    // the other has a list without u-yo.
    Json abierto = grupo();
    abierto["id"] = "sin-miembros";
    abierto.erase("members");
    abierto["milestones"] = Json::array({tarea("t9", "active", nullptr, 0)});
    Json ajeno = grupo();
    ajeno["id"] = "ajeno";
    ajeno["members"] = Json::array({Json{{"id", "u-ana"}}});
    ajeno["milestones"] = Json::array({tarea("t8", "active", nullptr, 0)});
    cargar({grupo(), abierto, ajeno});
    // A member may log on the open t1 but not on the closed t3. A chat without a member list
    // allows it (t9), a list that lacks the user does not (t8), and an unknown task is refused.
    const std::vector<std::pair<QString, bool>> casos = {
        {"t1", true}, {"t3", false}, {"t9", true}, {"t8", false}, {"nada", false}};
    for (const auto& [id, puede] : casos) EXPECT_EQ(c->puedeRegistrarEnTarea(id), puede) << id.toStdString();
    ASSERT_TRUE(c->tareaPorId("t9"));
    EXPECT_EQ((*c->tareaPorId("t9"))["title"], "T t9");
}

TEST_F(Columnas, HistoryPagesAskTheNewestThirtyOrOlderThanTheCursor) {
    cargar();
    servidor->historial = {
        {"entradas", Json::array({Json{{"id", "e1"}, {"kind", "trabajo"}, {"text", "hecho"}, {"createdAt", 50}}})},
        {"hayMas", true}};
    const PaginaDeHistorial primera = runTask(c->cargarHistorial("t1", std::nullopt));
    ASSERT_EQ(primera.entradas.size(), 1u);
    EXPECT_EQ(primera.entradas[0].text, "hecho");
    EXPECT_TRUE(primera.hayMas);
    // The cursor is the createdAt of the oldest entry received, 50, and is sent as "antes". The
    // first page has no cursor and leaves that key out entirely.
    runTask(c->cargarHistorial("t1", int64_t(50)));
    ASSERT_EQ(servidor->pedidosDeColumnas.size(), 2u);
    EXPECT_FALSE(servidor->pedidosDeColumnas[0].contains("antes"));
    EXPECT_EQ(servidor->pedidosDeColumnas[1]["antes"], 50);
}

TEST_F(Columnas, WorkLogWithoutAServer) {
    almacen = std::make_shared<AlmacenFalso>();
    crear(false, JsonList{grupo()});
    // Reading the history without a server gives an empty page with nothing more to fetch, while
    // editing and deleting throw, since they could not be carried out.
    const PaginaDeHistorial pagina = runTask(c->cargarHistorial("t1", std::nullopt));
    EXPECT_TRUE(pagina.entradas.empty());
    EXPECT_FALSE(pagina.hayMas);
    try {
        runTask(c->editarTrabajo("t1", "e1", "x"));
        // Reached only when the call above returns normally, so a missing exception fails the
        // test.
        ADD_FAILURE() << "editar sin server";
    } catch (const ApiException& e) {
        EXPECT_EQ(e.message, QStringLiteral("Editar trabajo necesita el server"));
    }
    try {
        runTask(c->borrarTrabajo("t1", "e1"));
        ADD_FAILURE() << "borrar sin server";
    } catch (const ApiException& e) {
        EXPECT_EQ(e.message, QStringLiteral("Borrar trabajo necesita el server"));
    }
}

// ---- Lending ----

TEST_F(Columnas, LendAndReturnByChatKind) {
    const Json propio = {{"id", "yo"}, {"name", "Yo"}, {"isSelf", true}, {"milestones", Json::array()}};
    const Json lista = {{"id", "difusion"}, {"name", "Avisos"}, {"isBroadcast", true}, {"milestones", Json::array()}};
    cargar({grupo(), propio, lista});
    struct Caso {
        const char* chatId;
        bool personal;
        bool devuelta;
    };
    // The last value says whether giving back removes the task. It leaves the own chat and the
    // broadcast list, but stays in the group.
    for (const Caso caso : {Caso{"g", false, false}, Caso{"yo", true, true}, Caso{"difusion", false, true}}) {
        // A task as a list across chats holds it, with extra keys telling where it comes from.
        // Lending puts it first in that chat's milestones and strips chatId, miColumna and
        // personal.
        Json prestada = tarea("p1", "active", nullptr, 0);
        prestada["chatId"] = caso.chatId;
        prestada["chatName"] = "x";
        prestada["personal"] = caso.personal;
        prestada["miColumna"] = "c";
        EXPECT_TRUE(runTask(c->prestarTareaASuChat(prestada))) << caso.chatId;
        const Json& tareas = (*dentro(c)._chatPorId(caso.chatId))["milestones"];
        ASSERT_FALSE(tareas.empty());
        EXPECT_EQ(tareas[0]["id"], "p1");
        EXPECT_FALSE(tareas[0].contains("chatId") || tareas[0].contains("miColumna") || tareas[0].contains("personal"));
        // Counted before lending a second time, which must succeed without adding a duplicate. For
        // "g" the count is 5: four tasks and p1.
        const size_t n = tareas.size();
        EXPECT_TRUE(runTask(c->prestarTareaASuChat(prestada)));  // already there
        EXPECT_EQ((*dentro(c)._chatPorId(caso.chatId))["milestones"].size(), n);
        c->devolverTareaPrestada(caso.chatId, "p1");
        EXPECT_EQ((*dentro(c)._chatPorId(caso.chatId))["milestones"].size(), caso.devuelta ? n - 1 : n) << caso.chatId;
    }
    // Lending fails when the named chat is not loaded, and also when the task names no chat.
    Json huerfana = tarea("p2", "active", nullptr, 0);
    huerfana["chatId"] = "no-esta";
    EXPECT_FALSE(runTask(c->prestarTareaASuChat(huerfana)));
    huerfana.erase("chatId");
    EXPECT_FALSE(runTask(c->prestarTareaASuChat(huerfana)));
}

// A personal task whose own chat is not listed yet: the own chat is fetched and listed, the
// task lent to it and given back; a failed fetch lends nothing.
TEST_F(Columnas, LendingAPersonalTaskFetchesTheOwnChatWhenNotListed) {
    cargar();
    servidor->chatPropio = {{"id", "yo"}, {"name", "Yo"}, {"isSelf", true}, {"milestones", Json::array()}};
    Json prestada = tarea("p1", "active", nullptr, 0);
    prestada["chatId"] = "yo";
    prestada["personal"] = true;
    // Makes the fetch of the own chat fail first: the lending returns false and no chat "yo" may
    // appear. With the failure removed, the same call fetches and lists it.
    servidor->fallar["openSelfChat"] = 500;
    EXPECT_FALSE(runTask(c->prestarTareaASuChat(prestada)));
    EXPECT_EQ(dentro(c)._chatPorId("yo"), nullptr);
    servidor->fallar.erase("openSelfChat");

    ASSERT_TRUE(runTask(c->prestarTareaASuChat(prestada)));
    ASSERT_NE(dentro(c)._chatPorId("yo"), nullptr);
    EXPECT_EQ((*dentro(c)._chatPorId("yo"))["milestones"].size(), 1u);
    c->devolverTareaPrestada("yo", "p1");
    EXPECT_TRUE((*dentro(c)._chatPorId("yo"))["milestones"].empty());

    // Not personal: the own chat is not fetched for it.
    const int antes = servidor->cuantas("openSelfChat");
    Json ajena = prestada;
    ajena["chatId"] = "otro";
    ajena["personal"] = false;
    EXPECT_FALSE(runTask(c->prestarTareaASuChat(ajena)));
    EXPECT_EQ(servidor->cuantas("openSelfChat"), antes);
}

TEST_F(Columnas, MyDemoTasksAreTheOpenOnesAssignedToMe) {
    Json g = grupo();
    // Being open depends on "closed" and not on the state: "a" is completed and still listed, "d"
    // is closed and left out. Since "a" has no workflowState, it gets one from its status.
    g["milestones"] = Json::array({Json{{"id", "a"}, {"assignees", {"Yo"}}, {"status", "completed"}},
                                   Json{{"id", "b"}, {"assignees", {"Ana"}}},
                                   Json{{"title", "sin id"}, {"assignees", {" Yo "}}, {"workflowState", "pending"}},
                                   Json{{"id", "d"}, {"assignees", {"Yo"}}, {"closed", true}}});
    // The user's name and the assignees are both trimmed before comparing, so " Yo" finds "Yo" and
    // " Yo ".
    const auto mias = tareasPropiasDeLosChats({g}, QStringLiteral(" Yo"));
    ASSERT_EQ(mias.size(), 2u);
    EXPECT_EQ(mias[0]["workflowState"], "completed");
    // A task without an id gets one from its chat and its place counted from 1 among all the
    // milestones: it is third in "g", although just second among the results.
    EXPECT_EQ(mias[1]["id"], "local_g_3");
    EXPECT_EQ(mias[1]["workflowState"], "pending");
    EXPECT_EQ(mias[1]["chatName"], "Obra");
    EXPECT_EQ(mias[1]["personal"], false);
    // A blank name matches no task.
    EXPECT_TRUE(tareasPropiasDeLosChats({g}, QStringLiteral("  ")).empty());
}

}  // namespace
}  // namespace tolvan::test
