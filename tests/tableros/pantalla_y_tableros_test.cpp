// The main screen's way to the boards on the demo workspace, offscreen: Ctrl+K opens the
// board picker, a group goes to its chat with the board switched on, My board to section
// 1; a direct chat is not a board.

#include "core/preferences.h"
#include "core/ui/menus/capa_modal.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/viewmodels/estado_de_pantalla_principal.h"
#include "features/workspace/presentation/views/workspace_view.h"
#include "features/workspace/presentation/widgets/secciones/desktop_workspace_overview.h"
#include "features/workspace/presentation/widgets/tableros/fila_de_tablero.h"
#include "features/workspace/presentation/widgets/tableros/milestone_board_view.h"
#include "features/workspace/presentation/widgets/tableros/tableros_recientes.h"
#include "support/run_task.h"

#include <QApplication>
#include <QKeyEvent>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace tolvan::test {
namespace {

// The demo workspace: "1" is a group, "2" and "3" are direct chats.
const QString kGrupo = QStringLiteral("1");
const QString kDirecto = QStringLiteral("2");

class PantallaYTableros : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        preferencias = std::make_unique<Preferences>(dir.filePath(QStringLiteral("prefs.ini")));
    }
    void crear(int ancho) {
        WorkspaceView::Opciones o;
        o.preferencias = preferencias.get();
        vista = std::make_unique<WorkspaceView>(o);
        vista->resize(ancho, 800);
        vista->show();
        QCoreApplication::processEvents();
    }
    void ctrlK() {
        QKeyEvent e(QEvent::KeyPress, Qt::Key_K, Qt::ControlModifier);
        QApplication::sendEvent(vista.get(), &e);
        QCoreApplication::processEvents();
    }
    template <typename W = QWidget>
    W* hijo(const QString& clave) const {
        // Closed layers linger hidden until their deferred deletion: take the shown one.
        for (W* w : vista->findChildren<W*>(clave))
            if (w->isVisible()) return w;
        return nullptr;
    }
    bool pickerAbierto() const { return hijo(QStringLiteral("selector-de-tableros")) != nullptr; }

    QTemporaryDir dir;
    std::unique_ptr<Preferences> preferencias;
    std::unique_ptr<WorkspaceView> vista;
};

TEST_F(PantallaYTableros, CtrlKAbreElSelectorYLlevaAlGrupoOAMiTablero) {
    crear(1366);
    vista->navegacion()._handleChatSelected(kDirecto);
    ctrlK();
    ASSERT_TRUE(pickerAbierto());
    // Group boards only, none shown now.
    auto* grupo = hijo<FilaDeTablero>(QStringLiteral("selector-tablero-") + kGrupo);
    ASSERT_NE(grupo, nullptr);
    EXPECT_TRUE(grupo->accessibleName().startsWith(QStringLiteral("Tablero de Workspace Alpha, ")));
    EXPECT_EQ(hijo(QStringLiteral("selector-tablero-") + kDirecto), nullptr);
    EXPECT_FALSE(grupo->isChecked());
    EXPECT_FALSE(hijo<FilaDeTablero>(QStringLiteral("selector-tablero-mio"))->isChecked());

    QTest::mouseClick(grupo, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([this] { return vista->controller().activeChatId() == kGrupo; }));
    EXPECT_FALSE(pickerAbierto());
    EXPECT_EQ(vista->navegacion().workspaceSection(), 0);
    EXPECT_FALSE(vista->controller().chatCerrado());
    EXPECT_TRUE(vista->estado().showBoard());
    EXPECT_EQ(TablerosRecientes::instancia().valor().value(0), kGrupo);

    // The group's board is in view now: the picker marks it.
    ctrlK();
    ASSERT_TRUE(pickerAbierto());
    EXPECT_TRUE(hijo<FilaDeTablero>(QStringLiteral("selector-tablero-") + kGrupo)->isChecked());
    QTest::mouseClick(hijo(QStringLiteral("selector-tablero-mio")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([this] { return vista->navegacion().workspaceSection() == 1; }));
    EXPECT_EQ(TablerosRecientes::instancia().valor().value(0), kGrupo);

    // In section 1 My board is the one shown.
    ctrlK();
    ASSERT_TRUE(pickerAbierto());
    EXPECT_TRUE(hijo<FilaDeTablero>(QStringLiteral("selector-tablero-mio"))->isChecked());
    QTest::mouseClick(CapaModal::arriba(vista.get()), Qt::LeftButton, {}, QPoint(2, 2));
    ASSERT_TRUE(waitUntil([this] { return !pickerAbierto(); }));
    EXPECT_EQ(vista->navegacion().workspaceSection(), 1);
}

TEST_F(PantallaYTableros, ElTableroDeUnGrupoDesdeOtraSeccionYNadaParaUnChatDirecto) {
    crear(1366);
    vista->navegacion()._handleChatSelected(kDirecto);
    const QStringList antes = TablerosRecientes::instancia().valor();
    vista->_abrirTableroDeGrupo(kDirecto);
    vista->_abrirTableroDeGrupo(QStringLiteral("no-existe"));
    EXPECT_EQ(vista->controller().activeChatId(), kDirecto);
    EXPECT_FALSE(vista->estado().showBoard());
    EXPECT_EQ(TablerosRecientes::instancia().valor(), antes);

    vista->navegacion()._selectWorkspaceSection(2);
    vista->_abrirTableroDeGrupo(kGrupo);
    EXPECT_EQ(vista->navegacion().workspaceSection(), 0);
    EXPECT_EQ(vista->controller().activeChatId(), kGrupo);
    EXPECT_TRUE(vista->estado().showBoard());
    // Escape first takes the board away, the chat stays.
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(vista.get(), &esc);
    EXPECT_FALSE(vista->estado().showBoard());
    EXPECT_FALSE(vista->controller().chatCerrado());

    // A narrow window goes to level 2 instead.
    crear(500);
    vista->navegacion()._selectWorkspaceSection(2);
    vista->_abrirTableroDeGrupo(kGrupo);
    EXPECT_EQ(vista->navegacion().workspaceSection(), 0);
    EXPECT_EQ(vista->navegacion().mobileLevel(), 2);
    EXPECT_FALSE(vista->estado().showBoard());
    // My board from a narrow window: section 1 at the list level.
    vista->_irATablero(std::nullopt);
    EXPECT_EQ(vista->navegacion().workspaceSection(), 1);
    EXPECT_EQ(vista->navegacion().mobileLevel(), 0);
}

TEST_F(PantallaYTableros, ElTableroEmbebidoEsperaConUnIndicadorHastaQueSuChatEsElActivo) {
    crear(1366);
    vista->navegacion()._handleChatSelected(kDirecto);
    std::unique_ptr<QWidget> marco(vista->_tableroDeGrupoEnMiTablero(kGrupo, new QWidget));
    auto* paginas = qobject_cast<QStackedWidget*>(marco.get());
    ASSERT_TRUE(paginas);
    EXPECT_EQ(paginas->currentWidget()->objectName(), QStringLiteral("tablero-de-grupo-esperando"));
    EXPECT_EQ(vista->controller().activeChatId(), kDirecto);
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<MilestoneBoardView*>(paginas->currentWidget()) != nullptr; }));
    EXPECT_EQ(paginas->currentWidget()->objectName(), QStringLiteral("tablero-de-") + kGrupo);
    EXPECT_EQ(vista->controller().activeChatId(), kGrupo);
    EXPECT_FALSE(vista->controller().chatCerrado());
    // Its chat already active and open: the board at once.
    std::unique_ptr<QWidget> otro(vista->_tableroDeGrupoEnMiTablero(kGrupo, new QWidget));
    EXPECT_TRUE(qobject_cast<MilestoneBoardView*>(qobject_cast<QStackedWidget*>(otro.get())->currentWidget()));
}

