// The sections controller's state and refresh cycle, against fakes of its sources.

#include "secciones_fakes.h"
#include "support/run_task.h"

namespace tolvan::test {
namespace {

// Four calls make two passes. The three that arrive during the first cannot trust its answer,
// which may be older than they are, and one further pass serves them all.
TEST_F(SeccionesTest, LasLlamadasDuranteUnaCargaSeJuntanEnUnaPasadaMas) {
    // Only the first `tasks` call is held. The second pass finds no step queued and answers at
    // once.
    const auto puerta = secciones.guion.siguiente("tasks", true);
    auto primera = controller->refresh();
    // The call starts running before anyone awaits it, so the state can be checked while the gate
    // is still closed.
    EXPECT_TRUE(controller->loading());
    auto segunda = controller->refresh();
    auto tercera = controller->refresh();
    auto cuarta = controller->refresh();
    EXPECT_EQ(secciones.guion.veces("tasks"), 1);
    puerta->terminar();
    runTask(std::move(primera));
    runTask(std::move(segunda));
    runTask(std::move(tercera));
    runTask(std::move(cuarta));
    EXPECT_EQ(secciones.guion.veces("tasks"), 2);
    EXPECT_FALSE(controller->loading());
    EXPECT_TRUE(controller->loaded());
    EXPECT_EQ(controller->tasks().size(), 2u);
    // The people list is handed over once per pass, with two people each time.
    EXPECT_EQ(enlace.entregadas, (std::vector<size_t>{2, 2}));
}

// Signals are gathered for 180 ms, and each new one starts the wait again. The manual clock lets
// the test stand on both sides of that limit: nothing at 179, the reload at 180.
TEST_F(SeccionesTest, LasSenalesDelWorkspaceRecarganTrasLaUltimaDeUnaRafaga) {
    clock.advance(0);  // the teams request made at construction
    ASSERT_EQ(secciones.guion.veces("equipos"), 1);

    // Before any section was opened, a signal reloads only the teams state.
    enlace.cambio();
    clock.advance(179);
    EXPECT_EQ(secciones.guion.veces("equipos"), 1);
    clock.advance(1);
    EXPECT_EQ(secciones.guion.veces("equipos"), 2);
    EXPECT_EQ(secciones.guion.veces("tasks"), 0);

    // This first load counts as opening a section; from here on a signal reloads the tasks too.
    runTask(controller->refresh());
    ASSERT_EQ(secciones.guion.veces("tasks"), 1);
    // Two signals 100 ms apart: one reload, 180 ms after the second.
    enlace.cambio();
    clock.advance(100);
    enlace.cambio();
    // Now at 279 ms from the first signal. A wait that was not restarted would have fired at 180.
    clock.advance(179);
    EXPECT_EQ(secciones.guion.veces("tasks"), 1);
    clock.advance(1);
    EXPECT_EQ(secciones.guion.veces("tasks"), 2);
    // Long enough to show that the first signal left no second reload pending.
    clock.advance(1000);
    EXPECT_EQ(secciones.guion.veces("tasks"), 2);
}

TEST_F(SeccionesTest, UnaCargaFallidaGuardaLoAnteriorYLaSiguienteBorraElError) {
    runTask(controller->refresh());
    ASSERT_EQ(controller->tasks().size(), 2u);
    // The server's tasks change too, so that the retry has something new to show once it succeeds.
    secciones.misTareas = {tarea("t9")};
    // Status 0 is a network error without an answer. Only `people` fails, and that is enough for
    // the whole refresh to report the error.
    secciones.guion.siguiente("people", false, 0);
    runTask(controller->refresh());
    EXPECT_EQ(controller->error(), QStringLiteral("No pudimos actualizar la información. Volvé a intentar."));
    EXPECT_FALSE(controller->loading());
    EXPECT_EQ(controller->people().size(), 2u);
    // The error stays while the retry runs.
    const auto puerta = secciones.guion.siguiente("tasks", true);
    auto reintento = controller->refresh();
    EXPECT_TRUE(controller->error().has_value());
    puerta->terminar();
    runTask(std::move(reintento));
    EXPECT_FALSE(controller->error().has_value());
    ASSERT_EQ(controller->tasks().size(), 1u);
    EXPECT_EQ(controller->tasks()[0].id, QStringLiteral("t9"));
}

// A move accepted during a load is newer than that load's answer, so the controller keeps it over
// the old data. It must let go of it with a load begun after the acceptance, or it would hide
// later changes made by others.
TEST_F(SeccionesTest, UnCambioAceptadoSobreviveALaCargaEmpezadaAntesYSeVaConLaSiguiente) {
    runTask(controller->refresh());
    // A load starts before the move is accepted, and answers with the old state.
    const auto carga = secciones.guion.siguiente("tasks", true);
    // Holds the pass that follows the first, so that the state between the two can be checked.
    const auto otraPasada = secciones.guion.siguiente("tasks", true);
    auto enCurso = controller->refresh();
    // The move ends while the load is still held. The fake had already copied its answer, so the
    // load will bring `t1` as pending.
    runTask(controller->moveTask(mia("t1"), TaskWorkflow::completed));
    carga->terminar();
    runTask(std::move(enCurso));
    EXPECT_EQ(mia("t1").workflowState, TaskWorkflow::completed);
    // Someone else moves it on the server; the load that comes after the acceptance shows
    // the server's state, not the patch.
    for (auto& t : secciones.misTareas)
        if (t.id == QLatin1String("t1")) t = t.withWorkflow(TaskWorkflow::active);
    otraPasada->terminar();
    // Asked for after the server's list changed, so its answer has `t1` as active.
    runTask(controller->refresh());
    EXPECT_EQ(mia("t1").workflowState, TaskWorkflow::active);
}

TEST_F(SeccionesTest, UnaPersonaQueYaNoEstaPierdeSuLista) {
    secciones.deOtros["ana"] = {tarea("a1")};
    runTask(controller->loadPerson("ana"));
    ASSERT_EQ(controller->personTasks().at("ana").size(), 1u);
    secciones.deOtros["ana"] = {tarea("a1"), tarea("a2")};
    // A refresh also reloads the lists of people that were loaded before; nobody calls
    // `loadPerson` again.
    runTask(controller->refresh());
    EXPECT_EQ(controller->personTasks().at("ana").size(), 2u);
    // With `ana` gone from the people, her list must go as well and not stay as an old copy.
    secciones.gente = {persona("yo", true)};
    runTask(controller->refresh());
    EXPECT_EQ(controller->personTasks().count("ana"), 0u);
}

TEST_F(SeccionesTest, DespuesDeDisposeUnaCargaTardiaNoCambiaNadaNiAvisa) {
    const auto puerta = secciones.guion.siguiente("tasks", true);
    auto carga = controller->refresh();
    controller->dispose();
    // Taken after `dispose`, so that only notices sent by the late answer would make a difference.
    const int antes = avisos;
    puerta->terminar();
    runTask(std::move(carga));
    EXPECT_TRUE(controller->tasks().empty());
    EXPECT_TRUE(controller->people().empty());
    EXPECT_EQ(avisos, antes);
    runTask(controller->refresh());
    // The 1 is the call that was held; a refresh after `dispose` does not reach the source.
    EXPECT_EQ(secciones.guion.veces("tasks"), 1);
    // Nor do workspace signals reach it any more.
    enlace.cambio();
    clock.advance(1000);
    EXPECT_EQ(secciones.guion.veces("tasks"), 1);
}

TEST_F(SeccionesTest, UnCambioQueTerminaDespuesDeDisposeNoAvisaNiRecarga) {
    runTask(controller->refresh());
    // The step waits and then fails with 500, so the failure arrives when the controller is
    // already disposed of.
    const auto puerta = secciones.guion.siguiente("moveTask", true, 500);
    auto movida = controller->moveTask(mia("t1"), TaskWorkflow::completed);
    controller->dispose();
    int avisosDeTarea = 0;
    QObject::connect(controller.get(), &MobileWorkspaceController::tareaCambiada, [&] { ++avisosDeTarea; });
    const int antes = avisos;
    puerta->terminar();
    EXPECT_FALSE(runTask(std::move(movida)));
    EXPECT_EQ(avisos, antes);
    EXPECT_EQ(avisosDeTarea, 0);
    // The 1 is the refresh at the start of the test; the failed move asked for no other.
    EXPECT_EQ(secciones.guion.veces("tasks"), 1);
}

TEST_F(SeccionesTest, DestruirloConUnaCargaEnVueloNoTocaLaMemoriaLiberada) {
    const auto puerta = secciones.guion.siguiente("tasks", true);
    auto carga = controller->refresh();
    controller.reset();
    // The test shares ownership of the gate, so it can still be opened after the controller is
    // destroyed.
    puerta->terminar();
    // The caller still gets its answer; the late load finds its controller gone.
    EXPECT_NO_THROW(runTask(std::move(carga), 2000));
}

TEST_F(SeccionesTest, EnModoDeMuestraLasTareasSonLasLocalesYNoHayCambios) {
    enlace.deMuestra = {tarea("m1"), tarea("m2"), tarea("m3")};
    // Replaces the controller from SetUp with one that has no sources, which is what demo mode is
    // here.
    crear(true);
    // Remembers whether any notice found the controller loading; a check after the refresh would
    // miss a short change.
    bool cargando = false;
    QObject::connect(controller.get(), &MobileWorkspaceController::cambiado,
                     [&] { cargando = cargando || controller->loading(); });
    runTask(controller->refresh());
    EXPECT_EQ(controller->tasks().size(), 3u);
    EXPECT_TRUE(controller->loaded());
    EXPECT_FALSE(cargando);
    EXPECT_FALSE(runTask(controller->moveTask(mia("m1"), TaskWorkflow::completed)));
    EXPECT_EQ(mia("m1").workflowState, TaskWorkflow::pending);
    EXPECT_FALSE(runTask(controller->selectAvailability("busy")));
    EXPECT_FALSE(runTask(controller->visitar("eq")).has_value());
    EXPECT_FALSE(runTask(controller->salirDeVisita("eq")));
    EXPECT_FALSE(runTask(controller->pedirTarea("eq", PedidoAEquipo{})).has_value());
    EXPECT_EQ(runTask(controller->crearColumna("Hoy", "#FF0000")), QStringLiteral("No disponible"));
    EXPECT_FALSE(runTask(controller->ubicarTarea(mia("m1"), QString("c"))));
    // Holds for the controller from SetUp too: its request for teams waits for the clock, which
    // this test does not advance.
    EXPECT_TRUE(secciones.guion.log.isEmpty());
    EXPECT_TRUE(miTablero.guion.log.isEmpty());
}

TEST_F(SeccionesTest, ElMensajeAlAbrirElChatSeTomaUnaVez) {
    controller->setMensajeAlAbrirChat(QString("m42"));
    EXPECT_EQ(controller->tomarMensajeAlAbrirChat(), QStringLiteral("m42"));
    EXPECT_FALSE(controller->tomarMensajeAlAbrirChat().has_value());
}

TEST_F(SeccionesTest, LaFotoSeRehaceSoloCuandoAlgoCambio) {
    const auto antes = controller->foto();
    // Without changes the same snapshot is returned, so comparing two of them is enough to know
    // whether anything changed.
    EXPECT_EQ(controller->foto(), antes);
    runTask(controller->refresh());
    const auto despues = controller->foto();
    EXPECT_NE(despues, antes);
    // The old snapshot keeps its contents after the refresh; whoever holds it does not see it
    // change.
    EXPECT_TRUE(antes->tasks.empty());
    EXPECT_EQ(despues->tasks.size(), 2u);
    ASSERT_TRUE(controller->me().has_value());
    EXPECT_EQ(controller->me()->userId, QStringLiteral("yo"));
}

}  // namespace
}  // namespace tolvan::test
