// My board's views in the narrow home's frame, and a state's page, offscreen over the sections
// controller with fakes of its sources: which view each place holds, the list bar moving into
// the list and back, the sliding board laid out again across the phone width on its page and telling the frame
// the state in view, the ordering sheet, and the page of all the tasks of one state.

#include "core/ui/vistas/vista_paginada.h"
#include "features/workspace/presentation/viewmodels/mi_tablero/orden_mi_tablero.h"
#include "features/workspace/presentation/viewmodels/mi_tablero/preferencias_de_mi_tablero.h"
#include "features/workspace/presentation/widgets/mi_tablero/fila_de_tarea.h"
#include "features/workspace/presentation/widgets/mi_tablero/hoja_ordenar_columnas.h"
#include "features/workspace/presentation/widgets/mi_tablero/lista_de_mi_tablero.h"
#include "features/workspace/presentation/widgets/mi_tablero/seccion_de_tareas.h"
#include "features/workspace/presentation/widgets/mi_tablero/tablero_deslizable.h"
#include "features/workspace/presentation/widgets/secciones/avisos_de_seccion.h"
#include "features/workspace/presentation/widgets/secciones/barra_de_vista.h"
#include "features/workspace/presentation/widgets/secciones/mi_tablero_con_boton.h"
#include "features/workspace/presentation/widgets/secciones/pagina_de_estado.h"
#include "features/workspace/presentation/widgets/secciones/vistas_de_mi_tablero.h"
#include "secciones_fakes.h"
#include "support/fixtures.h"
#include "support/run_task.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace tolvan::test {
namespace {

class VistasEnElMarco : public TempPreferencesTest {
protected:
    void SetUp() override {
        TempPreferencesTest::SetUp();
        secciones.misTareas = {tarea("t1"), tarea("t2", TaskWorkflow::active), tarea("t3", TaskWorkflow::active)};
        secciones.gente = {persona("yo", true)};
        controller = std::make_unique<MobileWorkspaceController>(&secciones, enlace, &miTablero, clock);
        runTask(controller->refresh());
    }
    void abrir(int ancho) {
        ventana = std::make_unique<QWidget>();
        ventana->resize(ancho, 760);
        auto* capas = new QVBoxLayout(ventana.get());
        capas->setContentsMargins(0, 0, 0, 0);
        marco = new _MiTableroConBoton(vista, Clock::system(), ventana.get());
        marco->setTieneGrupos(true);
        capas->addWidget(marco);
        ventana->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(ventana.get()));
        vistas = new VistasDeMiTablero(*marco, *controller, orden);
    }
    void TearDown() override {
        ventana.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        controller.reset();
        TempPreferencesTest::TearDown();
    }

    ManualClock clock;
    SeccionesFalsas secciones;
    MiTableroFalso miTablero;
    EnlaceFalso enlace;
    std::unique_ptr<MobileWorkspaceController> controller;
    PreferenciaVistaMiTablero vista;
    OrdenMiTablero orden;
    std::unique_ptr<QWidget> ventana;
    _MiTableroConBoton* marco = nullptr;  // in `ventana`
    VistasDeMiTablero* vistas = nullptr;  // the frame's
};

