// The main screen offscreen against tolvan-devserver on loopback: a right click on a message
// of the open chat opens its menu (the row shows highlighted while it is open); "Destacar"
// stars it on the server and a quick reaction reaches the server's message; the header shows
// the open chat, and the narrow header's leave or delete asks before the chat goes.

#include "controllers/con_servidor.h"
#include "core/preferences.h"
#include "features/workspace/presentation/views/workspace_view.h"
#include "features/workspace/presentation/viewmodels/resumen_de_la_lista.h"
#include "features/workspace/presentation/widgets/cabecera/chat_header_desktop.h"
#include "features/workspace/presentation/widgets/cabecera/chat_header_mobile.h"
#include "features/workspace/presentation/widgets/feed/chat_feed.h"
#include "features/workspace/presentation/widgets/menu_de_mensaje/popup_de_mensaje.h"

#include <QAbstractButton>
#include <QAction>
#include <QContextMenuEvent>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <nlohmann/json.hpp>

namespace tolvan::test {
namespace {

class MenuConServidor : public ConServidorDePrueba {
protected:
    void SetUp() override {
        ConServidorDePrueba::SetUp();
        ASSERT_TRUE(prefsDir.isValid());
        preferencias = std::make_unique<Preferences>(prefsDir.filePath(QStringLiteral("prefs.ini")));
        c = std::make_unique<WorkspaceController>(opciones());
        WorkspaceView::Opciones o;
        o.controller = c.get();
        o.preferencias = preferencias.get();
        vista = std::make_unique<WorkspaceView>(o);
        vista->resize(1366, 800);
        vista->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(vista.get()));
        ASSERT_TRUE(waitUntil([&] { return c->chatsCargados() && c->conectado(); }, 10000));
        vista->navegacion()._handleChatSelected(QStringLiteral("1"));
        feed = vista->findChild<ChatFeed*>();
        ASSERT_NE(feed, nullptr);
        ASSERT_TRUE(waitUntil([&] { return feed->isVisible() && feed->ids().size() > 6; }, 10000));
        // A text message of the chat.
        QStringList textos;
        for (const Json& m : *c->mensajesDe(QStringLiteral("1")))
            if (m.value("type", "user") == "user" && !m.value("text", "").empty() && !m.value("deleted", false))
                textos << QString::fromStdString(m.value("id", ""));
        ASSERT_FALSE(textos.isEmpty());
        elegido = textos.contains(QStringLiteral("2")) ? QStringLiteral("2") : textos.front();
    }
    void TearDown() override {
        vista.reset();
        ConServidorDePrueba::TearDown();
    }

    Json mensajeDelServidor(const std::string& id) {
        const auto r = server.get(QStringLiteral("/api/chats/1/messages"), session.token);
        const Json cuerpo = r.json();
        const Json lista = cuerpo.is_array() ? cuerpo : cuerpo.value("messages", Json::array());
        for (const Json& m : lista)
            if (m.value("id", "") == id) return m;
        return Json::object();
    }

    // A right click on the message's row: the feed is walked from the bottom up until a click
    // asks for that message's menu; menus opened on other rows are closed again.
    PopupDeMensaje* clicDerechoEn(const QString& id) {
        // Rows are measured as they come into view: a few rounds bring the row in.
        for (int i = 0; i < 4; ++i) {
            feed->construirVisibles();
            feed->centrarEn(id);
            QCoreApplication::processEvents();
        }
        QCoreApplication::processEvents();
        QSignalSpy pedidos(feed, &ChatFeed::menuPedido);
        for (int y = feed->viewport()->height() - 2; y > 0; y -= 6) {
            const QPoint donde(feed->viewport()->width() / 2, y);
            QContextMenuEvent e(QContextMenuEvent::Mouse, donde, feed->viewport()->mapToGlobal(donde));
            QApplication::sendEvent(feed->viewport(), &e);
            const bool suyo = !pedidos.isEmpty() && pedidos.last().at(0).toString() == id;
            for (PopupDeMensaje* p : vista->findChildren<PopupDeMensaje*>()) {
                if (suyo && p->isVisible()) return p;
                p->close();
            }
            if (suyo) return nullptr;
        }
        return nullptr;
    }

