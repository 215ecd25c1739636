// The sheets, dialogs and small views of the board, offscreen over a demo group: the state
// selector (with and without labels, a completed task, a new label column on the way), the
// "Mover a…" sheet, the failure notice, the colour dialog, the task actions sheet, the state
// chips, the task row's swipe, the single card widget and where an attachment's picture
// comes from.

#include "tablero/grupo_de_prueba.h"

#include "core/ui/menus/capa_modal.h"
#include "core/ui/theme/tolvan_colors.h"
#include "core/ui/toast/toast_view.h"
#include "core/ui/toast/toaster.h"
#include "features/workspace/presentation/viewmodels/modelo_del_tablero.h"
#include "features/workspace/presentation/widgets/tableros/chips_de_estado.h"
#include "features/workspace/presentation/widgets/tableros/dialogos_de_columna.h"
#include "features/workspace/presentation/widgets/tableros/movimiento_de_tareas.h"
#include "features/workspace/presentation/widgets/tableros/piezas_de_hoja.h"
#include "features/workspace/presentation/widgets/tableros/selector_de_estado.h"
#include "features/workspace/presentation/widgets/tableros/task_card.h"
#include "features/workspace/presentation/widgets/tableros/imagen_de_adjunto.h"
#include "support/run_task.h"
#include "support/deslizar_fila.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>

namespace tolvan::test {
namespace {

// Fixture for the tests that open a sheet over a real window. A test calls crear, opens a sheet or
// dialog and keeps its unfinished task, works the widgets found by object name, and then hands the
// task to runTask to wait for its result. The board is read back through columnaDe or the model's
// snapshot, so the tests check the effect on the demo group as well as the widgets.
class HojasDelTablero : public ::testing::Test {
protected:
    // Called by the test and not from SetUp, so that a test can first change the group's JSON. It
    // has to return void because of the ASSERT inside, which leaves this helper alone and not the
    // test that called it.
    void crear(Json grupo = grupoDePrueba()) {
        demo = std::make_unique<ControladorDeMuestra>(std::move(grupo));
        // The model is built on the controller that demo holds, so demo has to exist first and
        // outlive it.
        modelo = std::make_unique<ModeloDelTablero>(*demo->c);
        ventana = std::make_unique<QWidget>();
        ventana->resize(1200, 800);
        ventana->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(ventana.get()));
    }
    // The toast is reached through static calls and not through the fixture, so it is hidden here
    // before its window goes. The rest goes in the reverse order of crear: the window with its
    // sheets, then the model they work on, then the controller under the model.
    void TearDown() override {
        Toaster::ocultar();
        ventana.reset();
        modelo.reset();
        demo.reset();
    }
    // Events are processed before the search, so what a sheet builds or updates through the event
    // loop is already in place. The search goes through the whole window by object name and gives
    // null when nothing matches, which the tests also use to show that a row is absent.
    template <typename T = QWidget>
    T* pieza(const QString& clave) const {
        QCoreApplication::processEvents();
        return ventana->findChild<T*>(clave);
    }
    FilaDeHoja* fila(const char* clave) const { return pieza<FilaDeHoja>(QString::fromLatin1(clave)); }
    // Refreshes the model first, so the answer reflects what the last action did to the group. The
    // result is the column's key, such as "label:l2" or "status:pending", or an empty string when
    // the task is in no column. A closed task and a deleted one give the same empty string.
    QString columnaDe(const char* id) {
        modelo->actualizar();
        const auto foto = modelo->foto();
        const int i = foto->columnaDe(QString::fromLatin1(id));
        return i < 0 ? QString() : foto->columnas[std::size_t(i)].columna.key();
    }

