// Pulling My board's views and the teams home down with the mouse, against tolvan-devserver: the sections
// controller loads again from the server (a change made there meanwhile shows up), the
// indicator spins for as long as that load takes, and a list scrolled down or a short pull
// asks the server for nothing.

#include "core/ui/animaciones.h"
#include "core/ui/controles/tirar_para_actualizar.h"
#include "features/workspace/presentation/viewmodels/mi_tablero/orden_mi_tablero.h"
#include "features/workspace/presentation/viewmodels/mi_tablero/preferencias_de_mi_tablero.h"
#include "features/workspace/presentation/widgets/mi_tablero/lista_de_mi_tablero.h"
#include "features/workspace/presentation/widgets/mi_tablero/tablero_deslizable.h"
#include "features/workspace/presentation/widgets/secciones/equipo_views.h"
#include "features/workspace/presentation/widgets/secciones/mi_tablero_con_boton.h"
#include "features/workspace/presentation/widgets/secciones/vistas_de_mi_tablero.h"
#include "secciones_con_servidor.h"
#include "support/arrastrar_con_el_raton.h"
#include "support/fixtures.h"

#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

namespace tolvan::test {
namespace {

const QString kTarea = QStringLiteral("t2");  // the demo user's task in group "1"

class TirarConServidor : public SeccionesConServidor {
protected:
    void SetUp() override {
        ASSERT_TRUE(prefsDir.isValid());
        Preferences::setShared(std::make_unique<Preferences>(prefsDir.filePath(QStringLiteral("prefs.ini"))));
        SeccionesConServidor::SetUp();
        if (HasFatalFailure()) return;
        runTask(controller->refresh());
        ASSERT_TRUE(tarea(kTarea).has_value());
        ventana = std::make_unique<QWidget>();
        ventana->resize(420, 760);
        auto* capas = new QVBoxLayout(ventana.get());
        capas->setContentsMargins(0, 0, 0, 0);
        marco = new _MiTableroConBoton(vista, Clock::system(), ventana.get());
        marco->setTieneGrupos(true);
        capas->addWidget(marco);
        ventana->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(ventana.get()));
        vistas = new VistasDeMiTablero(*marco, *controller, orden);
        ASSERT_NE(vistas->lista(), nullptr);
    }
    void TearDown() override {
        ventana.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SeccionesConServidor::TearDown();
        Preferences::setShared(nullptr);
    }
    // The pull of the area `zona` (one of the frame's views).
    static TirarParaActualizar* tirarDe(QWidget* zona) { return zona->findChild<TirarParaActualizar*>(); }
    // A mouse drag straight down by `dy` on `w`, from near its top.
    static void arrastrar(QWidget* w, int dy) {
        arrastrarConElRaton(w, QPoint(w->width() / 2, std::min(20, w->height() / 2)), haciaAbajo(dy));
    }
    // The server changes the task's title behind the controller's back.
    void renombrarEnElServidor(const QString& titulo) {
        runTask(client.patch(QStringLiteral("/api/milestones/") + kTarea, Json{{"title", titulo.toStdString()}}));
        ASSERT_NE(tarea(kTarea)->title, titulo);
    }
    int cargasDeMisTareas() { return static_cast<int>(cuerpos("GET", "/api/me/tasks").size()); }

