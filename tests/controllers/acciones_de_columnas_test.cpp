// The column operations of a board of states, bound to the active group, against
// tolvan-devserver: refusals change nothing and send nothing, steps off a state's end do
// nothing, a pass gives an undo that puts the column back where it was, and a refused change
// leaves the board as it was with the reason.
#include "con_servidor.h"

#include "features/workspace/presentation/viewmodels/acciones_de_columnas.h"
#include "support/por_dentro.h"

#include <nlohmann/json.hpp>

#include <functional>

namespace tolvan::test {
namespace {

using Error = AccionesDeColumnas::Error;

// Each test drives the operations through `acciones`, which works on `c`, and reads the result
// back from the controller's own board. The second controller `otro->c` has the same chat open and
// is never changed by a test directly, so a change showing up there has travelled through the
// server.
class AccionesDeColumnasDelGrupo : public ConServidorDePrueba {
protected:
    void SetUp() override {
        ConServidorDePrueba::SetUp();
        // A fatal assertion inside a called function returns only from that function, so this
        // check, and the one after `cargarAmbos()`, is what stops the set-up from going on with a
        // half-built fixture.
        if (HasFatalFailure()) return;
        // Set before `cargarAmbos()`, so both controllers load from a server that already has the
        // capability on.
        ASSERT_EQ(server.post("/__control/capacidades", Json{{"columnasPorEstado", 1}}).status, 200);
        cargarAmbos();
        if (HasFatalFailure()) return;
        c->openChat(QStringLiteral("1"));
        otro->c->openChat(QStringLiteral("1"));
        acciones = accionesDeColumnasDelGrupo(*c);
    }

    static QStringList idsDe(WorkspaceController& w, TaskWorkflow estado) {
        QStringList ids;
        // The named local keeps the board alive for the whole loop. If `de()` returns a reference,
        // chaining the calls in the range expression could leave it pointing into a destroyed
        // temporary.
        const TableroPorEstado tablero = w.tableroPorEstado();
        for (const auto& col : tablero.de(estado)) ids.push_back(col.id);
        return ids;
    }
    // Gives an empty string both for a task that is not listed and for one without a state, so a
    // comparison with a real state name fails in either case.
    static std::string estadoDe(WorkspaceController& w, const std::string& taskId) {
        for (const auto& t : w.activeMilestones())
            if (t.value("id", "") == taskId) return t.value("workflowState", "");
        return {};
    }
    // `crear` reports only an error, so the new id is found by looking the name up on the board.
    // The checks here are not fatal: on failure the caller gets an empty id, and its own assertion
    // on the column order then ends the test.
    QString crearEnPendiente(const QString& nombre) {
        const Error error = runTask(acciones->crear(nombre, TaskWorkflow::pending));
        EXPECT_EQ(error, std::nullopt) << error.value_or(QString()).toStdString();
        const TableroPorEstado tablero = c->tableroPorEstado();
        for (const auto& col : tablero.de(TaskWorkflow::pending))
            if (col.nombre == nombre) return col.id;
        ADD_FAILURE() << "no column " << nombre.toStdString();
        return {};
    }

