// The desktop My board over the sections controller (with fakes of its sources): widths,
// and cards dragged with the mouse onto columns that take them or refuse them.

#include "core/ui/arrastre/control_de_arrastre.h"
#include "features/workspace/presentation/widgets/mi_tablero/columna_resaltable.h"
#include "features/workspace/presentation/widgets/mi_tablero/fila_de_tarea.h"
#include "features/workspace/presentation/widgets/mi_tablero/tablero_de_escritorio.h"
#include "features/workspace/presentation/widgets/tableros/task_card.h"
#include "secciones_fakes.h"
#include "support/run_task.h"

#include <QPointer>
#include <QSet>
#include <QTest>

#include <algorithm>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace tolvan::test {
namespace {

class TableroDeEscritorioTest : public SeccionesTest {
protected:
    void SetUp() override {
        MiTablero t;
        t.columnas = {{"c1", "Hoy", "#45ACF7"}, {"c2", "Luego", "#zzzzzz"}};
        t.ubicaciones = {{"t1", "c1"}};
        miTablero.tablero = t;
        SeccionesTest::SetUp();
        runTask(controller->refresh());
        miTablero.guion.log.clear();
        secciones.guion.log.clear();
        tablero = std::make_unique<TableroDeEscritorio>(*controller, TableroDeEscritorio::Opciones{24, false});
        tablero->resize(1400, 800);
        tablero->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(tablero.get()));
        QCoreApplication::processEvents();
    }
    void TearDown() override { tablero.reset(); }

    TaskCard* tarjeta(const char* id) const {
        auto* fila = tablero->findChild<TaskRow*>(QStringLiteral("task-") + QLatin1String(id));
        return fila ? fila->tarjeta() : nullptr;
    }
    // Presses the task's card, moves it until it is dragged, takes it over `hacia` and, when
    // `soltar`, drops it there. Answers whether the column lit up while the card was over it.
    bool arrastrar(const char* id, const QString& hacia, bool soltar = true) {
        TaskCard* t = tarjeta(id);
        EXPECT_NE(t, nullptr) << id;
        if (!t) return false;
        const QPoint centro = t->rect().center();
        QTest::mousePress(t, Qt::LeftButton, Qt::NoModifier, centro);
        QTest::mouseMove(t, centro + QPoint(0, 16));
        QCoreApplication::processEvents();
        EXPECT_TRUE(tablero->arrastre().activo());
        ColumnaResaltable* destino = tablero->columna(hacia);
        EXPECT_NE(destino, nullptr);
        if (!destino) return false;
        const QPoint en(destino->width() / 2, 80);
        QTest::mouseMove(destino, en);
        QTest::mouseMove(destino, en + QPoint(4, 4));
        const bool resaltada = destino->resaltada();
        if (soltar) QTest::mouseRelease(destino, Qt::LeftButton, Qt::NoModifier, en + QPoint(4, 4));
        QCoreApplication::processEvents();
        return resaltada;
    }

    std::unique_ptr<TableroDeEscritorio> tablero;
};

TEST_F(TableroDeEscritorioTest, ColumnsShareTheWidthInTheServersOrder) {
    EXPECT_NEAR(tablero->anchoDeColumna(), 257.6, 1e-9);
    ASSERT_EQ(tablero->columnas().size(), 5u);
    EXPECT_EQ(tablero->columnas()[3]->objectName(), QString("task-column-propia-c1"));
    EXPECT_EQ(tablero->columnas()[0]->objectName(), QString("task-column-pending"));
    EXPECT_EQ(tablero->columnas()[3]->width(), 257);
    EXPECT_EQ(tablero->columnas()[4]->x(), 4 * (257 + 16));
}

TEST_F(TableroDeEscritorioTest, ADropOnTheTasksOwnColumnIsRefusedAndOnItsStatesColumnTakesItOut) {
    EXPECT_FALSE(arrastrar("t1", "propia-c1"));
    EXPECT_TRUE(miTablero.guion.log.filter("ubicar").isEmpty());
    EXPECT_EQ(controller->columnaDe(mia("t1"))->id, QString("c1"));

    EXPECT_TRUE(arrastrar("t1", "estado-pending"));
    EXPECT_EQ(miTablero.guion.log.filter("ubicar"), QStringList({"ubicar t1 -"}));
    EXPECT_EQ(secciones.guion.veces("moveTask"), 0);
    EXPECT_FALSE(controller->columnaDe(mia("t1")));
    EXPECT_EQ(mia("t1").workflowState, TaskWorkflow::pending);
}

