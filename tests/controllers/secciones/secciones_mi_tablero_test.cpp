// The sections controller's My board: reading it, own and per-state columns and the
// placement of tasks, against fakes of its sources.

#include "secciones_fakes.h"
#include "support/run_task.h"

namespace tolvan::test {
namespace {

// Drives the controller's coroutines and checks what it shows, what it returns and which requests
// reach the scripted fakes. The fixture loads one known board and then empties the logs, so that
// the tests count just their own requests. A test queues an answer with `siguiente` before the
// call it is meant for; a held one stays pending until `terminar`, which lets the test look at the
// change already on screen before the answer arrives. The tests then check that an accepted change
// stays, that a refused one is undone without touching what changed meanwhile, and that changes
// without effect send nothing.
ColumnaDeEstado columna(const char* id, const char* nombre, TaskWorkflow estado) {
    ColumnaDeEstado c;
    c.id = id;
    c.nombre = nombre;
    c.estado = estado;
    return c;
}

// Own columns Hoy, Mañana, Luego with t1 in Hoy; per-state columns: Pendiente | Activa,
// Revisar, Probar | Realizada.
MiTablero tableroDePrueba() {
    // The two kinds of placement are kept apart: `ubicaciones` ties a task to an own column (t1 in
    // c1) and `colocacion` ties one to a per-state column (t2 in x1). A task without an entry in
    // `colocacion` stands in the base column of its state, which is where t1 is found later on.
    MiTablero t;
    t.columnas = {{"c1", "Hoy", "#FF0000"}, {"c2", "Mañana", "#00FF00"}, {"c3", "Luego", "#0000FF"}};
    t.ubicaciones = {{"t1", "c1"}};
    TableroPorEstado::PorEstado porEstado;
    porEstado[TaskWorkflow::pending] = {ColumnaDeEstado::baseDe(TaskWorkflow::pending)};
    porEstado[TaskWorkflow::active] = {ColumnaDeEstado::baseDe(TaskWorkflow::active),
                                       columna("x1", "Revisar", TaskWorkflow::active),
                                       columna("x2", "Probar", TaskWorkflow::active)};
    porEstado[TaskWorkflow::completed] = {ColumnaDeEstado::baseDe(TaskWorkflow::completed)};
    t.estados = TableroPorEstado(porEstado);
    t.colocacion = {{"t2", "x1"}};
    return t;
}

// Gives an empty list both when there is no board and when the board has no columns, so a test
// that must tell the two apart asks `columnas()` for `has_value()` instead.
QStringList nombres(const std::optional<std::vector<ColumnaPropia>>& columnas) {
    QStringList out;
    for (const auto& c : columnas.value_or(std::vector<ColumnaPropia>{})) out << c.nombre;
    return out;
}

// Needs a loaded board, because the optional is dereferenced unchecked. The order of the ids is
// the order of the columns, with the base column first in the board used here.
QStringList idsDe(const MobileWorkspaceController& c, TaskWorkflow estado) {
    QStringList out;
    for (const auto& x : c.tableroPorEstado()->de(estado)) out << x.id;
    return out;
}

class MiTableroTest : public SeccionesTest {
protected:
    void SetUp() override {
        // The board has to be in the fake before `refresh()` reads it, or the tests would start
        // without columns.
        miTablero.tablero = tableroDePrueba();
        SeccionesTest::SetUp();
        runTask(controller->refresh());
        // Clearing both logs drops the requests of the initial load; otherwise the checks for an
        // empty log or an exact count would fail.
        miTablero.guion.log.clear();
        secciones.guion.log.clear();
    }
    // Answers with the per-state column, unlike `controller->columnaDe`, which answers with the
    // own column. It dereferences the result, so it can't be used once the board is gone; the 404
    // case asks the controller directly for that reason.
    QString columnaDe(const char* id) { return controller->columnaEnMiTablero(mia(id))->id; }
};

TEST_F(MiTableroTest, UnTablero404LoQuitaTodoYUnaLecturaFallidaNoToca) {
    EXPECT_EQ(nombres(controller->columnas()), (QStringList{"Hoy", "Mañana", "Luego"}));
    EXPECT_EQ(controller->columnaDe(mia("t1"))->id, QStringLiteral("c1"));
    EXPECT_EQ(columnaDe("t2"), QStringLiteral("x1"));

    // A failed read keeps the columns and placements already loaded and leaves `error()` unset, so
    // the user goes on with the last known board.
    miTablero.guion.siguiente("cargar", false, 500);
    runTask(controller->refresh());
    EXPECT_EQ(nombres(controller->columnas()), (QStringList{"Hoy", "Mañana", "Luego"}));
    EXPECT_EQ(controller->ubicaciones().size(), 1u);
    EXPECT_FALSE(controller->error().has_value());

    // An empty optional in the fake is the answer for a board that doesn't exist. Unlike a failure
    // it is a valid answer, so columns, states and both kinds of placement must all go.
    miTablero.tablero.reset();
    runTask(controller->refresh());
    EXPECT_FALSE(controller->columnas().has_value());
    EXPECT_FALSE(controller->tableroPorEstado().has_value());
    EXPECT_TRUE(controller->ubicaciones().empty());
    EXPECT_TRUE(controller->colocacion().empty());
    EXPECT_FALSE(controller->columnaEnMiTablero(mia("t2")).has_value());
}

TEST_F(MiTableroTest, UnaUbicacionAceptadaSobreviveALaCargaEmpezadaAntes) {
    // The read is held so that it starts before the placement and ends after it. A QCoro task runs
    // as soon as it is called, so `refresh()` is already waiting at this gate when t2 is placed.
    const auto carga = miTablero.guion.siguiente("cargar", true);
    auto enCurso = controller->refresh();
    EXPECT_TRUE(runTask(controller->ubicarTarea(mia("t2"), QString("c2"))));
    carga->terminar();  // the board read before the placement was accepted
    runTask(std::move(enCurso));
    EXPECT_EQ(controller->columnaDe(mia("t2"))->nombre, QStringLiteral("Mañana"));
    EXPECT_EQ(controller->tareasDeColumna("c2").size(), 1u);
    // t2 is active, but once it has an own column it no longer appears in the list of its state;
    // otherwise it would show twice.
    EXPECT_TRUE(controller->tareasDeEstado(TaskWorkflow::active).empty());
    EXPECT_EQ(miTablero.guion.log.filter("ubicar"), QStringList{"ubicar t2 c2"});
}

TEST_F(MiTableroTest, UnaUbicacionRechazadaVuelveAtras) {
    // Taking t1 out of its column is refused with a message, and that message reaches
    // `taskError()` as it came. The placement in c1 returns.
    miTablero.guion.siguiente("ubicar", false, 403, "No es tuya.");
    EXPECT_FALSE(runTask(controller->ubicarTarea(mia("t1"), std::nullopt)));
    EXPECT_EQ(controller->columnaDe(mia("t1"))->id, QStringLiteral("c1"));
    EXPECT_EQ(controller->taskError(), QStringLiteral("No es tuya."));
    // t1 is back in c1, so this call succeeds without a request: the count stays at 1, the refused
    // attempt.
    EXPECT_TRUE(runTask(controller->ubicarTarea(mia("t1"), QString("c1"))));
    EXPECT_EQ(miTablero.guion.veces("ubicar"), 1);
}

TEST_F(MiTableroTest, OrdenarConElOrdenActualNoMandaNadaYLosIdsSinColumnaSeIgnoran) {
    // Dropping the unknown zz leaves c1, c2, c3, which is already the order, so there is nothing
    // to send.
    EXPECT_FALSE(runTask(controller->ordenarColumnas({"c1", "zz", "c2", "c3"})).has_value());
    EXPECT_TRUE(miTablero.guion.log.isEmpty());
    // Columns left out of the request follow in their current order: zz is dropped, c3 goes first,
    // then c1 and c2, giving c3,c1,c2. A partial list therefore can't lose a column.
    EXPECT_FALSE(runTask(controller->ordenarColumnas({"zz", "c3"})).has_value());
    EXPECT_EQ(miTablero.guion.log, QStringList{"ordenar c3,c1,c2"});
    EXPECT_EQ(nombres(controller->columnas()), (QStringList{"Luego", "Hoy", "Mañana"}));
}

// One failing change to the own columns: `op` is the name under which the fake expects the
// request, and `cambio` starts the change and hands back its task unfinished, so that the test can
// look at the screen in between.
struct FalloDeColumna {
    const char* name;
    const char* op;
    std::function<QCoro::Task<std::optional<QString>>(MobileWorkspaceController&)> cambio;
    std::optional<int> status;
    const char* texto;
};

// Renaming and recolouring share the `editar` request but have their own texts. The first and last
// rows differ just in the status: with 500 the controller shows its own sentence, with 422 the
// text of the refusal.
const FalloDeColumna kFallosDeColumna[] = {
    {"borrar", "borrar", [](auto& c) { return c.borrarColumna("c2"); }, 500, "No se pudo eliminar la columna."},
    {"renombrar", "editar", [](auto& c) { return c.renombrarColumna("c2", "Pasado"); }, 0,
     "No se pudo renombrar la columna."},
    {"color", "editar", [](auto& c) { return c.colorDeColumna("c2", "#000000"); }, 503, "No se pudo cambiar el color."},
    {"ordenar", "ordenar", [](auto& c) { return c.ordenarColumnas({"c3"}); }, 500,
     "No se guardó el orden de las columnas."},
    {"rechazoConMensaje", "borrar", [](auto& c) { return c.borrarColumna("c2"); }, 422, "rechazado por el servidor"},
};

class FallosDeColumna : public MiTableroTest, public ::testing::WithParamInterface<FalloDeColumna> {};

TEST_P(FallosDeColumna, SinNadaEnMedioVuelveLaListaDeAntes) {
    const FalloDeColumna& c = GetParam();
    // A copy is needed here, since the list in the controller changes while the request is
    // pending.
    const auto antes = *controller->columnas();
    const auto puerta = miTablero.guion.siguiente(c.op, true, c.status);
    auto cambio = c.cambio(*controller);
    // Joining the names with the colour of the second column gives one value that differs for
    // every row: a deletion, a rename or a reorder changes the names, and the colour row turns
    // #00FF00 into #000000. Index 1 exists even after the deletion, which leaves two columns.
    EXPECT_NE(nombres(controller->columnas()).join(u'|') + controller->columnas()->at(1).color,
              nombres(antes).join(u'|') + antes.at(1).color);
    puerta->terminar();
    EXPECT_EQ(runTask(std::move(cambio)), QString::fromUtf8(c.texto));
    // A size mismatch has to stop the test here, because the loop below reads both lists by the
    // same index.
    ASSERT_EQ(controller->columnas()->size(), antes.size());
    for (size_t i = 0; i < antes.size(); ++i) {
        EXPECT_EQ(controller->columnas()->at(i).nombre, antes[i].nombre);
        EXPECT_EQ(controller->columnas()->at(i).color, antes[i].color);
    }
}

// The row's name becomes part of the test's name, so it must be unique in the table and hold only
// letters, digits or underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(, FallosDeColumna, ::testing::ValuesIn(kFallosDeColumna),
                         [](const auto& info) { return std::string(info.param.name); });

// A failed reorder must not bring back a column that another operation deleted meanwhile.
TEST_F(MiTableroTest, UnOrdenFallidoQueSeCruzaConUnBorradoNoDevuelveLaColumna) {
    const auto orden = miTablero.guion.siguiente("ordenar", true, 500);
    // The reorder shows Luego, Mañana, Hoy at once and waits. Deleting c2 then leaves Luego, Hoy.
    // Putting back the whole earlier list on failure would revive Mañana, so the undo may restore
    // only the order of the columns that still exist.
    auto reordenar = controller->ordenarColumnas({"c3", "c2", "c1"});
    EXPECT_FALSE(runTask(controller->borrarColumna("c2")).has_value());
    EXPECT_EQ(nombres(controller->columnas()), (QStringList{"Luego", "Hoy"}));
    orden->terminar();
    EXPECT_EQ(runTask(std::move(reordenar)), QStringLiteral("No se guardó el orden de las columnas."));
    // The order goes back; the deleted column stays deleted.
    EXPECT_EQ(nombres(controller->columnas()), (QStringList{"Hoy", "Luego"}));
}

TEST_F(MiTableroTest, UnRenombreFallidoNoPisaUnColorCambiadoEnMedio) {
    // A scripted answer serves one request: the rename takes this one, and the colour change, also
    // an `editar`, goes through while the rename waits.
    const auto puerta = miTablero.guion.siguiente("editar", true, 500);
    auto renombrar = controller->renombrarColumna("c1", "Ya");
    EXPECT_FALSE(runTask(controller->colorDeColumna("c1", "#111111")).has_value());
    puerta->terminar();
    EXPECT_TRUE(runTask(std::move(renombrar)).has_value());
    // The undo works by field: the name returns to Hoy while the accepted colour stays. Restoring
    // the whole column would have brought back #FF0000.
    EXPECT_EQ(controller->columnas()->at(0).nombre, QStringLiteral("Hoy"));
    EXPECT_EQ(controller->columnas()->at(0).color, QStringLiteral("#111111"));
}

TEST_F(MiTableroTest, CrearUnaColumnaLaAgregaAlFinal) {
    EXPECT_FALSE(runTask(controller->crearColumna("Algún día", "#ABCDEF")).has_value());
    EXPECT_EQ(nombres(controller->columnas()), (QStringList{"Hoy", "Mañana", "Luego", "Algún día"}));
    miTablero.guion.siguiente("crear", false, 500);
    EXPECT_EQ(runTask(controller->crearColumna("Otra", "#ABCDEF")),
              QStringLiteral("No se pudo crear la columna. Volvé a intentar."));
}

// ---- Per-state columns ----

struct Rechazo {
    // There is no status here, unlike in the table of failures above, because these changes are
    // refused by the controller before any request.
    const char* name;
    std::function<QCoro::Task<std::optional<QString>>(MobileWorkspaceController&)> cambio;
    const char* texto;
};

// Names are compared without outer spaces, case or accents, so "  REVISÁR " clashes with Revisar.
// They must also be unique across states: "probar" is refused in pending because Probar exists in
// active. A name of spaces alone counts as empty, and base columns can be neither renamed nor
// deleted.
const Rechazo kRechazos[] = {
    {"nombreRepetidoSinAcentos", [](auto& c) { return c.renombrarColumnaEnEstado("x2", "  REVISÁR "); },
     "Ya tenés una columna con ese nombre"},
    {"renombrarBase", [](auto& c) { return c.renombrarColumnaEnEstado(idDeBase(TaskWorkflow::active), "Otra"); },
     "La columna de base de un estado no se renombra"},
    {"nombreVacio", [](auto& c) { return c.renombrarColumnaEnEstado("x2", "   "); }, "Poné un nombre"},
    {"columnaQueNoEsta", [](auto& c) { return c.renombrarColumnaEnEstado("zz", "Otra"); }, "No disponible"},
    {"crearRepetida", [](auto& c) { return c.crearColumnaEnEstado("probar", TaskWorkflow::pending); },
     "Ya tenés una columna con ese nombre"},
    {"crearSinNombre", [](auto& c) { return c.crearColumnaEnEstado(" ", TaskWorkflow::pending); }, "Poné un nombre"},
    {"borrarBase", [](auto& c) { return c.borrarColumnaEnEstado(idDeBase(TaskWorkflow::pending), std::nullopt); },
     "La columna de base de un estado no se borra"},
};

class RechazosPorEstado : public MiTableroTest, public ::testing::WithParamInterface<Rechazo> {};

TEST_P(RechazosPorEstado, NoMandaNada) {
    EXPECT_EQ(runTask(GetParam().cambio(*controller)), QString::fromUtf8(GetParam().texto));
    EXPECT_TRUE(miTablero.guion.log.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(, RechazosPorEstado, ::testing::ValuesIn(kRechazos),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MiTableroTest, PasarUnaColumnaAlEstadoEnQueEstaNoMandaNada) {
    // Even when nothing changes, the result carries the previous state and order, so a caller can
    // read them without checking whether a request went out.
    const auto paso = runTask(controller->pasarColumnaAEstado("x2", TaskWorkflow::active));
    EXPECT_FALSE(paso.error.has_value());
    EXPECT_EQ(paso.estadoAnterior, TaskWorkflow::active);
    EXPECT_EQ(paso.ordenAnterior, (QStringList{idDeBase(TaskWorkflow::active), "x1", "x2"}));
    EXPECT_TRUE(miTablero.guion.log.isEmpty());
    // Nor does moving the first column of a state up.
    EXPECT_FALSE(runTask(controller->moverColumnaEnSuEstado(idDeBase(TaskWorkflow::active), -1)).has_value());
    EXPECT_TRUE(miTablero.guion.log.isEmpty());
    // Moving x1 down one place turns base, x1, x2 into base, x2, x1, and the request carries the
    // full order of the state, base column included.
    EXPECT_FALSE(runTask(controller->moverColumnaEnSuEstado("x1", 1)).has_value());
    EXPECT_EQ(miTablero.guion.log, QStringList{"ordenarEstado active base:active,x2,x1"});
}

TEST_F(MiTableroTest, PasarUnaColumnaLlevaSusTareasAlOtroEstadoYRecarga) {
    // Both reads of the reload are held so that the checks see the change made by the controller
    // itself. `runTask` still returns, which shows that the call doesn't wait for the reload to
    // end.
    const auto lectura = miTablero.guion.siguiente("cargar", true);
    const auto tareas = secciones.guion.siguiente("tasks", true);
    const auto paso = runTask(controller->pasarColumnaAEstado("x1", TaskWorkflow::completed));
    EXPECT_FALSE(paso.error.has_value());
    EXPECT_EQ(paso.estadoAnterior, TaskWorkflow::active);
    EXPECT_EQ(miTablero.guion.log.first(), QStringLiteral("pasarAEstado x1 completed"));
    // The column joins the end of its new state. t2 keeps its placement in x1 and takes the state
    // of the column, so no task has to be moved on its own.
    EXPECT_EQ(idsDe(*controller, TaskWorkflow::completed), (QStringList{idDeBase(TaskWorkflow::completed), "x1"}));
    EXPECT_EQ(mia("t2").workflowState, TaskWorkflow::completed);
    EXPECT_EQ(columnaDe("t2"), QStringLiteral("x1"));
    // A reload follows, to bring the tasks' state from the server.
    EXPECT_EQ(secciones.guion.veces("tasks"), 1);
    lectura->terminar();
    tareas->terminar();
}

TEST_F(MiTableroTest, DeshacerUnPasoVuelveLaColumnaASuEstadoYSuLugar) {
    const auto paso = runTask(controller->pasarColumnaAEstado("x1", TaskWorkflow::pending));
    ASSERT_FALSE(paso.error.has_value());
    miTablero.guion.log.clear();
    EXPECT_FALSE(runTask(controller->deshacerPasoDeColumna("x1", paso)).has_value());
    // Two requests are needed, in this order. Passing x1 back puts it last in active (base, x2,
    // x1), and only once it belongs to that state can the saved order return it to its place
    // before x2.
    EXPECT_EQ(miTablero.guion.log.filter("Estado"),
              (QStringList{"pasarAEstado x1 active", "ordenarEstado active base:active,x1,x2"}));
    EXPECT_EQ(idsDe(*controller, TaskWorkflow::active), (QStringList{idDeBase(TaskWorkflow::active), "x1", "x2"}));
    // When passing back fails, the order is left alone.
    const auto otro = runTask(controller->pasarColumnaAEstado("x1", TaskWorkflow::pending));
    miTablero.guion.log.clear();
    miTablero.guion.siguiente("pasarAEstado", false, 500);
    EXPECT_EQ(runTask(controller->deshacerPasoDeColumna("x1", otro)),
              QStringLiteral("No se pudo pasar la columna a Activa."));
    EXPECT_EQ(miTablero.guion.veces("ordenarEstado"), 0);
}

TEST_F(MiTableroTest, PasarUnaColumnaRechazadoDevuelveTableroEstadoYColocacion) {
    miTablero.guion.siguiente("pasarAEstado", false, 500);
    const auto paso = runTask(controller->pasarColumnaAEstado("x1", TaskWorkflow::completed));
    // The result of a refused change still holds the earlier order, which is compared with the
    // board to show that x1 is back in its place.
    EXPECT_EQ(paso.error, QStringLiteral("No se pudo pasar la columna a Realizada."));
    EXPECT_EQ(idsDe(*controller, TaskWorkflow::active), paso.ordenAnterior);
    EXPECT_EQ(mia("t2").workflowState, TaskWorkflow::active);
    EXPECT_EQ(columnaDe("t2"), QStringLiteral("x1"));
}

TEST_F(MiTableroTest, BorrarSinDestinoLlevaLasTareasALaEntradaDeSuEstado) {
    EXPECT_FALSE(runTask(controller->borrarColumnaEnEstado("x1", std::nullopt)).has_value());
    // The dash in the log stands for no destination. t2 then falls to the base column of active,
    // the state it was already in.
    EXPECT_EQ(miTablero.guion.log.first(), QStringLiteral("borrarHacia x1 -"));
    EXPECT_EQ(columnaDe("t2"), idDeBase(TaskWorkflow::active));
}

TEST_F(MiTableroTest, BorrarHaciaOtroEstadoCambiaElEstadoYUnRechazoDevuelveTodo) {
    const auto puerta = miTablero.guion.siguiente("borrarHacia", true, 500);
    auto borrado = controller->borrarColumnaEnEstado("x1", idDeBase(TaskWorkflow::completed));
    // The destination belongs to another state, so t2 changes column and state together before the
    // answer comes. A refusal has to restore three things: the deleted column in its place, the
    // state of t2 and its placement.
    EXPECT_EQ(mia("t2").workflowState, TaskWorkflow::completed);
    EXPECT_EQ(columnaDe("t2"), idDeBase(TaskWorkflow::completed));
    puerta->terminar();
    EXPECT_EQ(runTask(std::move(borrado)), QStringLiteral("No se pudo eliminar la columna."));
    EXPECT_EQ(mia("t2").workflowState, TaskWorkflow::active);
    EXPECT_EQ(columnaDe("t2"), QStringLiteral("x1"));
    EXPECT_EQ(idsDe(*controller, TaskWorkflow::active), (QStringList{idDeBase(TaskWorkflow::active), "x1", "x2"}));
}

// A failed reorder of a state must not bring back a column deleted meanwhile: the board
// comes again from the server.
TEST_F(MiTableroTest, UnOrdenDeEstadoFallidoQueSeCruzaConUnBorradoNoDevuelveLaColumna) {
    const auto orden = miTablero.guion.siguiente("ordenarEstado", true, 500);
    auto reordenar = controller->ordenarColumnasDeEstado(TaskWorkflow::active, {"x2", "x1"});
    EXPECT_FALSE(runTask(controller->borrarColumnaEnEstado("x1", std::nullopt)).has_value());
    // The server deleted it.
    miTablero.tablero->estados = miTablero.tablero->estados->con(
        [](TableroPorEstado::PorEstado& p) { p[TaskWorkflow::active].erase(p[TaskWorkflow::active].begin() + 1); });
    orden->terminar();
    EXPECT_EQ(runTask(std::move(reordenar)), QStringLiteral("No se guardó el orden de las columnas."));
    EXPECT_EQ(idsDe(*controller, TaskWorkflow::active), (QStringList{idDeBase(TaskWorkflow::active), "x2"}));
}

TEST_F(MiTableroTest, MoverUnaTareaAOtroEstadoCambiaSuEstadoYUn409LaDevuelve) {
    // t1 is pending and x2 belongs to active, so one request changes both column and state. After
    // the 409 t1 has no per-state placement again and shows in the base column of pending.
    const auto puerta = miTablero.guion.siguiente("moverA", true, 409);
    auto movida = controller->moverTareaAColumna(mia("t1"), "x2");
    EXPECT_EQ(mia("t1").workflowState, TaskWorkflow::active);
    EXPECT_EQ(columnaDe("t1"), QStringLiteral("x2"));
    puerta->terminar();
    EXPECT_FALSE(runTask(std::move(movida)));
    EXPECT_EQ(mia("t1").workflowState, TaskWorkflow::pending);
    EXPECT_EQ(columnaDe("t1"), idDeBase(TaskWorkflow::pending));
    EXPECT_EQ(controller->taskError(), QStringLiteral("Esa tarea ya fue cerrada en su grupo: no se puede cambiar."));
    // Placing it where it already stands sends nothing.
    EXPECT_TRUE(runTask(controller->moverTareaAColumna(mia("t2"), "x1")));
    EXPECT_EQ(miTablero.guion.veces("moverA"), 1);
}

TEST_F(MiTableroTest, LaColumnaDelEquipoQueDaElServidorQuedaEnLaTarea) {
    const Json columna = {{"id", "lbl-7"}, {"nombre", "En revisión"}, {"estado", "active"}};
    miTablero.respuestaDeMoverA = Json{{"columna", columna}};
    EXPECT_TRUE(runTask(controller->moverTareaAColumna(mia("t2"), "x2")));
    // The column in the answer is kept in the task's raw data but doesn't decide where the task
    // stands here: t2 remains in x2, the column asked for, and not in lbl-7. The empty default
    // makes a missing key fail the comparison.
    EXPECT_EQ(mia("t2").raw().value("columna", Json()), columna);
    EXPECT_EQ(columnaDe("t2"), QStringLiteral("x2"));
}

TEST_F(MiTableroTest, MoverAColumnaDeEstadoSacaPrimeroDeLaColumnaPropia) {
    // The move takes two requests: out of the own column first, then the change of state. If the
    // first fails the second isn't sent, so the task can't end up with a new state while still in
    // its old own column.
    miTablero.guion.siguiente("ubicar", false, 500);
    EXPECT_FALSE(runTask(controller->moverAColumnaDeEstado(mia("t1"), TaskWorkflow::completed)));
    EXPECT_EQ(secciones.guion.veces("moveTask"), 0);
    EXPECT_EQ(mia("t1").workflowState, TaskWorkflow::pending);
    EXPECT_EQ(controller->taskError(), QStringLiteral("No se pudo mover la tarea."));

    EXPECT_TRUE(runTask(controller->moverAColumnaDeEstado(mia("t1"), TaskWorkflow::completed)));
    // The log also holds the refused attempt, so the last entry is the one that belongs to this
    // second call.
    EXPECT_EQ(miTablero.guion.log.filter("ubicar").last(), QStringLiteral("ubicar t1 -"));
    EXPECT_EQ(secciones.guion.log.filter("moveTask"), QStringList{"moveTask t1 completed"});
    EXPECT_FALSE(controller->columnaDe(mia("t1")).has_value());
}

}  // namespace
}  // namespace tolvan::test
