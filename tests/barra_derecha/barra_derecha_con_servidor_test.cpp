// Two people with the group's right sidebar open against tolvan-devserver: a task one of them
// creates shows in the other's list, a task moved to another state shows its new state
// there, and one completed and closed leaves it.

#include "controllers/con_servidor.h"

#include "features/workspace/presentation/viewmodels/barra_derecha/modelo_de_barra_derecha.h"
#include "features/workspace/presentation/viewmodels/estado_de_pantalla_principal.h"
#include "features/workspace/presentation/widgets/barra_derecha/lista_de_tareas_de_la_barra.h"
#include "features/workspace/presentation/widgets/barra_derecha/right_sidebar.h"

#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

namespace tolvan::test {
namespace {

class BarraDerechaDeDos : public ConServidorDePrueba {
protected:
    void SetUp() override {
        ConServidorDePrueba::SetUp();
        if (HasFatalFailure()) return;
        cargarAmbos();
        if (HasFatalFailure()) return;
        c->setPantalla(&estado);
        otro->c->setPantalla(&suEstado);
        c->openChat(QStringLiteral("1"));
        otro->c->openChat(QStringLiteral("1"));
        ventana = std::make_unique<QWidget>();
        ventana->resize(840, 900);
        mia = new RightSidebar(*c, estado, ventana.get(), ventana.get());
        suya = new RightSidebar(*otro->c, suEstado, ventana.get(), ventana.get());
        mia->setGeometry(0, 0, 420, 900);
        suya->setGeometry(420, 0, 420, 900);
        ventana->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(ventana.get()));
    }
    void TearDown() override {
        ventana.reset();
        ConServidorDePrueba::TearDown();
    }
    // The card of the other person's list with that title, or -1.
    int filaDelOtro(const QString& titulo) const {
        ListaDeTareasDeLaBarra* l = suya->lista();
        for (int i = 0; i < l->cantidad(); ++i)
            if (l->tarjeta(i).titulo == titulo) return i;
        return -1;
    }

    EstadoDePantallaPrincipal estado;
    EstadoDePantallaPrincipal suEstado;
    std::unique_ptr<QWidget> ventana;
    RightSidebar* mia = nullptr;
    RightSidebar* suya = nullptr;
};

TEST_F(BarraDerechaDeDos, LoQueUnoCreaOCambiaLoVeElOtro) {
    ASSERT_EQ(suya->modo(), ModoDeBarraDerecha::lista);
    const int antes = suya->lista()->cantidad();
    const auto creada =
        runTask(c->createMilestoneInGroup("1", "Revisar el plano", QString(), {}, std::nullopt, false, {}, {}));
    ASSERT_TRUE(creada);
    const QString id = QString::fromStdString((*creada)["id"].get<std::string>());
    ASSERT_TRUE(QTest::qWaitFor([&] { return filaDelOtro(QStringLiteral("Revisar el plano")) >= 0; }, 5000));
    EXPECT_EQ(suya->lista()->cantidad(), antes + 1);
    EXPECT_EQ(suya->tituloDeTareas()->text(), QStringLiteral("TAREAS · %1").arg(antes + 1));
    EXPECT_EQ(suya->lista()->tarjeta(filaDelOtro(QStringLiteral("Revisar el plano"))).id, id);

    // A move to "Pendiente" shows as the card's new state on the other side.
    PedidoDeMovimiento pendiente;
    pendiente.workflow = TaskWorkflow::pending;
    ASSERT_TRUE(runTask(c->setMilestoneState(id, pendiente)));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const int f = filaDelOtro(QStringLiteral("Revisar el plano"));
            return f >= 0 && suya->lista()->tarjeta(f).workflow == TaskWorkflow::pending;
        },
        5000));

    // Completed and closed, it leaves the other's list.
    EXPECT_EQ(runTask(c->closeMilestone(id, QStringLiteral("completed"))), std::nullopt);
    EXPECT_TRUE(QTest::qWaitFor([&] { return filaDelOtro(QStringLiteral("Revisar el plano")) < 0; }, 5000));
    EXPECT_EQ(suya->lista()->cantidad(), antes);
}

}  // namespace
}  // namespace tolvan::test