TEST_F(TableroDeEscritorioTest, AStateColumnRefusesATaskAlreadyThereAndAnotherStateTakesIt) {
    EXPECT_FALSE(arrastrar("t2", "estado-active"));
    EXPECT_EQ(secciones.guion.veces("moveTask"), 0);
    EXPECT_TRUE(arrastrar("t2", "estado-completed"));
    EXPECT_EQ(secciones.guion.log.filter("moveTask"), QStringList({"moveTask t2 completed"}));
    EXPECT_EQ(mia("t2").workflowState, TaskWorkflow::completed);
    // Into an own column.
    EXPECT_TRUE(arrastrar("t2", "propia-c2"));
    EXPECT_EQ(miTablero.guion.log.filter("ubicar"), QStringList({"ubicar t2 c2"}));
}

// Notes the columns of the board that paint (a column's own painting or any of its parts').
class PinturasDeColumnas final : public QObject {
public:
    void seguir(TableroDeEscritorio& tablero) {
        for (ColumnaResaltable* c : tablero.columnas()) {
            c->installEventFilter(this);
            for (QWidget* w : c->findChildren<QWidget*>()) w->installEventFilter(this);
        }
    }
    QSet<QString> pintadas;

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Paint)
            for (QObject* p = o; p; p = p->parent())
                if (auto* c = qobject_cast<ColumnaResaltable*>(p)) pintadas.insert(c->columna().clave());
        return false;
    }
};

TEST_F(TableroDeEscritorioTest, AMoveMakesAndPaintsAgainOnlyTheColumnsTheTaskLeftAndEntered) {
    std::map<QString, QPointer<ColumnaResaltable>> antes;
    for (ColumnaResaltable* c : tablero->columnas()) antes[c->columna().clave()] = c;
    ASSERT_EQ(antes.size(), 5u);
    PinturasDeColumnas pinturas;
    pinturas.seguir(*tablero);

    const MobileTask t2 = mia("t2");
    ASSERT_EQ(t2.workflowState, TaskWorkflow::active);
    runTask(controller->moveTask(t2, TaskWorkflow::completed));
    QCoreApplication::processEvents();
    ASSERT_NE(tarjeta("t2"), nullptr);
    pinturas.seguir(*tablero);
    // The frame after the move: the column the task entered paints.
    for (int i = 0; i < 100 && !pinturas.pintadas.contains(QStringLiteral("estado-completed")); ++i) QTest::qWait(10);
    QTest::qWait(30);

    const std::set<QString> movidas{QStringLiteral("estado-active"), QStringLiteral("estado-completed")};
    for (const auto& [clave, columna] : antes) {
        EXPECT_EQ(columna.isNull(), movidas.contains(clave)) << clave.toStdString();
        EXPECT_EQ(pinturas.pintadas.contains(clave), movidas.contains(clave)) << clave.toStdString();
    }
    ASSERT_EQ(tablero->columnas().size(), 5u);
    EXPECT_EQ(tablero->columnas()[2]->columna().clave(), QString("estado-completed"));
    EXPECT_EQ(tablero->columnas()[2]->x(), 2 * (257 + 16));
}

// The column of each control Tab goes through, in the order Tab goes (-1: none).
std::vector<int> columnasEnOrdenDeTab(TableroDeEscritorio& tablero) {
    std::vector<int> orden;
    const std::vector<ColumnaResaltable*> columnas = tablero.columnas();
    for (QWidget* w = tablero.nextInFocusChain(); w && w != &tablero; w = w->nextInFocusChain()) {
        if (!(w->focusPolicy() & Qt::TabFocus)) continue;
        const auto suya =
            std::find_if(columnas.begin(), columnas.end(), [w](ColumnaResaltable* c) { return c->isAncestorOf(w); });
        orden.push_back(suya == columnas.end() ? -1 : int(suya - columnas.begin()));
    }
    return orden;
}

// Columns made again after a move are still walked by Tab in the board's order, left to right.
TEST_F(TableroDeEscritorioTest, TabGoesThroughTheColumnsInTheBoardsOrderAfterAMove) {
    ASSERT_EQ(tablero->columnas().size(), 5u);
    EXPECT_TRUE(std::ranges::is_sorted(columnasEnOrdenDeTab(*tablero)));
    for (const TaskWorkflow hacia : {TaskWorkflow::completed, TaskWorkflow::pending, TaskWorkflow::active}) {
        runTask(controller->moveTask(mia("t2"), hacia));
        QCoreApplication::processEvents();
        ASSERT_NE(tarjeta("t2"), nullptr) << hacia.name().toStdString();
        const std::vector<int> orden = columnasEnOrdenDeTab(*tablero);
        std::string texto;
        for (int i : orden) texto += std::to_string(i) + " ";
        EXPECT_TRUE(std::ranges::is_sorted(orden)) << hacia.name().toStdString() << ": " << texto;
        // Every state column has a control Tab stops on.
        for (int i : {0, 1, 2}) EXPECT_NE(std::ranges::find(orden, i), orden.end()) << i;
    }
}