TEST_F(VistasEnElMarco, LaListaLlevaLaBarraEnSuCabeceraYElTableroSigueALaPreferencia) {
    abrir(420);
    ASSERT_NE(vistas->lista(), nullptr);
    EXPECT_EQ(marco->vista(LugarDeMiTablero::lista), vistas->lista());
    EXPECT_EQ(marco->vista(LugarDeMiTablero::deslizable), vistas->deslizable());
    EXPECT_EQ(marco->lugarMostrado(), LugarDeMiTablero::lista);
    // One title and one bar: the list's, with the frame's bar inside it.
    EXPECT_TRUE(vistas->lista()->isAncestorOf(marco->barraDeLaLista()));
    int titulosVisibles = 0;
    for (QWidget* t : ventana->findChildren<QWidget*>(QStringLiteral("mi-tablero-titulo-tus-tareas")))
        if (t->isVisible()) ++titulosVisibles;
    EXPECT_EQ(titulosVisibles, 1);
    EXPECT_TRUE(marco->barraDeLaLista()->isVisible());
    EXPECT_TRUE(marco->barraDeLaLista()->ordenar()->isVisible());

    // A rebuild of the list (the controller changed) keeps the bar.
    secciones.misTareas.push_back(tarea("t4"));
    runTask(controller->refresh());
    QTest::qWait(10);
    ASSERT_TRUE(vistas->lista()->isAncestorOf(marco->barraDeLaLista()));
    EXPECT_TRUE(marco->barraDeLaLista()->isVisible());

    vista.elegir(VistaMiTablero::tablero);
    EXPECT_EQ(marco->lugarMostrado(), LugarDeMiTablero::deslizable);
    EXPECT_TRUE(vistas->deslizable()->isVisible());
    EXPECT_TRUE(marco->barraDelTablero()->ordenar()->isVisible());

    // Without its list the frame's own header and bar come back.
    _BarraDeVista* barra = marco->barraDeLaLista();
    marco->setVista(LugarDeMiTablero::lista, nullptr);
    EXPECT_EQ(marco->barraDeLaLista(), barra);
    EXPECT_TRUE(marco->isAncestorOf(barra));
}

TEST_F(VistasEnElMarco, ElTableroDeslizableDiceElEstadoEnVistaYLoConservaAlCruzarElAnchoDeTelefono) {
    vista.elegir(VistaMiTablero::tablero);
    abrir(420);
    QPointer<TableroDeslizable> tablero = vistas->deslizable();
    ASSERT_TRUE(tablero);
    EXPECT_EQ(TaskWorkflow(marco->estadoVisible().valor()), TaskWorkflow::pending);
    tablero->vista()->saltarA(1);
    QTest::qWait(10);
    EXPECT_EQ(TaskWorkflow(marco->estadoVisible().valor()), TaskWorkflow::active);
    ASSERT_TRUE(marco->telefono());
    EXPECT_TRUE(tablero->telefono());
    const auto franjaActiva = [this] {
        return ventana->findChild<QWidget*>(QStringLiteral("mi-tablero-franja-") +
                                            ColumnaDeMiTablero::deEstado(TaskWorkflow::active).clave());
    };
    EXPECT_NE(franjaActiva(), nullptr) << "a phone's page heads with a colour strip";

    // Wider than a phone and back: the pages are laid out again, on the column in view.
    for (const int ancho : {900, 420}) {
        SCOPED_TRACE(ancho);
        ventana->resize(ancho, 760);
        QTest::qWait(20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(marco->telefono(), ancho < 600);
        ASSERT_EQ(vistas->deslizable(), tablero.data());
        EXPECT_EQ(tablero->telefono(), ancho < 600);
        EXPECT_EQ(tablero->paginaActual(), 1);
        EXPECT_EQ(tablero->vista()->paginaActual(), 1);
        EXPECT_EQ(TaskWorkflow(marco->estadoVisible().valor()), TaskWorkflow::active);
        EXPECT_EQ(franjaActiva() != nullptr, ancho < 600);
    }
    // The list keeps its instance and takes the wide title at the wide width.
    ventana->resize(900, 760);
    QTest::qWait(20);
    auto* titulo = vistas->lista()->findChild<QLabel*>(QStringLiteral("mi-tablero-titulo-tus-tareas"));
    ASSERT_NE(titulo, nullptr);
    EXPECT_EQ(titulo->text(), QStringLiteral("Tus tareas asignadas en todos los grupos"));
}

TEST_F(VistasEnElMarco, OrdenarColumnasAbreLaHojaConCadaColumna) {
    abrir(420);
    marco->barraDeLaLista()->ordenar()->click();
    QTest::qWait(50);
    QListWidget* hoja = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* l = w->findChild<QListWidget*>(QStringLiteral("ordenar-columnas"))) hoja = l;
    if (!hoja) hoja = ventana->findChild<QListWidget*>(QStringLiteral("ordenar-columnas"));
    ASSERT_NE(hoja, nullptr);
    EXPECT_EQ(hoja->count(), 3);
}

