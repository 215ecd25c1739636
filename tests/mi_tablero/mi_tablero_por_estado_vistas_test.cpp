// My board kept by state on screen, over the sections controller with fakes of its sources:
// the phone's navigator (its cards, empty pages, long press and swipes with their notices),
// the wide board of states (its columns, drops and "Nueva tarea"), and "Mover a…".

#include "core/ui/menus/capa_modal.h"
#include "core/ui/toast/toast_view.h"
#include "core/ui/toast/toaster.h"
#include "core/ui/vistas/empty_state.h"
#include "features/workspace/presentation/widgets/mi_tablero/mi_tablero_por_estado_escritorio.h"
#include "features/workspace/presentation/widgets/mi_tablero/mi_tablero_por_estado_movil.h"
#include "features/workspace/presentation/widgets/mi_tablero/mover_a_en_mi_tablero.h"
#include "features/workspace/presentation/widgets/mi_tablero/tarjeta_mi_tablero_por_estado.h"
#include "features/workspace/presentation/widgets/navegador/fila_del_navegador.h"
#include "features/workspace/presentation/widgets/navegador/vista_por_estado.h"
#include "features/workspace/presentation/widgets/tableros/destinos_de_columna.h"
#include "features/workspace/presentation/widgets/tableros/tablero_de_estados.h"
#include "secciones_fakes.h"
#include "support/run_task.h"

#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace tolvan::test {
namespace {

// Pendiente: its base; Activa: its base, "Revisar" (x1) and "Probar" (x2); Realizada: its
// base. t1 is pending in its base; t2 is active in Revisar; t3 is pending but saved in
// Revisar, so it stands in Pendiente's entry; t4 is active and its group keeps it in
// "En curso" of "Obra".
class MiTableroPorEstadoVistas : public SeccionesTest {
protected:
    void SetUp() override {
        MiTablero t;
        TableroPorEstado::PorEstado porEstado;
        ColumnaDeEstado revisar;
        revisar.id = QStringLiteral("x1");
        revisar.nombre = QStringLiteral("Revisar");
        revisar.estado = TaskWorkflow::active;
        // Copied from revisar to keep its state, active; the id and the name are then replaced.
        ColumnaDeEstado probar = revisar;
        probar.id = QStringLiteral("x2");
        probar.nombre = QStringLiteral("Probar");
        porEstado[TaskWorkflow::active] = {ColumnaDeEstado::baseDe(TaskWorkflow::active), revisar, probar};
        t.estados = TableroPorEstado(porEstado);
        t.colocacion = {{"t2", "x1"}, {"t3", "x1"}};
        miTablero.tablero = t;
        // The board is put in the fake before the base SetUp and the tasks after it; the refresh
        // below comes after both, so the controller ends up with the two together.
        SeccionesTest::SetUp();
        // The group's column is added to the task's raw JSON and parsed again, so t4 gets it the
        // way a task read from JSON would.
        Json t4 = tarea("t4", TaskWorkflow::active).raw();
        t4["columna"] = {
            {"id", "lbl-7"}, {"nombre", "En curso"}, {"estado", "active"}, {"tablero", {{"nombre", "Obra"}}}};
        secciones.misTareas = {tarea("t1"), tarea("t2", TaskWorkflow::active), tarea("t3"), MobileTask::fromJson(t4)};
        runTask(controller->refresh());
        // The tests read tableroPorEstado() without asking whether it has a value, so the setup
        // stops here if the board did not load.
        ASSERT_TRUE(controller->tableroPorEstado().has_value());
        ventana = std::make_unique<QWidget>();
        ventana->resize(420, 760);
        Toaster::ocultar();
    }
    void TearDown() override {
        Toaster::ocultar();
        // The window may not exist: SetUp creates it after its assertion on the board, and
        // TearDown runs even when that assertion fails.
        if (ventana)
            if (CapaModal* capa = CapaModal::arriba(ventana.get())) capa->cerrar();
        // Lets the events queued by closing the layer run while the window is still there.
        QCoreApplication::processEvents();
        ventana.reset();
    }
    // The layout hands the view over to the window, which deletes it, so the tests create views
    // with a bare `new`. To be called once per window, since a widget that already has a layout
    // does not take a second one.
    void mostrar(QWidget* vista) {
        auto* capa = new QVBoxLayout(ventana.get());
        capa->setContentsMargins(0, 0, 0, 0);
        capa->addWidget(vista);
        ventana->show();
        // Later steps read row heights and click at positions in the widgets, so the window has to
        // be on screen and laid out first.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(ventana.get()));
        QCoreApplication::processEvents();
    }
    QString base(TaskWorkflow e) { return ColumnaDeEstado::baseDe(e).id; }
    QPointer<MobileWorkspaceController> c() { return controller.get(); }