    QTemporaryDir prefsDir;
    PreferenciaVistaMiTablero vista;
    OrdenMiTablero orden;
    std::unique_ptr<QWidget> ventana;
    _MiTableroConBoton* marco = nullptr;  // in `ventana`
    VistasDeMiTablero* vistas = nullptr;  // the frame's
};

TEST_F(TirarConServidor, TirarLaListaRecargaDelServidorYElIndicadorGiraMientrasCarga) {
    ListaDeMiTablero* lista = vistas->lista();
    TirarParaActualizar* tirar = tirarDe(lista);
    ASSERT_NE(tirar, nullptr);
    renombrarEnElServidor(QStringLiteral("Contar las cajas del depósito"));
    server.reset();
    ASSERT_EQ(server.delayNext(QStringLiteral("/api/me/tasks"), 600).status, 200);

    arrastrar(lista->viewport(), 200);
    EXPECT_TRUE(tirar->actualizando());
    EXPECT_TRUE(tirar->indicador()->isVisible());
    EXPECT_TRUE(tirar->indicador()->girando());
    ASSERT_TRUE(esperarHasta([&] { return controller->loading(); }, 2000));
    // The load is held by the server: the indicator stays and spins meanwhile.
    QTest::qWait(200);
    EXPECT_TRUE(controller->loading());
    EXPECT_TRUE(tirar->actualizando());

    ASSERT_TRUE(esperarHasta([&] { return !tirar->actualizando(); }, 5000));
    EXPECT_FALSE(controller->loading());
    EXPECT_EQ(tarea(kTarea)->title, QStringLiteral("Contar las cajas del depósito"));
    EXPECT_EQ(cargasDeMisTareas(), 1);
    EXPECT_FALSE(tirar->indicador()->girando());
    ASSERT_TRUE(esperarHasta([&] { return !tirar->indicador()->isVisible(); }, 2000));
}

TEST_F(TirarConServidor, UnTironCortoOLaListaBajadaNoPidenNada) {
    ListaDeMiTablero* lista = vistas->lista();
    server.reset();
    arrastrar(lista->viewport(), 60);  // short of the threshold
    QScrollBar* barra = lista->verticalScrollBar();
    lista->widget()->setMinimumHeight(3000);  // a long list, scrolled down
    QCoreApplication::processEvents();
    barra->setValue(200);
    ASSERT_GT(barra->value(), 0);
    arrastrar(lista->viewport(), 200);
    QTest::qWait(300);
    EXPECT_FALSE(tirarDe(lista)->actualizando());
    EXPECT_EQ(cargasDeMisTareas(), 0);
}

TEST_F(TirarConServidor, ElTableroDeslizableTambienRecargaAlTirarDeUnaColumna) {
    // The sliding board: a pull that starts on a column's list refreshes the same way.
    renombrarEnElServidor(QStringLiteral("Revisar el tablero"));
    server.reset();
    vista.elegir(VistaMiTablero::tablero);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    TableroDeslizable* tablero = vistas->deslizable();
    ASSERT_NE(tablero, nullptr);
    ASSERT_TRUE(tablero->isVisible());
    // The board builds its pages again on every change: the column is looked up right before.
    QScrollArea* columna = nullptr;
    for (QScrollArea* a : tablero->findChildren<QScrollArea*>())
        if (a->objectName().startsWith(QStringLiteral("mi-tablero-lista-"))) columna = a;
    ASSERT_NE(columna, nullptr);
    arrastrar(columna->viewport(), 200);
    ASSERT_TRUE(tirarDe(tablero)->actualizando());
    ASSERT_TRUE(esperarHasta([&] { return !tirarDe(tablero)->actualizando(); }, 5000));
    EXPECT_EQ(tarea(kTarea)->title, QStringLiteral("Revisar el tablero"));
    EXPECT_EQ(cargasDeMisTareas(), 1);
}

// The teams home: a pull on its list of teams loads the sections again, and the list built
// anew by that load still pulls.
TEST_F(TirarConServidor, ElInicioDeEquiposRecargaAlTirarDeSuLista) {
    auto* inicio = new EquipoInicio(*controller, nullptr, ventana.get());
    inicio->setGeometry(ventana->rect());
    inicio->show();
    inicio->raise();
    ASSERT_TRUE(esperarHasta([&] { return !controller->equipos().equipos.empty(); }));
    QCoreApplication::processEvents();
    TirarParaActualizar* tirar = tirarDe(inicio);
    ASSERT_NE(tirar, nullptr);
    for (int vez = 1; vez <= 2; ++vez) {
        SCOPED_TRACE(vez);
        renombrarEnElServidor(QStringLiteral("Título %1").arg(vez));
        server.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        auto* lista = inicio->findChild<QScrollArea*>(QStringLiteral("equipo-inicio"));
        ASSERT_NE(lista, nullptr);
        arrastrar(lista->viewport(), 200);
        ASSERT_TRUE(tirar->actualizando());
        ASSERT_TRUE(esperarHasta([&] { return !tirar->actualizando(); }, 5000));
        EXPECT_EQ(tarea(kTarea)->title, QStringLiteral("Título %1").arg(vez));
        EXPECT_EQ(cargasDeMisTareas(), 1);
        EXPECT_EQ(tirarDe(inicio), tirar);
    }
}

}  // namespace
}  // namespace tolvan::test