    // Built from `c` but able to outlive it: the last test destroys the controller first and goes
    // on calling this.
    std::unique_ptr<AccionesDeColumnas> acciones;
};

// The seed's pending state holds its base column and "Bloqueadas" (l-bloqueadas, with t2).
TEST_F(AccionesDeColumnasDelGrupo, RefusalsAndEmptyStepsChangeNothingAndSendNothing) {
    const TableroPorEstado antes = c->tableroPorEstado();
    // Taken once, before any case runs, and compared once at the end, so a single count covers the
    // whole test.
    const int pedidosAntes = pedidosDeColumnas();
    // The operation is stored as a callable, not as a task, so nothing starts while the table is
    // being built. An `esperado` of `nullopt` means the call succeeds although it has nothing to
    // do.
    struct Caso {
        const char* que;
        std::function<QCoro::Task<Error>()> operacion;
        Error esperado;
    };
    AccionesDeColumnas& a = *acciones;
    // Names are compared across states and after folding: "  BLOQUEÁDAS " is tried in active yet
    // collides with "Bloqueadas" in pending. An id that no longer exists is an error for
    // `renombrar`, but a plain success for `mover`, `ordenar` and `borrar`.
    const std::vector<Caso> casos = {
        {"blank name", [&] { return a.crear(QStringLiteral("  \t "), TaskWorkflow::active); },
         QStringLiteral("Poné un nombre")},
        {"name differing in case, accents and spaces",
         [&] { return a.crear(QStringLiteral("  BLOQUEÁDAS "), TaskWorkflow::active); },
         QStringLiteral("Ya hay una columna con ese nombre")},
        {"name of a base column", [&] { return a.crear(QStringLiteral("realizada"), TaskWorkflow::pending); },
         QStringLiteral("Ya hay una columna con ese nombre")},
        {"rename to blank", [&] { return a.renombrar(QStringLiteral("l-bloqueadas"), QStringLiteral(" ")); },
         QStringLiteral("Poné un nombre")},
        {"rename a column gone", [&] { return a.renombrar(QStringLiteral("zz"), QStringLiteral("Otra")); },
         QStringLiteral("Esa columna ya no está")},
        {"rename a base column", [&] { return a.renombrar(QStringLiteral("base:active"), QStringLiteral("Otra")); },
         QStringLiteral("La columna de base de un estado no se renombra")},
        {"rename to another column's name",
         [&] { return a.renombrar(QStringLiteral("l-bloqueadas"), QStringLiteral("Activa")); },
         QStringLiteral("Ya hay una columna con ese nombre")},
        {"step left of the first column", [&] { return a.mover(QStringLiteral("base:pending"), -1); }, std::nullopt},
        {"step right of the last column", [&] { return a.mover(QStringLiteral("l-bloqueadas"), 1); }, std::nullopt},
        {"step of a column gone", [&] { return a.mover(QStringLiteral("zz"), 1); }, std::nullopt},
        {"the same order",
         [&] {
             // This is the order the board already has. The next case comes to the same by another
             // way: `base:active` is dropped, the list is then empty, and both pending columns
             // follow in their present order.
             return a.ordenar(TaskWorkflow::pending, {QStringLiteral("base:pending"), QStringLiteral("l-bloqueadas")});
         },
         std::nullopt},
        {"an order of another state's ids",
         [&] { return a.ordenar(TaskWorkflow::pending, {QStringLiteral("base:active")}); }, std::nullopt},
        {"delete a base column", [&] { return a.borrar(QStringLiteral("base:pending"), std::nullopt); },
         QStringLiteral("La columna de base de un estado no se borra")},
        {"delete into itself", [&] { return a.borrar(QStringLiteral("l-bloqueadas"), QStringLiteral("l-bloqueadas")); },
         QStringLiteral("Elegí otra columna para sus tareas")},
        {"delete a column gone", [&] { return a.borrar(QStringLiteral("zz"), std::nullopt); }, std::nullopt},
    };
    for (const auto& caso : casos) {
        EXPECT_EQ(runTask(caso.operacion()), caso.esperado) << caso.que;
        EXPECT_EQ(c->tableroPorEstado(), antes) << caso.que;
    }
    using Paso = std::pair<Error, std::optional<AccionesDeColumnas::Deshacer>>;
    // `pasar` returns an error together with an optional undo, so its cases do not fit the table
    // above. A refusal must come without an undo.
    const std::vector<std::pair<QString, Error>> pasos = {
        {QStringLiteral("base:pending"), QStringLiteral("La columna de base de un estado no se pasa a otro")},
        {QStringLiteral("zz"), QStringLiteral("Esa columna ya no está")},
    };
    for (const auto& [id, esperado] : pasos) {
        const Paso paso = runTask(a.pasar(id, TaskWorkflow::active));
        EXPECT_EQ(paso.first, esperado) << id.toStdString();
        EXPECT_FALSE(paso.second) << id.toStdString();
    }
    // A column already in the target state succeeds without change.
    const Paso quieto = runTask(a.pasar(QStringLiteral("l-bloqueadas"), TaskWorkflow::pending));
    EXPECT_EQ(quieto.first, std::nullopt);
    EXPECT_EQ(c->tableroPorEstado(), antes);
    EXPECT_EQ(pedidosDeColumnas(), pedidosAntes);
}

TEST_F(AccionesDeColumnasDelGrupo, StepsAndOrdersMoveColumnsWithinTheirStateOnBothBoards) {
    const QString revision = crearEnPendiente(QStringLiteral("Revisión"));
    const QStringList creado{QStringLiteral("base:pending"), QStringLiteral("l-bloqueadas"), revision};
    ASSERT_EQ(idsDe(*c, TaskWorkflow::pending), creado);

    // One step left takes the new column from index 2 to index 1, changing places with
    // `l-bloqueadas`.
    EXPECT_EQ(runTask(acciones->mover(revision, -1)), std::nullopt);
    const QStringList movido{QStringLiteral("base:pending"), revision, QStringLiteral("l-bloqueadas")};
    EXPECT_EQ(idsDe(*c, TaskWorkflow::pending), movido);
    // Ids of other states are dropped; the columns not named follow in their order.
    EXPECT_EQ(runTask(acciones->ordenar(TaskWorkflow::pending,
                                        {QStringLiteral("l-bloqueadas"), QStringLiteral("base:active")})),
              std::nullopt);
    // Starting from base, revision, bloqueadas: the named column goes first, `base:active` is
    // dropped, and base and revision keep their relative order behind it.
    const QStringList ordenado{QStringLiteral("l-bloqueadas"), QStringLiteral("base:pending"), revision};
    EXPECT_EQ(idsDe(*c, TaskWorkflow::pending), ordenado);
    // The acting controller is up to date once `runTask` returns, but the other one learns of the
    // change later and has to be polled.
    EXPECT_TRUE(waitUntil([&] { return idsDe(*otro->c, TaskWorkflow::pending) == ordenado; }, 5000))
        << idsDe(*otro->c, TaskWorkflow::pending).join(u',').toStdString();
}

TEST_F(AccionesDeColumnasDelGrupo, UndoOfAPassPutsTheColumnBackAtItsPlaceWithItsTasks) {
    const QString revision = crearEnPendiente(QStringLiteral("Revisión"));
    // The column to be passed sits in the middle on purpose: an undo that merely appended it to
    // pending would give a different order and fail.
    const QStringList antes{QStringLiteral("base:pending"), QStringLiteral("l-bloqueadas"), revision};
    ASSERT_EQ(idsDe(*c, TaskWorkflow::pending), antes);

    auto [error, deshacer] = runTask(acciones->pasar(QStringLiteral("l-bloqueadas"), TaskWorkflow::active));
    // The message is evaluated only when the assertion fails, and `error` then holds a value to
    // dereference.
    ASSERT_EQ(error, std::nullopt) << error->toStdString();
    ASSERT_TRUE(deshacer);
    EXPECT_EQ(idsDe(*c, TaskWorkflow::pending), (QStringList{QStringLiteral("base:pending"), revision}));
    EXPECT_EQ(idsDe(*c, TaskWorkflow::active).last(), QStringLiteral("l-bloqueadas"));
    EXPECT_EQ(estadoDe(*c, "t2"), "active");
    // The other board must be seen with the pass applied before the undo runs. Otherwise the last
    // wait could be met by its old state, which equals the expected one, without the undo ever
    // arriving.
    ASSERT_TRUE(waitUntil([&] { return estadoDe(*otro->c, "t2") == "active"; }, 5000));

    EXPECT_EQ(runTask((*deshacer)()), std::nullopt);
    EXPECT_EQ(idsDe(*c, TaskWorkflow::pending), antes);
    EXPECT_FALSE(idsDe(*c, TaskWorkflow::active).contains(QStringLiteral("l-bloqueadas")));
    EXPECT_EQ(estadoDe(*c, "t2"), "pending");
    EXPECT_TRUE(waitUntil(
        [&] { return idsDe(*otro->c, TaskWorkflow::pending) == antes && estadoDe(*otro->c, "t2") == "pending"; },
        5000));
}

TEST_F(AccionesDeColumnasDelGrupo, CountIsTheColumnsOpenTasksAndZeroForAnUnknownId) {
    EXPECT_EQ(acciones->contar(QStringLiteral("l-bloqueadas")), 1);  // t2
    EXPECT_EQ(acciones->contar(QStringLiteral("zz")), 0);
    EXPECT_EQ(acciones->contar(QString()), 0);
    // Copied out by value, because the board it is looked up in is a temporary that ends with this
    // statement.
    const ColumnaDeEstado bloqueadas = *c->tableroPorEstado().columna(QStringLiteral("l-bloqueadas"));
    ASSERT_TRUE(runTask(c->moverTareaAColumnaPorEstado(QStringLiteral("t1"), bloqueadas)));
    EXPECT_EQ(acciones->contar(QStringLiteral("l-bloqueadas")), 2);
    // Deleting it sends its tasks to the state's other column, which then counts them.
    const int enBase = acciones->contar(QStringLiteral("base:pending"));
    // No destination is given, so the tasks go to the remaining pending column. `enBase` was read
    // after t1 had moved, so the difference is exactly t1 and t2.
    EXPECT_EQ(runTask(acciones->borrar(QStringLiteral("l-bloqueadas"), std::nullopt)), std::nullopt);
    EXPECT_EQ(acciones->contar(QStringLiteral("l-bloqueadas")), 0);
    EXPECT_EQ(acciones->contar(QStringLiteral("base:pending")), enBase + 2);
}

TEST_F(AccionesDeColumnasDelGrupo, ARefusedChangeLeavesTheBoardAsItWasWithTheReason) {
    const TableroPorEstado antes = c->tableroPorEstado();
    // The operation must hand back this text from the response body unchanged as its error.
    const Json motivo = {{"error", "No tenés permiso para cambiar el tablero"}};
    // `ruta` and `metodo` must name the very request the operation sends, since the failure is
    // armed for that pair. Rename and pass share both and differ only in what they ask for.
    struct Caso {
        const char* que;
        const char* ruta;
        const char* metodo;
        std::function<QCoro::Task<Error>()> operacion;
    };
    AccionesDeColumnas& a = *acciones;
    // Unlike the refusals in the first test, each of these would really change the board, so it
    // gets as far as the server. The step, for example, would put `l-bloqueadas` before
    // `base:pending`.
    const std::vector<Caso> casos = {
        {"rename", "/api/tablero/columnas/l-bloqueadas", "PATCH",
         [&] { return a.renombrar(QStringLiteral("l-bloqueadas"), QStringLiteral("Trabadas")); }},
        {"step", "/api/chats/1/tablero/orden", "PUT", [&] { return a.mover(QStringLiteral("l-bloqueadas"), -1); }},
        {"delete", "/api/tablero/columnas/l-bloqueadas", "DELETE",
         [&] { return a.borrar(QStringLiteral("l-bloqueadas"), std::nullopt); }},
        {"create", "/api/chats/1/tablero/columnas", "POST",
         [&] { return a.crear(QStringLiteral("Nueva"), TaskWorkflow::active); }},
        {"pass", "/api/tablero/columnas/l-bloqueadas", "PATCH",
         [&]() -> QCoro::Task<Error> {
             // This lambda is itself a coroutine, so its captures live in the closure, which
             // `casos` keeps alive until `runTask` is done. It checks that no undo came back and
             // passes on just the error, to fit `Caso`.
             auto pedido = a.pasar(QStringLiteral("l-bloqueadas"), TaskWorkflow::completed);
             auto paso = co_await std::move(pedido);
             EXPECT_FALSE(paso.second);
             co_return paso.first;
         }},
    };
    for (const auto& caso : casos) {
        ASSERT_EQ(
            server.failNext(QString::fromLatin1(caso.ruta), 403, 1, &motivo, QString::fromLatin1(caso.metodo)).status,
            200);
        EXPECT_EQ(runTask(caso.operacion()), QStringLiteral("No tenés permiso para cambiar el tablero")) << caso.que;
        // Compared after every case, since each one starts from the board the previous one left.
        EXPECT_EQ(c->tableroPorEstado(), antes) << caso.que;
    }
    // The task's state is read from the milestones and not from the board, so this also covers a
    // refused pass that had moved t2 along.
    EXPECT_EQ(estadoDe(*c, "t2"), "pending");
}

TEST_F(AccionesDeColumnasDelGrupo, OperationsAfterTheControllerIsGoneChangeNothing) {
    c->dispose();
    // From here on `acciones` has no controller behind it. Counting gives 0, as for an unknown id,
    // while rename and pass must return some error; its wording is left open.
    c.reset();
    EXPECT_EQ(acciones->contar(QStringLiteral("l-bloqueadas")), 0);
    EXPECT_TRUE(runTask(acciones->renombrar(QStringLiteral("l-bloqueadas"), QStringLiteral("X"))));
    EXPECT_TRUE(runTask(acciones->pasar(QStringLiteral("l-bloqueadas"), TaskWorkflow::active)).first);
}

}  // namespace
}  // namespace tolvan::test
