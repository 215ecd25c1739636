// The open chat's "Nueva tarea" on the main screen signed in to tolvan-devserver: the wide
// header's button and the narrow header's menu entry open the message-to-task sheet for that
// chat, whose task reaches the server in it. A group's header offers its board instead.

#include "core/ui/iconos/icono.h"
#include "features/workspace/presentation/views/workspace_view.h"
#include "features/workspace/presentation/widgets/cabecera/chat_header_mobile.h"
#include "features/workspace/presentation/widgets/mensaje_a_tarea/mensaje_a_hito_sheet.h"
#include "support/pantalla_con_servidor.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <nlohmann/json.hpp>

namespace tolvan::test {
namespace {

class NuevaTareaDesdeLaCabecera : public PantallaConServidorDePrueba {
protected:
    static MensajeAHitoSheet* hojaAbierta() {
        MensajeAHitoSheet* hoja = nullptr;
        waitUntil(
            [&] {
                for (QWidget* w : QApplication::allWidgets())
                    if (auto* h = qobject_cast<MensajeAHitoSheet*>(w); h && h->isVisible()) hoja = h;
                return hoja != nullptr;
            },
            3000);
        return hoja;
    }
    // Whether the server was asked for a task with that title in that chat.
    bool tareaPedida(const QString& chatId, const QString& titulo) {
        const std::string ruta = "/api/chats/" + chatId.toStdString() + "/milestones";
        for (const Json& r : server.received().value("requests", Json::array()))
            if (r.value("method", "") == "POST" && r.value("path", "") == ruta &&
                r.value("body", Json::object()).value("title", "") == titulo.toStdString())
                return true;
        return false;
    }
    // The sheet that opened is the chat's own "Nueva tarea"; a title and "Crear" make the task.
    void crearEnLaHoja(const QString& chatId, const QString& titulo) {
        MensajeAHitoSheet* hoja = hojaAbierta();
        ASSERT_NE(hoja, nullptr) << "the message-to-task sheet opened";
        EXPECT_EQ(hoja->estado().hoja().tituloDeHoja, QStringLiteral("Nueva tarea"));
        ASSERT_FALSE(hoja->estado().hoja().grupos.empty());
        EXPECT_EQ(hoja->estado().hoja().grupos.front().id, chatId) << "its first destination is the open chat";
        auto* campo = esperarVisible(QStringLiteral("hito-titulo"));
        ASSERT_NE(campo, nullptr);
        escribir(campo, titulo);
        ASSERT_TRUE(clic(esperarVisible(QStringLiteral("hito-crear"))));
        EXPECT_TRUE(waitUntil([&] { return tareaPedida(chatId, titulo); }, 10000));
    }
};

TEST_F(NuevaTareaDesdeLaCabecera, ElBotonDeLaCabeceraAnchaAbreLaHojaDelChat) {
    pantallaEnChat(QStringLiteral("3"));  // the direct chat with Contacto H.
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(clic(esperarVisible(QStringLiteral("chat-header-nueva-tarea"))));
    crearEnLaHoja(QStringLiteral("3"), QStringLiteral("Revisar el contrato"));
}

TEST_F(NuevaTareaDesdeLaCabecera, LaEntradaDelMenuAngostoAbreLaHojaDelChat) {
    crearPantalla(420);
    ASSERT_FALSE(HasFatalFailure());
    abrirChat(QStringLiteral("3"));
    ASSERT_FALSE(HasFatalFailure());
    auto* cabecera = vista->findChild<ChatHeaderMobile*>();
    ASSERT_NE(cabecera, nullptr);
    ASSERT_TRUE(waitUntil([&] { return cabecera->isVisible(); }));
    // The quick button and the menu entry both offer it.
    EXPECT_NE(esperarVisible(QStringLiteral("chat-header-nueva-tarea")), nullptr);
    ASSERT_TRUE(clic(cabecera->botonMenu()));
    auto* menu = esperarVisible<QMenu>(QStringLiteral("chat-header-menu-lista"));
    ASSERT_NE(menu, nullptr);
    QAction* entrada = menu->findChild<QAction*>(QStringLiteral("chat-menu-nueva-tarea"));
    ASSERT_NE(entrada, nullptr);
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(entrada).center());
    crearEnLaHoja(QStringLiteral("3"), QStringLiteral("Llamar al proveedor"));
}

// A group's header offers its board instead of the new-task button, and the board opens in
// the chat's place.
TEST_F(NuevaTareaDesdeLaCabecera, UnGrupoAbreSuTableroDesdeLaCabecera) {
    pantallaEnChat(QStringLiteral("1"));
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(visible(QStringLiteral("chat-header-nueva-tarea")), nullptr);
    auto* tablero = esperarVisible<QPushButton>(QStringLiteral("chat-header-board"));
    ASSERT_NE(tablero, nullptr);
    // The word with the board icon of the icon set beside it, no text symbol.
    EXPECT_EQ(tablero->text(), QStringLiteral("Tablero"));
    EXPECT_EQ(nombreDeIcono(tablero->icon()), NombreDeIcono("view_kanban"));
    ASSERT_TRUE(clic(tablero));
    EXPECT_NE(esperarVisible(QStringLiteral("milestone-board-view")), nullptr);
    EXPECT_EQ(visible(QStringLiteral("chat_feed")), nullptr);
}

}  // namespace
}  // namespace tolvan::test
