// The main screen's group-board slot and panoramic mode on the demo workspace, offscreen:
// the slot in place of the chat (the group's board, "Volver al chat", no right panel beside
// it), the rail and the chat list folding away around it, the mode switching itself off
// after the frame when nothing can show across the window, and Escape giving the panels
// back before it goes on along its chain.

#include "core/preferences.h"
#include "core/ui/animaciones.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/viewmodels/estado_de_pantalla_principal.h"
#include "features/workspace/presentation/views/desktop_workspace_navigation.h"
#include "features/workspace/presentation/views/panel_plegable.h"
#include "features/workspace/presentation/views/workspace_view.h"
#include "features/workspace/presentation/widgets/tableros/milestone_board_view.h"
#include "features/workspace/presentation/widgets/tableros/titulo_selector_de_tablero.h"
#include "support/run_task.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <functional>

namespace tolvan::test {
namespace {

class TableroYPanoramico : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        preferencias = std::make_unique<Preferences>(dir.filePath(QStringLiteral("prefs.ini")));
    }
    void TearDown() override {
        vista.reset();
        setAnimacionesActivas(false);
    }
    void crear(int ancho = 1366) {
        WorkspaceView::Opciones o;
        o.preferencias = preferencias.get();
        vista = std::make_unique<WorkspaceView>(o);
        vista->resize(ancho, 800);
        vista->show();
        QCoreApplication::processEvents();
    }
    QString chatDeTipo(bool grupo) const {
        for (const Json& chat : vista->controller().chats())
            if (chat.value("isGroup", false) == grupo) return QString::fromStdString(chat.value("id", ""));
        return {};
    }
    QString nombreDe(const QString& id) const {
        for (const Json& chat : vista->controller().chats())
            if (chat.value("id", "") == id.toStdString()) return QString::fromStdString(chat.value("name", ""));
        return {};
    }
    // The board of the demo's first group, shown on the wide layout.
    QString abrirTablero() {
        const QString grupo = chatDeTipo(true);
        EXPECT_FALSE(grupo.isEmpty());
        vista->_abrirTableroDeGrupo(grupo);
        QCoreApplication::processEvents();
        return grupo;
    }
    QWidget* pieza(const char* clave) const { return vista->findChild<QWidget*>(QString::fromLatin1(clave)); }
    QString enElCentro() const {
        return vista->findChild<QStackedWidget*>(QStringLiteral("centro"))->currentWidget()->objectName();
    }
    void panoramico(bool valor) {
        vista->panoramico().fijar(valor);
        QCoreApplication::processEvents();
    }
    void escape() {
        QKeyEvent e(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(vista.get(), &e);
        QCoreApplication::processEvents();
    }

    QTemporaryDir dir;
    std::unique_ptr<Preferences> preferencias;
    std::unique_ptr<WorkspaceView> vista;
};

TEST_F(TableroYPanoramico, ElHuecoMuestraElTableroDelGrupoYVuelveAlChat) {
    crear();
    const QString grupo = chatDeTipo(true);
    ASSERT_FALSE(grupo.isEmpty());
    vista->navegacion()._handleChatSelected(grupo);
    vista->estado().setShowRightSidebar(true);
    QCoreApplication::processEvents();
    ASSERT_TRUE(pieza("right_panel_screen")->isVisible());

    abrirTablero();
    ASSERT_EQ(enElCentro(), QStringLiteral("tablero-del-grupo"));
    MilestoneBoardView* tablero = vista->tableroDelGrupo();
    ASSERT_NE(tablero, nullptr);
    EXPECT_TRUE(tablero->isVisible());
    // The group's columns, with the title of its board in the header.
    EXPECT_NE(tablero->columna(QStringLiteral("status:pending")), nullptr);
    EXPECT_NE(tablero->columna(QStringLiteral("status:completed")), nullptr);
    auto* titulo = tablero->findChild<TituloSelectorDeTablero*>(QStringLiteral("titulo-del-tablero"));
    ASSERT_NE(titulo, nullptr);
    EXPECT_EQ(titulo->datos().titulo, QStringLiteral("Tablero de ") + nombreDe(grupo).trimmed());
    // The chat is not kept in view under the board, and no right panel shows beside it.
    EXPECT_FALSE(pieza("chat_feed")->isVisible());
    EXPECT_FALSE(pieza("right_panel_screen")->isVisible());
    EXPECT_TRUE(vista->estado().showRightSidebar());

    auto* volver = tablero->findChild<QToolButton*>(QStringLiteral("board-volver-al-chat"));
    ASSERT_NE(volver, nullptr);
    EXPECT_EQ(volver->accessibleName(), QStringLiteral("Volver al chat"));
    volver->click();
    QCoreApplication::processEvents();
    EXPECT_FALSE(vista->estado().showBoard());
    EXPECT_EQ(enElCentro(), QStringLiteral("chat_feed"));
    EXPECT_EQ(vista->controller().activeChatId(), grupo);
    EXPECT_TRUE(pieza("right_panel_screen")->isVisible());
    // Off screen the board and its view-model are gone.
    EXPECT_EQ(vista->tableroDelGrupo(), nullptr);
}

TEST_F(TableroYPanoramico, ElHuecoSoloParaUnGrupoEnVentanaAncha) {
    crear();
    const QString directo = chatDeTipo(false);
    ASSERT_FALSE(directo.isEmpty());
    vista->navegacion()._handleChatSelected(directo);
    vista->estado().setShowBoard(true);
    QCoreApplication::processEvents();
    EXPECT_EQ(enElCentro(), QStringLiteral("chat_feed"));
    // A group's board flag on a window that is no longer wide: the chat page.
    vista->navegacion()._handleChatSelected(chatDeTipo(true));
    vista->estado().setShowBoard(true);
    vista->resize(800, 800);
    QCoreApplication::processEvents();
    ASSERT_EQ(vista->disposicion(), Disposicion::tableta);
    EXPECT_EQ(enElCentro(), QStringLiteral("chat_feed"));
    vista->resize(1366, 800);
    QCoreApplication::processEvents();
    EXPECT_EQ(enElCentro(), QStringLiteral("tablero-del-grupo"));
}

TEST_F(TableroYPanoramico, ElModoPanoramicoPliegaRielYListaAlrededorDelHueco) {
    crear();
    abrirTablero();
    QWidget* centro = pieza("centro");
    const int anchoDelRiel = static_cast<int>(vista->navegacion().navigationWidth()) + 8;
    const int conPaneles = anchoDelRiel + static_cast<int>(vista->anchoDeListaEnUso()) + 8;
    EXPECT_EQ(centro->x(), conPaneles);
    EXPECT_DOUBLE_EQ(vista->anchoDeListaEnUso(), 340);

    panoramico(true);
    ASSERT_TRUE(vista->panoramicoEnEfecto());
    EXPECT_FALSE(vista->findChild<DesktopWorkspaceNavigation*>()->isVisible());
    EXPECT_FALSE(pieza("chats_list")->isVisible());
    EXPECT_FALSE(pieza("desktop-chat-list-resizer")->isVisible());
    // The slot takes the whole window.
    EXPECT_EQ(centro->geometry(), vista->rect());
    EXPECT_EQ(enElCentro(), QStringLiteral("tablero-del-grupo"));

    // Escape gives the panels back first; the board stays.
    escape();
    EXPECT_FALSE(vista->panoramico().valor());
    EXPECT_TRUE(vista->estado().showBoard());
    EXPECT_TRUE(pieza("chats_list")->isVisible());
    EXPECT_EQ(centro->x(), conPaneles);
    // Then the chain: the board goes, then the chat closes.
    escape();
    EXPECT_FALSE(vista->estado().showBoard());
    EXPECT_EQ(enElCentro(), QStringLiteral("chat_feed"));
    EXPECT_FALSE(vista->controller().chatCerrado());
    escape();
    EXPECT_TRUE(vista->controller().chatCerrado());
}

TEST_F(TableroYPanoramico, ElModoSeApagaTrasElCuadroCuandoNadaSeMuestraALoAncho) {
    struct Caso {
        const char* nombre;
        std::function<void(WorkspaceView&)> cambio;
    } casos[] = {
        {"la ventana se angosta", [](WorkspaceView& v) { v.resize(700, 800); }},
        {"el tablero se cierra", [](WorkspaceView& v) { v.estado().setShowBoard(false); }},
        {"otra sección", [](WorkspaceView& v) { v.navegacion()._selectWorkspaceSection(2); }},
        {"otro chat",
         [](WorkspaceView& v) {
             v.navegacion()._handleChatSelected(QString::fromStdString(v.controller().chats().back().value("id", "")));
         }},
    };
    for (const Caso& caso : casos) {
        crear();
        abrirTablero();
        panoramico(true);
        ASSERT_TRUE(vista->panoramicoEnEfecto()) << caso.nombre;
        caso.cambio(*vista);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        EXPECT_FALSE(vista->panoramico().valor()) << caso.nombre;
        // The panels are back wherever the layout is wide again.
        vista->resize(1366, 800);
        vista->navegacion()._selectWorkspaceSection(0);
        QCoreApplication::processEvents();
        EXPECT_TRUE(pieza("chats_list")->isVisible()) << caso.nombre;
        vista.reset();
    }
    // Switched on with no board in view at all: off again after the frame.
    crear();
    vista->navegacion()._handleChatSelected(chatDeTipo(true));
    panoramico(true);
    QCoreApplication::processEvents();
    EXPECT_FALSE(vista->panoramico().valor());
    EXPECT_TRUE(pieza("chats_list")->isVisible());
}

TEST_F(TableroYPanoramico, MiTableroCuentaComoTableroALaVista) {
    crear();
    vista->navegacion()._selectWorkspaceSection(1);
    QCoreApplication::processEvents();
    panoramico(true);
    QCoreApplication::processEvents();
    EXPECT_TRUE(vista->panoramico().valor());
    EXPECT_TRUE(vista->panoramicoEnEfecto());
    EXPECT_EQ(pieza("centro")->geometry(), vista->rect());
    // Escape in a section other than chats still gives the rail back.
    escape();
    EXPECT_FALSE(vista->panoramico().valor());
    EXPECT_GT(pieza("centro")->x(), 0);
}

TEST_F(TableroYPanoramico, ConAnimacionesLaListaSeRecortaMientrasSePliega) {
    setAnimacionesActivas(true);
    crear();
    abrirTablero();
    QWidget* lista = pieza("chats_list");
    const int completo = lista->width();
    panoramico(true);
    PanelPlegable& pliegue = vista->plegableDeLaLista();
    ASSERT_TRUE(pliegue.animando());
    // Half-way the list keeps its full width, shows only its left part and takes no clicks.
    ASSERT_TRUE(waitUntil([&] { return pliegue.apertura() > 0.2 && pliegue.apertura() < 0.8; }, 2000));
    EXPECT_EQ(lista->width(), completo);
    EXPECT_TRUE(lista->isVisible());
    EXPECT_LT(lista->mask().boundingRect().width(), completo);
    EXPECT_GT(lista->mask().boundingRect().width(), 0);
    EXPECT_TRUE(lista->testAttribute(Qt::WA_TransparentForMouseEvents));
    ASSERT_TRUE(waitUntil([&] { return !pliegue.animando(); }, 2000));
    EXPECT_FALSE(lista->isVisible());
    EXPECT_EQ(pieza("centro")->geometry(), vista->rect());
    // Back open: whole again and clickable.
    escape();
    ASSERT_TRUE(waitUntil([&] { return !pliegue.animando() && pliegue.apertura() == 1; }, 2000));
    EXPECT_TRUE(lista->isVisible());
    EXPECT_TRUE(lista->mask().isEmpty());
    EXPECT_FALSE(lista->testAttribute(Qt::WA_TransparentForMouseEvents));
}

}  // namespace
}  // namespace tolvan::test
