// My board kept by state on the wide main screen, signed in to tolvan-devserver with group
// boards by state, beside a second member's client: a task dropped into a column of another
// state changes its state on the group's board for the other member, and "Deshacer" puts it
// back for both; its column operations outlast a restart.

#include "core/ui/toast/toast_view.h"
#include "core/ui/toast/toaster.h"
#include "features/workspace/presentation/controllers/secciones/fuentes_de_secciones.h"
#include "features/workspace/presentation/controllers/secciones/mobile_workspace_controller.h"
#include "features/workspace/presentation/viewmodels/acciones_de_columnas.h"
#include "features/workspace/presentation/viewmodels/mi_tablero/acciones_de_mi_tablero.h"
#include "features/workspace/presentation/views/workspace_view.h"
#include "features/workspace/presentation/widgets/mi_tablero/mi_tablero_por_estado_escritorio.h"
#include "support/pantalla_con_servidor.h"

#include <QPushButton>

#include <nlohmann/json.hpp>

namespace tolvan::test {
namespace {

class MiTableroPorEstadoConServidor : public PantallaConServidorDePrueba {
protected:
    void SetUp() override {
        PantallaConServidorDePrueba::SetUp();
        if (HasFatalFailure()) return;
        fuenteDeSecciones = &secciones;
        fuenteDeMiTablero = &miTablero;
        ASSERT_EQ(server.post("/__control/capacidades", Json{{"columnasPorEstado", 1}}).status, 200);
    }
    void TearDown() override {
        Toaster::ocultar();
        PantallaConServidorDePrueba::TearDown();
    }
    std::string estadoParaElOtro(const std::string& chatId, const std::string& tareaId) const {
        return otro->estadoDeTarea(chatId, tareaId);
    }
    // The column of My board the task stands in now, as the wide board shows it.
    static QString columnaEnElTablero(const _MiTableroPorEstadoEscritorio& tablero, const QString& taskId) {
        for (const ColumnaDeEstadoDelTablero& c : tablero.foto()->columnasPorEstado)
            if (c.tarjetas.contains(taskId)) return c.columna.id;
        return {};
    }

    SeccionesPorRest secciones{repo.mobile()};
    MiTableroPorRest miTablero{repo.miTablero()};
};

TEST_F(MiTableroPorEstadoConServidor, MoverAOtroEstadoLlegaAlTableroDelOtroYDeshacerVuelveEnAmbos) {
    // A first column of a state: the server keeps this user's board by state.
    const QString revision =
        runTask(repo.miTablero().crearEnEstado(QString::fromUtf8("Revisión"), TaskWorkflow::active)).id;
    otro = std::make_unique<OtroCliente>(server.signIn(DevServer::kPeerInvitation));
    cargar(*otro->c);
    ASSERT_EQ(estadoParaElOtro("1", "t2"), "pending");
    crearPantalla(1366);
    if (HasFatalFailure()) return;
    vista->navegacion()._selectWorkspaceSection(1);
    auto* tablero =
        esperarVisible<_MiTableroPorEstadoEscritorio>(QStringLiteral("mi-tablero-por-estado-escritorio"), 8000);
    ASSERT_NE(tablero, nullptr);
    const QString pendiente = ColumnaDeEstado::baseDe(TaskWorkflow::pending).id;
    ASSERT_TRUE(waitUntil([&] { return columnaEnElTablero(*tablero, "t2") == pendiente; }, 8000));
    EXPECT_NE(esperarVisible(QStringLiteral("mi-tablero-columna-") + revision), nullptr);

    tablero->soltarTarjeta("t2", revision, std::nullopt);
    EXPECT_TRUE(waitUntil([&] { return estadoParaElOtro("1", "t2") == "active"; }, 10000));
    EXPECT_TRUE(waitUntil([&] { return columnaEnElTablero(*tablero, "t2") == revision; }, 5000));
    ASSERT_TRUE(waitUntil([] { return toast() == QStringLiteral("Activa para todos"); }, 3000))
        << toast().toStdString();
    ToastView* aviso = Toaster::enPantalla();
    ASSERT_NE(aviso, nullptr);
    ASSERT_NE(aviso->botonDeAccion(), nullptr);
    EXPECT_EQ(aviso->botonDeAccion()->text(), QStringLiteral("Deshacer"));

    aviso->botonDeAccion()->click();
    EXPECT_TRUE(waitUntil([&] { return estadoParaElOtro("1", "t2") == "pending"; }, 10000));
    EXPECT_TRUE(waitUntil([&] { return columnaEnElTablero(*tablero, "t2") == pendiente; }, 5000));
    runTask(vista->mobile().refresh());
    EXPECT_EQ(vista->mobile().currentTask("t2")->workflowState, TaskWorkflow::pending);
}

// The column operations of My board reach the server: after a restart (a new screen and
// controller over the same session) the board has the columns as they were left.
TEST_F(MiTableroPorEstadoConServidor, LasOperacionesDeColumnasSiguenTrasReiniciar) {
    // The user's board by state starts with a first column.
    runTask(repo.miTablero().crearEnEstado(QStringLiteral("Uno"), TaskWorkflow::active));
    crearPantalla(1366);
    if (HasFatalFailure()) return;
    vista->navegacion()._selectWorkspaceSection(1);
    ASSERT_NE(esperarVisible<_MiTableroPorEstadoEscritorio>(QStringLiteral("mi-tablero-por-estado-escritorio"), 8000),
              nullptr);
    std::unique_ptr<AccionesDeColumnas> acciones = _accionesDeMiTablero(vista->mobile());
    ASSERT_EQ(runTask(acciones->crear(QStringLiteral("Dos"), TaskWorkflow::active)), std::nullopt);
    const auto activas = [this] {
        QStringList nombres;
        if (const auto& t = vista->mobile().tableroPorEstado())
            for (const ColumnaDeEstado& c : t->de(TaskWorkflow::active)) nombres.push_back(c.nombre);
        return nombres;
    };
    const auto idDe = [this](const QString& nombre) {
        for (const ColumnaDeEstado& c : vista->mobile().tableroPorEstado()->de(TaskWorkflow::active))
            if (c.nombre == nombre) return c.id;
        return QString();
    };
    const QString uno = idDe(QStringLiteral("Uno"));
    const QString dos = idDe(QStringLiteral("Dos"));
    ASSERT_FALSE(uno.isEmpty() || dos.isEmpty()) << activas().join(u',').toStdString();
    EXPECT_EQ(runTask(acciones->renombrar(uno, QStringLiteral("Uno bis"))), std::nullopt);
    EXPECT_EQ(runTask(acciones->mover(dos, -1)), std::nullopt);
    const QStringList esperadas{TaskWorkflow(TaskWorkflow::active).etiqueta(), QStringLiteral("Dos"),
                                QStringLiteral("Uno bis")};
    EXPECT_EQ(activas(), esperadas);

    cerrarPantalla();
    crearPantalla(1366);
    if (HasFatalFailure()) return;
    vista->navegacion()._selectWorkspaceSection(1);
    ASSERT_NE(esperarVisible<_MiTableroPorEstadoEscritorio>(QStringLiteral("mi-tablero-por-estado-escritorio"), 8000),
              nullptr);
    EXPECT_TRUE(waitUntil([&] { return activas() == esperadas; }, 8000)) << activas().join(u',').toStdString();
    EXPECT_NE(esperarVisible(QStringLiteral("mi-tablero-columna-") + uno), nullptr);
}

}  // namespace
}  // namespace tolvan::test