    // The declaration order matters: members are destroyed from the last to the first, so the
    // window goes before the model and the model before the controller.
    std::unique_ptr<ControladorDeMuestra> demo;
    std::unique_ptr<ModeloDelTablero> modelo;
    std::unique_ptr<QWidget> ventana;
};

// State and label are separate choices: r1 is pending and sits in label l1, so one row is marked
// in each section. The row of the current state is also disabled, while the other label rows stay
// open to a click.
TEST_F(HojasDelTablero, ElSelectorConEtiquetas) {
    crear();
    // The sheet is already open when the call returns. The task stays pending while the test
    // clicks, and runTask below waits for it to finish.
    auto hoja = showMilestoneStateSelector(ventana.get(), *modelo, QStringLiteral("r1"));
    ASSERT_NE(fila("selector-estado-pending"), nullptr);
    EXPECT_TRUE(fila("selector-estado-pending")->elegida());
    EXPECT_FALSE(fila("selector-estado-pending")->isEnabled());
    EXPECT_FALSE(fila("selector-estado-active")->elegida());
    ASSERT_NE(fila("selector-sin-columna"), nullptr);
    EXPECT_FALSE(fila("selector-sin-columna")->elegida());
    EXPECT_TRUE(fila("selector-columna-l1")->elegida());
    EXPECT_FALSE(fila("selector-columna-l2")->elegida());
    ASSERT_NE(fila("selector-nueva-columna"), nullptr);
    auto* importante = pieza<QCheckBox>(QStringLiteral("selector-importante"));
    ASSERT_NE(importante, nullptr);
    EXPECT_TRUE(importante->isEnabled());
    // The important switch acts at once and the sheet stays.
    importante->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(modelo->esImportante(QStringLiteral("r1")), true);
    ASSERT_NE(fila("selector-columna-l2"), nullptr);
    // A label: the task moves there and keeps its state.
    fila("selector-columna-l2")->click();
    runTask(std::move(hoja));
    EXPECT_EQ(columnaDe("r1"), QStringLiteral("label:l2"));
    EXPECT_EQ(modelo->foto()->tarjeta(QStringLiteral("r1"))->workflow, TaskWorkflow::pending);
}

TEST_F(HojasDelTablero, UnaRealizadaEnUnGrupoSinEtiquetas) {
    Json grupo = grupoDePrueba();
    grupo["labels"] = Json::array();
    crear(std::move(grupo));
    auto hoja = showMilestoneStateSelector(ventana.get(), *modelo, QStringLiteral("c1"));
    EXPECT_TRUE(fila("selector-estado-completed")->elegida());
    // The important switch is still shown for a completed task, but it cannot be changed.
    EXPECT_FALSE(pieza<QCheckBox>(QStringLiteral("selector-importante"))->isEnabled());
    // No labels: no "Sin columna propia", but the section and "Nueva columna…".
    EXPECT_EQ(fila("selector-sin-columna"), nullptr);
    EXPECT_NE(fila("selector-nueva-columna"), nullptr);
    // Nothing is chosen in this test, so the layer has to be closed by hand; otherwise runTask
    // would wait for an answer that does not come. Closing it leaves c1 where it was.
    if (CapaModal* capa = CapaModal::arriba(ventana.get())) capa->cerrar();
    runTask(std::move(hoja));
    EXPECT_EQ(columnaDe("c1"), QStringLiteral("status:completed"));
}

TEST_F(HojasDelTablero, NuevaColumnaDesdeElSelector) {
    crear();
    auto hoja = showMilestoneStateSelector(ventana.get(), *modelo, QStringLiteral("c1"));
    fila("selector-nueva-columna")->click();
    QLineEdit* nombre = nullptr;
    // The condition stores the pointer it finds, so the wait ends when the field exists and leaves
    // it in nombre for the steps below.
    ASSERT_TRUE(waitUntil([&] { return (nombre = pieza<QLineEdit>(QStringLiteral("nueva-columna-nombre"))); }));
    // The dialog opens with a colour already chosen. Picking another one clears the first, so two
    // swatches are not marked together.
    EXPECT_TRUE(pieza<MuestraDeColor>(QStringLiteral("color-columna-45ACF7"))->elegida());
    pieza<MuestraDeColor>(QStringLiteral("color-columna-F79045"))->click();
    EXPECT_FALSE(pieza<MuestraDeColor>(QStringLiteral("color-columna-45ACF7"))->elegida());
    // The spaces around the name are deliberate: the label is looked up below as "En revisión", so
    // the test also fails if the name is stored untrimmed.
    nombre->setText(QStringLiteral("  En revisión "));
    // Enter does not confirm.
    QTest::keyClick(nombre, Qt::Key_Return);
    ASSERT_NE(pieza(QStringLiteral("nueva-columna")), nullptr);
    pieza<QPushButton>(QStringLiteral("nueva-columna-crear"))->click();
    runTask(std::move(hoja));
    modelo->actualizar();
    // The new label's id is not known beforehand, so it is found by name. The begin and end of the
    // search must belong to the same snapshot, so the model is refreshed before it and not in the
    // middle.
    const auto nueva =
        std::find_if(modelo->foto()->etiquetas.begin(), modelo->foto()->etiquetas.end(),
                     [](const EtiquetaDelTablero& e) { return e.name == QStringLiteral("En revisión"); });
    ASSERT_NE(nueva, modelo->foto()->etiquetas.end());
    EXPECT_EQ(nueva->color, QStringLiteral("#F79045"));
    // A completed task moved into a label column becomes active.
    EXPECT_EQ(columnaDe("c1"), QStringLiteral("label:") + nueva->id);
    EXPECT_EQ(modelo->foto()->tarjeta(QStringLiteral("c1"))->workflow, TaskWorkflow::active);
}

// Cancelling the inner dialog also ends the selector's task: runTask returns without another
// click. p1 keeps its column, and the group still has its two labels.
TEST_F(HojasDelTablero, CancelarLaColumnaNuevaNoMueveNada) {
    crear();
    auto hoja = showMilestoneStateSelector(ventana.get(), *modelo, QStringLiteral("p1"));
    fila("selector-nueva-columna")->click();
    ASSERT_TRUE(waitUntil([&] { return pieza(QStringLiteral("nueva-columna-cancelar")) != nullptr; }));
    pieza<QPushButton>(QStringLiteral("nueva-columna-cancelar"))->click();
    runTask(std::move(hoja));
    EXPECT_EQ(columnaDe("p1"), QStringLiteral("status:pending"));
    EXPECT_EQ(modelo->foto()->etiquetas.size(), 2u);
}

TEST_F(HojasDelTablero, ElColorDeLaColumnaSeComparaTalCual) {
    crear();
    // The same colour as a swatch, but in lower case. The comparison is of text, so "#ea45f7"
    // marks none of the swatches, while "#EA45F7" further down marks its own.
    auto elegir = showStateColorPicker(ventana.get(), QStringLiteral("#ea45f7"));
    // The swatches are named by their colour without the '#'. The copy is needed because remove
    // changes the string it is called on.
    for (const QString& hex : coloresDeColumna())
        EXPECT_FALSE(pieza<MuestraDeColor>(QStringLiteral("color-columna-") + QString(hex).remove('#'))->elegida());
    pieza<MuestraDeColor>(QStringLiteral("color-columna-FDF52A"))->click();
    // A click on a swatch is the whole choice: the picker ends with that colour and needs no
    // confirmation. Closing it gives nullopt, so a caller can tell a cancelled picker from a
    // chosen colour.
    EXPECT_EQ(runTask(std::move(elegir)), QStringLiteral("#FDF52A"));
    auto otra = showStateColorPicker(ventana.get(), QStringLiteral("#EA45F7"));
    EXPECT_TRUE(pieza<MuestraDeColor>(QStringLiteral("color-columna-EA45F7"))->elegida());
    CapaModal::arriba(ventana.get())->cerrar();
    EXPECT_EQ(runTask(std::move(otra)), std::nullopt);
}

TEST_F(HojasDelTablero, LaHojaMoverA) {
    crear();
    const TolvanColors& c = TolvanColors::light();
    std::vector<TaskMoveTarget<TaskWorkflow>> destinos;
    // Rows are named by their position in this list, not by the state: "mover-a-1" is active and
    // "mover-a-2" is completed. Reordering the states would make the names below point to other
    // rows.
    for (TaskWorkflow w : TaskWorkflow::values())
        destinos.push_back({w, w.etiqueta(), GlifoDeTablero::reloj, MilestoneState::base(c, w).colour});
    auto hoja =
        showTaskMoveSheet<TaskWorkflow>(ventana.get(), TaskWorkflow::active, destinos, QStringLiteral("Una tarea"));
    ASSERT_NE(fila("mover-a-1"), nullptr);
    EXPECT_TRUE(fila("mover-a-1")->elegida());
    // The task's current place is marked and disabled, so the sheet cannot return a move to where
    // the task already is.
    EXPECT_FALSE(fila("mover-a-1")->isEnabled());
    fila("mover-a-2")->click();
    EXPECT_EQ(runTask(std::move(hoja)), TaskWorkflow::completed);
    auto otra = showTaskMoveSheet<TaskWorkflow>(ventana.get(), TaskWorkflow::active, destinos, QStringLiteral("x"));
    // The row lookups process events by themselves. No row is looked up here, so it is done by
    // hand before asking for the top layer.
    QCoreApplication::processEvents();
    CapaModal::arriba(ventana.get())->cerrar();
    EXPECT_EQ(runTask(std::move(otra)), std::nullopt);
}

// A focused row is chosen from the keyboard with Return or the keypad's Enter as with Space;
// Return with Ctrl is not a choice, and the sheet stays open.
TEST_F(HojasDelTablero, UnaFilaDeLaHojaSeEligeConEnterComoConEspacio) {
    crear();
    const TolvanColors& c = TolvanColors::light();
    std::vector<TaskMoveTarget<TaskWorkflow>> destinos;
    for (TaskWorkflow w : TaskWorkflow::values())
        destinos.push_back({w, w.etiqueta(), GlifoDeTablero::reloj, MilestoneState::base(c, w).colour});
    // elige says whether the key must choose the row and close the sheet. repeticion is false
    // unless a case gives it, so just the last one takes the hand-made event below.
    const struct {
        const char* que;
        Qt::Key tecla;
        Qt::KeyboardModifiers modificadores;
        bool elige;
        bool repeticion = false;  // a held key's repeat, alone
    } casos[] = {
        {"Return", Qt::Key_Return, Qt::NoModifier, true},
        {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, true},
        {"Space", Qt::Key_Space, Qt::NoModifier, true},
        {"Ctrl+Return", Qt::Key_Return, Qt::ControlModifier, false},
        {"a held Return's repeat", Qt::Key_Return, Qt::NoModifier, false, true},
    };
    for (const auto& caso : casos) {
        auto hoja =
            showTaskMoveSheet<TaskWorkflow>(ventana.get(), TaskWorkflow::active, destinos, QStringLiteral("Una tarea"));
        QCoreApplication::processEvents();
        CapaModal* hojaAbierta = CapaModal::arriba(ventana.get());
        ASSERT_NE(hojaAbierta, nullptr) << caso.que;
        // Searched inside the top sheet and not in the whole window, because each round opens a
        // sheet with the same row names and a row of an earlier one must not be taken.
        auto* realizada = hojaAbierta->tarjeta()->findChild<FilaDeHoja*>(QStringLiteral("mover-a-2"));
        ASSERT_NE(realizada, nullptr) << caso.que;
        realizada->setFocus();
        if (caso.repeticion) {
            // keyClick sends a fresh press and its release, so it cannot stand for a held key.
            // This event is a press with the auto-repeat flag set, sent without a first press or a
            // release.
            QKeyEvent repetida(QEvent::KeyPress, caso.tecla, caso.modificadores, QString(), true);
            QApplication::sendEvent(realizada, &repetida);
        } else {
            QTest::keyClick(realizada, caso.tecla, caso.modificadores);
        }
        QCoreApplication::processEvents();
        CapaModal* abierta = CapaModal::arriba(ventana.get());
        EXPECT_EQ(abierta == nullptr, caso.elige) << caso.que;
        // A key that chose nothing leaves the sheet open. It is closed here so that its task can
        // end with nullopt and the next case starts without it.
        if (abierta) abierta->cerrar();
        const std::optional<TaskWorkflow> esperado =
            caso.elige ? std::optional<TaskWorkflow>(TaskWorkflow::completed) : std::nullopt;
        EXPECT_EQ(runTask(std::move(hoja)), esperado) << caso.que;
    }
}

TEST_F(HojasDelTablero, ElAvisoDeMovimientoFallidoDuraDosSegundosYMedio) {
    crear();
    showTaskErrorNotice(Toaster::maybeOf(ventana.get()), textoDeMovimientoFallido());
    ASSERT_NE(Toaster::enPantalla(), nullptr);
    EXPECT_EQ(Toaster::enPantalla()->texto(), QStringLiteral("No se pudo mover la tarea. Probá de nuevo."));
    // The duration is in milliseconds, so 2500 is the two and a half seconds of the test's name.
    EXPECT_EQ(Toaster::enPantalla()->opciones().duracion, 2500);
    EXPECT_TRUE(Toaster::enPantalla()->opciones().error);
}

TEST_F(HojasDelTablero, LasAccionesDeUnaTarea) {
    crear();
    auto hoja =
        showMilestoneActionsSheet(ventana.get(), *modelo, QStringLiteral("a1"), QStringLiteral("Tarea a1"), false);
    ASSERT_NE(fila("tarea-completar"), nullptr);
    EXPECT_EQ(fila("tarea-completar")->text(), QStringLiteral("Completar y cerrar tarea"));
    fila("tarea-completar")->click();
    runTask(std::move(hoja));
    // Closed: off the board.
    EXPECT_EQ(columnaDe("a1"), QString());
    // The last argument tells the sheet that the task is closed: the same row then offers to
    // reopen it. a1 comes back to "status:active", the column that matches the state it had before
    // closing.
    auto reabrir = showMilestoneActionsSheet(ventana.get(), *modelo, QStringLiteral("a1"), std::nullopt, true);
    EXPECT_EQ(fila("tarea-completar")->text(), QStringLiteral("Reabrir tarea"));
    fila("tarea-completar")->click();
    runTask(std::move(reabrir));
    EXPECT_EQ(columnaDe("a1"), QStringLiteral("status:active"));
    auto eliminar =
        showMilestoneActionsSheet(ventana.get(), *modelo, QStringLiteral("a2"), QStringLiteral("Tarea a2"), false);
    fila("tarea-eliminar")->click();
    QPushButton* si = nullptr;
    // Deleting takes a second step: the row opens a confirmation, and the task leaves the board
    // after its button is pressed.
    ASSERT_TRUE(waitUntil([&] { return (si = pieza<QPushButton>(QStringLiteral("confirmar-accion"))); }));
    si->click();
    runTask(std::move(eliminar));
    EXPECT_EQ(columnaDe("a2"), QString());
}

TEST(ChipsDeEstado, QueMuestranYComoSeAnuncian) {
    const std::vector<EtiquetaDelTablero> etiquetas = {{"l1", "Revisión", QStringLiteral("#45ACF7"), 0}};
    MilestoneStateChips::Datos d;
    d.workflow = TaskWorkflow::active;
    d.labelId = QStringLiteral("l1");
    d.labels = etiquetas;
    d.importante = true;
    d.showImportant = true;
    d.showQuestion = true;
    d.answered = true;
    d.conAccion = true;
    MilestoneStateChips chips(d);
    // With an action, the state chip announces the field, the value and what a press does. Without
    // one, as in the second half, it announces the value alone: "Realizada".
    EXPECT_EQ(chips.chipDeEstado()->accessibleName(), QStringLiteral("Estado: Activa. Cambiar"));
    ASSERT_NE(chips.chipDeColumna(), nullptr);
    EXPECT_EQ(chips.chipDeColumna()->accessibleName(), QStringLiteral("Revisión"));
    // conAccion was set for the whole group of chips, yet it reaches the state chip and not the
    // label's.
    EXPECT_FALSE(chips.chipDeColumna()->conAccion());
    ASSERT_NE(chips.insigniaDePregunta(), nullptr);
    EXPECT_EQ(chips.insigniaDePregunta()->accessibleName(), QStringLiteral("Respondida"));
    ASSERT_NE(chips.insigniaDeImportante(), nullptr);
    QSignalSpy cambiar(&chips, &MilestoneStateChips::onChange);
    chips.chipDeEstado()->click();
    EXPECT_EQ(cambiar.count(), 1);
    // The chips are never shown here, so the size hint is checked in place of a real height.
    EXPECT_GE(chips.chipDeEstado()->sizeHint().height(), 44);

    d.workflow = TaskWorkflow::completed;  // a completed task shows no label chip
    d.conAccion = false;
    d.importante = false;
    // The label id is still set in d, so the missing column chip comes from the completed state.
    // showImportant is still true as well, so the missing badge comes from importante being false.
    MilestoneStateChips realizada(d);
    EXPECT_EQ(realizada.chipDeColumna(), nullptr);
    EXPECT_EQ(realizada.insigniaDeImportante(), nullptr);
    EXPECT_EQ(realizada.chipDeEstado()->accessibleName(), QStringLiteral("Realizada"));
}

TEST(TaskSwipeToMove, DireccionesUmbralYAcciones) {
    struct Caso {
        const char* nombre;
        bool adelante, atras, habilitada;
        int dx;
        int movidas;  // onMove calls
        bool haciaAdelante;
        QStringList acciones;
    };
    // A negative dx goes towards the start and is the way back; a positive one goes towards the
    // end and is the way forward. On a row 400 wide, 100 is not enough to move and 150 is, so the
    // threshold lies between them.
    const Caso casos[] = {
        {"sólo atrás: hacia el inicio sí", false, true, true, -150, 1, false, {"Volver a Pendiente"}},
        {"sólo atrás: hacia el final no", false, true, true, 150, 0, false, {"Volver a Pendiente"}},
        {"ambas, hacia el final", true, true, true, 150, 1, true, {"Avanzar a Realizada", "Volver a Pendiente"}},
        {"antes del umbral vuelve sin mover",
         true,
         true,
         true,
         100,
         0,
         false,
         {"Avanzar a Realizada", "Volver a Pendiente"}},
        {"deshabilitada: ni desliza ni ofrece acciones", true, true, false, 200, 0, false, {}},
    };
    for (const Caso& c : casos) {
        auto* contenido = new QWidget;
        TaskSwipeToMove::Opciones o;
        o.id = QStringLiteral("t");
        // A direction without a destination is not offered: a swipe that way moves nothing and its
        // action is missing from the list.
        if (c.adelante) o.forward = TaskSwipeToMove::Destino{QStringLiteral("Realizada"), std::nullopt, Qt::green};
        if (c.atras) o.back = TaskSwipeToMove::Destino{QStringLiteral("Pendiente"), std::nullopt, Qt::red};
        o.enabled = c.habilitada;
        o.forwardVerb = QStringLiteral("Avanzar a");
        o.backVerb = QStringLiteral("Volver a");
        TaskSwipeToMove fila(contenido, o);
        fila.resize(400, 60);
        fila.show();
        QSignalSpy movidas(&fila, &TaskSwipeToMove::onMove);
        deslizarFila(fila, c.dx);
        EXPECT_EQ(movidas.count(), c.movidas) << c.nombre;
        // The signal's argument can be read only if there was a signal; with no move the spy is
        // empty and at(0) would be out of range.
        if (c.movidas) {
            EXPECT_EQ(movidas.at(0).at(0).toBool(), c.haciaAdelante) << c.nombre;
        }
        // The row is never removed: it springs back.
        EXPECT_EQ(fila.corrimiento(), 0) << c.nombre;
        // Each action is the verb followed by the destination's name, forward before back:
        // "Avanzar a" and "Realizada" give "Avanzar a Realizada". The disabled case has both
        // destinations set and still offers none.
        EXPECT_EQ(fila.acciones(), c.acciones) << c.nombre;
        EXPECT_EQ(fila.objectName(), QStringLiteral("task-swipe-t"));
    }
}

TEST(TaskCardWidget, BotonSoloSiSePuedeTocar) {
    TaskCardData d;
    d.title = QStringLiteral("Una tarea");
    TaskCard tocable(d, {true, false, std::nullopt});
    TaskCard fija(d, {false, false, std::nullopt});
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(&tocable);
    QAccessibleInterface* b = QAccessible::queryAccessibleInterface(&fija);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->role(), QAccessible::Button);
    EXPECT_EQ(b->role(), QAccessible::StaticText);
    EXPECT_EQ(a->text(QAccessible::Name), QStringLiteral("Una tarea"));
    QSignalSpy tocada(&tocable, &TaskCard::onTap);
    // The press goes through the accessibility interface, as a screen reader would do it, and must
    // emit the same signal as a tap.
    a->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(tocada.count(), 1);
    EXPECT_GE(tocable.heightForWidth(264), 44);
}