TEST_F(PantallaYTableros, EnMiTableroUnGrupoElegidoSeMuestraAdentroTrasAbrirSuChat) {
    crear(1366);
    vista->navegacion()._handleChatSelected(kDirecto);
    vista->_irATablero(std::nullopt);
    ASSERT_EQ(vista->navegacion().workspaceSection(), 1);
    QCoreApplication::processEvents();
    DesktopWorkspaceOverview* resumen = vista->resumen();
    ASSERT_TRUE(resumen->isVisible());
    ASSERT_TRUE(resumen->cabecera());

    // A group chosen in the picker while My board shows goes inside it: a spinner first,
    // then its board once its chat is the active one.
    ctrlK();
    ASSERT_TRUE(pickerAbierto());
    QTest::mouseClick(hijo(QStringLiteral("selector-tablero-") + kGrupo), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([this] { return vista->tableroElegido().valor() == kGrupo; }));
    EXPECT_FALSE(pickerAbierto());
    EXPECT_EQ(vista->navegacion().workspaceSection(), 1);
    EXPECT_FALSE(resumen->cabecera());
    ASSERT_TRUE(resumen->marcoDelTablero());
    EXPECT_EQ(resumen->marcoDelTablero()->objectName(), QStringLiteral("tablero-embebido-") + kGrupo);
    ASSERT_TRUE(waitUntil([this] { return hijo<MilestoneBoardView>(QStringLiteral("tablero-de-") + kGrupo); }));
    EXPECT_EQ(vista->controller().activeChatId(), kGrupo);
    EXPECT_EQ(vista->navegacion().workspaceSection(), 1);
    EXPECT_FALSE(hijo(QStringLiteral("board-volver-al-chat")));
    EXPECT_FALSE(hijo(QStringLiteral("tablero-de-grupo-esperando")));

    // The picker marks it; My board chosen there takes it away again.
    ctrlK();
    ASSERT_TRUE(pickerAbierto());
    EXPECT_TRUE(hijo<FilaDeTablero>(QStringLiteral("selector-tablero-") + kGrupo)->isChecked());
    QTest::mouseClick(hijo(QStringLiteral("selector-tablero-mio")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([this] { return !vista->tableroElegido().valor().has_value(); }));
    EXPECT_TRUE(resumen->cabecera());
    EXPECT_FALSE(resumen->marcoDelTablero());

    // From the people section a group also goes inside My board.
    vista->navegacion()._selectWorkspaceSection(2);
    vista->_irATablero(kGrupo);
    EXPECT_EQ(vista->navegacion().workspaceSection(), 1);
    EXPECT_EQ(vista->tableroElegido().valor(), kGrupo);
    ASSERT_TRUE(waitUntil([this] { return hijo<MilestoneBoardView>(QStringLiteral("tablero-de-") + kGrupo); }));
}

}  // namespace
}  // namespace tolvan::test
