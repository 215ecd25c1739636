// The classic My board on the main screen, signed in to tolvan-devserver, beside a second
// member's client: a task made from My board for a group shows on the other's board of that
// group; a swipe to the next state reaches the group's board of the other; a task
// placed in an own column is still there at the next start and the other never sees the
// placement; a move the server refuses with 409 puts the card back and says why; a column the
// server fails to create adds nothing and says so.

#include "core/ui/toast/toast_view.h"
#include "core/ui/toast/toaster.h"
#include "features/workspace/presentation/controllers/secciones/fuentes_de_secciones.h"
#include "features/workspace/presentation/controllers/secciones/mobile_workspace_controller.h"
#include "features/workspace/presentation/views/workspace_view.h"
#include "features/workspace/presentation/widgets/mi_tablero/columna_resaltable.h"
#include "features/workspace/presentation/widgets/mi_tablero/fila_de_tarea.h"
#include "features/workspace/presentation/widgets/mensaje_a_tarea/estado_de_mensaje_a_hito.h"
#include "features/workspace/presentation/widgets/mensaje_a_tarea/mensaje_a_hito_sheet.h"
#include "features/workspace/presentation/widgets/mi_tablero/tablero_de_escritorio.h"
#include "features/workspace/presentation/widgets/tableros/movimiento_de_tareas.h"
#include "support/deslizar_fila.h"
#include "support/pantalla_con_servidor.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <nlohmann/json.hpp>

namespace tolvan::test {
namespace {

const QString kTarea = QStringLiteral("t2");  // the demo user's pending task of group "1"

// SetUp here opens no screen and signs in no second client: a test that reads `otro` has to call
// conElOtro first, and one that uses `vista` has to call abrirMiTablero.
class MiTableroClasicoConServidor : public PantallaConServidorDePrueba {
protected:
    void SetUp() override {
        PantallaConServidorDePrueba::SetUp();
        // A fatal failure in the base SetUp returns from that function alone, so it has to be
        // asked about here before the setup goes on.
        if (HasFatalFailure()) return;
        // Set before a test opens its screen. The fixture object owns both sources, so the
        // pointers stay good through TearDown.
        fuenteDeSecciones = &secciones;
        fuenteDeMiTablero = &miTablero;
    }
    void TearDown() override {
        // Several tests wait for Toaster::enPantalla() to be non-null; a notice left over from an
        // earlier test would satisfy that wait at once.
        Toaster::ocultar();
        PantallaConServidorDePrueba::TearDown();
    }
    void conElOtro() {
        // Its own sign-in gives the second member a session apart from the screen's, so what it
        // sees has come through the server.
        otro = std::make_unique<OtroCliente>(server.signIn(DevServer::kPeerInvitation));
        cargar(*otro->c);
    }
    // My board on a screen `ancho` wide, once it shows the demo user's task.
    void abrirMiTablero(int ancho) {
        crearPantalla(ancho);
        // crearPantalla can fail fatally without stopping its caller. The same holds for the
        // ASSERT at the end of this helper, which is why the tests ask HasFatalFailure after
        // calling it.
        if (HasFatalFailure()) return;
        vista->navegacion()._selectWorkspaceSection(1);
        ASSERT_TRUE(waitUntil([&] { return vista->mobile().currentTask(kTarea).has_value(); }, 8000));
    }
    TableroDeEscritorio* tableroDeEscritorio() {
        return esperarVisible<TableroDeEscritorio>(QStringLiteral("mi-tablero-escritorio"), 8000);
    }
    // The key of the desktop board's column that shows the task's row.
    static QString columnaDeLaFila(TableroDeEscritorio& t, const QString& taskId) {
        // Rows are found by object name, "task-t2" for t2, and the first column holding one wins.
        // While the row is in no column the answer is "ninguna", which matches no key the tests
        // compare with, so a waitUntil goes on polling, and a failure message shows it in plain
        // words.
        for (ColumnaResaltable* c : t.columnas())
            if (c->findChild<TaskRow*>(QStringLiteral("task-") + taskId)) return c->columna().clave();
        return QStringLiteral("ninguna");
    }