    std::unique_ptr<QWidget> ventana;
};

// The phone's navigator over the fixture, on its own window.
class MiTableroMovil : public MiTableroPorEstadoVistas {
protected:
    void SetUp() override {
        MiTableroPorEstadoVistas::SetUp();
        if (HasFatalFailure()) return;
        // Takes the fixture's clock, so that a test can bring on a long press by advancing it
        // instead of waiting.
        movil = new _MiTableroPorEstadoMovil(*controller, nullptr, &clock);
        mostrar(movil);
    }
    VistaPorEstado* nav() const { return movil->navegador(); }
    // No column means the page with all of the state's tasks, whose list goes by the name "todas".
    void irA(TaskWorkflow estado, std::optional<QString> columna) {
        nav()->irA({estado, std::move(columna)});
        QCoreApplication::processEvents();
    }
    // Page lists are named by state and column: "mi-lista-active-x1" is Revisar's. The result is
    // null when there is no such list.
    QWidget* lista(TaskWorkflow estado, const QString& columna) const {
        return nav()->findChild<QWidget*>(QStringLiteral("mi-lista-") + estado.name() + "-" + columna);
    }
    // The search is kept to one page because a task can have a row on several: t2 is both in
    // Activa's "todas" and in x1, under the same row name. It gives null when the page or the row
    // is missing.
    FilaDelNavegador* fila(TaskWorkflow estado, const QString& columna, const QString& clave) const {
        QWidget* l = lista(estado, columna);
        return l ? l->findChild<FilaDelNavegador*>(QStringLiteral("mi-tarea-") + clave) : nullptr;
    }

