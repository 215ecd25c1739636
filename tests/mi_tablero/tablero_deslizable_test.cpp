// The sliding board of My board over the sections controller (with fakes of its sources).

#include "core/preferences.h"
#include "core/ui/vistas/vista_paginada.h"
#include "features/workspace/presentation/viewmodels/mi_tablero/orden_mi_tablero.h"
#include "features/workspace/presentation/widgets/mi_tablero/tablero_deslizable.h"
#include "secciones_fakes.h"
#include "support/run_task.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QToolButton>

namespace tolvan::test {
namespace {

class TableroDeslizableTest : public SeccionesTest {
protected:
    // Each test calls this first, since the preferences, the order and the board are null until
    // then. With conTablero the fake source holds two own columns, and it must hold them before
    // the refresh that reads them.
    void armar(bool conTablero, bool telefono = true) {
        prefs = std::make_unique<Preferences>(dir.filePath("prefs.ini"));
        orden = std::make_unique<OrdenMiTablero>(prefs.get());
        if (conTablero) {
            MiTablero t;
            t.columnas = {{"c1", "Hoy", "#45ACF7"}, {"c2", "Luego", "#F79045"}};
            miTablero.tablero = t;
        }
        SeccionesTest::SetUp();
        runTask(controller->refresh());
        tablero = std::make_unique<TableroDeslizable>(*controller, telefono, nullptr, orden.get());
        // Connected before the board is resized and shown, so a state published while it appears
        // is noted as well.
        seguir();
        tablero->resize(360, 700);
        tablero->show();
        asentar();
    }
    void seguir() {
        QObject::connect(tablero.get(), &TableroDeslizable::estadoVisible,
                         [this](TaskWorkflow e) { publicados.push_back(e); });
    }
    // Columns replaced through deleteLater would still turn up in findChildren; sending the
    // deferred deletes by hand removes them without returning to an event loop.
    void asentar() {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    std::vector<ChipDeColumna*> chips() const {
        std::vector<ChipDeColumna*> out;
        for (auto* c : tablero->findChildren<ChipDeColumna*>()) out.push_back(c);
        return out;
    }
    // Null when no chip is chosen, which is a valid state on the new-column page.
    ChipDeColumna* elegido() const {
        for (auto* c : chips())
            if (c->elegida()) return c;
        return nullptr;
    }

    // Members are destroyed in reverse order, so the board goes before the order it was given, and
    // the order before its preferences.
    QTemporaryDir dir;
    std::unique_ptr<Preferences> prefs;
    std::unique_ptr<OrdenMiTablero> orden;
    std::unique_ptr<TableroDeslizable> tablero;
    std::vector<TaskWorkflow> publicados;
};

TEST_F(TableroDeslizableTest, WithoutAPersonalBoardThereAreThreePagesAndThreeChips) {
    armar(false);
    // Only the three states: the new-column page comes with a personal board.
    EXPECT_EQ(tablero->paginas(), 3);
    EXPECT_EQ(tablero->vista()->cantidad(), 3);
    EXPECT_EQ(chips().size(), 3u);
    EXPECT_EQ(tablero->findChild<QWidget*>("mi-tablero-pagina-nueva-columna"), nullptr);
    ASSERT_NE(tablero->findChild<QLabel*>("vacio-deslizable-estado-completed"), nullptr);
    EXPECT_EQ(tablero->findChild<QLabel*>("vacio-deslizable-estado-completed")->text(),
              QString::fromUtf8("Todavía no hay tareas terminadas. Mové una acá cuando la termines."));
}

TEST_F(TableroDeslizableTest, PagesPublishTheirStateAndTheLastOwnColumnGoneKeepsTheNewLastPage) {
    armar(true);
    // Three states, two own columns and the new-column page, at indexes 0 to 5.
    EXPECT_EQ(tablero->paginas(), 6);
    EXPECT_NEAR(tablero->vista()->fraccion(), 0.86, 1e-9);
    ASSERT_NE(elegido(), nullptr);
    EXPECT_EQ(elegido()->objectName(), QString("mi-tablero-chip-estado-pending"));

    tablero->vista()->saltarA(1);
    asentar();
    ASSERT_FALSE(publicados.empty());
    EXPECT_EQ(publicados.back(), TaskWorkflow::active);
    tablero->vista()->saltarA(3);
    asentar();
    // Page 3 is the own column c1, which is no state itself; it publishes pending, replacing the
    // active published by page 1.
    EXPECT_EQ(publicados.back(), TaskWorkflow::pending);
    // On a phone the current own column's chip carries its menu.
    ASSERT_NE(elegido(), nullptr);
    EXPECT_EQ(elegido()->objectName(), QString("mi-tablero-chip-propia-c1"));
    EXPECT_NE(elegido()->findChild<QToolButton*>("mi-columna-menu-c1"), nullptr);

    // The new-column page: no chip chosen.
    tablero->vista()->saltarA(5);
    asentar();
    EXPECT_EQ(elegido(), nullptr);
    EXPECT_NE(tablero->findChild<QWidget*>("mi-tablero-pagina-nueva-columna"), nullptr);

    // A wider window: pages 340 wide, still on the same page.
    tablero->resize(800, 700);
    asentar();
    // 340 / 800 = 0.425, whereas the narrow window used the fixed 0.86.
    EXPECT_NEAR(tablero->vista()->fraccion(), 0.425, 1e-9);
    EXPECT_EQ(tablero->vista()->paginaActual(), 5);

    // Deleting an own column while on the last page: the new last page shows.
    EXPECT_EQ(runTask(controller->borrarColumna("c2")), std::nullopt);
    asentar();
    // One own column fewer leaves pages 0 to 4, so the current index 5 no longer exists and falls
    // back to 4. The board and its inner view must agree on it.
    EXPECT_EQ(tablero->paginas(), 5);
    EXPECT_EQ(tablero->paginaActual(), 4);
    EXPECT_EQ(tablero->vista()->paginaActual(), 4);
}

}  // namespace
}  // namespace tolvan::test