    SeccionesPorRest secciones{repo.mobile()};
    MiTableroPorRest miTablero{repo.miTablero()};
};

TEST_F(MiTableroClasicoConServidor, UnaTareaNuevaDesdeMiTableroParaUnGrupoLlegaAlTableroDelOtro) {
    conElOtro();
    abrirMiTablero(1366);
    if (HasFatalFailure()) return;
    // Looks for the title among the milestones of chat "1" as the other client holds them. The
    // defaults given to value() make a missing field count as no match instead of throwing.
    const auto enElGrupoDelOtro = [&](const QString& titulo) {
        for (const Json& chat : otro->c->chats())
            if (chat.value("id", std::string()) == "1")
                for (const Json& t : chat.value("milestones", Json::array()))
                    if (QString::fromStdString(t.value("title", std::string())) == titulo) return true;
        return false;
    };
    ASSERT_TRUE(clic(esperarVisible(QStringLiteral("mi-tablero-nueva-tarea"), 5000)));
    auto* hoja = esperarVisible<MensajeAHitoSheet>(QStringLiteral("mensaje-a-hito"), 5000);
    ASSERT_NE(hoja, nullptr);
    ASSERT_TRUE(clic(esperarVisible(QStringLiteral("destino-grupo-1"))));
    // The title goes straight into the sheet's state and _crear() is called directly, so the test
    // covers the creation and its way to the group, not the typing.
    hoja->estado()._titulo = QStringLiteral("Ordenar el depósito");
    hoja->_crear();
    EXPECT_TRUE(waitUntil([&] { return enElGrupoDelOtro(QStringLiteral("Ordenar el depósito")); }, 10000));
}

TEST_F(MiTableroClasicoConServidor, UnDeslizamientoALaSiguienteLlegaAlTableroDelGrupoDelOtro) {
    conElOtro();
    // The starting state is checked first, so that "active" further down can be put down to the
    // swipe.
    ASSERT_EQ(otro->estadoDeTarea("1", "t2"), "pending");
    // At 420 the board is a list whose rows have a deslizador; the tests that open at 1366 work
    // with the desktop board instead.
    abrirMiTablero(420);
    if (HasFatalFailure()) return;
    auto* fila = esperarVisible<TaskRow>(QStringLiteral("task-") + kTarea, 8000);
    ASSERT_NE(fila, nullptr);
    ASSERT_NE(fila->deslizador(), nullptr) << "the list's rows swipe";

    // Drags over two thirds of the row's width. The multiplication comes first because these are
    // integers: a width of 400 gives 800 / 3 = 266, while 2 / 3 on its own would be 0.
    deslizarFila(*fila->deslizador(), fila->deslizador()->width() * 2 / 3);
    EXPECT_TRUE(waitUntil([&] { return otro->estadoDeTarea("1", "t2") == "active"; }, 10000))
        << otro->estadoDeTarea("1", "t2");
    EXPECT_TRUE(
        waitUntil([&] { return vista->mobile().currentTask(kTarea)->workflowState == TaskWorkflow::active; }, 5000));
    // A notice may or may not be up by now; what is ruled out is an error one. The options are
    // read only when there is a text, so enPantalla() is not dereferenced with no notice showing.
    EXPECT_TRUE(toast().isEmpty() || !Toaster::enPantalla()->opciones().error) << toast().toStdString();
}

TEST_F(MiTableroClasicoConServidor, UnaTareaEnUnaColumnaPropiaSigueAhiAlVolverAEntrarYElOtroNoLaVe) {
    // Created through the repository before the screen opens, so the column is already on the
    // server when the board first loads. Its id is what the saved placement is compared with
    // later.
    const ColumnaPropia hoy = runTask(repo.miTablero().crear(QStringLiteral("Hoy"), QStringLiteral("#45ACF7")));
    conElOtro();
    abrirMiTablero(1366);
    if (HasFatalFailure()) return;
    TableroDeEscritorio* tablero = tableroDeEscritorio();
    ASSERT_NE(tablero, nullptr);
    const ColumnaDeMiTablero propia = ColumnaDeMiTablero::dePropia(hoy);
    // abrirMiTablero has waited for the task alone. The own column and the task's row can still be
    // on their way, and the drop needs both in place.
    ASSERT_TRUE(waitUntil([&] { return tablero->columna(propia.clave()) != nullptr; }, 5000));
    ASSERT_TRUE(waitUntil(
        [&] {
            return columnaDeLaFila(*tablero, kTarea) == ColumnaDeMiTablero::deEstado(TaskWorkflow::pending).clave();
        },
        5000));

    tablero->soltarEn(propia, kTarea);
    ASSERT_TRUE(waitUntil([&] { return columnaDeLaFila(*tablero, kTarea) == propia.clave(); }, 5000));
    // The card standing in the new column does not prove that the placement was saved. The server
    // is asked until it holds hoy.id under t2; closing the screen sooner would race with the save.
    ASSERT_TRUE(waitUntil(
        [&] {
            const auto t = runTask(repo.miTablero().cargar());
            return t && t->ubicaciones.count(kTarea) && t->ubicaciones.at(kTarea) == hoy.id;
        },
        5000));

    // The next start reads the placement back.
    cerrarPantalla();
    abrirMiTablero(1366);
    if (HasFatalFailure()) return;
    // The earlier pointer belongs to the screen that was closed, so the board has to be looked up
    // again.
    tablero = tableroDeEscritorio();
    ASSERT_NE(tablero, nullptr);
    EXPECT_TRUE(waitUntil([&] { return columnaDeLaFila(*tablero, kTarea) == propia.clave(); }, 8000))
        << columnaDeLaFila(*tablero, kTarea).toStdString();
    // An own column is a placement and not a state: the task stands in "Hoy" and is still pending.
    EXPECT_EQ(vista->mobile().currentTask(kTarea)->workflowState, TaskWorkflow::pending);

    // The other member's board of their own has no such placement, and the group's task kept
    // its state.
    MiTableroPorRest delOtro{otro->repo.miTablero()};
    // Stays empty when the load throws or brings no board; the check below takes both as having no
    // placement.
    std::optional<MiTablero> suyo;
    try {
        suyo = runTask(delOtro.cargar());
    } catch (const std::exception&) {}
    EXPECT_TRUE(!suyo || !suyo->ubicaciones.count(kTarea));
    EXPECT_EQ(otro->estadoDeTarea("1", "t2"), "pending");
}

TEST_F(MiTableroClasicoConServidor, UnaMovidaRechazadaCon409LoDiceYLaTarjetaVuelve) {
    abrirMiTablero(1366);
    if (HasFatalFailure()) return;
    TableroDeEscritorio* tablero = tableroDeEscritorio();
    ASSERT_NE(tablero, nullptr);
    const QString pendientes = ColumnaDeMiTablero::deEstado(TaskWorkflow::pending).clave();
    ASSERT_TRUE(waitUntil([&] { return columnaDeLaFila(*tablero, kTarea) == pendientes; }, 5000));
    // Armed after the row has settled, so that the failure meets the drop's PATCH. The 200 is the
    // answer to the request that arms it, not to the move.
    ASSERT_EQ(server.failNext(QStringLiteral("/api/milestones/t2"), 409, 1, nullptr, QStringLiteral("PATCH")).status,
              200);

    tablero->soltarEn(ColumnaDeMiTablero::deEstado(TaskWorkflow::active), kTarea);
    ASSERT_TRUE(waitUntil([] { return Toaster::enPantalla() != nullptr; }, 8000));
    EXPECT_EQ(toast(), QStringLiteral("Esa tarea ya fue cerrada en su grupo: no se puede cambiar."));
    EXPECT_TRUE(Toaster::enPantalla()->opciones().error);
    // Looked up again so that the check does not depend on the same board widget outliving the
    // refused move.
    tablero = tableroDeEscritorio();
    ASSERT_NE(tablero, nullptr);
    // The notice can come before the card is back, so the return is waited for on its own.
    EXPECT_TRUE(waitUntil([&] { return columnaDeLaFila(*tablero, kTarea) == pendientes; }, 5000))
        << columnaDeLaFila(*tablero, kTarea).toStdString();
    EXPECT_EQ(vista->mobile().currentTask(kTarea)->workflowState, TaskWorkflow::pending);
}

TEST_F(MiTableroClasicoConServidor, UnaColumnaQueElServidorNoCreaNoAgregaNadaYLoDice) {
    const ColumnaPropia hoy = runTask(repo.miTablero().crear(QStringLiteral("Hoy"), QStringLiteral("#45ACF7")));
    abrirMiTablero(420);
    if (HasFatalFailure()) return;
    // The existing column has to be loaded before the failure is armed; otherwise a size of 1 at
    // the end could not tell "nothing added" from "not loaded yet".
    ASSERT_TRUE(waitUntil([&] { return vista->mobile().columnas() && vista->mobile().columnas()->size() == 1; }, 5000));
    ASSERT_EQ(
        server.failNext(QStringLiteral("/api/me/tablero/columnas"), 500, 1, nullptr, QStringLiteral("POST")).status,
        200);

    ASSERT_TRUE(clic(esperarVisible(QStringLiteral("mi-tablero-nueva-columna"), 5000)));
    auto* campo = esperarVisible<QLineEdit>(QStringLiteral("texto-de-tablero-campo"));
    ASSERT_NE(campo, nullptr);
    escribir(campo, QStringLiteral("Esta semana"));
    ASSERT_TRUE(clic(esperarVisible(QStringLiteral("texto-de-tablero-guardar"))));
    ASSERT_TRUE(waitUntil([] { return Toaster::enPantalla() != nullptr; }, 8000));
    EXPECT_EQ(toast(), QStringLiteral("No se creó la columna"));
    EXPECT_TRUE(Toaster::enPantalla()->opciones().error);
    EXPECT_EQ(Toaster::enPantalla()->opciones().duracion, 6000);
    ASSERT_TRUE(vista->mobile().columnas().has_value());
    ASSERT_EQ(vista->mobile().columnas()->size(), 1u);
    // The id shows that the one column left is the old "Hoy" and not the "Esta semana" that
    // failed.
    EXPECT_EQ(vista->mobile().columnas()->front().id, hoy.id);
    // A fresh read checks the server's side too: the screen's list alone would not show a column
    // that had been saved after all.
    const auto enElServidor = runTask(repo.miTablero().cargar());
    ASSERT_TRUE(enElServidor.has_value());
    EXPECT_EQ(enElServidor->columnas.size(), 1u);
}

}  // namespace
}  // namespace tolvan::test
