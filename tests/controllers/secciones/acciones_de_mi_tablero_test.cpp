// The column operations of My board kept by state (`_accionesDeMiTablero`) against
// tolvan-devserver: what the controller refuses sends nothing, and what it takes reaches
// the server's personal board.

#include "features/workspace/presentation/viewmodels/mi_tablero/acciones_de_mi_tablero.h"
#include "secciones_con_servidor.h"

#include <nlohmann/json.hpp>

namespace tolvan::test {
namespace {

// Each test starts with a board that has `Revisar` and `Probar` in the active state, in that
// order, after the state's base column. The tests act through `acciones` and then read the
// server's own board, so an operation that only changed the controller's memory would not pass.
class AccionesDeMiTableroConServidor : public SeccionesConServidor {
protected:
    void SetUp() override {
        SeccionesConServidor::SetUp();
        // A failed ASSERT in the base SetUp returns from that function only. Without this check
        // the code below would go on with no server or session, and perhaps with a null
        // controller.
        if (HasFatalFailure()) return;
        // A first column of a state turns My board into the board kept by state.
        revisar = runTask(repo.miTablero().crearEnEstado("Revisar", TaskWorkflow::active)).id;
        probar = runTask(repo.miTablero().crearEnEstado("Probar", TaskWorkflow::active)).id;
        // The two columns were created through the repository, behind the controller's back, so it
        // has to load them before it can offer operations on them.
        runTask(controller->refresh());
        ASSERT_TRUE(controller->tableroPorEstado().has_value());
        acciones = _accionesDeMiTablero(*controller);
    }
    // The server's columns of one state, in its order.
    QStringList enElServidor(const char* estado) {
        // Reads the board with a request of its own instead of asking the controller, so that the
        // result shows what was really stored.
        const Json tablero = server.get("/api/me/tablero", session.token).json();
        QStringList ids;
        for (const auto& e : tablero["estados"])
            if (e["estado"] == estado)
                for (const auto& c : e["columnas"]) ids << QString::fromStdString(c["id"].get<std::string>());
        return ids;
    }
    // The writes to the board's columns the server has received so far.
    int escriturasDeColumnas() {
        // The count runs over the server's whole record, which can include what SetUp wrote, so a
        // test has to compare a count taken before with one taken after.
        int n = 0;
        const Json recibido = server.received();
        for (const auto& r : recibido["requests"]) {
            const std::string path = r.value("path", "");
            // `rfind` with position 0 is a test for the beginning of the path, so writes to one
            // column and to the order of the columns count as well.
            if (r.value("method", "") != "GET" && path.rfind("/api/me/tablero/columnas", 0) == 0) ++n;
        }
        return n;
    }
    QString base(TaskWorkflow e) { return ColumnaDeEstado::baseDe(e).id; }

