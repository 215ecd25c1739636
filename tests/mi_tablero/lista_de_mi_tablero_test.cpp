// The list view of My board over the sections controller (with fakes of its sources).

#include "core/preferences.h"
#include "features/workspace/presentation/viewmodels/mi_tablero/orden_mi_tablero.h"
#include "features/workspace/presentation/widgets/mi_tablero/fila_de_tarea.h"
#include "features/workspace/presentation/widgets/mi_tablero/lista_de_mi_tablero.h"
#include "features/workspace/presentation/widgets/mi_tablero/seccion_columna_propia.h"
#include "features/workspace/presentation/widgets/mi_tablero/seccion_de_tareas.h"
#include "secciones_fakes.h"
#include "support/run_task.h"
#include "core/ui/toast/toast_view.h"
#include "core/ui/toast/toaster.h"

#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

namespace tolvan::test {
namespace {

// Builds the list view over a sections controller fed by fake sources, then checks which pieces
// appear and what the moves it signals do to the fakes. A test scripts the fakes, runs the
// controller's refresh and creates the list, in that order when the list must show loaded data.
// The window owns the list, while the controller and the fakes come from the base fixture and are
// shared by every list a test creates. Moves are emitted as the list's own signals, and their
// effects are read from the controller and the call logs.
class ListaDeMiTableroTest : public SeccionesTest {
protected:
    // Does not call the base SetUp. That runs later, from armar() or from the test itself, so that
    // a test can fill `miTablero` before it.
    void SetUp() override {
        prefs = std::make_unique<Preferences>(dir.filePath("prefs.ini"));
        orden = std::make_unique<OrdenMiTablero>(prefs.get());
    }
    // The short way for tests that need loaded data: the refresh runs to its end before the list
    // exists. Tests about the loading itself call the steps one by one.
    void armar(ListaDeMiTablero::Opciones o) {
        SeccionesTest::SetUp();
        runTask(controller->refresh());
        crearLista(o);
    }
    // Can be called several times in a test. Assigning `ventana` destroys the former window with
    // its list, so pointers taken from the earlier list are no longer valid. The controller stays,
    // and the new list is built from its present state.
    void crearLista(ListaDeMiTablero::Opciones o) {
        ventana = std::make_unique<QWidget>();
        ventana->resize(420, 900);
        lista = new ListaDeMiTablero(*controller, o, ventana.get(), orden.get());
        // The window has no layout, so the list has to be given its size by hand.
        lista->resize(420, 900);
        ventana->show();
    }
    // The notice is hidden and the window destroyed while the base fixture's controller, to which
    // the list was given a reference, is still alive.
    void TearDown() override {
        Toaster::ocultar();
        ventana.reset();
    }
    template <typename T = QWidget>
    T* pieza(const QString& clave) const {
        // Searches all descendants and gives null when nothing matches, which several tests use to
        // prove that a piece is absent.
        return lista->findChild<T*>(clave);
    }
    // The sections' keys, top to bottom.
    QStringList clavesDeSecciones() const {
        QStringList out;
        auto* v = static_cast<QVBoxLayout*>(lista->widget()->layout());
        for (int i = 0; i < v->count(); ++i) {
            // A layout item that is not a widget gives null here, and qobject_cast of null is
            // null, so spacers are skipped like titles and buttons.
            QWidget* w = v->itemAt(i)->widget();
            if (auto* s = qobject_cast<TaskSection*>(w)) out << s->estado().name();
            if (auto* s = qobject_cast<SeccionColumnaPropia*>(w)) out << s->objectName();
        }
        return out;
    }

