// The main screen's left column over its demo workspace: on wide windows each panel shows its
// own header and the screen's bar above the sidebar is hidden; on narrower ones no panel
// header shows and the bar carries the panel's title and its back button, which returns to
// the chat list.

#include "core/preferences.h"
#include "features/workspace/presentation/viewmodels/estado_de_pantalla_principal.h"
#include "features/workspace/presentation/views/workspace_view.h"
#include "features/workspace/presentation/widgets/lista/left_sidebar.h"
#include "support/run_task.h"

#include <QCoreApplication>
#include <QLabel>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

#include <memory>

namespace tolvan::test {
namespace {

TEST(ColumnaDeLaLista, LaCabeceraDelPanelOLaBarraSegunElAncho) {
    struct Caso {
        int ancho;
        bool cabeceraDelPanel;  // the panel's own header (wide windows)
    };
    const Caso casos[] = {{1366, true}, {800, false}, {420, false}};
    for (const auto& k : casos) {
        SCOPED_TRACE(k.ancho);
        QTemporaryDir dir;
        Preferences preferencias(dir.filePath(QStringLiteral("prefs.ini")));
        WorkspaceView::Opciones o;
        o.preferencias = &preferencias;
        WorkspaceView vista(o);
        vista.resize(k.ancho, 800);
        vista.show();
        QCoreApplication::processEvents();
        vista.estado().setLeftPanelMode(QStringLiteral("settings"));
        ASSERT_TRUE(waitUntil([&] { return vista.findChild<LeftSidebar*>()->modoMostrado() == "settings"; }));
        QCoreApplication::processEvents();
        auto* barra = vista.findChild<QWidget*>(QStringLiteral("lista.barra"));
        auto* titulo = vista.findChild<QLabel*>(QStringLiteral("lista.titulo"));
        auto* atras = vista.findChild<QToolButton*>(QStringLiteral("lista.atras"));
        QWidget* panel = vista.findChild<LeftSidebar*>()->panelMostrado();
        auto* cabecera = panel->findChild<CabeceraDePanel*>();
        ASSERT_TRUE(barra && titulo && atras && cabecera);
        EXPECT_EQ(cabecera->isVisible(), k.cabeceraDelPanel);
        EXPECT_EQ(barra->isVisible(), !k.cabeceraDelPanel);
        QToolButton* volver = k.cabeceraDelPanel ? cabecera->atras() : atras;
        if (!k.cabeceraDelPanel) {
            EXPECT_EQ(titulo->text(), QStringLiteral("Configuración"));
            EXPECT_TRUE(atras->isVisible());
        }
        volver->click();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        EXPECT_EQ(vista.estado().leftPanelMode(), QStringLiteral("chats"));
        if (!k.cabeceraDelPanel) {
            EXPECT_EQ(titulo->text(), QStringLiteral("Tolvan"));
            EXPECT_FALSE(atras->isVisible());
        }
    }
}

}  // namespace
}  // namespace tolvan::test
