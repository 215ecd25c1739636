// My board's columns: what they hold, the own columns' palette and menu, the reorderings,
// and what a new order saves (the sections controller over fakes of its sources).

#include "core/preferences.h"
#include "features/workspace/presentation/viewmodels/mi_tablero/columnas_de_mi_tablero.h"
#include "features/workspace/presentation/viewmodels/mi_tablero/guardar_orden_de_columnas.h"
#include "features/workspace/presentation/viewmodels/mi_tablero/orden_mi_tablero.h"
#include "secciones_fakes.h"
#include "support/fixtures.h"
#include "support/run_task.h"

#include <QTemporaryDir>

#include <memory>

namespace tolvan::test {
namespace {

QStringList claves(const std::vector<ColumnaDeMiTablero>& columnas) { return clavesDe(columnas); }

// Keeps the order of the tasks, so comparing ids checks the order inside a column as well as its
// contents.
QStringList ids(const std::vector<MobileTask>& tareas) {
    QStringList out;
    for (const MobileTask& t : tareas) out << t.id;
    return out;
}

// Column contents arrive as pointers in some places and as tasks in others; going through copies
// lets both be compared by the same ids.
QStringList ids(const std::vector<const MobileTask*>& tareas) { return ids(copiasDe(tareas)); }

// Own columns Hoy (c1) and Luego (c2); t1 is in Hoy, t3 names a column that is gone.
FotoDeSecciones fotoConPropias() {
    FotoDeSecciones f;
    // The first two tasks take the helper's default state, which the tests below rely on being
    // pending.
    f.tasks = {tarea("t1"), tarea("t2"), tarea("t3", TaskWorkflow::active), tarea("t4", TaskWorkflow::completed)};
    f.columnas = std::vector<ColumnaPropia>{{"c1", "Hoy", "#45ACF7"}, {"c2", "Luego", "#F79045"}};
    // The location of t3 names c9, which is not among the columns, so t3 has to fall back to its
    // workflow state.
    f.ubicaciones = {{"t1", "c1"}, {"t3", "c9"}};
    return f;
}

TEST(ColumnasDeMiTablero, APlacedTaskShowsInItsOwnColumnAndAMissingColumnLeavesItInItsState) {
    const FotoDeSecciones f = fotoConPropias();
    // With no preferences behind it there is no saved order, so the columns come in their default
    // one: the three states, then the own columns as the board lists them.
    OrdenMiTablero sinOrden(nullptr);
    const auto columnas = _columnasDeMiTablero(f, sinOrden);
    EXPECT_EQ(claves(columnas),
              (QStringList{"estado-pending", "estado-active", "estado-completed", "propia-c1", "propia-c2"}));
    // Both t1 and t2 are pending, but t1 sits in an own column and must not show twice.
    EXPECT_EQ(ids(columnas[0].tareas(f)), QStringList({"t2"}));
    EXPECT_EQ(ids(columnas[1].tareas(f)), QStringList({"t3"}));
    EXPECT_EQ(ids(columnas[3].tareas(f)), QStringList({"t1"}));
    // An own column without tasks is still part of the board, unlike in the shared-out map tested
    // below, where it has no entry.
    EXPECT_TRUE(columnas[4].tareas(f).empty());
    EXPECT_EQ(columnas[3].nombre(), QString("Hoy"));
    EXPECT_EQ(columnas[2].nombre(), QString("Realizada"));

    FotoDeSecciones sinTablero = f;
    // Resets the columns but leaves the locations, so t1 still points to c1. With no board that
    // location must be ignored, and t1 returns to pending.
    sinTablero.columnas.reset();
    EXPECT_EQ(claves(_columnasDeMiTablero(sinTablero, sinOrden)),
              (QStringList{"estado-pending", "estado-active", "estado-completed"}));
    // Without a personal board no task sits in an own column.
    EXPECT_EQ(ids(tareasDeEstado(sinTablero, TaskWorkflow::pending)), QStringList({"t1", "t2"}));
}

// The board shares the tasks out in one pass; each column must hold what it holds alone,
// and a column without tasks is absent.
TEST(ColumnasDeMiTablero, TheOnePassShareGivesEveryColumnItsOwnTasks) {
    // Three snapshots are compared: one with own columns, one without a board, and one whose
    // columns exist but have no tasks at all.
    FotoDeSecciones sinTablero = fotoConPropias();
    sinTablero.columnas.reset();
    FotoDeSecciones vacia = fotoConPropias();
    vacia.tasks.clear();
    OrdenMiTablero sinOrden(nullptr);
    for (const FotoDeSecciones& f : {fotoConPropias(), sinTablero, vacia}) {
        const auto porColumna = tareasPorColumna(f);
        // Counts the columns found in the map. With own columns there are four, since c2 is empty
        // and has no entry.
        std::size_t conTareas = 0;
        for (const ColumnaDeMiTablero& c : _columnasDeMiTablero(f, sinOrden)) {
            const auto esperadas = ids(c.tareas(f));
            const auto it = porColumna.find(c.clave());
            // Checks both directions at once: a column with tasks must have an entry, and a column
            // without tasks must not have one, not even an empty list.
            EXPECT_EQ(it == porColumna.end(), esperadas.isEmpty()) << c.clave().toStdString();
            if (it == porColumna.end()) continue;
            EXPECT_EQ(ids(it->second), esperadas) << c.clave().toStdString();
            ++conTareas;
        }
        // Equal sizes prove that the map has no key beyond the board's columns, such as one for
        // the missing c9.
        EXPECT_EQ(porColumna.size(), conTareas);
    }
    // The loop compares two ways of sharing with each other; these lines tie the result to fixed
    // ids, one for a board that is gone and one for a column that is gone.
    EXPECT_EQ(ids(tareasPorColumna(sinTablero).at("estado-pending")), QStringList({"t1", "t2"}));
    EXPECT_EQ(ids(tareasPorColumna(fotoConPropias()).at("estado-active")), QStringList({"t3"}));
}

TEST(ColumnasDeMiTablero, TheNextOwnColumnTakesThePaletteEntryAfterTheCount) {
    // The palette has six entries and wraps around: with five own columns the next takes the sixth
    // colour, and with six it starts again at the first.
    const std::vector<std::pair<int, const char*>> casos{
        {0, "#45ACF7"}, {1, "#F79045"}, {4, "#F74553"}, {5, "#53F745"}, {6, "#45ACF7"}};
    for (const auto& [propias, color] : casos) EXPECT_EQ(colorDeNuevaColumna(propias), QString(color)) << propias;
}

TEST(ColumnasDeMiTablero, TheMenuOffersOnlyTheMovesThatStayInTheList) {
    // The position and the count decide which moves appear, and the vertical flag decides whether
    // they read up and down or left and right. At position 0 of 5 there is no move back, at 4 of 5
    // none forward, and a single column has neither.
    struct Caso {
        int posicion;
        int cantidad;
        bool vertical;
        QStringList etiquetas;
    };
    const QString ordenar = QString::fromUtf8("Ordenar columnas…");
    const Caso casos[] = {
        {0, 5, true, {"Renombrar", "Cambiar color", "Bajar", ordenar, "Eliminar"}},
        {4, 5, true, {"Renombrar", "Cambiar color", "Subir", ordenar, "Eliminar"}},
        {3,
         5,
         false,
         {"Renombrar", "Cambiar color", "Mover a la izquierda", "Mover a la derecha", ordenar, "Eliminar"}},
        {0, 1, false, {"Renombrar", "Cambiar color", ordenar, "Eliminar"}},
    };
    for (const Caso& c : casos) {
        QStringList etiquetas;
        const auto entradas = entradasDeColumnaPropia(c.posicion, c.cantidad, c.vertical);
        for (const auto& e : entradas) etiquetas << e.etiqueta;
        EXPECT_EQ(etiquetas, c.etiquetas) << c.posicion << "/" << c.cantidad;
        // Deleting must stay last and be marked as dangerous. Its value is "borrar" although its
        // label reads "Eliminar", so callers have to match on the value.
        EXPECT_TRUE(entradas.back().peligrosa);
        EXPECT_EQ(entradas.back().valor, QString("borrar"));
    }
}

TEST(ColumnasDeMiTablero, OneStepMovesAndSheetDropsPlaceTheColumn) {
    OrdenMiTablero sinOrden(nullptr);
    const auto columnas = _columnasDeMiTablero(fotoConPropias(), sinOrden);
    // The own column right after the three states moves before "Realizada".
    const auto antes = columnasMovidas(columnas, "propia-c1", -1);
    ASSERT_TRUE(antes);
    EXPECT_EQ(claves(*antes),
              (QStringList{"estado-pending", "estado-active", "propia-c1", "estado-completed", "propia-c2"}));
    // A step past either end, or an unknown key, gives an empty result and not an unchanged list,
    // so the caller can tell that there is nothing to save.
    EXPECT_FALSE(columnasMovidas(columnas, "estado-pending", -1));
    EXPECT_FALSE(columnasMovidas(columnas, "propia-c2", +1));
    EXPECT_FALSE(columnasMovidas(columnas, "propia-c7", +1));

    // The new position is a gap counted while the dragged row is still in the list. Moving row 0
    // to gap 3 of three rows lands at index 2 once the row is taken out. Gaps 0 and 1 both leave
    // row 0 in place, while moving up, as from 2 to 0, needs no correction.
    struct Caida {
        int viejo;
        int nuevo;
        QStringList esperado;
    };
    const std::vector<ColumnaDeMiTablero> tres(columnas.begin(), columnas.begin() + 3);
    const Caida caidas[] = {
        {0, 3, {"estado-active", "estado-completed", "estado-pending"}},  // the first row to the end
        {2, 0, {"estado-completed", "estado-pending", "estado-active"}},
        {0, 1, {"estado-pending", "estado-active", "estado-completed"}},  // dropped where it was
        {1, 1, {"estado-pending", "estado-active", "estado-completed"}},
    };
    for (const Caida& c : caidas)
        EXPECT_EQ(claves(columnasReordenadas(tres, c.viejo, c.nuevo)), c.esperado) << c.viejo << "->" << c.nuevo;
}

// ---- Saving an order: the preference always, the server only for a new own-column order ----

class GuardarOrden : public SeccionesTest {
protected:
    // The board is given to the fake before the refresh, so the controller starts with c1 and c2.
    // The log is cleared last, because otherwise the calls made while loading would be counted in
    // the tests.
    void SetUp() override {
        prefs_ = std::make_unique<Preferences>(dir_.filePath("prefs.ini"));
        orden = std::make_unique<OrdenMiTablero>(prefs_.get());
        MiTablero t;
        t.columnas = {{"c1", "Hoy", "#45ACF7"}, {"c2", "Luego", "#F79045"}};
        miTablero.tablero = t;
        SeccionesTest::SetUp();
        runTask(controller->refresh());
        miTablero.guion.log.clear();
    }
    // Rebuilt on each call from the controller's snapshot and the saved order, so it shows the
    // effect of a save. It needs a loaded snapshot, which SetUp provides.
    std::vector<ColumnaDeMiTablero> columnas() { return _columnasDeMiTablero(*controller->foto(), *orden); }
    // Runs the save to its end. An empty result means success; otherwise it holds the error text.
    std::optional<QString> guardar(std::vector<ColumnaDeMiTablero> nuevas) {
        return runTask(guardarOrdenDeColumnas(controller.get(), std::move(nuevas), *orden));
    }
    QStringList idsPropios() {
        QStringList out;
        for (const auto& c : controller->columnas().value_or(std::vector<ColumnaPropia>{})) out << c.id;
        return out;
    }