    _MiTableroPorEstadoMovil* movil = nullptr;
};

TEST_F(MiTableroMovil, LasPaginasSiguenLasColumnasYLaVaciaInvitaAMover) {
    // Activa is paged by column (all, base, Revisar, Probar); the others by state.
    EXPECT_EQ(nav()->modelo().lista().size(), 6u);
    irA(TaskWorkflow::active, QStringLiteral("x1"));
    ASSERT_NE(fila(TaskWorkflow::active, "x1", "t2"), nullptr);
    // No task of the fixture is placed in Probar, so its page shows the empty text, with the
    // column's name in the title.
    irA(TaskWorkflow::active, QStringLiteral("x2"));
    QWidget* vacia = lista(TaskWorkflow::active, "x2");
    ASSERT_NE(vacia, nullptr);
    auto* texto = vacia->findChild<EmptyState*>();
    ASSERT_NE(texto, nullptr);
    EXPECT_EQ(texto->datos().titulo, QStringLiteral("No hay tareas en Probar"));
    EXPECT_EQ(texto->datos().mensaje, QString::fromUtf8("Mantené apretada una tarea para moverla de columna."));

    // A page changed writes its state out.
    std::vector<TaskWorkflow> estados;
    // Connected after the first page changes, so that the list holds just what the next one
    // reports. The last entry is what counts, whatever states were reported on the way.
    QObject::connect(movil, &_MiTableroPorEstadoMovil::estadoVisible, movil,
                     [&estados](TaskWorkflow e) { estados.push_back(e); });
    irA(TaskWorkflow::pending, std::nullopt);
    ASSERT_FALSE(estados.empty());
    EXPECT_EQ(estados.back(), TaskWorkflow::pending);
    // t3's saved column is of another state: it shows in Pendiente.
    EXPECT_NE(fila(TaskWorkflow::pending, "todas", "t3"), nullptr);
}

TEST_F(MiTableroMovil, LaNotaDelGrupoSoloEnLaTarjetaQueEstaEnOtraColumna) {
    // t2 and t4 are both on this page, which lets the two rows be compared: t4 stands in Activa's
    // base while its group has it in "En curso", and t2 has no column of a group.
    irA(TaskWorkflow::active, std::nullopt);
    FilaDelNavegador* conNota = fila(TaskWorkflow::active, "todas", "t4");
    FilaDelNavegador* sinNota = fila(TaskWorkflow::active, "todas", "t2");
    ASSERT_TRUE(conNota && sinNota);
    auto* nota = conNota->findChild<_NotaColumnaDelEquipo*>("nota-columna-del-equipo");
    ASSERT_NE(nota, nullptr);
    EXPECT_EQ(nota->texto(), QStringLiteral("En Obra: En curso"));
    EXPECT_EQ(sinNota->findChild<_NotaColumnaDelEquipo*>(), nullptr);
    // The note sits under the card, inside the row.
    EXPECT_GT(conNota->height(), sinNota->height());
}

TEST_F(MiTableroMovil, UnToqueAbreLaTareaYUnaPulsacionLargaSoltadaSinMoverAbreMoverA) {
    irA(TaskWorkflow::pending, std::nullopt);
    FilaDelNavegador* f = fila(TaskWorkflow::pending, "todas", "t1");
    ASSERT_NE(f, nullptr);
    QWidget* t = f->tarjeta();
    // The spy stays for the whole test: its count must still be 1 after the long press, which
    // shows that the release was not taken as another click.
    QSignalSpy abrir(movil, &_MiTableroPorEstadoMovil::alAbrir);
    QTest::mouseClick(t, Qt::LeftButton, Qt::NoModifier, t->rect().center());
    ASSERT_EQ(abrir.count(), 1);
    EXPECT_EQ(abrir.at(0).at(0).toString(), "t1");

    QTest::mousePress(t, Qt::LeftButton, Qt::NoModifier, t->rect().center());
    // The press is held with no release while the clock moves on; that makes it a long press, and
    // the navigator then has t1 as the dragged card.
    clock.advance(500);
    QCoreApplication::processEvents();
    ASSERT_EQ(nav()->arrastrada(), QString("t1"));
    // Once the card is lifted the navigator handles the mouse, so the point is converted to its
    // coordinates and the move and the release are sent to it.
    const QPoint donde = t->mapTo(nav(), t->rect().center());
    QTest::mouseMove(nav(), donde + QPoint(3, 3));
    // Three pixels from where it was pressed still count as not moved, so the release opens "Mover
    // a…" instead of dropping the card.
    QTest::mouseRelease(nav(), Qt::LeftButton, Qt::NoModifier, donde + QPoint(3, 3));
    QCoreApplication::processEvents();
    EXPECT_EQ(abrir.count(), 1);  // the long press opened nothing else
    auto* hoja = ventana->findChild<QWidget*>("mi-tablero-mover-a");
    ASSERT_NE(hoja, nullptr);
    auto* suya = hoja->findChild<QPushButton*>("mi-mover-a-" + base(TaskWorkflow::pending));
    ASSERT_NE(suya, nullptr);
    // t1 already stands in Pendiente's base, so that destination is shown but cannot be chosen.
    EXPECT_FALSE(suya->isEnabled());
}

// A swipe forward goes to the next column of the state, or to the next state after the last one.
// t1 leaves Pendiente, which has its base alone, and lands in base:active; t2 goes from x1 to x2
// and stays active. The notice's second line appears for t1 only, because t2's move changes
// nothing for the group.
TEST_F(MiTableroMovil, DeslizarAOtroEstadoAvisaParaTodosYDeshacerLaDevuelve) {
    const struct {
        const char* caso;
        const char* tarea;
        TaskWorkflow estado;
        const char* columna;
        QString texto;
        QString nota;
    } casos[] = {
        {"al estado siguiente", "t1", TaskWorkflow::active, "base:active", QStringLiteral("Movida a Activa"),
         QStringLiteral("Activa para todos")},
        {"dentro de su estado", "t2", TaskWorkflow::active, "x2", QStringLiteral("Movida a Probar"), QString()},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        const QString id = QString::fromUtf8(c.tarea);
        // Column and state are noted before the move, since undoing has to bring back both.
        const QString antes = controller->columnaEnMiTablero(mia(c.tarea))->id;
        const TaskWorkflow estadoAntes = mia(c.tarea).workflowState;
        const std::optional<DestinoNav> destino = nav()->destinoAlDeslizar(id, +1);
        ASSERT_TRUE(destino.has_value());
        runTask(nav()->_deslizarA(id, *destino));
        EXPECT_EQ(mia(c.tarea).workflowState, c.estado);
        EXPECT_EQ(controller->columnaEnMiTablero(mia(c.tarea))->id, QString::fromUtf8(c.columna));
        ToastView* aviso = Toaster::enPantalla();
        ASSERT_NE(aviso, nullptr);
        EXPECT_EQ(aviso->texto(), c.texto);
        EXPECT_EQ(aviso->opciones().descripcion, c.nota);
        ASSERT_NE(aviso->botonDeAccion(), nullptr);
        aviso->botonDeAccion()->click();
        // The undo runs after the click, so the column is waited for and the state is read once it
        // is back.
        ASSERT_TRUE(waitUntil([&] { return controller->columnaEnMiTablero(mia(c.tarea))->id == antes; }, 2000));
        EXPECT_EQ(mia(c.tarea).workflowState, estadoAntes);
        // Takes the notice away so that the next case cannot read this one's in place of its own.
        Toaster::ocultar();
    }
}

TEST_F(MiTableroMovil, UnDeslizamientoRechazadoMuestraElTextoDelControlador) {
    // Makes the fake refuse the next moverA with a 409. Its own word, "cerrada", must not reach
    // the screen: the notice shows the controller's text.
    miTablero.guion.siguiente("moverA", false, 409, QStringLiteral("cerrada"));
    runTask(nav()->_deslizarA("t1", *nav()->destinoAlDeslizar("t1", +1)));
    EXPECT_EQ(mia("t1").workflowState, TaskWorkflow::pending);
    ToastView* aviso = Toaster::enPantalla();
    ASSERT_NE(aviso, nullptr);
    EXPECT_TRUE(aviso->opciones().error);
    // The controller's text for a task its group closed.
    ASSERT_TRUE(controller->taskError().has_value());
    EXPECT_EQ(aviso->texto(), *controller->taskError());
    EXPECT_EQ(aviso->texto(), QStringLiteral("Esa tarea ya fue cerrada en su grupo: no se puede cambiar."));
    EXPECT_EQ(aviso->opciones().duracion, 2500);
}

TEST_F(MiTableroPorEstadoVistas, MoverAMuestraCadaColumnaYQuePasaParaTodos) {
    const struct {
        const char* tarea;
        QString marcada;
    } casos[] = {{"t2", QStringLiteral("x1")}, {"t3", QStringLiteral("base:pending")}};
    // The marked column is where the task stands, not the one saved for it: t3 is saved in x1 but
    // is pending, so base:pending is marked.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.tarea);
        // Made without a parent, so the test owns it.
        std::unique_ptr<QWidget> hoja(contenidoDeMoverAEnMiTablero(nullptr, *controller, mia(c.tarea)));
        const TaskWorkflow suEstado = mia(c.tarea).workflowState;
        int filas = 0;
        for (const ColumnaDeEstado& col : controller->tableroPorEstado()->todas()) {
            auto* fila = hoja->findChild<FilaDeDestinoDeColumna*>("mi-mover-a-" + col.id);
            ASSERT_NE(fila, nullptr) << col.id.toStdString();
            ++filas;
            // The task's own column is marked and disabled, and the others can be chosen.
            EXPECT_EQ(fila->actual(), col.id == c.marcada) << col.id.toStdString();
            EXPECT_EQ(fila->isEnabled(), col.id != c.marcada);
            // For t2, active, the three columns of Activa have no second line and the two other
            // bases say what state the task goes to. For t3, pending, it is one without and four
            // with.
            if (col.estado == suEstado)
                EXPECT_EQ(fila->bajada(), std::nullopt);
            else
                EXPECT_EQ(fila->bajada(), QStringLiteral("Pasa a ") + col.estado.etiqueta() + " para todos");
        }
        // One base for Pendiente, three columns for Activa and one base for Realizada.
        EXPECT_EQ(filas, 5);
        EXPECT_NE(hoja->findChild<QPushButton*>("mi-mover-a-nueva-columna"), nullptr);
    }
}

