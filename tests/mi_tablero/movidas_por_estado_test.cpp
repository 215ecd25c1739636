// A move on the board kept by state, with its notice: "para todos" and "Deshacer" when the
// state changed, nothing within one state or to the same place, and the controller's text
// when refused, over the sections controller with fakes of its sources.

#include "core/ui/toast/toast_view.h"
#include "core/ui/toast/toaster.h"
#include "features/workspace/presentation/viewmodels/marcas_de_movimiento.h"
#include "features/workspace/presentation/widgets/mi_tablero/movidas_con_aviso.h"
#include "secciones_fakes.h"
#include "support/run_task.h"

#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace tolvan::test {
namespace {

// The controller over fakes with a board kept by state, in a window
// whose toaster the moves tell through.
class MovidasConAviso : public SeccionesTest {
protected:
    // The fake board is filled in before the base SetUp and the refresh, so the controller already
    // finds these columns and placements when it loads. Changing the board after the refresh would
    // leave the tests working on whatever was loaded earlier.
    void SetUp() override {
        MiTablero t;
        TableroPorEstado::PorEstado porEstado;
        porEstado[TaskWorkflow::pending] = {ColumnaDeEstado::baseDe(TaskWorkflow::pending)};
        ColumnaDeEstado revisar;
        revisar.id = QStringLiteral("x1");
        revisar.nombre = QStringLiteral("Revisar");
        revisar.estado = TaskWorkflow::active;
        // Copying revisar carries its active state over, so x1 and x2 differ in id and name but
        // not in state. The tests need such a pair to move a task without changing its state.
        ColumnaDeEstado probar = revisar;
        probar.id = QStringLiteral("x2");
        probar.nombre = QStringLiteral("Probar");
        porEstado[TaskWorkflow::active] = {ColumnaDeEstado::baseDe(TaskWorkflow::active), revisar, probar};
        porEstado[TaskWorkflow::completed] = {ColumnaDeEstado::baseDe(TaskWorkflow::completed)};
        t.estados = TableroPorEstado(porEstado);
        // t2 starts in x1, while t1 has no placement and so shows in the base column of its own
        // state, pending.
        t.colocacion = {{"t2", "x1"}};
        miTablero.tablero = t;
        SeccionesTest::SetUp();
        runTask(controller->refresh());
        ventana = std::make_unique<QWidget>();
        ventana->resize(420, 700);
        ventana->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(ventana.get()));
        // The toast on screen is reached through static calls, not through this window, so one
        // left over from before would break the checks that expect none.
        Toaster::ocultar();
    }
    void TearDown() override {
        Toaster::ocultar();
        ventana.reset();
    }
    std::optional<Toaster> toaster() { return Toaster::maybeOf(ventana.get()); }
    // A QPointer turns null by itself if the controller is destroyed while a move still holds it.
    QPointer<MobileWorkspaceController> c() { return controller.get(); }
    QString base(TaskWorkflow e) { return ColumnaDeEstado::baseDe(e).id; }

    std::unique_ptr<QWidget> ventana;
};

TEST_F(MovidasConAviso, CambiarDeEstadoEnElTableroPorEstadoAvisaParaTodosYDeshacerLoDevuelve) {
    // The scripted reply names the group's column and board, and the notice builds its description
    // from them: "Obra" and "En curso" give "En Obra quedó en «En curso»".
    miTablero.respuestaDeMoverA =
        Json{{"columna",
              {{"id", "lbl-7"}, {"nombre", "En curso"}, {"estado", "active"}, {"tablero", {{"nombre", "Obra"}}}}}};
    // t1 goes from pending to x2, an active column, so this move crosses states and must give
    // notice.
    runTask(_moverEnMiTableroConAviso(toaster(), c(), mia("t1"), QStringLiteral("x2")));
    EXPECT_EQ(mia("t1").workflowState, TaskWorkflow::active);
    ToastView* aviso = Toaster::enPantalla();
    ASSERT_NE(aviso, nullptr);
    EXPECT_EQ(aviso->texto(), QStringLiteral("Activa para todos"));
    EXPECT_EQ(aviso->opciones().descripcion, QString::fromUtf8("En Obra quedó en «En curso»"));
    EXPECT_FALSE(aviso->opciones().error);
    ASSERT_NE(aviso->botonDeAccion(), nullptr);
    EXPECT_EQ(aviso->botonDeAccion()->text(), QStringLiteral("Deshacer"));
    EXPECT_TRUE(TaskMovedPulse::_takeTaskMoved("t1", Clock::system()));

    aviso->botonDeAccion()->click();
    // The click hands back no task to run to its end, so the test polls for up to 2000 ms until t1
    // is pending again.
    ASSERT_TRUE(waitUntil([&] { return mia("t1").workflowState == TaskWorkflow::pending; }, 2000));
    EXPECT_EQ(controller->columnaEnMiTablero(mia("t1"))->id, base(TaskWorkflow::pending));
    // Undoing is sent to the source as another moverA, aimed at the base column t1 came from.
    EXPECT_EQ(miTablero.guion.log.filter("moverA").last(),
              QString(QStringLiteral("moverA t1 ") + base(TaskWorkflow::pending)));
}

