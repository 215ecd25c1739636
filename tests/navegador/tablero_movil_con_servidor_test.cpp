// A group's board on a narrow main screen signed in to tolvan-devserver, beside a second
// person's client: "Tablero" in the chat header opens the phone board in the right-panel
// page; a swipe there moves the task for everybody, and "Deshacer" moves it back.

#include "core/ui/toast/toast_view.h"
#include "core/ui/toast/toaster.h"
#include "features/workspace/presentation/views/workspace_view.h"
#include "features/workspace/presentation/widgets/navegador/fila_del_navegador.h"
#include "features/workspace/presentation/widgets/navegador/group_board_mobile.h"
#include "features/workspace/presentation/widgets/navegador/menu_del_tablero_por_estado.h"
#include "features/workspace/presentation/widgets/navegador/vista_por_estado.h"
#include "support/pantalla_con_servidor.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <nlohmann/json.hpp>

namespace tolvan::test {
namespace {

class TableroMovilConServidor : public PantallaConServidorDePrueba {
protected:
    std::string estadoParaElOtro(const std::string& chatId, const std::string& tareaId) const {
        return otro->estadoDeTarea(chatId, tareaId);
    }
    // The narrow screen with the group's board open from the chat header.
    GroupBoardMobile* abrirTablero(const QString& chatId) {
        crearPantalla(420);
        if (HasFatalFailure()) return nullptr;
        abrirChat(chatId);
        if (HasFatalFailure()) return nullptr;
        auto* boton = esperarVisible(QStringLiteral("chat-header-board"));
        EXPECT_NE(boton, nullptr) << "the narrow header offers the board";
        if (!boton || !clic(boton)) return nullptr;
        return esperarVisible<GroupBoardMobile>(QStringLiteral("group-board-mobile"));
    }
    // The task's row on the navigator's current page.
    static FilaDelNavegador* fila(VistaPorEstado* nav, const QString& clave) {
        const PaginaNav p = nav->pagina();
        auto* lista = nav->findChild<QWidget*>(QStringLiteral("lista-") + p.estado.name() + "-" +
                                               p.columnaId.value_or(QStringLiteral("todas")));
        return lista ? lista->findChild<FilaDelNavegador*>(QStringLiteral("tarea-") + clave) : nullptr;
    }
    static void deslizar(QWidget* tarjeta, int dx) {
        const QPoint c = tarjeta->rect().center();
        const QPoint global = tarjeta->mapToGlobal(c);
        QTest::mousePress(tarjeta, Qt::LeftButton, Qt::NoModifier, c);
        for (int i = 1; i <= 10; ++i)
            QTest::mouseMove(tarjeta, tarjeta->mapFromGlobal(global + QPoint(dx * i / 10, 0)));
        QTest::mouseRelease(tarjeta, Qt::LeftButton, Qt::NoModifier, tarjeta->mapFromGlobal(global + QPoint(dx, 0)));
    }
};

TEST_F(TableroMovilConServidor, UnDeslizamientoEnElTableroAngostoLlegaAlOtroYDeshacerLoDevuelve) {
    otro = std::make_unique<OtroCliente>(server.signIn(DevServer::kPeerInvitation));
    cargar(*otro->c);
    GroupBoardMobile* tablero = abrirTablero(QStringLiteral("1"));
    ASSERT_NE(tablero, nullptr);
    EXPECT_FALSE(tablero->porEstado());
    VistaPorEstado* nav = tablero->navegador();
    ASSERT_NE(nav, nullptr);
    EXPECT_EQ(nav->pagina(), (PaginaNav{TaskWorkflow::active, std::nullopt}));  // t1 is active
    // No board of states: no options in the bar.
    auto* menu = vista->findChild<MenuDelTableroPorEstado*>(QStringLiteral("menu-tablero-movil"));
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(menu->isVisible());

    FilaDelNavegador* t1 = fila(nav, QStringLiteral("t1"));
    ASSERT_NE(t1, nullptr);
    deslizar(t1->tarjeta(), 300);
    EXPECT_TRUE(waitUntil([&] { return estadoParaElOtro("1", "t1") == "completed"; }, 10000));
    EXPECT_TRUE(waitUntil([] { return toast() == QStringLiteral("Movida a Realizada"); }, 3000));
    ToastView* aviso = Toaster::enPantalla();
    ASSERT_NE(aviso, nullptr);
    ASSERT_NE(aviso->botonDeAccion(), nullptr);
    aviso->botonDeAccion()->click();
    EXPECT_TRUE(waitUntil([&] { return estadoParaElOtro("1", "t1") == "active"; }, 10000));
}

TEST_F(TableroMovilConServidor, LaPaginaDePendientesMuestraLaEtiquetaQueTieneUnaTarea) {
    GroupBoardMobile* tablero = abrirTablero(QStringLiteral("1"));
    ASSERT_NE(tablero, nullptr);
    VistaPorEstado* nav = tablero->navegador();
    nav->irAEstado(TaskWorkflow::pending);
    auto* lista = esperarVisible(QStringLiteral("lista-pending-todas"));
    ASSERT_NE(lista, nullptr);
    // t2 sits in the label "Bloqueadas": the state column's section (empty) and the label's.
    EXPECT_NE(lista->findChild<QWidget*>(QStringLiteral("seccion-status:pending")), nullptr);
    EXPECT_NE(lista->findChild<QWidget*>(QStringLiteral("seccion-label:l-bloqueadas")), nullptr);
    // The completed page is a flat list, and refuses its own task.
    nav->irAEstado(TaskWorkflow::completed);
    auto* realizadas = esperarVisible(QStringLiteral("lista-completed-todas"));
    ASSERT_NE(realizadas, nullptr);
    EXPECT_EQ(realizadas->findChild<QWidget*>(QStringLiteral("seccion-status:completed")), nullptr);
    FilaDelNavegador* t3 = fila(nav, QStringLiteral("t3"));
    ASSERT_NE(t3, nullptr);
    EXPECT_FALSE(t3->datos().adelante);  // nothing forward of completed
    ASSERT_TRUE(t3->datos().atras);
    EXPECT_EQ(t3->datos().atras->destino.estado, TaskWorkflow::active);
}

TEST_F(TableroMovilConServidor, ConColumnasPorEstadoMuestraElTableroDeEstadosYSusOpciones) {
    ASSERT_EQ(server.post("/__control/capacidades", Json{{"columnasPorEstado", 1}}).status, 200);
    GroupBoardMobile* tablero = abrirTablero(QStringLiteral("1"));
    ASSERT_NE(tablero, nullptr);
    ASSERT_TRUE(waitUntil([&] { return tablero->porEstado(); }, 5000));
    VistaPorEstado* nav = tablero->navegador();
    ASSERT_NE(nav, nullptr);
    nav->irAEstado(TaskWorkflow::pending);
    QCoreApplication::processEvents();
    // Pending holds its base column and "Bloqueadas": "Todas" and one tab each, and "+".
    CabeceraPorEstado* cabecera = nav->cabecera();
    EXPECT_NE(cabecera->findChild<QWidget*>(QStringLiteral("nav-columna-todas")), nullptr);
    EXPECT_NE(cabecera->findChild<QWidget*>(QStringLiteral("nav-columna-l-bloqueadas")), nullptr);
    EXPECT_NE(cabecera->findChild<QWidget*>(QStringLiteral("nav-nueva-columna")), nullptr);
    auto* menu = vista->findChild<MenuDelTableroPorEstado*>(QStringLiteral("menu-tablero-movil"));
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(waitUntil([&] { return menu->isVisible(); }, 3000));

    // The bar menu's "Columnas del tablero": each state's columns with their counts.
    ASSERT_TRUE(clic(menu));
    auto* nueva = esperarVisible<QPushButton>(QStringLiteral("menu-tablero-nueva-columna"));
    ASSERT_NE(nueva, nullptr);
    EXPECT_EQ(nueva->text(), QStringLiteral("Nueva columna"));
    auto* columnas = esperarVisible<QPushButton>(QStringLiteral("menu-tablero-columnas"));
    ASSERT_NE(columnas, nullptr);
    EXPECT_EQ(columnas->text(), QStringLiteral("Columnas del tablero"));
    // Its rows are 48 px high, not the 52 of the other action sheets.
    EXPECT_EQ(nueva->height(), 48);
    EXPECT_EQ(columnas->height(), 48);
    ASSERT_TRUE(clic(columnas));
    auto* fila = esperarVisible(QStringLiteral("hoja-columna-l-bloqueadas"));
    ASSERT_NE(fila, nullptr);
    // The sheet opens at 70% of the window's height.
    auto* hoja = esperarVisible(QStringLiteral("hoja-columnas"));
    ASSERT_NE(hoja, nullptr);
    EXPECT_NEAR(hoja->height(), hoja->window()->height() * 0.7, 2);
    QStringList textos;
    for (auto* l : fila->findChildren<QLabel*>()) textos << l->text();
    EXPECT_TRUE(textos.contains(QStringLiteral("Bloqueadas"))) << textos.join("|").toStdString();
    EXPECT_TRUE(textos.contains(QStringLiteral("1 tareas"))) << textos.join("|").toStdString();
    EXPECT_NE(esperarVisible(QStringLiteral("hoja-nueva-columna-active")), nullptr);
}

}  // namespace
}  // namespace tolvan::test