TEST_F(MiTableroPorEstadoVistas, ElTableroAnchoMuestraLasColumnasYSoltarCambiaElEstado) {
    auto* ancho = new _MiTableroPorEstadoEscritorio(*controller, {24, false, &clock});
    // The fixture's window is 420 wide, the size of a phone; the board of states is tried on a
    // wide one.
    ventana->resize(1400, 800);
    mostrar(ancho);
    TableroDeEstados* tablero = ancho->tablero();
    EXPECT_EQ(tablero->objectName(), "mi-tablero-tablero-de-estados");
    ASSERT_EQ(tablero->ranurasDe(TaskWorkflow::active).size(), 3u);
    EXPECT_EQ(ancho->foto()->columnaPorEstado("x1")->tarjetas, QStringList{"t2"});
    // t3 is here and not in x1, its saved column, because it is pending; the cards follow the
    // order of the tasks.
    EXPECT_EQ(ancho->foto()->columnaPorEstado(base(TaskWorkflow::pending))->tarjetas, (QStringList{"t1", "t3"}));

    ancho->soltarTarjeta("t1", "x2", std::nullopt);
    // The drop does not wait for the move to end, so the state is polled.
    ASSERT_TRUE(waitUntil([&] { return mia("t1").workflowState == TaskWorkflow::active; }, 2000));
    ToastView* aviso = Toaster::enPantalla();
    ASSERT_NE(aviso, nullptr);
    // Here the change for everyone is the notice's main text; a swipe on the phone has it in the
    // second line, under "Movida a Activa".
    EXPECT_EQ(aviso->texto(), QStringLiteral("Activa para todos"));
    QCoreApplication::processEvents();
    // Checked twice: in the snapshot the board works from and in the rows its column really has.
    EXPECT_EQ(ancho->foto()->columnaPorEstado("x2")->tarjetas, QStringList{"t1"});
    EXPECT_EQ(tablero->ranura("x2")->cuerpo()->filas().size(), 1u);

    // An id that is not among the user's tasks is not dropped.
    const int antes = miTablero.guion.veces("moverA");
    ancho->soltarTarjeta("ajena", "x1", std::nullopt);
    QCoreApplication::processEvents();
    EXPECT_EQ(miTablero.guion.veces("moverA"), antes);

    // "Nueva tarea" of a column of Realizada starts the task pending.
    std::vector<TaskWorkflow> nuevas;
    QObject::connect(ancho, &_MiTableroPorEstadoEscritorio::alNuevaTarea, ancho,
                     [&nuevas](TaskWorkflow e) { nuevas.push_back(e); });
    // The signal carries a state and not a column: x1 gives its own, active, while the base of
    // Realizada gives pending in place of completed.
    ancho->crearTareaEn(base(TaskWorkflow::completed));
    ancho->crearTareaEn("x1");
    EXPECT_EQ(nuevas, (std::vector<TaskWorkflow>{TaskWorkflow::pending, TaskWorkflow::active}));
}

