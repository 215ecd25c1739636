// My board's task rows and state sections, offscreen: swipes, the long-press chooser, what
// a section shows, and the dismissible help line.

#include "core/json.h"
#include "core/preferences.h"
#include "core/ui/menus/capa_modal.h"
#include "features/workspace/presentation/viewmodels/mi_tablero/preferencias_de_mi_tablero.h"
#include "features/workspace/presentation/widgets/mi_tablero/ayuda_descartable.h"
#include "features/workspace/presentation/widgets/mi_tablero/columna_resaltable.h"
#include "features/workspace/presentation/viewmodels/mi_tablero/datos_de_mi_tablero.h"
#include "features/workspace/presentation/widgets/mi_tablero/fila_de_tarea.h"
#include "features/workspace/presentation/widgets/mi_tablero/filas_de_tareas.h"
#include "features/workspace/presentation/widgets/mi_tablero/seccion_de_tareas.h"
#include "features/workspace/presentation/widgets/tableros/columna_del_tablero.h"
#include "features/workspace/presentation/widgets/tableros/movimiento_de_tareas.h"
#include "features/workspace/presentation/widgets/tableros/piezas_de_hoja.h"
#include "features/workspace/presentation/widgets/tableros/task_card.h"
#include "support/fixtures.h"
#include "support/run_task.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace tolvan {
namespace {

// Drives task rows, task sections and the help banner through real Qt events in a small window,
// and checks the signals they emit and the geometry they end up with. Tasks are built from JSON,
// placed in a row or section, and acted on with mouse, keyboard or scroll bar. Rows and choosers
// settle through the event loop, so events are pumped between an action and the check that depends
// on it. Widgets are found again by object name, such as "task-t1" or "mover-a-3", because rows
// can be destroyed and made anew while a test runs.
MobileTask tarea(const char* id, TaskWorkflow estado) {
    return MobileTask::fromJson(Json{{"id", id},
                                     {"title", std::string("Tarea ") + id},
                                     {"chatId", "g1"},
                                     {"workflowState", estado.name().toStdString()}});
}

// Each test gets a new window that owns the widgets put in it, so a row left behind by a test goes
// with the window in TearDown. The snapshot `foto` starts empty, and a test fills it before it
// builds the rows that read it.
class FilasDeMiTablero : public ::testing::Test {
protected:
    void SetUp() override {
        ventana = std::make_unique<QWidget>();
        ventana->resize(400, 700);
        new QVBoxLayout(ventana.get());
        ventana->show();
        // Focus, layout and visibility checks need a window that is really exposed; a failure here
        // stops the test before it measures an unshown widget.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(ventana.get()));
    }
    void TearDown() override { ventana.reset(); }

    // Makes a row owned by `ventana` and returns a borrowed pointer. A null `f` means the
    // fixture's own snapshot. The height is asked for at the width of 320 because a card's height
    // depends on its width, and the pumped events let the layout settle before a test touches the
    // row.
    TaskRow* fila(MobileTask t, TaskRow::Opciones o, std::shared_ptr<const FotoDeSecciones> f = nullptr) {
        if (!f) f = foto;
        auto* r = new TaskRow(std::move(t), f, o, ventana.get());
        ventana->layout()->addWidget(r);
        r->resize(320, r->heightForWidth(320));
        QCoreApplication::processEvents();
        return r;
    }
    // A sideways drag over the card, `dx` pixels from its middle.
    void deslizar(TaskRow* r, int dx) {
        // Positions are the row's (it stays put while the card slides under the pointer).
        QWidget* w = r->tarjeta();
        const QPoint desde = r->rect().center();
        // Each point goes from the row to the screen and then to the card's own coordinates,
        // worked out again for every event. Since the card moves during the drag, a card position
        // computed once would mix the card's own shift into the pointer's travel.
        const auto enviar = [&](QEvent::Type tipo, QPoint enLaFila, Qt::MouseButtons apretados) {
            const QPointF global = r->mapToGlobal(QPointF(enLaFila));
            QMouseEvent e(tipo, w->mapFromGlobal(global), global, Qt::LeftButton, apretados, Qt::NoModifier);
            QApplication::sendEvent(w, &e);
        };
        enviar(QEvent::MouseButtonPress, desde, Qt::LeftButton);
        // Ten moves make a gradual drag: a `dx` of -220 goes in steps of 22 pixels, and one of 40
        // in steps of 4. The tenth lands exactly on `dx`, so the release that follows adds no
        // further travel.
        for (int i = 1; i <= 10; ++i) enviar(QEvent::MouseMove, desde + QPoint(dx * i / 10, 0), Qt::LeftButton);
        enviar(QEvent::MouseButtonRelease, desde + QPoint(dx, 0), Qt::NoButton);
    }
    // Finds a chooser entry by its index, or gives null when there is none, which the tests use to
    // prove that an entry is absent. Deferred deletes are sent explicitly because processEvents()
    // alone may leave them waiting, and the entries of a chooser already closed would then still
    // be found under the same names.
    FilaDeHoja* opcion(int i) const {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return ventana->findChild<FilaDeHoja*>(QStringLiteral("mover-a-%1").arg(i));
    }