// The current row of the ordering sheet is marked across the whole row, its icon included, as
// the keyboard focus or as the chosen row: the box used to start after the icon.
TEST_F(VistasEnElMarco, LaFilaActualDeOrdenarColumnasSeMarcaEntera) {
    ListaOrdenarColumnas lista(*controller, orden, nullptr);
    lista.resize(380, 200);
    lista.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&lista));
    ASSERT_GT(lista.count(), 1);
    const QRect fila = lista.visualItemRect(lista.item(0));
    const QRect otra = lista.visualItemRect(lista.item(1));
    // Above the icon and the text, inside the row's border.
    const auto colorEn = [&](const QRect& r, int x) {
        return lista.viewport()->grab().toImage().pixelColor(x, r.top() + 4);
    };
    const int ladoDelIcono = fila.left() + 3, ladoDelTexto = fila.right() - 6;
    const struct {
        const char* caso;
        bool elegida;
    } casos[] = {{"con el foco", false}, {"elegida", true}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        lista.setFocus();
        lista.setCurrentRow(0, c.elegida ? QItemSelectionModel::ClearAndSelect : QItemSelectionModel::Clear);
        QCoreApplication::processEvents();
        ASSERT_NE(colorEn(fila, ladoDelTexto), colorEn(otra, ladoDelTexto)) << "the current row is marked";
        EXPECT_EQ(colorEn(fila, ladoDelIcono), colorEn(fila, ladoDelTexto)) << "the mark covers the icon's side";
    }
}

TEST_F(VistasEnElMarco, LaPaginaDeUnEstadoMuestraTodasSusTareasYElAvisoDeError) {
    for (int i = 0; i < 5; ++i)
        secciones.misTareas.push_back(tarea(qPrintable(QString("a%1").arg(i)), TaskWorkflow::active));
    runTask(controller->refresh());
    abrir(420);
    QCoreApplication::processEvents();  // the list is laid out and its rows made
    // The list's section shows three and leads to the page.
    std::vector<TaskWorkflow> paginas;
    QObject::connect(vistas, &VistasDeMiTablero::alPaginaDeEstado, vistas,
                     [&paginas](TaskWorkflow e) { paginas.push_back(e); });
    TaskSection* activas = nullptr;
    for (auto* s : vistas->lista()->findChildren<TaskSection*>())
        if (s->estado() == TaskWorkflow::active) activas = s;
    ASSERT_NE(activas, nullptr);
    EXPECT_EQ(activas->filas().size(), 3u);
    ASSERT_NE(activas->verTodas(), nullptr);
    activas->verTodas()->click();
    ASSERT_EQ(paginas.size(), 1u);
    EXPECT_EQ(paginas.front(), TaskWorkflow::active);

    _TaskGroupScreen screen(*controller, TaskWorkflow::active);
    screen.resize(420, 760);
    screen.show();
    QCoreApplication::processEvents();
    QSignalSpy abiertas(&screen, &_TaskGroupScreen::alAbrir);
    auto* seccion = screen.findChild<TaskSection*>();
    ASSERT_NE(seccion, nullptr);
    EXPECT_EQ(seccion->filas().size(), 7u);
    EXPECT_EQ(seccion->verTodas(), nullptr);
    EXPECT_EQ(screen.findChild<_ErrorNotice*>(), nullptr);
    Q_EMIT seccion->filas().front()->alAbrir(seccion->filas().front()->task().id);
    ASSERT_EQ(abiertas.count(), 1);

    // A failed reload: the notice shows over the tasks, which stay.
    secciones.guion.siguiente(QStringLiteral("tasks"), false, 500);
    runTask(controller->refresh());
    QTest::qWait(10);
    auto* aviso = screen.findChild<_ErrorNotice*>();
    ASSERT_NE(aviso, nullptr);
    EXPECT_FALSE(aviso->texto().isEmpty());
    ASSERT_NE(screen.findChild<TaskSection*>(), nullptr);
    EXPECT_EQ(screen.findChild<TaskSection*>()->filas().size(), 7u);
}

}  // namespace
}  // namespace tolvan::test
