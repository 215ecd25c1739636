// The board of a group: the rules of a move and of the board of states as tables, and the
// moves, labels and column order against the fake server (refusals put back only what the
// change wrote).
#include "controller_fixture.h"

#include "features/workspace/presentation/controllers/tareas/reglas_del_tablero.h"
#include "features/workspace/presentation/controllers/tareas/indices_por_columna.h"

#include <map>

namespace tolvan::test {
namespace {

// ---- The fields of a move ----

struct CasoDeMovimiento {
    // Printed when a row fails, since all the rows share one EXPECT_EQ.
    const char* nombre;
    Json tarea;
    PedidoDeMovimiento pedido;
    // The exact patch. A null labelId clears the column, an absent key is left alone, and an empty
    // object means that there is nothing to change.
    Json esperado;
};

// g++ 12 takes the optional texts of this table's braced cases for uninitialised (a false
// warning on std::optional<QString> in an initializer list).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
TEST(ReglasDelTablero, CamposDeUnMovimiento) {
    // This task is the only one of the three that has a column, so it serves the rows about
    // dropping, keeping and clearing one.
    const Json activaEnColumna = {{"id", "t"}, {"status", "active"}, {"workflowState", "active"}, {"labelId", "l1"}};
    const Json realizada = {{"id", "t"}, {"status", "completed"}, {"workflowState", "completed"}};
    const Json pendiente = {{"id", "t"}, {"status", "active"}, {"workflowState", "pending"}};
    // The requests are filled by position: workflow, labelId, clearLabel, critical. For example
    // `{std::nullopt, std::nullopt, false, true}` asks only for critical. A field added ahead of
    // these would shift the meaning of the rows.
    const std::vector<CasoDeMovimiento> casos = {
        {"al mismo estado, nada", pendiente, {TaskWorkflow::pending}, Json::object()},
        {"a realizada suelta la columna",
         activaEnColumna,
         {TaskWorkflow::completed},
         {{"workflowState", "completed"}, {"labelId", nullptr}}},
        {"de realizada a otra columna la reabre",
         realizada,
         {std::nullopt, QStringLiteral("l2")},
         {{"workflowState", "active"}, {"labelId", "l2"}}},
        {"entre estados abiertos conserva la columna",
         activaEnColumna,
         {TaskWorkflow::pending},
         {{"workflowState", "pending"}}},
        {"quitar la columna", activaEnColumna, {std::nullopt, std::nullopt, true}, {{"labelId", nullptr}}},
        {"urgente", pendiente, {std::nullopt, std::nullopt, false, true}, {{"status", "critical"}}},
        {"urgente ya urgente, nada",
         {{"id", "t"}, {"status", "critical"}, {"workflowState", "active"}},
         {std::nullopt, std::nullopt, false, true},
         Json::object()},
        {"a realizada, la urgencia no se manda",
         pendiente,
         {TaskWorkflow::completed, std::nullopt, false, true},
         {{"workflowState", "completed"}}},
    };
    // The whole object is compared, so an extra key fails as well. In the second row the task is
    // active in l1 and the request names only completed, yet the patch must hold two keys: the new
    // state and a null labelId.
    for (const auto& c : casos) EXPECT_EQ(camposDeMovimiento(c.tarea, c.pedido), c.esperado) << c.nombre;
    // The controller's static form gives the same.
    EXPECT_EQ(WorkspaceController::boardPatchFields(activaEnColumna, false, std::nullopt, TaskWorkflow::completed),
              (Json{{"workflowState", "completed"}, {"labelId", nullptr}}));
}
#pragma GCC diagnostic pop

TEST(ReglasDelTablero, AplicarYDeshacerCampos) {
    const Json tarea = {{"id", "t"}, {"status", "critical"}, {"workflowState", "active"}, {"labelId", "l1"}};
    // status follows the state even when the patch does not name it. From critical, a move to
    // pending leaves critical and a move to completed gives completed; a status written in the
    // patch itself wins over both.
    EXPECT_EQ(conCamposDeTablero(tarea, {{"workflowState", "pending"}})["status"], "critical");
    EXPECT_EQ(conCamposDeTablero(tarea, {{"workflowState", "completed"}})["status"], "completed");
    EXPECT_EQ(conCamposDeTablero(tarea, {{"workflowState", "pending"}, {"status", "active"}})["status"], "active");
    EXPECT_TRUE(conCamposDeTablero(tarea, {{"labelId", nullptr}})["labelId"].is_null());

    // The undo touches only the keys the move wrote (and status with a state change).
    const Json campos = {{"workflowState", "completed"}, {"labelId", nullptr}};
    // `tarea` stays untouched as the record of the old values that the undo reads.
    Json ahora = conCamposDeTablero(tarea, campos);
    // Stands for a change that came in after the move. Putting the whole old task back would lose
    // this title.
    ahora["title"] = "cambiado por otro";
    // `campos` names no status, but it does carry workflowState, so status must also go back from
    // completed to critical.
    revertirCamposDeTablero(ahora, tarea, campos);
    EXPECT_EQ(ahora, (Json{{"id", "t"},
                           {"status", "critical"},
                           {"workflowState", "active"},
                           {"labelId", "l1"},
                           {"title", "cambiado por otro"}}));
    // A key the old task lacked goes.
    Json sinColumna = {{"id", "t"}, {"status", "active"}};
    Json movida = conCamposDeTablero(sinColumna, {{"labelId", "l9"}});
    // The key has to be erased rather than set to null: an object with a null labelId is not equal
    // to one without the key.
    revertirCamposDeTablero(movida, sinColumna, {{"labelId", "l9"}});
    EXPECT_EQ(movida, sinColumna);
}

// A board of states: pending has "Por revisar" (entry) before its base column, active has
// only its base, completed has "Archivo" after its base.
Json chatConColumnas(Json tareas = Json::array()) {
    // In boardColumnOrder a group's own column is written `label:<id>` and a state's base column
    // `status:<state>`. The first column of a state in that order is the one a task enters by, so
    // moving c1 behind `status:pending` would change the results expected below.
    return Json{{"id", "g1"},
                {"name", "Grupo"},
                {"isGroup", true},
                {"labels",
                 {{{"id", "c1"}, {"name", "Por revisar"}, {"estado", "pending"}, {"position", 0}},
                  {{"id", "c2"}, {"name", "Archivo"}, {"estado", "completed"}, {"position", 1}}}},
                {"boardColumnOrder", {"label:c1", "status:pending", "status:active", "status:completed", "label:c2"}},
                {"milestones", std::move(tareas)},
                {"messages", Json::array()}};
}

TEST(ReglasDelTablero, EntradaYEnvioConColumnasPorEstado) {
    const TableroPorEstado tablero = tableroDeChat(chatConColumnas());
    struct Caso {
        // The patch as asked for, and the input of both functions under test.
        Json campos;
        // What goes on the local task. When the state changes and no column is named, labelId
        // takes the entry column of the new state, or null if that is the base column.
        Json aplicados;
        // What goes to the server. A null labelId beside a state change is dropped, while a named
        // column, or a null with no state change, is kept.
        Json enviados;
    };
    const std::vector<Caso> casos = {
        // To pending: the entry column is "Por revisar"; the server is left to place it.
        {{{"workflowState", "pending"}},
         {{"workflowState", "pending"}, {"labelId", "c1"}},
         {{"workflowState", "pending"}}},
        // To completed: its entry column is the base one.
        {{{"workflowState", "completed"}, {"labelId", nullptr}},
         {{"workflowState", "completed"}, {"labelId", nullptr}},
         {{"workflowState", "completed"}}},
        // A named column stays.
        {{{"workflowState", "completed"}, {"labelId", "c2"}},
         {{"workflowState", "completed"}, {"labelId", "c2"}},
         {{"workflowState", "completed"}, {"labelId", "c2"}}},
        // No state change: as given.
        {{{"labelId", nullptr}}, {{"labelId", nullptr}}, {{"labelId", nullptr}}},
    };
    // Both calls start from the raw `campos`, so the c1 filled in for the local task does not end
    // up in the request.
    for (const auto& c : casos) {
        EXPECT_EQ(conEntradaSiCambiaDeEstado(tablero, c.campos), c.aplicados) << c.campos.dump();
        EXPECT_EQ(envioConColumnasPorEstado(c.campos), c.enviados) << c.campos.dump();
    }
}

TEST(ReglasDelTablero, ColumnaDeUnaTareaYSuOrden) {
    const TableroPorEstado tablero = tableroDeChat(chatConColumnas());
    struct Caso {
        Json tarea;
        // A base column has the id `base:<state>`; a group's own column keeps its label id.
        const char* columna;
    };
    // The last row has no workflowState. Its state is then read from status, which makes it
    // completed, so c2 counts as a column of its own state.
    const std::vector<Caso> casos = {
        {{{"workflowState", "pending"}, {"labelId", "c1"}}, "c1"},
        // A column of another state, of no state, or a base column: the state's base column.
        {{{"workflowState", "active"}, {"labelId", "c1"}}, "base:active"},
        {{{"workflowState", "pending"}, {"labelId", "nada"}}, "base:pending"},
        {{{"workflowState", "pending"}, {"labelId", "base:pending"}}, "base:pending"},
        {{{"status", "completed"}, {"labelId", "c2"}}, "c2"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(columnaDeTarea(c.tarea, tablero).id.toStdString(), c.columna) << c.tarea.dump();

    // Each task tests one rule of the order. 2.7 truncates to 2, so b ties with a and stays ahead
    // because it is listed first. `sin` is listed first but has no position and goes last,
    // `urgente` has none either and still leads, `cerrada` has the lowest position but is closed,
    // and `otra` names c1 while being active, so it belongs to base:active.
    const Json tareas = {
        {{"id", "sin"}, {"workflowState", "pending"}, {"labelId", "c1"}},
        {{"id", "b"}, {"workflowState", "pending"}, {"labelId", "c1"}, {"position", 2.7}},
        {{"id", "a"}, {"workflowState", "pending"}, {"labelId", "c1"}, {"position", 2}},
        {{"id", "cerrada"}, {"workflowState", "pending"}, {"labelId", "c1"}, {"position", 0}, {"closed", true}},
        {{"id", "urgente"}, {"status", "critical"}, {"workflowState", "pending"}, {"labelId", "c1"}},
        {{"id", "otra"}, {"workflowState", "active"}, {"labelId", "c1"}, {"position", 0}},
    };
    std::vector<std::string> ids;
    for (const auto& t : tareasDeColumna(tareas, *tablero.columna(QStringLiteral("c1")), tablero))
        ids.push_back(t["id"]);
    // Critical first; the same truncated position keeps list order; no position goes last.
    EXPECT_EQ(ids, (std::vector<std::string>{"urgente", "b", "a", "sin"}));

    // All columns at once, by index, in the same order; closed tasks in none.
    const auto porColumna = indicesPorColumnaDeEstado(tareas, tablero);
    // Indices are turned into ids here so that they can be compared. A column without tasks leaves
    // no entry in this map, whether porColumna lacks its key or holds an empty list for it.
    std::map<std::string, std::vector<std::string>> vistas;
    // The indices point into `tareas` as it stands, so they hold only while that array is not
    // reordered or cut.
    for (auto it = porColumna.begin(); it != porColumna.end(); ++it)
        for (std::size_t i : it.value()) vistas[it.key().toStdString()].push_back(tareas[i]["id"]);
    EXPECT_EQ(vistas, (std::map<std::string, std::vector<std::string>>{{"c1", {"urgente", "b", "a", "sin"}},
                                                                       {"base:active", {"otra"}}}));
    // The two ways of listing a column must agree for each column of the board. One that is absent
    // from `vistas`, such as c2, must give an empty list.
    for (const ColumnaDeEstado& col : tablero.todas()) {
        std::vector<std::string> una;
        for (const auto& t : tareasDeColumna(tareas, col, tablero)) una.push_back(t["id"]);
        const auto it = vistas.find(col.id.toStdString());
        EXPECT_EQ(una, it == vistas.end() ? std::vector<std::string>{} : it->second) << col.id.toStdString();
    }
}

TEST(ReglasDelTablero, NombresQueChocan) {
    const TableroPorEstado tablero = tableroDeChat(chatConColumnas());
    struct Caso {
        const char* nombre;
        // A column left out of the comparison, so that a rename may keep its own name: "Por
        // revisar" is free when c1 itself is left out.
        std::optional<QString> salvo;
        const char* choca;  // nullptr: free
    };
    // Names are compared without regard to case, accents or extra spaces, so "por   revisár" meets
    // "Por revisar". The whole name has to match: "Pendientes" does not clash with the base column
    // that "pendiente" hits.
    const std::vector<Caso> casos = {
        {"  pendiente ", std::nullopt, "base:pending"}, {"REALIZADA", std::nullopt, "base:completed"},
        {"por   revisár", std::nullopt, "c1"},          {"Por revisar", QStringLiteral("c1"), nullptr},
        {"Pendientes", std::nullopt, nullptr},          {"Archivos", std::nullopt, nullptr},
    };
    for (const auto& c : casos) {
        const ColumnaDeEstado* col = columnaDelMismoNombre(tablero, QString::fromUtf8(c.nombre), c.salvo);
        if (!c.choca)
            EXPECT_EQ(col, nullptr) << c.nombre;
        else
            EXPECT_TRUE(col && col->id == QString::fromUtf8(c.choca)) << c.nombre;
    }
}

// ---- Against the fake server ----

Json tarea(const std::string& id, Json extra = Json::object()) {
    // Keys in `extra` replace the defaults or add to them, so `{"status", "critical"}` gives a
    // critical task that is still active in workflowState. There is no labelId or position unless
    // a test adds one, and some checks rely on the key being absent.
    Json t = {{"id", id}, {"title", "T " + id}, {"status", "active"}, {"workflowState", "active"}};
    for (auto it = extra.begin(); it != extra.end(); ++it) t[it.key()] = it.value();
    return t;
}

// Unlike chatConColumnas, the label has no `estado` and the chat has no boardColumnOrder, which is
// the starting point for the test of an order refused with none before it.
Json grupoSimple(Json tareas) {
    return Json{{"id", "g1"},
                {"name", "Grupo"},
                {"isGroup", true},
                {"labels", {{{"id", "l1"}, {"name", "Diseño"}, {"color", "#45ACF7"}, {"position", 0}}}},
                {"milestones", std::move(tareas)},
                {"messages", Json::array()}};
}

class Tablero : public ControladorTest {
protected:
    // Fills the fake server's user and chats before loadFromBackend asks for them, then opens the
    // socket so that tests can inject live frames.
    void cargar(Json chat, bool columnasPorEstado = false) {
        crear();
        servidor->me = {{"id", "u1"}, {"name", "Yo"}};
        // Without this capability the controller sends the null labelId itself; with it, the
        // request leaves the column to the server.
        if (columnasPorEstado) servidor->me["capacidades"] = {{"columnasPorEstado", 1}};
        servidor->chats = {std::move(chat)};
        runTask(c->loadFromBackend());
        dentro(c)._initWebSocket();
        // Loading may notify as well, so the count restarts here and covers only what the test
        // does.
        llamadas = 0;
    }
    // Gives a null Json when the group has no task with that id.
    Json tareaDe(const std::string& id) {
        for (const auto& t : chat("g1")["milestones"])
            if (t.value("id", "") == id) return t;
        return Json();
    }
    // The board requests in the order the fake received them, which lets a test check sequence and
    // number at once.
    std::vector<std::string> opsDeTablero() const {
        std::vector<std::string> r;
        for (const auto& p : servidor->pedidosDeTablero) r.push_back(p["op"]);
        return r;
    }
};

TEST_F(Tablero, UnMovimientoSeVeEnSeguidaYMandaSoloLosCampos) {
    // The task starts both critical and in a column, so the move to completed has to change three
    // fields locally.
    cargar(grupoSimple({tarea("t1", {{"labelId", "l1"}, {"status", "critical"}})}));
    PedidoDeMovimiento p;
    p.workflow = TaskWorkflow::completed;
    EXPECT_TRUE(runTask(c->setMilestoneState(QStringLiteral("t1"), p)));
    const Json t = tareaDe("t1");
    EXPECT_EQ(t["status"], "completed");
    EXPECT_EQ(t["workflowState"], "completed");
    EXPECT_TRUE(t["labelId"].is_null());
    ASSERT_EQ(servidor->pedidosDeTablero.size(), 1u);
    // status went from critical to completed on the local task but is not in the body: it is
    // derived from the state on this side, not sent.
    EXPECT_EQ(servidor->pedidosDeTablero[0]["body"], (Json{{"workflowState", "completed"}, {"labelId", nullptr}}));
    EXPECT_GT(llamadas, 0);
    // A task that is not there: false and nothing sent.
    EXPECT_FALSE(runTask(c->setMilestoneState(QStringLiteral("nada"), p)));
    EXPECT_EQ(servidor->pedidosDeTablero.size(), 1u);
}

TEST_F(Tablero, ConColumnasPorEstadoEntraALaColumnaDeEntradaYElServidorUbica) {
    cargar(chatConColumnas({tarea("t1")}), true);
    PedidoDeMovimiento p;
    p.workflow = TaskWorkflow::pending;
    EXPECT_TRUE(runTask(c->setMilestoneState(QStringLiteral("t1"), p)));
    // c1 comes before the base column of pending in the board order, so the local task lands there
    // without waiting for the server to say so.
    EXPECT_EQ(tareaDe("t1")["labelId"], "c1");
    EXPECT_EQ(c->columnaDeTareaEnGrupo(tareaDe("t1")).id, QStringLiteral("c1"));
    ASSERT_EQ(servidor->pedidosDeTablero.size(), 1u);
    // No labelId goes out, not even the c1 shown locally.
    EXPECT_EQ(servidor->pedidosDeTablero[0]["body"], (Json{{"workflowState", "pending"}}));
}

TEST_F(Tablero, UnMovimientoRechazadoDevuelveElTableroYConservaLoQueLlegoEntretanto) {
    cargar(grupoSimple({tarea("t1", {{"labelId", "l1"}, {"position", 5}}), tarea("t2", {{"position", 0}}),
                        tarea("t3", {{"position", 1}})}));
    // The whole list is kept, because the reorder below writes positions on other tasks besides
    // the one that moves.
    const Json antes = chat("g1")["milestones"];
    Compuerta compuerta;
    // The gate holds the fake's answer until abrir(), which leaves time to look at the board and
    // inject a frame while the request is pending.
    servidor->compuertaDeTablero = &compuerta;
    servidor->fallar["moverHito"] = 500;
    PedidoDeMovimiento p;
    p.clearLabel = true;
    p.workflow = TaskWorkflow::pending;
    // The list gives each task its index as position: t2 gets 0, t1 goes from 5 to 1 and t3 from 1
    // to 2. The task runs up to the gate as soon as it is called, so the local changes can be
    // checked before it is awaited.
    auto mov = c->setMilestoneState(QStringLiteral("t1"), p, QStringList{"t2", "t1", "t3"});
    EXPECT_EQ(tareaDe("t1")["workflowState"], "pending");
    EXPECT_EQ(tareaDe("t1")["position"], 1);
    // Meanwhile another member renames t3 (a live copy of the task as the server has it).
    Json t3 = tareaDe("t3");
    t3["title"] = "Renombrada";
    frame({{"type", "milestone.updated"}, {"chatId", "g1"}, {"payload", t3}});
    compuerta.abrir();
    EXPECT_FALSE(runTask(std::move(mov)));
    Json esperado = antes;
    // Apart from the new title, t3 must be as it was before the move, with its position back at 1,
    // and t1 must have its column and its position 5 again.
    esperado[2]["title"] = "Renombrada";
    EXPECT_EQ(chat("g1")["milestones"], esperado);
    // No position was sent after the refusal.
    EXPECT_EQ(opsDeTablero(), (std::vector<std::string>{"moverHito"}));
}

TEST_F(Tablero, ReordenarEnUnaColumnaMandaUnaPosicionPorTareaYParaAlPrimerFallo) {
    cargar(grupoSimple({tarea("t1"), tarea("t2"), tarea("t3")}));
    // An empty request changes no field, so no moverHito goes out and only the positions are sent.
    EXPECT_TRUE(runTask(c->setMilestoneState(QStringLiteral("t3"), {}, QStringList{"t3", "t1", "t2"})));
    EXPECT_EQ(opsDeTablero(), (std::vector<std::string>(3, "ponerPosicionDeHito")));
    EXPECT_EQ(servidor->pedidosDeTablero[0]["id"], "t3");
    // Positions follow the index in the list, so the third request is for t2 and carries 2.
    EXPECT_EQ(servidor->pedidosDeTablero[2]["body"], (Json{{"position", 2}}));
    EXPECT_EQ(tareaDe("t3")["position"], 0);

    servidor->pedidosDeTablero.clear();
    servidor->fallar["ponerPosicionDeHito"] = 500;
    // The result is still true although the first position is refused: that failure stops the two
    // remaining requests but does not count as a refused move.
    EXPECT_TRUE(runTask(c->setMilestoneState(QStringLiteral("t1"), {}, QStringList{"t1", "t2", "t3"})));
    EXPECT_EQ(servidor->pedidosDeTablero.size(), 1u);
    // The local order stays.
    EXPECT_EQ(tareaDe("t1")["position"], 0);
}

TEST_F(Tablero, SinServidorNadaSeManda) {
    // The chats are handed over directly, as there is no server to load them from.
    crear(false, JsonList{grupoSimple({tarea("t1", {{"status", "completed"}})})});
    PedidoDeMovimiento p;
    p.labelId = QStringLiteral("l1");
    EXPECT_TRUE(runTask(c->setMilestoneState(QStringLiteral("t1"), p)));
    // Only a column was asked for, but the task was completed, so it is reopened, by the same rule
    // as in the table of moves.
    EXPECT_EQ(tareaDe("t1")["status"], "active");
    EXPECT_EQ(tareaDe("t1")["labelId"], "l1");
    // The id of a label made without a server comes from the clock, so the time is fixed first:
    // 1234 gives lbl_1234.
    clock.setNow(1234);
    const auto id = runTask(c->createLabel(QStringLiteral("Nueva"), QStringLiteral("#000000")));
    EXPECT_EQ(id, QStringLiteral("lbl_1234"));
    // l1 holds position 0, so the new label gets 1.
    EXPECT_EQ(chat("g1")["labels"][1],
              (Json{{"id", "lbl_1234"}, {"name", "Nueva"}, {"color", "#000000"}, {"position", 1}}));
    // For the label calls that return an error text, std::nullopt means success.
    EXPECT_EQ(runTask(c->deleteLabel(QStringLiteral("l1"))), std::nullopt);
    EXPECT_TRUE(tareaDe("t1")["labelId"].is_null());
    EXPECT_TRUE(servidor->pedidosDeTablero.empty());
}

// ---- Labels and column order ----

TEST_F(Tablero, CrearUnaColumnaLaAgregaUnaSolaVez) {
    cargar(grupoSimple(Json::array()));
    Compuerta compuerta;
    servidor->compuertaDeTablero = &compuerta;
    // The fake's answer and the live event below carry the same label, with the id l9 given by the
    // server.
    servidor->etiquetaCreada = Json{{"id", "l9"}, {"name", "Nueva"}, {"color", "#111111"}, {"position", 1}};
    auto crearla = c->createLabel(QStringLiteral("Nueva"), QStringLiteral("#111111"));
    // Nothing before the answer; the live event comes first.
    EXPECT_EQ(chat("g1")["labels"].size(), 1u);
    frame({{"type", "label.updated"}, {"chatId", "g1"}, {"payload", *servidor->etiquetaCreada}});
    compuerta.abrir();
    EXPECT_EQ(runTask(std::move(crearla)), QStringLiteral("l9"));
    // l1 plus l9. Appending on both the event and the answer would give three.
    EXPECT_EQ(chat("g1")["labels"].size(), 2u);

    servidor->compuertaDeTablero = nullptr;
    servidor->fallar["crearEtiquetaDeChat"] = 500;
    // Here std::nullopt means that no label was created, unlike in deleteLabel, where it means no
    // error.
    EXPECT_EQ(runTask(c->createLabel(QStringLiteral("Otra"), QStringLiteral("#222222"))), std::nullopt);
    EXPECT_EQ(chat("g1")["labels"].size(), 2u);
}

TEST_F(Tablero, RenombrarYColorearRechazadosDevuelvenSoloLoSuyo) {
    cargar(grupoSimple(Json::array()));
    Compuerta compuerta;
    servidor->compuertaDeTablero = &compuerta;
    // With code 0 the caller gets the fixed text about the connection, while the 403 further down
    // comes back as the error's own text.
    servidor->fallar["cambiarEtiquetaDeChat"] = 0;
    auto renombrar = c->renameLabel(QStringLiteral("l1"), QStringLiteral("Arte"));
    // The new name shows while the request is still held at the gate.
    EXPECT_EQ(chat("g1")["labels"][0]["name"], "Arte");
    // Meanwhile someone recolours it.
    frame({{"type", "label.updated"},
           {"chatId", "g1"},
           {"payload", {{"id", "l1"}, {"name", "Arte"}, {"color", "#FF0000"}, {"position", 0}}}});
    compuerta.abrir();
    EXPECT_EQ(runTask(std::move(renombrar)),
              QStringLiteral("No se pudo renombrar la columna. Revisá la conexión y probá de nuevo."));
    // The undo writes back the name alone. Restoring the whole old label would bring back #45ACF7
    // and lose the colour that came in meanwhile.
    EXPECT_EQ(chat("g1")["labels"][0], (Json{{"id", "l1"}, {"name", "Diseño"}, {"color", "#FF0000"}, {"position", 0}}));

    servidor->compuertaDeTablero = nullptr;
    servidor->fallar["cambiarEtiquetaDeChat"] = 403;
    EXPECT_EQ(runTask(c->setLabelColor(QStringLiteral("l1"), QStringLiteral("#00FF00"))), QStringLiteral("fallo 403"));
    // The colour returns to the value just before this change, #FF0000, not to the one the group
    // was loaded with.
    EXPECT_EQ(chat("g1")["labels"][0]["color"], "#FF0000");
    servidor->fallar.clear();
    EXPECT_EQ(runTask(c->setLabelColor(QStringLiteral("l1"), QStringLiteral("#00FF00"))), std::nullopt);
    // Only the changed key is sent, so a recolour cannot overwrite a name that someone else has
    // just changed.
    EXPECT_EQ(servidor->pedidosDeTablero.back()["body"], (Json{{"color", "#00FF00"}}));
    EXPECT_EQ(chat("g1")["labels"][0]["color"], "#00FF00");
}

TEST_F(Tablero, BorrarUnaColumnaSueltaSusTareasYUnRechazoLasDevuelve) {
    // t1 and t2 start in the column to be deleted; t3 has no labelId key at all and must still
    // have none at the end.
    cargar(grupoSimple({tarea("t1", {{"labelId", "l1"}}), tarea("t2", {{"labelId", "l1"}}), tarea("t3")}));
    Compuerta compuerta;
    servidor->compuertaDeTablero = &compuerta;
    servidor->fallar["borrarEtiquetaDeChat"] = 0;
    auto borrar = c->deleteLabel(QStringLiteral("l1"));
    // The column goes and its tasks are released before the server has answered.
    EXPECT_TRUE(chat("g1")["labels"].empty());
    EXPECT_TRUE(tareaDe("t1")["labelId"].is_null());
    // Meanwhile t2 goes to another column.
    Json t2 = tareaDe("t2");
    // Any value other than the null written by the deletion will do, as l7 is not a column of this
    // group.
    t2["labelId"] = "l7";
    frame({{"type", "milestone.updated"}, {"chatId", "g1"}, {"payload", t2}});
    compuerta.abrir();
    EXPECT_EQ(runTask(std::move(borrar)),
              QStringLiteral("No se pudo eliminar la columna. Revisá la conexión y probá de nuevo."));
    EXPECT_EQ(chat("g1")["labels"].size(), 1u);
    // t1 still had the null that the deletion wrote, so the undo gives it l1 back. t2 had moved on
    // to l7, and restoring l1 there would undo someone else's move.
    EXPECT_EQ(tareaDe("t1")["labelId"], "l1");
    EXPECT_EQ(tareaDe("t2")["labelId"], "l7");
    // The undo must not add the key to tasks the deletion did not touch.
    EXPECT_FALSE(tareaDe("t3").contains("labelId"));
}

TEST_F(Tablero, OrdenDeColumnas) {
    cargar(grupoSimple(Json::array()));
    // The new order uses the same tokens as the chat's boardColumnOrder, base columns included.
    const QStringList orden = {"label:l1", "status:pending", "status:active", "status:completed"};
    EXPECT_EQ(runTask(c->reorderBoardColumns(orden)), std::nullopt);
    EXPECT_EQ(c->boardColumnOrder(), orden);
    EXPECT_EQ(servidor->cuantas("guardarOrdenDeColumnasDelTablero"), 1);
    // The same order again sends nothing.
    EXPECT_EQ(runTask(c->reorderBoardColumns(orden)), std::nullopt);
    EXPECT_EQ(servidor->cuantas("guardarOrdenDeColumnasDelTablero"), 1);
    // A refused order puts the old one back.
    servidor->fallar["guardarOrdenDeColumnasDelTablero"] = 500;
    EXPECT_EQ(runTask(c->reorderBoardColumns({"status:active"})), QStringLiteral("fallo 500"));
    // The order that comes back is the last accepted one, not the state the chat was loaded with,
    // which had no order.
    EXPECT_EQ(c->boardColumnOrder(), orden);
}

TEST_F(Tablero, UnOrdenRechazadoSinOrdenPrevioQuitaLaClave) {
    cargar(grupoSimple(Json::array()));
    // No order is different from an empty one: std::nullopt stands for the missing key.
    EXPECT_EQ(c->boardColumnOrder(), std::nullopt);
    servidor->fallar["guardarOrdenDeColumnasDelTablero"] = 0;
    EXPECT_TRUE(runTask(c->reorderBoardColumns({"status:active"})).has_value());
    // The undo has to remove the key. Writing an empty list in its place would make this read
    // return a list.
    EXPECT_EQ(c->boardColumnOrder(), std::nullopt);
}

TEST_F(Tablero, LecturasDelChatActivo) {
    Json g = chatConColumnas({tarea("t1", {{"workflowState", "pending"}, {"labelId", "c1"}}), tarea("t2")});
    g["visita"] = true;
    cargar(g, true);
    EXPECT_EQ(c->activeMilestones().size(), 2u);
    // Only the group's own columns, c1 and c2, count as labels; the three base columns do not.
    EXPECT_EQ(c->activeLabels().size(), 2u);
    ASSERT_EQ(c->activeLabelsTyped().size(), 2u);
    EXPECT_EQ(c->activeLabelsTyped()[1].name, QStringLiteral("Archivo"));
    // pending has two columns, c1 and its base one.
    EXPECT_EQ(c->tableroPorEstado().de(TaskWorkflow::pending).size(), 2u);
    const auto enC1 = c->tareasDeColumnaPorEstado(*c->tableroPorEstado().columna(QStringLiteral("c1")));
    // t2 is active and has no column, so it belongs to the base column of active and c1 holds t1
    // alone.
    ASSERT_EQ(enC1.size(), 1u);
    EXPECT_EQ(enC1[0]["id"], "t1");
    EXPECT_FALSE(c->puedoArmarColumnas());
}

}  // namespace
}  // namespace tolvan::test