TEST_F(MovidasConAviso, DentroDeUnEstadoNoAvisaNiMarcaYAlMismoLugarNoManda) {
    runTask(_moverEnMiTableroConAviso(toaster(), c(), mia("t2"), QStringLiteral("x2")));
    EXPECT_EQ(controller->columnaEnMiTablero(mia("t2"))->id, QStringLiteral("x2"));
    EXPECT_EQ(Toaster::enPantalla(), nullptr);
    EXPECT_FALSE(TaskMovedPulse::_takeTaskMoved("t2", Clock::system()));
    // Counted after the first, real move, so the two calls below must add nothing: t2 is already
    // in x2, and no column has the id "no-existe".
    const int antes = miTablero.guion.veces("moverA");
    runTask(_moverEnMiTableroConAviso(toaster(), c(), mia("t2"), QStringLiteral("x2")));
    runTask(_moverEnMiTableroConAviso(toaster(), c(), mia("t2"), QStringLiteral("no-existe")));
    EXPECT_EQ(miTablero.guion.veces("moverA"), antes);
}

TEST_F(MovidasConAviso, UnRechazoDiceElTextoDelControladorYLaTareaVuelve) {
    // The next moverA is refused with 409, so the state, the column and the movement mark must all
    // end as they were before the move.
    miTablero.guion.siguiente("moverA", false, 409);
    runTask(_moverEnMiTableroConAviso(toaster(), c(), mia("t1"), QStringLiteral("x1")));
    EXPECT_EQ(mia("t1").workflowState, TaskWorkflow::pending);
    EXPECT_EQ(controller->columnaEnMiTablero(mia("t1"))->id, base(TaskWorkflow::pending));
    ToastView* aviso = Toaster::enPantalla();
    ASSERT_NE(aviso, nullptr);
    EXPECT_EQ(aviso->texto(), QStringLiteral("Esa tarea ya fue cerrada en su grupo: no se puede cambiar."));
    EXPECT_TRUE(aviso->opciones().error);
    EXPECT_EQ(aviso->opciones().duracion, 2500);
    EXPECT_FALSE(TaskMovedPulse::_takeTaskMoved("t1", Clock::system()));
}

TEST_F(MovidasConAviso, SinVentanaUnFalloNoDiceNadaPeroQuitaLaMarca) {
    // The toaster is taken while the window still exists and then outlives it, as when a window
    // closes during a move.
    std::optional<Toaster> t = toaster();
    ventana.reset();
    miTablero.guion.siguiente("moverA", false, 500);
    runTask(_moverEnMiTableroConAviso(t, c(), mia("t1"), QStringLiteral("x1")));
    EXPECT_EQ(Toaster::enPantalla(), nullptr);
    EXPECT_FALSE(TaskMovedPulse::_takeTaskMoved("t1", Clock::system()));
    EXPECT_EQ(mia("t1").workflowState, TaskWorkflow::pending);
    // Accepted without a toaster: nothing to tell, and the move stands.
    runTask(_moverEnMiTableroConAviso(std::nullopt, c(), mia("t1"), QStringLiteral("x1")));
    // This is the same move that failed above; the scripted 500 was used up by that first call, so
    // this one goes through.
    EXPECT_EQ(mia("t1").workflowState, TaskWorkflow::active);
}

}  // namespace
}  // namespace tolvan::test