    QTemporaryDir prefsDir;
    std::unique_ptr<Preferences> preferencias;
    std::unique_ptr<WorkspaceView> vista;
    ChatFeed* feed = nullptr;
    QString elegido;
};

TEST_F(MenuConServidor, LaCabeceraMuestraElChatAbierto) {
    auto* ancha = vista->findChild<ChatHeaderDesktop*>();
    ASSERT_NE(ancha, nullptr);
    EXPECT_TRUE(ancha->isVisible());
    const QString nombre = QString::fromStdString(c->activeChat().value("name", std::string()));
    EXPECT_EQ(ancha->findChild<QLabel*>(QStringLiteral("chat.titulo"))->toolTip(), nombre);
}

TEST_F(MenuConServidor, DestacarDesdeElMenuLlegaAlServidor) {
    PopupDeMensaje* popup = clicDerechoEn(elegido);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(feed->mensajeConMenu(), elegido);
    QAction* destacar = nullptr;
    for (QAction* a : popup->actions())
        if (a->objectName() == QLatin1String("menu-mensaje-destacar")) destacar = a;
    ASSERT_NE(destacar, nullptr);
    EXPECT_EQ(destacar->iconText(), QStringLiteral("Destacar"));
    destacar->trigger();
    popup->close();
    ASSERT_TRUE(waitUntil(
        [&] {
            const auto r = server.get(QStringLiteral("/api/me/destacados"), session.token);
            return r.status == 200 && r.body.contains(QStringLiteral("\"messageId\":\"%1\"").arg(elegido).toUtf8());
        },
        10000));
    EXPECT_TRUE(feed->mensajeConMenu().isEmpty());
}

TEST_F(MenuConServidor, UnaReaccionRapidaLlegaAlMensajeDelServidor) {
    PopupDeMensaje* popup = clicDerechoEn(elegido);
    ASSERT_NE(popup, nullptr);
    auto* pulgar = popup->findChild<QToolButton*>(QStringLiteral("menu-reaccion-0"));
    ASSERT_NE(pulgar, nullptr);
    pulgar->click();
    ASSERT_TRUE(waitUntil(
        [&] {
            for (const auto& r : mensajeDelServidor(elegido.toStdString()).value("reactions", Json::array()))
                if (r.value("emoji", "") == "👍") return true;
            return false;
        },
        10000));
    EXPECT_TRUE(feed->mensajeConMenu().isEmpty());
}

// The narrow header's "Eliminar chat" (or "Salir" for a group) asks first: cancelled, the chat
// stays open; confirmed, it leaves the list and the server's, and the list shows again.
TEST_F(MenuConServidor, EliminarDesdeLaCabeceraAngostaPreguntaYVuelveALaLista) {
    struct Caso {
        const char* boton;
        bool eliminado;
    };
    const Caso casos[] = {{"cancelar-eliminar-chat", false}, {"confirmar-eliminar-chat", true}};
    vista->resize(420, 800);
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.boton);
        vista->navegacion()._handleChatSelected(QStringLiteral("1"));
        ASSERT_TRUE(waitUntil(
            [&] { return vista->disposicion() == Disposicion::angosta && vista->navegacion().mobileLevel() == 1; }));
        auto* angosta = vista->findChild<ChatHeaderMobile*>();
        ASSERT_NE(angosta, nullptr);
        Q_EMIT angosta->onDelete();
        // The dialog's button (a closed dialog may still be there, hidden).
        const auto botonVisible = [&]() -> QAbstractButton* {
            for (auto* b : vista->findChildren<QAbstractButton*>(QString::fromLatin1(k.boton)))
                if (b->isVisible()) return b;
            return nullptr;
        };
        ASSERT_TRUE(waitUntil([&] { return botonVisible() != nullptr; }));
        botonVisible()->click();
        if (k.eliminado) {
            ASSERT_TRUE(waitUntil(
                [&] { return !chatEnLaLista(*c, QStringLiteral("1")) && vista->navegacion().mobileLevel() == 0; },
                10000));
            const auto r = server.get(QStringLiteral("/api/chats"), session.token);
            EXPECT_EQ(r.status, 200);
            for (const Json& chat : r.json()) EXPECT_NE(chat.value("id", ""), "1");
        } else {
            ASSERT_TRUE(waitUntil([&] { return botonVisible() == nullptr; }));
            EXPECT_TRUE(chatEnLaLista(*c, QStringLiteral("1")));
            EXPECT_EQ(vista->navegacion().mobileLevel(), 1);
            EXPECT_FALSE(c->chatCerrado());
        }
    }
}

}  // namespace
}  // namespace tolvan::test
