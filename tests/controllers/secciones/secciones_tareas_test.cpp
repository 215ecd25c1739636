// The sections controller's task changes, availability writes, teams and visits, against
// fakes of its sources.

#include "secciones_fakes.h"
#include "support/run_task.h"

#include <algorithm>

namespace tolvan::test {
namespace {

// Checks how the controller changes tasks, availability, visits and team lists while requests are
// pending, refused or followed by reloads. The fixture loads once and empties the log of
// `secciones`, so requests counted afterwards come from the test. Answers are queued with
// `siguiente` before the call and, if held, released with `terminar`. Moves of the same task wait
// for each other, whereas a second availability write is refused while one is pending. Failures
// mostly end in a text on the controller, but those of asking a team for a task reach the caller
// as exceptions.
class TareasTest : public SeccionesTest {
protected:
    void SetUp() override {
        SeccionesTest::SetUp();
        runTask(controller->refresh());
        secciones.guion.log.clear();
    }
};

TEST_F(TareasTest, MoverAlMismoEstadoNoPideNada) {
    // t1 is already pending, so the move counts as done: the result is true and not even a reload
    // is requested.
    EXPECT_TRUE(runTask(controller->moveTask(mia("t1"), TaskWorkflow::pending)));
    EXPECT_TRUE(secciones.guion.log.isEmpty());
}

TEST_F(TareasTest, DosMovidasSeguidasLleganEnOrdenYLaSegundaEsperaALaPrimera) {
    // With the first move held, the second has to wait in line. If both went out together, the
    // server could receive completed before active and keep the wrong state.
    const auto primera = secciones.guion.siguiente("moveTask", true);
    auto uno = controller->moveTask(mia("t1"), TaskWorkflow::active);
    auto dos = controller->moveTask(mia("t1"), TaskWorkflow::completed);
    // Both show at once; only the first request has gone out.
    EXPECT_EQ(mia("t1").workflowState, TaskWorkflow::completed);
    EXPECT_EQ(secciones.guion.log, QStringList{"moveTask t1 active"});
    EXPECT_TRUE(controller->isTaskBusy("t1"));
    EXPECT_TRUE(controller->foto()->tareasOcupadas.count("t1"));
    primera->terminar();
    EXPECT_TRUE(runTask(std::move(uno)));
    EXPECT_TRUE(runTask(std::move(dos)));
    // The log is filtered because the reloads that follow the changes are written to it as well.
    EXPECT_EQ(secciones.guion.log.filter("moveTask"), (QStringList{"moveTask t1 active", "moveTask t1 completed"}));
    EXPECT_FALSE(controller->isTaskBusy("t1"));
    EXPECT_EQ(mia("t1").workflowState, TaskWorkflow::completed);
}

// A failed first move must not undo the screen while a later move of the same task is
// still on its way: the later move is in charge.
TEST_F(TareasTest, SiLaPrimeraDeDosMovidasFallaLaSegundaQuedaACargo) {
    const auto primera = secciones.guion.siguiente("moveTask", true, 500);
    // Answers queued for the same operation are used in order, so the first move fails and the
    // second waits at its own gate.
    const auto segunda = secciones.guion.siguiente("moveTask", true);
    auto uno = controller->moveTask(mia("t1"), TaskWorkflow::active);
    auto dos = controller->moveTask(mia("t1"), TaskWorkflow::completed);
    // The reload that follows the failure is held, so that the screen between the two is seen.
    const auto recarga = secciones.guion.siguiente("tasks", true);
    primera->terminar();
    EXPECT_FALSE(runTask(std::move(uno)));
    // The failed move reports its text but leaves the state alone, since completed belongs to the
    // second move, still pending. The task also stays busy until that one ends.
    EXPECT_EQ(mia("t1").workflowState, TaskWorkflow::completed);
    EXPECT_TRUE(controller->isTaskBusy("t1"));
    EXPECT_EQ(controller->taskError(), QStringLiteral("No se pudo mover la tarea. Volvió a Pendiente."));
    recarga->terminar();
    segunda->terminar();
    EXPECT_TRUE(runTask(std::move(dos)));
    // One more full load checks that completed holds against the data of the source and isn't just
    // left over from the change on screen.
    runTask(controller->refresh());
    EXPECT_EQ(mia("t1").workflowState, TaskWorkflow::completed);
}

// `subtarea` chooses both the request that fails and the call that makes it, so moves and subtasks
// share the same checks.
struct FalloDeCambio {
    const char* name;
    bool subtarea;
    std::optional<int> status;
    const char* texto;
};

// A 409 gives the same text for moves and subtasks. For moves, a 500 and a status of 0 share a
// sentence that names the state the task returned to, Pendiente for t1.
const FalloDeCambio kFallos[] = {
    {"movida409", false, 409, "Esa tarea ya fue cerrada en su grupo: no se puede cambiar."},
    {"movida500", false, 500, "No se pudo mover la tarea. Volvió a Pendiente."},
    {"movidaSinRed", false, 0, "No se pudo mover la tarea. Volvió a Pendiente."},
    {"subtarea409", true, 409, "Esa tarea ya fue cerrada en su grupo: no se puede cambiar."},
    {"subtarea400", true, 400, "No se pudo guardar la subtarea. Volvé a intentar."},
};

class FallosDeCambio : public TareasTest, public ::testing::WithParamInterface<FalloDeCambio> {};

TEST_P(FallosDeCambio, VuelveAtrasYDejaElTexto) {
    const FalloDeCambio& c = GetParam();
    secciones.guion.siguiente(c.subtarea ? "setSubtaskDone" : "moveTask", false, c.status);
    const bool ok = c.subtarea ? runTask(controller->setSubtaskDone(mia("t1"), "s1", true))
                               : runTask(controller->moveTask(mia("t1"), TaskWorkflow::completed));
    EXPECT_FALSE(ok);
    // Both the state and the subtask are checked in each case, so a failure in one kind of change
    // can't go unnoticed by altering the other.
    EXPECT_EQ(mia("t1").workflowState, TaskWorkflow::pending);
    EXPECT_FALSE(mia("t1").checklist[0].isDone);
    EXPECT_EQ(controller->taskError(), QString::fromUtf8(c.texto));
    EXPECT_FALSE(controller->isTaskBusy("t1"));
    // A refresh follows every change.
    EXPECT_EQ(secciones.guion.veces("tasks"), 1);
}

INSTANTIATE_TEST_SUITE_P(, FallosDeCambio, ::testing::ValuesIn(kFallos),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TareasTest, UnaSubtareaMarcadaSeVeEnSeguidaConSuProgreso) {
    const auto puerta = secciones.guion.siguiente("setSubtaskDone", true);
    auto cambio = controller->setSubtaskDone(mia("t1"), "s1", true);
    EXPECT_TRUE(mia("t1").checklist[0].isDone);
    // The progress is worked out again together with the mark, before the server answers; marking
    // s1 takes it to 1.0.
    EXPECT_DOUBLE_EQ(mia("t1").progress, 1.0);
    puerta->terminar();
    EXPECT_TRUE(runTask(std::move(cambio)));
    EXPECT_EQ(secciones.guion.log.first(), QStringLiteral("setSubtaskDone s1 true"));
}

TEST_F(TareasTest, PuedeMoverLasSuyasYLasQueLeAsignaron) {
    EXPECT_TRUE(controller->canMove(tarea("t1")));
    // This task isn't among those loaded, so being assigned to yo, the current user, is what
    // allows the move. The same task assigned to ana is refused.
    EXPECT_TRUE(controller->canMove(tarea("x", TaskWorkflow::pending, {"yo"})));
    EXPECT_FALSE(controller->canMove(tarea("x", TaskWorkflow::pending, {"ana"})));
}

// What canMove knows of my tasks follows the loads and the changes: a task a reload drops is
// no longer mine to move (unless it is assigned to me), one it brings is.
TEST_F(TareasTest, LoQuePuedeMoverSigueALasRecargasYALosCambios) {
    // This copy is kept so that the same task can still be asked about after the reload has
    // dropped it. It isn't assigned to the user, so the answer depends on the loaded list alone.
    const MobileTask t1 = mia("t1");
    EXPECT_TRUE(controller->canMove(t1));
    runTask(controller->moveTask(t1, TaskWorkflow::completed));
    EXPECT_TRUE(controller->canMove(mia("t1")));

    const std::vector<MobileTask> antes = secciones.misTareas;
    secciones.misTareas.erase(std::remove_if(secciones.misTareas.begin(), secciones.misTareas.end(),
                                             [](const MobileTask& t) { return t.id == "t1"; }),
                              secciones.misTareas.end());
    secciones.misTareas.push_back(tarea("nueva"));
    runTask(controller->refresh());
    EXPECT_FALSE(controller->canMove(t1));
    EXPECT_TRUE(controller->canMove(tarea("nueva")));

    secciones.misTareas = antes;
    runTask(controller->refresh());
    EXPECT_TRUE(controller->canMove(t1));
    EXPECT_FALSE(controller->canMove(tarea("nueva")));
}

TEST_F(TareasTest, UnaSegundaEscrituraDeDisponibilidadSeRechazaSinTocarElError) {
    const auto puerta = secciones.guion.siguiente("selectAvailability", true);
    auto primera = controller->selectAvailability("busy");
    EXPECT_TRUE(controller->saving());
    // A refused second write is told apart from a failed one: it returns false but sets no error
    // and sends no request, as the exact log further down confirms. Callers can look at `saving()`
    // to know a write is pending.
    EXPECT_FALSE(runTask(controller->createAvailability("Foco", "#123456")));
    EXPECT_FALSE(controller->error().has_value());
    puerta->terminar();
    EXPECT_TRUE(runTask(std::move(primera)));
    EXPECT_FALSE(controller->saving());
    // The write is followed by a reload before the answer comes back.
    EXPECT_EQ(secciones.guion.log, (QStringList{"selectAvailability busy", "tasks", "people", "options", "equipos"}));

    // A failed write has to clear `saving()` too, or later writes would be refused for good.
    secciones.guion.siguiente("deleteAvailability", false, 500);
    EXPECT_FALSE(runTask(controller->deleteAvailability("o1")));
    EXPECT_EQ(controller->error(),
              QStringLiteral("No se pudo guardar el cambio. Tu información anterior se conserva."));
    EXPECT_FALSE(controller->saving());
}

struct FalloDeVisita {
    const char* name;
    int status;
    const char* texto;
};

// Only 403 and 409 have their own texts; other failures, a status of 0 included, share the general
// one.
const FalloDeVisita kVisitas[] = {
    {"noRecibe", 403, "Este equipo no recibe visitas."},
    {"yaEsDelEquipo", 409, "Ya sos parte de este equipo."},
    {"otro", 500, "No pudimos entrar de visita. Volvé a intentar."},
    {"sinRed", 0, "No pudimos entrar de visita. Volvé a intentar."},
};

class FallosDeVisita : public TareasTest, public ::testing::WithParamInterface<FalloDeVisita> {};

TEST_P(FallosDeVisita, NoDaChatYDejaElTexto) {
    secciones.guion.siguiente("visitar", false, GetParam().status);
    EXPECT_FALSE(runTask(controller->visitar("eq")).has_value());
    EXPECT_EQ(controller->error(), QString::fromUtf8(GetParam().texto));
    // The chats are reloaded just after an accepted visit, so a refusal must leave this count at
    // zero.
    EXPECT_EQ(enlace.recargasDeChats, 0);
}

INSTANTIATE_TEST_SUITE_P(, FallosDeVisita, ::testing::ValuesIn(kVisitas),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TareasTest, UnaVisitaRecargaEquiposYChatsYDaElChat) {
    EXPECT_EQ(runTask(controller->visitar("eq")), QStringLiteral("chat-eq"));
    EXPECT_EQ(enlace.recargasDeChats, 1);
    EXPECT_EQ(secciones.guion.veces("equipos"), 1);
    // The failed exit doesn't reload the teams; the second one does. The total of 2 is the reload
    // after the visit plus that of the accepted exit.
    secciones.guion.siguiente("salirDeVisita", false, 500);
    EXPECT_FALSE(runTask(controller->salirDeVisita("eq")));
    EXPECT_TRUE(runTask(controller->salirDeVisita("eq")));
    EXPECT_EQ(secciones.guion.veces("equipos"), 2);
}

TEST_F(TareasTest, LasListasDeEquipoGuardanLaAnteriorSiFallaYSeRecarganConLosEquipos) {
    secciones.deEquipos["eq"] = {tarea("e1"), tarea("e2")};
    runTask(controller->cargarTareasDeEquipo("eq"));
    ASSERT_EQ(controller->tareasDeEquipos().at("eq").size(), 2u);
    // The source now has one task and the controller two, so the size alone shows whether the old
    // list was kept or a new one loaded.
    secciones.deEquipos["eq"] = {tarea("e1")};
    secciones.guion.siguiente("tareasDeEquipo", false, 500);
    runTask(controller->cargarTareasDeEquipo("eq"));
    EXPECT_EQ(controller->tareasDeEquipos().at("eq").size(), 2u);
    // The teams reload refreshes the lists a view has opened.
    secciones.estadoDeEquipos.habilitado = true;
    bool avisado = false;
    // The connection has to exist before the teams are loaded, because the signal is emitted
    // during that load.
    QObject::connect(controller.get(), &MobileWorkspaceController::tieneEquiposCambio,
                     [&](bool valor) { avisado = valor; });
    runTask(controller->_cargarEquipos());
    EXPECT_TRUE(controller->tieneEquipos());
    EXPECT_TRUE(avisado);
    EXPECT_EQ(controller->tareasDeEquipos().at("eq").size(), 1u);
    EXPECT_EQ(secciones.guion.veces("pedidas"), 0);
}

TEST_F(TareasTest, PedirUnaTareaRecargaLosEquiposYLosFallosLleganAlQueLlama) {
    PedidoAEquipo pedido;
    pedido.title = "Rotar claves";
    const auto creada = runTask(controller->pedirTarea("eq", pedido));
    ASSERT_TRUE(creada.has_value());
    EXPECT_EQ((*creada)["id"], "nueva");
    EXPECT_EQ(secciones.guion.veces("equipos"), 1);
    secciones.guion.siguiente("pedirTarea", false, 500);
    // Unlike moves and visits, this call doesn't turn the failure into a text: the exception
    // passes through the coroutine, so whoever awaits it must handle it.
    EXPECT_THROW(runTask(controller->pedirTarea("eq", pedido)), ApiException);
}

}  // namespace
}  // namespace tolvan::test