    // Not const here so that tests can fill it, while the rows receive it as a pointer to const.
    std::shared_ptr<FotoDeSecciones> foto = std::make_shared<FotoDeSecciones>();
    std::unique_ptr<QWidget> ventana;
};

TEST_F(FilasDeMiTablero, SwipesWithNoTargetDoNothingAndTheOthersAskForTheNeighbouringState) {
    // `pedido` is the state the swipe must ask for, empty when it must ask for nothing. A positive
    // `dx` goes forward (pending to active) and a negative one goes back (active to pending).
    struct Caso {
        TaskWorkflow estado;
        int dx;
        std::optional<TaskWorkflow> pedido;
    };
    const Caso casos[] = {
        {TaskWorkflow::pending, -220, std::nullopt},        {TaskWorkflow::completed, 220, std::nullopt},
        {TaskWorkflow::pending, 220, TaskWorkflow::active}, {TaskWorkflow::active, -220, TaskWorkflow::pending},
        {TaskWorkflow::active, 40, std::nullopt},  // short of the threshold
    };
    for (const Caso& c : casos) {
        TaskRow* r = fila(tarea("t1", c.estado), {true, false, TaskGesture::swipe, false});
        ASSERT_NE(r->deslizador(), nullptr);
        std::vector<TaskWorkflow> movidas;
        // The lambda holds `movidas` by reference; the row is deleted at the end of the same pass,
        // so the connection ends before the vector does.
        QObject::connect(r, &TaskRow::moverConAviso, [&](const QString&, TaskWorkflow e) { movidas.push_back(e); });
        deslizar(r, c.dx);
        // The count is asserted before front() is read, since front() on an empty vector is
        // undefined.
        ASSERT_EQ(movidas.size(), c.pedido ? 1u : 0u) << c.estado.name().toStdString() << " " << c.dx;
        if (c.pedido) {
            EXPECT_EQ(movidas.front(), *c.pedido);
        }
        // The card must be back at rest after the release, whether or not the swipe asked for a
        // move.
        EXPECT_EQ(r->deslizador()->corrimiento(), 0.0);
        // Removing the row also takes it out of the layout, so the next case is measured with no
        // earlier row beside it.
        delete r;
    }
    // A task the user may not move is a plain card: no swipe.
    TaskRow* ajena = fila(tarea("t9", TaskWorkflow::active), {false, false, TaskGesture::swipe, false});
    EXPECT_EQ(ajena->deslizador(), nullptr);
}

TEST_F(FilasDeMiTablero, TheLongPressChooserTicksTheTasksOwnColumn) {
    // One own column gives the chooser four entries: the three states at 0 to 2 and this column at
    // 3. The task is pending yet placed in column "12", so its state and its place point to
    // different entries.
    foto->columnas = std::vector<ColumnaPropia>{{"12", "Revisar", "#F79045"}};
    foto->ubicaciones = {{"t1", "12"}};
    foto->tasks = {tarea("t1", TaskWorkflow::pending)};
    TaskRow* r = fila(foto->tasks.front(), {true, false, TaskGesture::none, true});
    ASSERT_NE(r->chip(), nullptr);
    EXPECT_EQ(r->chip()->objectName(), QString("chip-estado-pending"));
    std::vector<std::pair<QString, TaskWorkflow>> aEstado;
    QObject::connect(r, &TaskRow::moverAEstadoConAviso,
                     [&](const QString& id, TaskWorkflow e) { aEstado.emplace_back(id, e); });
    QSignalSpy aColumna(r, &TaskRow::ubicarConAviso);

    // The chooser is already open when this call returns, and the returned task stays unfinished
    // until an entry is picked or the layer is closed. It has to be kept in a local meanwhile and
    // run to its end afterwards.
    auto eleccion = r->elegirMovimiento();
    ASSERT_NE(opcion(3), nullptr);
    EXPECT_TRUE(opcion(3)->elegida());   // "columna:12"
    EXPECT_FALSE(opcion(0)->elegida());  // its state is not where it sits
    // "Pendiente", the task's own state: out of the column, the state kept.
    opcion(0)->click();
    // Running the task to its end lets the choice be turned into a signal before the counts are
    // checked.
    test::runTask(std::move(eleccion));
    ASSERT_EQ(aEstado.size(), 1u);
    EXPECT_EQ(aEstado.front().first, QString("t1"));
    EXPECT_EQ(aEstado.front().second, TaskWorkflow::pending);
    // Leaving a column is asked for through moverAEstadoConAviso alone; a placement signal as well
    // would request the change twice.
    EXPECT_EQ(aColumna.size(), 0);

    // Without own columns: the three states, the task's state ticked; dismissing does nothing.
    auto sinPropias = std::make_shared<FotoDeSecciones>();
    // The separate snapshot has no columns or placements, so the column set up above cannot reach
    // this row.
    TaskRow* otra = fila(tarea("t2", TaskWorkflow::active), {true, false, TaskGesture::none, false}, sinPropias);
    int movidas = 0;
    QObject::connect(otra, &TaskRow::moverConAviso, [&](const QString&, TaskWorkflow) { ++movidas; });
    auto segunda = otra->elegirMovimiento();
    ASSERT_NE(opcion(1), nullptr);
    // Index 3 would be the first own column. This also relies on opcion() having flushed the first
    // chooser, whose entry 3 had the same name.
    EXPECT_EQ(opcion(3), nullptr);
    EXPECT_TRUE(opcion(1)->elegida());
    // Closing the top layer ends the choice without a pick, which lets the pending task finish
    // instead of waiting for a click.
    CapaModal::arriba(ventana.get())->cerrar();
    test::runTask(std::move(segunda));
    EXPECT_EQ(movidas, 0);
}

TEST_F(FilasDeMiTablero, ACompactSectionShowsThreeRowsTheCountAndTheWayToAll) {
    std::vector<MobileTask> cinco;
    for (const char* id : {"a", "b", "c", "d", "e"}) cinco.push_back(tarea(id, TaskWorkflow::active));
    TaskSection::Opciones o;
    o.compacta = true;
    o.conPaginaDeEstado = true;
    o.gesto = TaskGesture::swipe;
    // The null argument is the controller, and the section gets the whole list of five; cutting it
    // to three is the section's own work.
    auto* s = new TaskSection(TaskWorkflow::active, cinco, foto, nullptr, o, ventana.get());
    ventana->layout()->addWidget(s);
    QCoreApplication::processEvents();  // the rows are made once the section shows
    std::vector<TaskWorkflow> paginas;
    QObject::connect(s, &TaskSection::alPaginaDeEstado, [&](TaskWorkflow e) { paginas.push_back(e); });
    EXPECT_EQ(s->filas().size(), 3u);
    // The header counts the tasks and not the rows shown: 5 here, against the 3 rows above.
    EXPECT_EQ(s->encabezado()->cantidad(), 5);
    EXPECT_EQ(s->encabezado()->objectName(), QString("task-column-header-active"));
    ASSERT_NE(s->verTodas(), nullptr);
    EXPECT_EQ(s->verTodas()->text(), QString("Ver las 5 tareas"));
    s->verTodas()->click();
    ASSERT_EQ(paginas.size(), 1u);
    EXPECT_EQ(paginas.front(), TaskWorkflow::active);
    // Without a controller the rows are read-only cards.
    EXPECT_EQ(s->filas().front()->deslizador(), nullptr);
}

// Checks that rows exist only around the visible part while the scroll bar and the Tab key still
// behave as if all 300 were there. It looks at the top, jumps to the end, then walks forward and
// back with the keyboard.
TEST_F(FilasDeMiTablero, ALongSectionMakesTheRowsNearTheViewAndTabWalksThemAllInOrder) {
    constexpr int kTareas = 300;
    std::vector<MobileTask> muchas;
    for (int i = 0; i < kTareas; ++i)
        muchas.push_back(tarea(QStringLiteral("t%1").arg(i).toLatin1().constData(), TaskWorkflow::pending));
    auto* area = new QScrollArea(ventana.get());
    area->setWidgetResizable(true);
    ventana->layout()->addWidget(area);
    // Made without a parent because setWidget() below hands the section to the scroll area.
    auto* s = new TaskSection(TaskWorkflow::pending, muchas, foto, nullptr, TaskSection::Opciones{});
    area->setWidget(s);
    QCoreApplication::processEvents();
    // Null means that the row for task `i` is not made at the moment, not that the task is
    // missing.
    auto hecha = [s](int i) { return s->findChild<TaskRow*>(QStringLiteral("task-t%1").arg(i)); };
    // A partial overlap with the viewport counts as being in view.
    auto enVista = [area](QWidget* w) {
        const QRect caja(w->mapTo(area->viewport(), QPoint(0, 0)), w->size());
        return area->viewport()->rect().intersects(caja);
    };

    // The scroll range is the whole section's; only the rows near the view exist.
    QScrollBar* barra = area->verticalScrollBar();
    // With 44 pixels as the least card height and 8 between cards, 300 tasks need at least 300 *
    // 52 = 15600 pixels. A range computed only from the rows already made, fewer than 40, would
    // fall far short of that.
    EXPECT_GT(barra->maximum(), kTareas * (44 + 8) - area->viewport()->height());
    EXPECT_GT(s->filas().size(), 3u);
    EXPECT_LT(s->filas().size(), 40u);
    ASSERT_NE(hecha(0), nullptr);
    EXPECT_EQ(hecha(kTareas - 1), nullptr);

    barra->setValue(barra->maximum());
    QCoreApplication::processEvents();
    ASSERT_NE(hecha(kTareas - 1), nullptr);
    EXPECT_TRUE(enVista(hecha(kTareas - 1)));
    // Rows left far behind are destroyed, so a pointer to a row must not be kept across a scroll;
    // the count below stays bounded for the same reason.
    EXPECT_EQ(hecha(0), nullptr);
    EXPECT_LT(s->filas().size(), 40u);
    // Every row made sits below the one above it.
    for (std::size_t i = 1; i < s->filas().size(); ++i)
        EXPECT_GE(s->filas()[i]->y(), s->filas()[i - 1]->geometry().bottom() + 8);

    // Tab goes row by row past the ones made at first, each brought into view.
    barra->setValue(0);
    QCoreApplication::processEvents();
    // Keyboard focus belongs to the active window, so the window is activated before the first
    // card takes the focus.
    ventana->activateWindow();
    hecha(0)->tarjeta()->setFocus(Qt::TabFocusReason);
    // The focus sits on a card inside the row, so the search climbs the parents until it meets a
    // TaskRow. An empty string means that the focus is outside the rows.
    auto conFoco = [] {
        for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
            if (auto* r = qobject_cast<TaskRow*>(w)) return r->task().id;
        return QString();
    };
    // Sixty steps go past the fewer than 40 rows that exist at once, so the walk passes only if
    // rows are made ahead of the focus as it advances.
    for (int i = 1; i <= 60; ++i) {
        // The focused widget is read again for each key, because the previous press moved the
        // focus elsewhere.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(conFoco(), QStringLiteral("t%1").arg(i));
        EXPECT_TRUE(enVista(QApplication::focusWidget())) << i;
    }
    // The forward walk ended on t60, so the first step back must land on t59.
    for (int i = 59; i >= 55; --i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        ASSERT_EQ(conFoco(), QStringLiteral("t%1").arg(i));
    }
}

// A long section's height comes from a sample of its cards, before any row below the view is
// made: with short cards at the top and tall ones at the bottom it must still be close to
// the height of every card laid out.
TEST_F(FilasDeMiTablero, ALongSectionsEstimateLooksAtCardsFromTopToBottom) {
    constexpr int kTareas = 200;
    const std::string nota = "Una nota larga que ocupa dos líneas en la tarjeta de la tarea, con más texto del "
                             "que entra en una sola línea.";
    std::vector<MobileTask> tareas;
    for (int i = 0; i < kTareas; ++i) {
        Json m{{"id", "t" + std::to_string(i)}, {"title", "Tarea " + std::to_string(i)}, {"chatId", "g1"},
               {"workflowState", "pending"}};
        // Tasks 0 to 99 have no note and 100 to 199 have one, so an estimate drawn from the first
        // cards alone would come out too low.
        if (i >= kTareas / 2) m["notes"] = nota;
        tareas.push_back(MobileTask::fromJson(m));
    }
    auto* area = new QScrollArea(ventana.get());
    area->setWidgetResizable(true);
    ventana->layout()->addWidget(area);
    auto* s = new TaskSection(TaskWorkflow::pending, tareas, foto, nullptr, TaskSection::Opciones{});
    area->setWidget(s);
    QCoreApplication::processEvents();
    FilasDeTareas* filas = s->filasDeTareas();
    ASSERT_NE(filas, nullptr);
    // Fewer than 40 of the 200 rows exist, so the height checked below cannot simply be the sum of
    // real rows.
    ASSERT_LT(filas->filas().size(), 40u);

    const int ancho = filas->width();
    // The fonts come from the rows' own widget so that the reference heights are computed with the
    // same text metrics.
    const FuentesDeTarjeta fuentes = FuentesDeTarjeta::de(filas->font());
    // Starts one gap below zero because the loop adds a gap after every card, while n cards have
    // only n - 1 gaps between them. Three cards of 50 with a gap of 8 give -8 + 3 * 58 = 166,
    // which is 150 plus two gaps.
    int exacto = -FilasDeTareas::kEspacio;
    for (const MobileTask& t : tareas)
        exacto += int(std::ceil(disponerTarjeta(_taskCardData(t, foto.get()), ancho, fuentes).alto)) +
                  FilasDeTareas::kEspacio;
    const int estimado = filas->heightForWidth(ancho);
    // The margin is 5% of the exact height: for 20000 pixels, the estimate may be off by 1000
    // either way.
    EXPECT_NEAR(estimado, exacto, exacto * 0.05) << "estimated " << estimado << ", laid out " << exacto;
}

// After a jump far down a long section, scrolling up makes the rows above the view at their
// real height, not the estimate's: the rows in view must not move but by the scroll itself.
TEST_F(FilasDeMiTablero, RowsMadeAboveTheViewDoNotMoveTheRowsInView) {
    constexpr int kTareas = 300;
    const std::string nota = "Una nota larga que ocupa dos líneas en la tarjeta de la tarea, con más texto del "
                             "que entra en una sola línea.";
    std::vector<MobileTask> tareas;
    for (int i = 0; i < kTareas; ++i) {
        Json m{{"id", "t" + std::to_string(i)}, {"title", "Tarea " + std::to_string(i)}, {"chatId", "g1"},
               {"workflowState", "pending"}};
        // Short and tall cards mixed, so that no made row is as tall as the estimate.
        if (i % 3 == 0) m["notes"] = nota;
        tareas.push_back(MobileTask::fromJson(m));
    }
    // The scrollers that hold long sections: a state's page and a desktop board's column.
    const std::vector<std::pair<const char*, std::function<QAbstractScrollArea*(TaskSection*)>>> desplazadores{
        {"scroll area",
         [this](TaskSection* s) {
             // Each factory gives the section to its scroller and returns it as the common base
             // class, so the loop below treats both alike.
             auto* a = new QScrollArea(ventana.get());
             a->setWidgetResizable(true);
             a->setWidget(s);
             return a;
         }},
        {"column scroller", [this](TaskSection* s) { return new ScrollDeSeccion(s, ventana.get()); }},
    };
    for (const auto& [nombre, hacer] : desplazadores) {
        SCOPED_TRACE(nombre);
        auto* s = new TaskSection(TaskWorkflow::pending, tareas, foto, nullptr, TaskSection::Opciones{});
        QAbstractScrollArea* area = hacer(s);
        ventana->layout()->addWidget(area);
        // The window is already visible, and a child added to a visible parent stays hidden until
        // it is shown.
        area->show();
        QCoreApplication::processEvents();
        QScrollBar* barra = area->verticalScrollBar();
        // Without a range there would be nothing to scroll and the steps below would prove
        // nothing.
        ASSERT_GT(barra->maximum(), 0);
        // The jump: to somewhere in the lower part, not the very end (the range may not clamp).
        barra->setValue(barra->maximum() * 3 / 4);
        QCoreApplication::processEvents();

        // Gives the row's top edge as seen in the viewport, which is what the user notices,
        // whatever the scroll bar's value is.
        auto enLaVista = [area](const TaskRow* r) { return r->mapTo(area->viewport(), QPoint(0, 0)).y(); };
        constexpr int kPaso = 60;
        int movidas = 0;
        for (int paso = 0; paso < 40; ++paso) {
            // A row wholly in view, and where it shows.
            const TaskRow* vista = nullptr;
            for (const TaskRow* r : s->filasDeTareas()->filas())
                if (enLaVista(r) >= 0 && enLaVista(r) + r->height() <= area->viewport()->height()) {
                    // The first row that fits entirely is enough; a row cut by an edge could be
                    // dropped by the scroll itself.
                    vista = r;
                    break;
                }
            ASSERT_NE(vista, nullptr) << paso;
            // The id is copied because the scroll may replace the row; the row is then looked up
            // again by name and not through `vista`.
            const QString id = vista->task().id;
            const int antes = enLaVista(vista);
            const int valor = barra->value();
            barra->setValue(valor - kPaso);
            QCoreApplication::processEvents();
            const auto* despues = s->findChild<TaskRow*>(QStringLiteral("task-") + id);
            ASSERT_NE(despues, nullptr) << paso;
            // Lowering the bar by 60 shows content from higher up, so a row seen at 100 must now
            // be seen at 160, even if rows above it were made taller or shorter than estimated.
            EXPECT_EQ(enLaVista(despues), antes + kPaso) << "step " << paso << ", row " << id.toStdString();
            // A value other than the one requested shows that the bar was corrected for real
            // heights. If rows above came out 10 pixels taller than estimated, a request for 8940
            // would have to end at 8950 to keep the picture still.
            if (barra->value() != valor - kPaso) ++movidas;
        }
        // The scroll position did follow the rows made above the view.
        EXPECT_GT(movidas, 0);
        // Leaves the window free for the next scroller, which would otherwise share the height
        // with this one.
        delete area;
    }
}

// A live change makes the focused task's row again (or takes its task away): the focus must
// stay among the rows, not fall down the window's tab chain to whatever comes next.
TEST_F(FilasDeMiTablero, TheFocusStaysOnATaskWhoseRowIsMadeAgain) {
    // `conFoco` is the task focused before the change and `espera` the one that must hold the
    // focus afterwards, null when no row is left. When the focused task goes, the next one takes
    // over, as t2 does for t1; if it was the last, the one before it does.
    struct Caso {
        const char* nombre;
        const char* conFoco;
        std::vector<const char*> despues;  // a '*' ahead of the id: the task changed
        const char* espera;
    };
    const Caso casos[] = {
        {"the focused task changed", "t1", {"t0", "*t1", "t2"}, "t1"},
        {"it changed and moved up", "t2", {"*t2", "t0", "t1"}, "t2"},
        {"it left the list", "t1", {"t0", "t2"}, "t2"},
        {"the last one left", "t2", {"t0", "t1"}, "t1"},
        {"another one changed", "t0", {"t0", "*t1", "t2"}, "t0"},
        // No row left: on to what follows the rows, not the empty rows' box.
        {"every task left", "t1", {}, nullptr},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // The two buttons stand before and after the rows in the tab chain, so a focus that
        // escapes lands on a widget the test can tell apart.
        auto* antes = new QPushButton(QStringLiteral("antes"), ventana.get());
        ventana->layout()->addWidget(antes);
        std::vector<MobileTask> tareas;
        for (const char* id : {"t0", "t1", "t2"}) tareas.push_back(tarea(id, TaskWorkflow::pending));
        FilasDeTareas* filas = filasDeSeccion(tareas, foto, nullptr, TaskGesture::drag, false, nullptr, ventana.get());
        ventana->layout()->addWidget(filas);
        auto* despues = new QPushButton(QStringLiteral("despues"), ventana.get());
        ventana->layout()->addWidget(despues);
        QCoreApplication::processEvents();
        ventana->activateWindow();
        TaskRow* enfocada = filas->findChild<TaskRow*>(QStringLiteral("task-") + c.conFoco);
        ASSERT_NE(enfocada, nullptr);
        enfocada->tarjeta()->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(enfocada->tarjeta()->hasFocus());

        std::vector<MobileTask> nuevas;
        // Holds the ids of the tasks that did not change. From t0, *t1, t2 it ends up with t0 and
        // t2.
        std::set<QString> iguales;
        for (const char* id : c.despues) {
            const bool cambio = id[0] == '*';
            // Skips the asterisk to get the real id. The task is built with the same content as
            // before, so being absent from `iguales` is the only thing that marks it as changed.
            MobileTask t = tarea(id + (cambio ? 1 : 0), TaskWorkflow::pending);
            if (!cambio) iguales.insert(t.id);
            nuevas.push_back(std::move(t));
        }
        reemplazarFilasDeSeccion(*filas, std::move(nuevas), foto, nullptr, TaskGesture::drag, false, nullptr, iguales);
        QCoreApplication::processEvents();
        // Replaced rows may be waiting for their deferred delete; they must be gone before the
        // focus is read, since deleting a focused widget moves the focus.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        QString conFoco;
        for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
            if (auto* r = qobject_cast<TaskRow*>(w)) conFoco = r->task().id;
        if (c.espera)
            EXPECT_EQ(conFoco, QString::fromLatin1(c.espera));
        else
            EXPECT_EQ(QApplication::focusWidget(), despues);
        // All three are removed before the next case, which creates rows with the same object
        // names.
        delete antes;
        delete filas;
        delete despues;
    }
}

// Checks the text of each empty section against its gesture. With none, the active and completed
// texts drop the sentence about moving a task there, which the user could not follow.
TEST_F(FilasDeMiTablero, EmptySectionsSayWhatTheGestureAllows) {
    struct Caso {
        TaskWorkflow estado;
        TaskGesture gesto;
        const char* texto;
    };
    const Caso casos[] = {
        {TaskWorkflow::pending, TaskGesture::none, "Nada pendiente. Las tareas que te asignen aparecen acá."},
        {TaskWorkflow::active, TaskGesture::swipe, "Nada en curso. Mové una tarea pendiente acá cuando la empieces."},
        {TaskWorkflow::active, TaskGesture::none, "Nada en curso."},
        {TaskWorkflow::completed, TaskGesture::drag,
         "Todavía no hay tareas terminadas. Mové una acá cuando la termines."},
        {TaskWorkflow::completed, TaskGesture::none, "Todavía no hay tareas terminadas."},
    };
    for (const Caso& c : casos) {
        TaskSection::Opciones o;
        o.gesto = c.gesto;
        o.conNuevaTarea = true;
        // Has no parent and is never shown: the empty text and the add button must exist as soon
        // as the section is built.
        TaskSection s(c.estado, {}, foto, nullptr, o);
        ASSERT_NE(s.vacio(), nullptr);
        EXPECT_EQ(s.vacio()->objectName(), QStringLiteral("vacio-") + c.estado.name());
        EXPECT_EQ(s.vacio()->text(), QString::fromUtf8(c.texto));
        ASSERT_NE(s.nuevaTarea(), nullptr);
        EXPECT_EQ(s.nuevaTarea()->objectName(), QStringLiteral("mi-tablero-add-") + c.estado.name());
        EXPECT_EQ(s.verTodas(), nullptr);
    }
}

// The base fixture supplies temporary preferences and openAgain(), which the test uses to read
// what was saved through a second object.
class AyudaDescartableTest : public test::TempPreferencesTest {};

TEST_F(AyudaDescartableTest, ClosingHidesItAtOnceAndABannerClosedBeforeNeverShows) {
    QWidget ventana;
    auto* capas = new QVBoxLayout(&ventana);
    AyudaDeMiTablero ayuda(QString::fromLatin1(AyudaDeMiTablero::kClaveLista));
    auto* banner = new AyudaDescartable(ayuda, QString::fromUtf8("Deslizá una tarea para avanzarla."), &ventana);
    capas->addWidget(banner);
    ventana.show();
    EXPECT_TRUE(banner->isVisible());
    EXPECT_EQ(banner->objectName(), QString("ayuda-mi_tablero_ayuda_lista_cerrada"));
    EXPECT_EQ(banner->cerrar()->objectName(), QString("cerrar-mi_tablero_ayuda_lista_cerrada"));
    EXPECT_GE(banner->cerrar()->minimumWidth(), 44);
    banner->cerrar()->click();
    // No events are pumped after the click, so the banner has to hide within the click itself.
    EXPECT_FALSE(banner->isVisible());

    // The next run of the program reads it closed.
    auto otras = openAgain();
    // Uses the same key as the first banner with the reopened preferences, so the closed state can
    // only come from what was stored.
    AyudaDeMiTablero despues(ayuda.clave(), otras.get());
    auto* otro = new AyudaDescartable(despues, QStringLiteral("x"), &ventana);
    capas->addWidget(otro);
    EXPECT_FALSE(otro->isVisible());
}

}  // namespace
}  // namespace tolvan