// A card on its own is as high as its laid-out content, also where the cheap estimate of a
// description's lines is one off (the columns correct the estimate; a lone card cannot).
TEST(TaskCardWidget, ElAltoEsElDeSuContenidoAunqueLaEstimacionFalle) {
    TaskCardData d;
    d.title = QStringLiteral("Una tarea");
    TaskCard tarjeta(d, {true, false, std::nullopt});
    // The fonts come from the card itself, so the estimate and the layout measured here use the
    // same ones as the card.
    const FuentesDeTarjeta fuentes = FuentesDeTarjeta::de(tarjeta.font());
    std::optional<int> ancho;
    QString notas = QStringLiteral("Pasa");
    // Lengthen the description until, at some width, the estimate says one line and the
    // layout wraps it into two.
    for (int i = 0; i < 40 && !ancho; ++i) {
        notas += QStringLiteral(" con cupones");
        d.notes = notas;
        for (int w = 160; w <= 320 && !ancho; w += 4)
            if (altoDeTarjeta(d, w, fuentes) < disponerTarjeta(d, w, fuentes).alto) ancho = w;
    }
    // If the estimate was never short, the test fails here instead of passing without having
    // checked the difficult case.
    ASSERT_TRUE(ancho) << "no description fooled the estimate";
    tarjeta.setData(d);
    // The layout's height can be fractional and a widget's is a whole number, so it is rounded up:
    // rounding down would cut the last line.
    EXPECT_EQ(tarjeta.heightForWidth(*ancho), int(std::ceil(disponerTarjeta(d, *ancho, fuentes).alto)));
}