// A wide card with the group board's note keeps it inside its surface, under the card, in
// its layout and in the estimate the columns place it by; a busy card is drawn faded.
TEST(TarjetaAnchaDeMiTablero, LaNotaVaAlPieYLaOcupadaSePintaTenue) {
    const FuentesDeTarjeta fuentes = FuentesDeTarjeta::de(QFont());
    const TolvanColors c = TolvanColors::light();
    TaskCardData datos;
    datos.title = QStringLiteral("Pedir presupuesto");
    // The same data is laid out at the same width with and without the note, so any difference
    // between the two comes from the note.
    const DisposicionDeTarjeta sin = disponerTarjeta(datos, 280, fuentes);
    datos.notaDelEquipo = QStringLiteral("En Obra: Probar");
    const DisposicionDeTarjeta con = disponerTarjeta(datos, 280, fuentes);
    ASSERT_TRUE(con.nota);
    EXPECT_FALSE(sin.nota);
    // The note begins where the card without it would end, so nothing above it moves; the height
    // grows by the note's own and a margin of 4.
    EXPECT_DOUBLE_EQ(con.nota->top(), sin.alto);
    EXPECT_DOUBLE_EQ(con.alto, sin.alto + DisposicionDeTarjeta::kAltoDeNota + 4);
    // The height worked out on its own has to agree with the full layout, or columns placed by it
    // would leave gaps or overlap their cards.
    EXPECT_DOUBLE_EQ(altoDeTarjeta(datos, 280, fuentes), con.alto);

    // The note's square, in the secondary text colour, and faded on a busy card.
    const auto pintada = [&](bool ocupada) {
        TaskCardData d = datos;
        d.ocupada = ocupada;
        // The height is rounded up because an image has whole pixels: 95.2 becomes 96, and the
        // foot of the card, where the note is, is not cut off.
        QImage imagen(280, int(std::ceil(con.alto)), QImage::Format_ARGB32_Premultiplied);
        // An opaque white ground gives the faded colour something known to blend with, so it comes
        // out different from the full one.
        imagen.fill(Qt::white);
        QPainter p(&imagen);
        pintarTarjeta(p, QPointF(0, 0), d, con, fuentes, c, {});
        // Painting is ended before the pixel is read from the image.
        p.end();
        // The sample is taken on the note's middle line, 15 pixels from the left, inside its
        // square.
        return imagen.pixelColor(15, int(con.nota->center().y()));
    };
    EXPECT_EQ(pintada(false).rgb(), c.textoSecundario.rgb());
    EXPECT_NE(pintada(true).rgb(), c.textoSecundario.rgb());
}

}  // namespace
}  // namespace tolvan::test