    QTemporaryDir dir;
    std::unique_ptr<Preferences> prefs;
    // Uses `prefs` through a bare pointer, so it is declared after it and therefore destroyed
    // first.
    std::unique_ptr<OrdenMiTablero> orden;
    std::unique_ptr<QWidget> ventana;
    ListaDeMiTablero* lista = nullptr;  // in `ventana`
};

TEST_F(ListaDeMiTableroTest, WithNoTasksItSaysSoAndShowsThreeEmptySectionsWithoutTheHelpLine) {
    SeccionesTest::SetUp();
    secciones.misTareas = {};
    runTask(controller->refresh());
    crearLista({true, false});
    ASSERT_NE(pieza<QLabel>("mi-tablero-titulo-tus-tareas"), nullptr);
    EXPECT_EQ(pieza<QLabel>("mi-tablero-titulo-tus-tareas")->text(), QString("Tus tareas"));
    ASSERT_NE(pieza<QLabel>("vacio-mi-tablero"), nullptr);
    EXPECT_EQ(pieza<QLabel>("vacio-mi-tablero")->text(),
              QString::fromUtf8(
                  "Todavía no tenés tareas asignadas. Cuando te asignen una en un grupo de trabajo, aparece acá."));
    EXPECT_EQ(clavesDeSecciones(), (QStringList{"pending", "active", "completed"}));
    for (const char* e : {"vacio-pending", "vacio-active", "vacio-completed"})
        EXPECT_NE(pieza<QLabel>(QString::fromLatin1(e)), nullptr) << e;
    EXPECT_EQ(pieza("ayuda-mi_tablero_ayuda_lista_cerrada"), nullptr);
    // No personal board: no way to make an own column.
    EXPECT_EQ(pieza<QPushButton>("mi-tablero-nueva-columna"), nullptr);
}

// "No tasks" is said only once a load has told so: not before any load, not while the first
// one runs, not after it failed.
TEST_F(ListaDeMiTableroTest, TheNoTasksLineWaitsForALoadThatFinished) {
    SeccionesTest::SetUp();
    secciones.misTareas = {};
    crearLista({true, false});
    EXPECT_EQ(pieza<QLabel>("vacio-mi-tablero"), nullptr) << "before any load";

    // Scripts the next "tasks" call to wait at a gate, which keeps the first load in progress
    // until terminar() is called.
    const auto puerta = secciones.guion.siguiente("tasks", true);
    // Started but not run to its end, so the list can be built in the middle of the load.
    auto carga = controller->refresh();
    QCoreApplication::processEvents();
    // Confirms that the load is really under way; otherwise the check below would only repeat the
    // one made before any load.
    ASSERT_TRUE(controller->foto()->loading);
    crearLista({true, false});
    EXPECT_EQ(pieza<QLabel>("vacio-mi-tablero"), nullptr) << "during the first load";
    // The gate has to open before the load is run to its end, since the load cannot finish while
    // it is held.
    puerta->terminar();
    runTask(std::move(carga));
    crearLista({true, false});
    EXPECT_NE(pieza<QLabel>("vacio-mi-tablero"), nullptr) << "after it";
}

TEST_F(ListaDeMiTableroTest, AFailedFirstLoadDoesNotSayThereAreNoTasks) {
    SeccionesTest::SetUp();
    secciones.misTareas = {};
    // Makes the next "tasks" call fail with a 500, so the list of tasks is empty because nothing
    // arrived and not because there are none.
    secciones.guion.siguiente("tasks", false, 500);
    runTask(controller->refresh());
    ASSERT_TRUE(controller->foto()->error.has_value());
    crearLista({true, false});
    EXPECT_EQ(pieza<QLabel>("vacio-mi-tablero"), nullptr);
    // The three sections still show.
    EXPECT_EQ(clavesDeSecciones(), (QStringList{"pending", "active", "completed"}));
}

TEST_F(ListaDeMiTableroTest, SectionsFollowTheSavedOrderAndAPlacedTaskShowsInItsColumnWithItsState) {
    MiTablero t;
    t.columnas = {{"c1", "Hoy", "#45ACF7"}, {"c2", "Luego", "#zz"}};
    t.ubicaciones = {{"t1", "c1"}};
    miTablero.tablero = t;
    orden->guardar({"propia-c2", "estado-active", "estado-pending", "propia-c1", "estado-completed"});
    armar({false, true});
    EXPECT_EQ(clavesDeSecciones(), (QStringList{"mi-columna-c1", "active", "pending", "mi-columna-c2", "completed"}));
    auto* hoy = pieza<SeccionColumnaPropia>("mi-columna-c1");
    ASSERT_NE(hoy, nullptr);
    ASSERT_EQ(hoy->filas().size(), 1u);
    EXPECT_EQ(hoy->filas().front()->task().id, QString("t1"));
    // The column says nothing about the task's state, so the row carries a chip for it: t1 sits in
    // c1 and is still pending.
    ASSERT_NE(hoy->filas().front()->chip(), nullptr);
    EXPECT_EQ(hoy->filas().front()->chip()->objectName(), QString("chip-estado-pending"));
    // t1 is not listed again in its state's section.
    TaskSection* pendientes = nullptr;
    // The sections are told apart by their state, since their position depends on the saved order.
    for (auto* s : lista->findChildren<TaskSection*>())
        if (s->estado() == TaskWorkflow::pending) pendientes = s;
    ASSERT_NE(pendientes, nullptr);
    EXPECT_TRUE(pendientes->filas().empty());
    ASSERT_NE(pieza<QLabel>("vacio-columna-c2"), nullptr);
    EXPECT_EQ(pieza<QLabel>("vacio-columna-c2")->text(),
              QString::fromUtf8("Vacía. Mantené apretada una tarea para traerla acá."));
    EXPECT_NE(pieza<QPushButton>("mi-tablero-nueva-columna"), nullptr);
    // The user's tasks can be swiped here.
    const auto activas = lista->findChildren<TaskSection*>();
    // `activas` holds the sections of every state, not just the active one; a single row with a
    // slider in any of them is enough.
    bool conDeslizador = false;
    for (auto* s : activas)
        for (auto* f : s->filas()) conDeslizador = conDeslizador || f->deslizador() != nullptr;
    EXPECT_TRUE(conDeslizador);
}

TEST_F(ListaDeMiTableroTest, ARowsMovesReachTheServerAndARefusalPutsTheTaskBackWithANotice) {
    MiTablero t;
    t.columnas = {{"c1", "Hoy", "#45ACF7"}};
    t.ubicaciones = {{"t1", "c1"}};
    miTablero.tablero = t;
    armar({false, true});

    // A swipe's move of t2 (active) to the next state.
    Q_EMIT lista->moverConAviso("t2", TaskWorkflow::completed);
    clock.advance(0);
    QCoreApplication::processEvents();
    EXPECT_EQ(secciones.guion.veces("moveTask"), 1);
    EXPECT_EQ(mia("t2").workflowState, TaskWorkflow::completed);

    // t1 chosen for its own state: out of its column, its state kept, nothing else sent.
    Q_EMIT lista->moverAEstadoConAviso("t1", TaskWorkflow::pending);
    QCoreApplication::processEvents();
    // Exactly one placement call is expected, and the dash in the log stands for no column.
    EXPECT_EQ(miTablero.guion.log.filter("ubicar"), QStringList({"ubicar t1 -"}));
    // Still the one call made for t2: t1 was already pending, so leaving its column must not send
    // a change of state.
    EXPECT_EQ(secciones.guion.veces("moveTask"), 1);
    EXPECT_FALSE(controller->columnaDe(mia("t1")));

    // A refused placement: the task stays out and the notice says why.
    miTablero.guion.siguiente("ubicar", false, 500);
    Q_EMIT lista->ubicarConAviso("t1", "c1");
    QCoreApplication::processEvents();
    EXPECT_FALSE(controller->columnaDe(mia("t1")));
    // Asserted and not just expected, because the lines below dereference the notice.
    ASSERT_NE(Toaster::enPantalla(), nullptr);
    EXPECT_TRUE(Toaster::enPantalla()->opciones().error);
    EXPECT_EQ(Toaster::enPantalla()->opciones().duracion, 2500);
}

}  // namespace
}  // namespace tolvan::test