// The cases fix the order of preference: bytes first, then the address, then the local path. Empty
// bytes and an empty path count as absent, so the last case ends in ninguna and not in bytes or
// archivo.
TEST(FuenteDeAdjunto, BytesDireccionArchivoONada) {
    const QByteArray bytes("png");
    const struct {
        const char* nombre;
        AdjuntoDeImagen adjunto;
        FuenteDeAdjunto esperada;
    } casos[] = {
        {"bytes y dirección: los bytes",
         {std::nullopt, bytes, QStringLiteral("/u/a.png"), std::nullopt},
         FuenteDeAdjunto::bytes},
        {"dirección y ruta: la dirección",
         {std::nullopt, std::nullopt, QStringLiteral("/u/a.png"), QStringLiteral("/tmp/a")},
         FuenteDeAdjunto::red},
        {"sólo ruta: el archivo",
         {std::nullopt, std::nullopt, std::nullopt, QStringLiteral("/tmp/a.png")},
         FuenteDeAdjunto::archivo},
        {"nada", {}, FuenteDeAdjunto::ninguna},
        {"bytes vacíos y ruta vacía", {std::nullopt, QByteArray(), std::nullopt, QString()}, FuenteDeAdjunto::ninguna},
    };
    for (const auto& c : casos) EXPECT_EQ(fuenteDeAdjunto(c.adjunto), c.esperada) << c.nombre;
    ImagenDeAdjunto sinNada;
    // With no source there is nothing to wait for: the view reports itself broken right after
    // mostrar, without any event being processed.
    sinNada.mostrar({}, QSizeF(512, 112));
    EXPECT_TRUE(sinNada.rota());
}

}  // namespace
}  // namespace tolvan::test