    // The order object is given a raw pointer to the preferences. Members are destroyed in reverse
    // order of declaration, so it goes first, then the preferences, then the directory that holds
    // their file. Keep this sequence.
    QTemporaryDir dir_;
    std::unique_ptr<Preferences> prefs_;
    std::unique_ptr<OrdenMiTablero> orden;
};

TEST_F(GuardarOrden, AnOwnColumnMovedPastAStateColumnChangesOnlyThePreference) {
    // Passing "Realizada" changes the display order, but c1 still comes before c2, so the server
    // has nothing to store.
    const auto movidas = columnasMovidas(columnas(), "propia-c1", -1);
    ASSERT_TRUE(movidas);
    EXPECT_EQ(guardar(*movidas), std::nullopt);
    EXPECT_EQ(miTablero.guion.veces("ordenar"), 0);
    // Reads the key through a second Preferences object on the same file, so the check does not
    // rest on what the order object holds.
    EXPECT_EQ(Preferences(dir_.filePath("prefs.ini")).getStringList(OrdenMiTablero::kClave),
              (QStringList{"estado-pending", "estado-active", "propia-c1", "estado-completed", "propia-c2"}));
    EXPECT_EQ(claves(columnas()), claves(*movidas));
}

TEST_F(GuardarOrden, OwnColumnsSwappedGoToTheServerAndARefusalKeepsThePreference) {
    // Here c2 passes c1, which changes the order of the own columns among themselves, and that is
    // what the server keeps. The log must show a single call that names own columns alone.
    const auto movidas = columnasMovidas(columnas(), "propia-c2", -1);
    ASSERT_TRUE(movidas);
    EXPECT_EQ(guardar(*movidas), std::nullopt);
    EXPECT_EQ(miTablero.guion.log, QStringList({"ordenar c2,c1"}));
    EXPECT_EQ(idsPropios(), QStringList({"c2", "c1"}));

    // Makes the next reorder call fail. The own columns now stand as c2, c1, so moving c1 back is
    // again a new order and does reach the server.
    miTablero.guion.siguiente("ordenar", false, 500);
    const auto deVuelta = columnasMovidas(columnas(), "propia-c1", -1);
    ASSERT_TRUE(deVuelta);
    const std::optional<QString> error = guardar(*deVuelta);
    ASSERT_TRUE(error);
    EXPECT_FALSE(error->isEmpty());
    // The controller restores its own order; the display order stays as the user left it.
    EXPECT_EQ(idsPropios(), QStringList({"c2", "c1"}));
    EXPECT_EQ(orden->valor(), clavesDe(*deVuelta));
}

TEST_F(GuardarOrden, WithoutAPersonalBoardOnlyThePreferenceIsWritten) {
    // The fake's board is removed after SetUp has already loaded it, so a second refresh is needed
    // before the controller reports no columns. The log is cleared again for the same reason as in
    // SetUp.
    miTablero.tablero.reset();
    runTask(controller->refresh());
    ASSERT_FALSE(controller->columnas());
    miTablero.guion.log.clear();
    const auto actuales = columnas();
    ASSERT_EQ(actuales.size(), 3u);
    // Reordering the three state columns still succeeds without a board: the new order goes to the
    // preference and the server gets no call.
    EXPECT_EQ(guardar(columnasReordenadas(actuales, 0, 3)), std::nullopt);
    EXPECT_TRUE(miTablero.guion.log.isEmpty());
    EXPECT_EQ(orden->valor(), (QStringList{"estado-active", "estado-completed", "estado-pending"}));
}

}  // namespace
}  // namespace tolvan::test
