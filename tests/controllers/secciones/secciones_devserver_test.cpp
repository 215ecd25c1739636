// The sections controller against tolvan-devserver on loopback: the real REST client and
// repositories, the server's own state, its injected faults and delays.

#include "secciones_con_servidor.h"

namespace tolvan::test {
namespace {

TEST_F(SeccionesConServidor, UnRefreshLlenaMisTareasLosEquiposYLaDisponibilidad) {
    runTask(controller->refresh());
    EXPECT_FALSE(controller->error().has_value()) << controller->error()->toStdString();
    ASSERT_EQ(controller->tasks().size(), 1u);
    EXPECT_EQ(controller->tasks()[0].title, QStringLiteral("Testeo de flujo OTP con bypass"));
    ASSERT_TRUE(controller->me().has_value());
    EXPECT_EQ(controller->me()->userId, QStringLiteral("u-demo"));
    EXPECT_EQ(controller->options().size(), 4u);
    EXPECT_EQ(enlace.entregadas, std::vector<size_t>{controller->people().size()});
    ASSERT_TRUE(esperarHasta([&] { return controller->tieneEquipos(); }));
    EXPECT_EQ(controller->equipos().equipos.size(), 2u);
    EXPECT_FALSE(controller->columnas().has_value());  // no personal board yet

    // An availability write reloads before it answers.
    EXPECT_TRUE(runTask(controller->selectAvailability("busy")));
    EXPECT_EQ(controller->me()->availability.id, QStringLiteral("busy"));
}

// The first of two quick moves fails on the server: the second stays on screen and in
// charge, and reaches the server after the first ended.
TEST_F(SeccionesConServidor, DosMovidasRapidasConLaPrimeraFallidaDejanALaSegundaACargo) {
    runTask(controller->refresh());
    ASSERT_FALSE(controller->tasks().empty());
    const MobileTask t = controller->tasks()[0];
    ASSERT_EQ(t.workflowState, TaskWorkflow::pending);
    const std::string path = "/api/milestones/" + t.id.toStdString();
    server.reset();
    ASSERT_EQ(server.delayNext(QString::fromStdString(path), 200).status, 200);
    ASSERT_EQ(server.failNext(QString::fromStdString(path), 500).status, 200);

    auto uno = controller->moveTask(t, TaskWorkflow::active);
    auto dos = controller->moveTask(t, TaskWorkflow::completed);
    EXPECT_EQ(tarea(t.id)->workflowState, TaskWorkflow::completed);
    EXPECT_FALSE(runTask(std::move(uno)));
    EXPECT_EQ(tarea(t.id)->workflowState, TaskWorkflow::completed);
    EXPECT_TRUE(controller->taskError().has_value());
    EXPECT_TRUE(runTask(std::move(dos)));
    EXPECT_EQ(cuerpos("PATCH", path),
              (QStringList{R"({"workflowState":"active"})", R"({"workflowState":"completed"})"}));
    runTask(controller->refresh());
    runTask(controller->refresh());
    EXPECT_EQ(tarea(t.id)->workflowState, TaskWorkflow::completed);
}

// A reorder that the server refuses after a delete of one of its columns succeeded must
// not bring that column back.
TEST_F(SeccionesConServidor, UnOrdenFallidoQueSeCruzaConUnBorradoNoDevuelveLaColumna) {
    auto b = repo.miTablero();
    const QString hoy = runTask(b.crear("Hoy", "#FF0000")).id;
    const QString manana = runTask(b.crear("Mañana", "#00FF00")).id;
    const QString luego = runTask(b.crear("Luego", "#0000FF")).id;
    runTask(controller->refresh());
    ASSERT_EQ(controller->columnas()->size(), 3u);
    server.reset();
    ASSERT_EQ(server.delayNext("/api/me/tablero/columnas/orden", 300).status, 200);
    ASSERT_EQ(server.failNext("/api/me/tablero/columnas/orden", 500).status, 200);

    auto orden = controller->ordenarColumnas({luego, manana, hoy});
    EXPECT_FALSE(runTask(controller->borrarColumna(manana)).has_value());
    EXPECT_EQ(runTask(std::move(orden)), QStringLiteral("No se guardó el orden de las columnas."));
    QStringList ids;
    for (const auto& c : *controller->columnas()) ids << c.id;
    EXPECT_EQ(ids, (QStringList{hoy, luego}));
    // And the server agrees.
    runTask(controller->refresh());
    ids.clear();
    for (const auto& c : *controller->columnas()) ids << c.id;
    EXPECT_EQ(ids, (QStringList{hoy, luego}));
}

// A placement in a per-state column of another state moves the task there on the server
// too; the board's shape is the per-state model.
TEST_F(SeccionesConServidor, UnaColumnaDeOtroEstadoMueveLaTareaTambienEnElServidor) {
    runTask(controller->refresh());
    const MobileTask t = controller->tasks()[0];
    EXPECT_FALSE(runTask(controller->crearColumna("Primero", "#FF0000")).has_value());
    runTask(controller->refresh());
    ASSERT_FALSE(controller->tableroPorEstado().has_value());
    const QString revisar = runTask(repo.miTablero().crearEnEstado("Revisar", TaskWorkflow::active)).id;
    runTask(controller->refresh());
    ASSERT_TRUE(controller->tableroPorEstado().has_value());
    EXPECT_EQ(controller->columnas()->size(), 1u);
    EXPECT_TRUE(runTask(controller->moverTareaAColumna(t, revisar)));
    EXPECT_EQ(tarea(t.id)->workflowState, TaskWorkflow::active);
    runTask(controller->refresh());
    runTask(controller->refresh());
    EXPECT_EQ(tarea(t.id)->workflowState, TaskWorkflow::active);
    EXPECT_EQ(controller->columnaEnMiTablero(*tarea(t.id))->id, revisar);
}

}  // namespace
}  // namespace tolvan::test
