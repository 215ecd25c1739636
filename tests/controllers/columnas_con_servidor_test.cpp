// The board of states between two signed-in clients against tolvan-devserver: column changes
// by one reach the other's board, with the tasks they carry, and a refused move goes back on
// the mover's side only.
#include "con_servidor.h"

#include "support/por_dentro.h"

#include <nlohmann/json.hpp>

namespace tolvan::test {
namespace {

// Adds to the two-client fixture the per-state column capability and an open chat "1" on both
// sides. The helpers take the controller as an argument so that the same check can be run on
// either client.
class ColumnasConServidor : public ConServidorDePrueba {
protected:
    void SetUp() override {
        ConServidorDePrueba::SetUp();
        // A fatal assertion inside a called function leaves just that function, so each nested
        // setup step is followed by this check.
        if (HasFatalFailure()) return;
        // Switched on before cargarAmbos, so that both clients load with the capability already in
        // place.
        ASSERT_EQ(server.post("/__control/capacidades", Json{{"columnasPorEstado", 1}}).status, 200);
        cargarAmbos();
        if (HasFatalFailure()) return;
        c->openChat(QStringLiteral("1"));
        otro->c->openChat(QStringLiteral("1"));
    }

    // Returns a copy, which stays as it was when the controller later changes the task, or null
    // when the id is not found.
    static Json tareaDe(WorkspaceController& w, const std::string& id) {
        for (const auto& t : w.activeMilestones())
            if (t.value("id", "") == id) return t;
        return Json();
    }
    static QStringList idsDe(WorkspaceController& w, TaskWorkflow estado) {
        QStringList ids;
        // The board is kept in a local so that it outlives the loop over what de() gives.
        const TableroPorEstado tablero = w.tableroPorEstado();
        for (const auto& col : tablero.de(estado)) ids.push_back(col.id);
        return ids;
    }
};

TEST_F(ColumnasConServidor, ColumnChangesReachTheOtherBoardWithTheirTasks) {
    ASSERT_TRUE(c->columnasPorEstadoActivas());
    const auto [error, id] = runTask(c->crearColumnaPorEstado(QStringLiteral("Revisión"), TaskWorkflow::pending));
    ASSERT_FALSE(error) << error->toStdString();
    ASSERT_TRUE(id);
    // After the seed's pending column "Bloqueadas".
    EXPECT_EQ(idsDe(*c, TaskWorkflow::pending), (QStringList{"base:pending", "l-bloqueadas", *id}));
    // The other client learns of changes asynchronously, so its state is polled for up to 5000 ms,
    // while c is checked as soon as its task ends.
    ASSERT_TRUE(waitUntil([&] { return idsDe(*otro->c, TaskWorkflow::pending).contains(*id); }, 5000));

    const ColumnaDeEstado columna = *c->tableroPorEstado().columna(*id);
    ASSERT_TRUE(runTask(c->moverTareaAColumnaPorEstado(QStringLiteral("t2"), columna)));
    ASSERT_TRUE(waitUntil([&] { return tareaDe(*otro->c, "t2").value("labelId", Json()) == id->toStdString(); }, 5000));

    // One call moves the column and its task: t2 turns active without being moved itself. The
    // other side waits for column and task separately, so the test does not depend on them
    // arriving together.
    const PasoDeColumna paso = runTask(c->pasarColumnaAEstado(*id, TaskWorkflow::active));
    ASSERT_FALSE(paso.error);
    EXPECT_EQ(tareaDe(*c, "t2")["workflowState"], "active");
    ASSERT_TRUE(waitUntil([&] { return idsDe(*otro->c, TaskWorkflow::active).contains(*id); }, 5000));
    ASSERT_TRUE(waitUntil([&] { return tareaDe(*otro->c, "t2").value("workflowState", "") == "active"; }, 5000));
    EXPECT_EQ(otro->c->columnaDeTareaEnGrupo(tareaDe(*otro->c, "t2")).id, *id);

    // Without a destination, t2 loses its label but keeps the state the column had last, active
    // rather than its earlier pending.
    ASSERT_FALSE(runTask(c->borrarColumnaPorEstado(*id, std::nullopt)));
    EXPECT_TRUE(tareaDe(*c, "t2")["labelId"].is_null());
    ASSERT_TRUE(waitUntil([&] { return !idsDe(*otro->c, TaskWorkflow::active).contains(*id); }, 5000));
    ASSERT_TRUE(waitUntil([&] { return tareaDe(*otro->c, "t2")["labelId"].is_null(); }, 5000));
    EXPECT_EQ(tareaDe(*otro->c, "t2")["workflowState"], "active");
}

TEST_F(ColumnasConServidor, ARefusedMoveGoesBackOnTheMoversSideOnly) {
    // A full copy, since the rollback must restore the whole task and not just its state.
    const Json antes = tareaDe(*c, "t2");
    ASSERT_EQ(
        server.failNext(QStringLiteral("/api/milestones/t2/columna"), 500, 1, nullptr, QStringLiteral("PUT")).status,
        200);
    const ColumnaDeEstado realizada = *c->tableroPorEstado().columna(QStringLiteral("base:completed"));
    EXPECT_FALSE(runTask(c->moverTareaAColumnaPorEstado(QStringLiteral("t2"), realizada)));
    EXPECT_EQ(tareaDe(*c, "t2"), antes);
    // The other client heard nothing and keeps its copy.
    QCoreApplication::processEvents();
    EXPECT_EQ(tareaDe(*otro->c, "t2")["workflowState"], antes["workflowState"]);
}

}  // namespace
}  // namespace tolvan::test