// A move changes the tasks of two columns; the rows of the tasks that stay where they were
// are kept, so only the moved task's row is made.
TEST_F(TableroDeEscritorioTest, AMoveMakesOnlyTheMovedTasksRow) {
    struct Caso {
        const char* nombre;
        const char* tarea;
        std::function<QCoro::Task<bool>(MobileWorkspaceController&, MobileTask)> mover;
        std::vector<QString> columnas;  // the two whose tasks change
    };
    const std::vector<Caso> casos{
        {"to another state",
         "t4",
         [](MobileWorkspaceController& c, MobileTask t) { return c.moveTask(std::move(t), TaskWorkflow::active); },
         {QStringLiteral("estado-pending"), QStringLiteral("estado-active")}},
        {"into an own column",
         "t5",
         [](MobileWorkspaceController& c, MobileTask t) { return c.ubicarTarea(std::move(t), QStringLiteral("c1")); },
         {QStringLiteral("estado-pending"), QStringLiteral("propia-c1")}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        secciones.misTareas = {
            tarea("t1"), tarea("t2", TaskWorkflow::active), tarea("t3", TaskWorkflow::active), tarea("t4"), tarea("t5"),
            tarea("t6")};
        MiTablero t;
        t.columnas = {{"c1", "Hoy", "#45ACF7"}, {"c2", "Luego", "#zzzzzz"}};
        t.ubicaciones = {{"t1", "c1"}};
        miTablero.tablero = t;
        runTask(controller->refresh());
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Both columns hold other rows before and after the move.
        for (const QString& clave : caso.columnas) {
            ColumnaResaltable* c = tablero->columna(clave);
            ASSERT_NE(c, nullptr) << clave.toStdString();
            EXPECT_GE(c->findChildren<TaskRow*>().size(), 1) << clave.toStdString();
        }
        const QList<TaskRow*> antes = tablero->findChildren<TaskRow*>();
        ASSERT_GE(antes.size(), 6);
        for (TaskRow* r : antes) r->setProperty("hecha-antes", true);

        runTask(caso.mover(*controller, mia(caso.tarea)));
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        QStringList nuevas;
        int vistas = 0;
        for (TaskRow* r : tablero->findChildren<TaskRow*>()) {
            if (!r->isVisible()) continue;
            ++vistas;
            if (!r->property("hecha-antes").toBool()) nuevas << r->task().id;
        }
        EXPECT_EQ(nuevas, QStringList({QString::fromLatin1(caso.tarea)}));
        EXPECT_EQ(vistas, 6);
        // The moved task shows in the column it entered only; the kept rows stay in theirs.
        const auto ids = [this](const QString& clave) {
            QStringList r;
            for (TaskRow* f : tablero->columna(clave)->findChildren<TaskRow*>())
                if (f->isVisible()) r << f->task().id;
            r.sort();
            return r;
        };
        EXPECT_FALSE(ids(caso.columnas[0]).contains(QString::fromLatin1(caso.tarea)));
        EXPECT_TRUE(ids(caso.columnas[1]).contains(QString::fromLatin1(caso.tarea)));
    }
}

// Counts the paints of one widget.
class PinturasDe final : public QObject {
public:
    explicit PinturasDe(QWidget* w) { w->installEventFilter(this); }
    int veces = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++veces;
        return false;
    }
};

// A column lights its border under a held card that it takes; the border lies over the
// whole column, and its fade must not paint the cards under it again.
TEST_F(TableroDeEscritorioTest, AColumnsBorderLightingUpPaintsNoneOfItsCards) {
    TaskCard* llevada = tarjeta("t2");
    TaskCard* debajo = tarjeta("t1");
    ASSERT_NE(llevada, nullptr);
    ASSERT_NE(debajo, nullptr);
    const QPoint centro = llevada->rect().center();
    QTest::mousePress(llevada, Qt::LeftButton, Qt::NoModifier, centro);
    QTest::mouseMove(llevada, centro + QPoint(0, 16));
    QCoreApplication::processEvents();
    ASSERT_TRUE(tablero->arrastre().activo());
    ColumnaResaltable* destino = tablero->columna(QStringLiteral("propia-c1"));
    ASSERT_NE(destino, nullptr);
    QTest::qWait(50);

    // Held low in the column, away from its only card.
    PinturasDe pinturas(debajo);
    const QPoint en(destino->width() / 2, destino->height() - 120);
    QTest::mouseMove(destino, en);
    QTest::mouseMove(destino, en + QPoint(4, 4));
    ASSERT_TRUE(destino->resaltada());
    for (int i = 0; i < 50 && destino->opacidadDelBorde() < 1; ++i) QTest::qWait(10);
    QTest::qWait(30);
    EXPECT_DOUBLE_EQ(destino->opacidadDelBorde(), 1.0);
    EXPECT_EQ(pinturas.veces, 0);

    QTest::mouseRelease(destino, Qt::LeftButton, Qt::NoModifier, en + QPoint(4, 4));
    QCoreApplication::processEvents();
}

}  // namespace
}  // namespace tolvan::test