    QString revisar;
    QString probar;
    std::unique_ptr<AccionesDeColumnas> acciones;
};

// Each case pairs one refused call with the exact message expected for it. The two cases of a
// repeated name show how names are compared: "  REVISAR " matches `Revisar` despite its spaces and
// capitals, even when asked for in another state, and "próbar" matches `Probar` despite the
// accent.
TEST_F(AccionesDeMiTableroConServidor, LoQueElControladorRechazaNoLlegaAlServidor) {
    using Llamada = std::function<AccionesDeColumnas::Error(AccionesDeColumnas&)>;
    const QString pendiente = base(TaskWorkflow::pending);
    const struct {
        const char* caso;
        Llamada llamada;
        QString error;
    } casos[] = {
        {"crear sin nombre", [](AccionesDeColumnas& a) { return runTask(a.crear("   ", TaskWorkflow::active)); },
         QString::fromUtf8("Poné un nombre")},
        {"crear con un nombre que ya está, en otro estado",
         [](AccionesDeColumnas& a) { return runTask(a.crear(QString::fromUtf8("  REVISAR "), TaskWorkflow::pending)); },
         QString::fromUtf8("Ya tenés una columna con ese nombre")},
        {"renombrar la de base", [pendiente](AccionesDeColumnas& a) { return runTask(a.renombrar(pendiente, "Otra")); },
         QStringLiteral("La columna de base de un estado no se renombra")},
        {"renombrar como otra",
         [this](AccionesDeColumnas& a) { return runTask(a.renombrar(revisar, QString::fromUtf8("próbar"))); },
         QString::fromUtf8("Ya tenés una columna con ese nombre")},
        {"pasar la de base",
         [pendiente](AccionesDeColumnas& a) {
             auto r = runTask(a.pasar(pendiente, TaskWorkflow::active));
             // A refused pass must not hand out an undo, since there is nothing to bring back.
             EXPECT_FALSE(r.second.has_value());
             return r.first;
         },
         QStringLiteral("La columna de base de un estado no se pasa a otro")},
        {"borrar la de base", [pendiente](AccionesDeColumnas& a) { return runTask(a.borrar(pendiente, std::nullopt)); },
         QStringLiteral("La columna de base de un estado no se borra")},
    };
    // Taken after SetUp, so that its two creations do not count as writes of the refused calls.
    const int antes = escriturasDeColumnas();
    for (const auto& c : casos) {
        // Names the case in the failure message, as all of them fail at the same lines.
        SCOPED_TRACE(c.caso);
        const AccionesDeColumnas::Error error = c.llamada(*acciones);
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(*error, c.error);
    }
    // A step out of the state's columns is no change at all.
    EXPECT_FALSE(runTask(acciones->mover(revisar, -5)).has_value());
    // Covers the refused cases and also the step of -5, which gives no error but must not send
    // anything either.
    EXPECT_EQ(escriturasDeColumnas(), antes);
    EXPECT_EQ(enElServidor("active"), (QStringList{base(TaskWorkflow::active), revisar, probar}));
}

TEST_F(AccionesDeMiTableroConServidor, CrearOrdenarMoverYBorrarLleganAlServidor) {
    // An empty error means success. The name goes in with spaces around it and is expected back as
    // "Esperando".
    EXPECT_FALSE(runTask(acciones->crear(QStringLiteral("  Esperando  "), TaskWorkflow::pending)).has_value());
    QStringList pendientes = enElServidor("pending");
    // The base column and the new one; the size is checked before index 1 is read.
    ASSERT_EQ(pendientes.size(), 2);
    const QString esperando = pendientes[1];
    // There was no refresh since the creation, so the controller must have put the new column in
    // its own board.
    EXPECT_EQ(controller->tableroPorEstado()->columna(esperando)->nombre, QStringLiteral("Esperando"));

    // The order names only the added columns; the base column is left out and still comes first in
    // the server's answer.
    EXPECT_FALSE(runTask(acciones->ordenar(TaskWorkflow::active, {probar, revisar})).has_value());
    EXPECT_EQ(enElServidor("active"), (QStringList{base(TaskWorkflow::active), probar, revisar}));
    // From base, probar, revisar, a step of -1 takes revisar one place back and gives base,
    // revisar, probar.
    EXPECT_FALSE(runTask(acciones->mover(revisar, -1)).has_value());
    EXPECT_EQ(enElServidor("active"), (QStringList{base(TaskWorkflow::active), revisar, probar}));

    EXPECT_FALSE(runTask(acciones->renombrar(esperando, QStringLiteral("En espera"))).has_value());
    EXPECT_FALSE(runTask(acciones->borrar(esperando, std::nullopt)).has_value());
    EXPECT_EQ(enElServidor("pending"), QStringList{base(TaskWorkflow::pending)});
    runTask(controller->refresh());
    // The lookup answers a null pointer for an id that is no longer on the board.
    EXPECT_EQ(controller->tableroPorEstado()->columna(esperando), nullptr);
}

// Passing a column carries its task to the other state for everybody; its undo brings the
// column back to its state and its place, and the task with it.
TEST_F(AccionesDeMiTableroConServidor, PasarUnaColumnaYDeshacerLaDevuelveASuEstadoYSuLugar) {
    // A copy, because the refreshes below replace the controller's list while the test still needs
    // the task and its id.
    const MobileTask t = controller->tasks()[0];
    ASSERT_TRUE(runTask(controller->moverTareaAColumna(t, revisar)));
    // The count must follow the placement at once, without a refresh; an unknown column counts 0
    // and is no error.
    EXPECT_EQ(acciones->contar(revisar), 1);
    EXPECT_EQ(acciones->contar(probar), 0);
    EXPECT_EQ(acciones->contar(QStringLiteral("no-existe")), 0);

    // The pass answers two things: the error, if any, and an undo that can be called later.
    auto [error, deshacer] = runTask(acciones->pasar(revisar, TaskWorkflow::completed));
    // The text after `<<` is evaluated only when the check fails, so the error is read only when
    // there is one.
    ASSERT_FALSE(error.has_value()) << error->toStdString();
    ASSERT_TRUE(deshacer.has_value());
    EXPECT_EQ(enElServidor("completed"), (QStringList{base(TaskWorkflow::completed), revisar}));
    // The pass changed the task on the server; after this load its state is the server's answer
    // and not a local guess.
    runTask(controller->refresh());
    EXPECT_EQ(controller->currentTask(t.id)->workflowState, TaskWorkflow::completed);
    EXPECT_EQ(acciones->contar(revisar), 1);

    const AccionesDeColumnas::Error vuelta = runTask((*deshacer)());
    EXPECT_FALSE(vuelta.has_value()) << vuelta->toStdString();
    // The column returns to its place before `probar`. An undo that only changed the state back
    // could leave it at the end, as base, probar, revisar.
    EXPECT_EQ(enElServidor("active"), (QStringList{base(TaskWorkflow::active), revisar, probar}));
    EXPECT_EQ(enElServidor("completed"), QStringList{base(TaskWorkflow::completed)});
    runTask(controller->refresh());
    EXPECT_EQ(controller->currentTask(t.id)->workflowState, TaskWorkflow::active);
    EXPECT_EQ(controller->columnaEnMiTablero(*controller->currentTask(t.id))->id, revisar);
}

// What the column operations did is still there after the server restarts.
TEST_F(AccionesDeMiTableroConServidor, LasOperacionesDeColumnasSiguenTrasReiniciarElServidor) {
    ASSERT_FALSE(runTask(acciones->crear(QStringLiteral("Esperando"), TaskWorkflow::pending)).has_value());
    // `value(1)` gives an empty string when there is no second column, so the next check fails
    // cleanly where `[1]` would be out of range.
    const QString esperando = enElServidor("pending").value(1);
    ASSERT_FALSE(esperando.isEmpty());
    ASSERT_FALSE(runTask(acciones->renombrar(revisar, QStringLiteral("En revisión"))).has_value());
    ASSERT_FALSE(runTask(acciones->ordenar(TaskWorkflow::active, {probar, revisar})).has_value());
    // The undo is dropped here, because the pass itself has to last.
    ASSERT_FALSE(runTask(acciones->pasar(probar, TaskWorkflow::completed)).first.has_value());
    ASSERT_FALSE(runTask(acciones->borrar(esperando, std::nullopt)).has_value());

    ASSERT_TRUE(server.restart()) << server.lastError().toStdString();
    // A new controller remembers nothing of the first one, so the board it shows can only come
    // from the restarted server.
    auto otro = std::make_unique<MobileWorkspaceController>(&secciones, enlace, &miTablero, clock);
    runTask(otro->refresh());
    ASSERT_TRUE(otro->tableroPorEstado().has_value());
    const TableroPorEstado& t = *otro->tableroPorEstado();
    const auto ids = [&t](TaskWorkflow e) {
        QStringList r;
        for (const auto& c : t.de(e)) r << c.id;
        return r;
    };
    EXPECT_EQ(ids(TaskWorkflow::pending), QStringList{base(TaskWorkflow::pending)});
    // The order was probar, revisar; passing `probar` to completed leaves `revisar` alone after
    // the base column.
    EXPECT_EQ(ids(TaskWorkflow::active), (QStringList{base(TaskWorkflow::active), revisar}));
    EXPECT_EQ(ids(TaskWorkflow::completed), (QStringList{base(TaskWorkflow::completed), probar}));
    EXPECT_EQ(t.columna(revisar)->nombre, QString::fromUtf8("En revisión"));
}

// Once the controller is gone, the bundle answers that the column is not there.
TEST_F(AccionesDeMiTableroConServidor, SinControladorNadaSeHace) {
    const int antes = escriturasDeColumnas();
    // Destroys the controller while the bundle of operations is still alive, as when a dialog
    // outlasts its screen.
    controller.reset();
    EXPECT_EQ(runTask(acciones->crear("Nueva", TaskWorkflow::active)), QStringLiteral("Esa columna ya no está"));
    // Counting has no way to report an error, so without a controller it answers 0.
    EXPECT_EQ(acciones->contar(revisar), 0);
    EXPECT_EQ(escriturasDeColumnas(), antes);
}

}  // namespace
}  // namespace tolvan::test
