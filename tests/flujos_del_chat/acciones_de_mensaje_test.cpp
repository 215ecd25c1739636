// The message menu of the main screen signed in to tolvan-devserver, on a message the user
// just sent: react, edit, pin for seven days, star, forward to another chat and delete for
// everybody, each opened with a right click on the message's row and checked on the server,
// in the feed's row and in the SQLite cache where the change is kept there (the pin, the
// star, the forwarded copy, the deletion).

#include "features/workspace/presentation/views/workspace_view.h"
#include "features/workspace/presentation/widgets/feed/chat_feed.h"
#include "features/workspace/presentation/widgets/menu_de_mensaje/popup_de_mensaje.h"
#include "support/pantalla_con_servidor.h"

#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>
#include <nlohmann/json.hpp>

namespace tolvan::test {
namespace {

class AccionesDelMenu : public PantallaConServidorDePrueba {
protected:
    void SetUp() override {
        PantallaConServidorDePrueba::SetUp();
        pantallaEnChat(QStringLiteral("1"));
    }
    // The chat map as the server lists it to the user.
    Json chatDelServidor(const std::string& id) {
        const auto r = server.get(QStringLiteral("/api/chats"), session.token);
        EXPECT_EQ(r.status, 200);
        const Json cuerpo = r.json();
        for (const Json& chat : cuerpo.is_array() ? cuerpo : cuerpo.value("chats", Json::array()))
            if (chat.value("id", "") == id) return chat;
        return Json::object();
    }
    bool destacadoEnElServidor(const QString& id) {
        const auto r = server.get(QStringLiteral("/api/me/destacados"), session.token);
        return r.status == 200 && r.body.contains(QStringLiteral("\"messageId\":\"%1\"").arg(id).toUtf8());
    }
    // The screen comes back to the front and reads the chat list from the server again; the
    // chat is muted or unmuted on the server alone first, so that its row shows when the
    // answer is in.
    void volverAlFrente(bool silenciado) {
        ASSERT_EQ(server.post(QStringLiteral("/api/chats/1/mute"), Json{{"muted", silenciado}}, session.token).status,
                  200);
        vista->alCambiarCicloDeVida(Qt::ApplicationActive);
        ASSERT_TRUE(waitUntil([&] {
            const auto fila = enLaLista(QStringLiteral("1"));
            return fila && fila->isMuted.value_or(false) == silenciado;
        }));
    }
    // Pins the message for seven days through its menu and the term dialog.
    void fijarPorSieteDias(const QString& id) {
        ASSERT_TRUE(elegirEntrada(clicDerechoEn(id), QStringLiteral("menu-mensaje-fijar")));
        ASSERT_NE(esperarVisible(QStringLiteral("dialogo-plazo-fijado-titulo")), nullptr);
        ASSERT_TRUE(clic(esperarVisible(QStringLiteral("plazo-fijado-7d"))));
    }
    Json fijadoEnElServidor() { return chatDelServidor("1").value("pinnedMessage", Json::object()); }
    static bool reaccionDe(const Json& mensaje, const std::string& emoji, const std::string& userId) {
        for (const Json& r : mensaje.value("reactions", Json::array()))
            if (r.value("emoji", "") == emoji)
                for (const Json& u : r.value("userIds", Json::array()))
                    if (u == userId) return true;
        return false;
    }
};

// One message from its sending to its deletion, told in order: longer than a function should be.
TEST_F(AccionesDelMenu, ReaccionarEditarFijarDestacarReenviarYEliminarUnMensajePropio) {
    const QString id = enviarTexto(QStringLiteral("Mañana reviso el deploy"));
    ASSERT_FALSE(id.isEmpty());

    // React: the second quick reaction of the menu.
    PopupDeMensaje* menu = clicDerechoEn(id);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(feed()->mensajeConMenu(), id);
    auto* corazon = menu->findChild<QToolButton*>(QStringLiteral("menu-reaccion-1"));
    ASSERT_NE(corazon, nullptr);
    ASSERT_TRUE(clic(corazon));
    ASSERT_TRUE(waitUntil(
        [&] { return reaccionDe(mensajeDelServidor(QStringLiteral("1"), id), "❤️", DevServer::kDemoUserId); },
        10000));
    ASSERT_TRUE(waitUntil([&] {
        const auto fila = enElFeed(id);
        return fila && fila->myReaction == std::optional<QString>(QStringLiteral("❤️"));
    }));
    EXPECT_TRUE(feed()->mensajeConMenu().isEmpty());

    // Edit: the dialog opens with the text; the new one is saved.
    ASSERT_TRUE(elegirEntrada(clicDerechoEn(id), QStringLiteral("editar")));
    auto* campoDeEdicion = esperarVisible<QPlainTextEdit>(QStringLiteral("editar-mensaje-campo"));
    ASSERT_NE(campoDeEdicion, nullptr);
    EXPECT_EQ(campoDeEdicion->toPlainText(), QStringLiteral("Mañana reviso el deploy"));
    ASSERT_TRUE(waitUntil([&] { return campoDeEdicion->hasFocus(); }, 2000));
    escribir(campoDeEdicion, QStringLiteral(" a staging"));
    ASSERT_TRUE(clic(esperarVisible(QStringLiteral("editar-guardar"))));
    ASSERT_TRUE(waitUntil(
        [&] {
            const Json m = mensajeDelServidor(QStringLiteral("1"), id);
            return m.value("text", "") == "Mañana reviso el deploy a staging" && m.value("edited", false);
        },
        10000));
    ASSERT_TRUE(waitUntil([&] {
        const auto fila = enElFeed(id);
        return fila && fila->text == QStringLiteral("Mañana reviso el deploy a staging") &&
               fila->edited.value_or(false);
    }));

    // The chat list's preview has the new text, also once the list comes again from the
    // server (as when the screen comes back to the front).
    ASSERT_TRUE(waitUntil([&] {
        const auto fila = enLaLista(QStringLiteral("1"));
        return fila && fila->lastMessage == QStringLiteral("Mañana reviso el deploy a staging");
    }));
    volverAlFrente(true);
    EXPECT_EQ(enLaLista(QStringLiteral("1"))->lastMessage, QStringLiteral("Mañana reviso el deploy a staging"));

    // Pin for seven days: the bar above the feed shows it.
    fijarPorSieteDias(id);
    Json fijado;
    ASSERT_TRUE(waitUntil(
        [&] {
            fijado = fijadoEnElServidor();
            return fijado.is_object() && fijado.value("messageId", "") == id.toStdString();
        },
        10000));
    EXPECT_EQ(fijado.value("expiresAt", int64_t{0}) - fijado.value("pinnedAt", int64_t{0}), 7LL * 24 * 3600 * 1000);
    EXPECT_NE(esperarVisible(QStringLiteral("barra-fijado-1")), nullptr);
    // The chat is cached with its pin.
    ASSERT_TRUE(waitUntil(
        [&] {
            for (const Json& chat : runTask(almacen->loadChats()))
                if (chat.value("id", "") == "1")
                    return chat.value("pinnedMessage", Json::object()).value("messageId", "") == id.toStdString();
            return false;
        },
        10000));
    // The menu now offers to unpin it.
    PopupDeMensaje* otraVez = clicDerechoEn(id);
    ASSERT_NE(otraVez, nullptr);
    QString etiquetaDeFijar;
    for (QAction* a : otraVez->actions())
        if (a->objectName() == QLatin1String("menu-mensaje-fijar")) etiquetaDeFijar = a->iconText();
    EXPECT_EQ(etiquetaDeFijar, QStringLiteral("Desfijar"));

    // Star, from that same menu.
    ASSERT_TRUE(elegirEntrada(otraVez, QStringLiteral("menu-mensaje-destacar")));
    ASSERT_TRUE(waitUntil([&] { return destacadoEnElServidor(id); }, 10000));
    ASSERT_TRUE(waitUntil([&] { return enElFeed(id) && enElFeed(id)->starred.value_or(false); }));
    ASSERT_TRUE(waitUntil(
        [&] {
            const std::optional<Json> guardado = enLaCache(QStringLiteral("1"), id);
            return guardado && guardado->value("starred", false);
        },
        10000));

    // Forward to the direct chat with Contacto H.
    ASSERT_TRUE(elegirEntrada(clicDerechoEn(id), QStringLiteral("forward")));
    ASSERT_TRUE(clic(esperarVisible(QStringLiteral("reenviar-chat-3"))));
    ASSERT_TRUE(clic(esperarVisible(QStringLiteral("reenviar-confirmar"))));
    ASSERT_TRUE(waitUntil([&] { return toast() == QStringLiteral("Reenviado a Contacto H."); }, 3000))
        << toast().toStdString();
    Json copia;
    ASSERT_TRUE(waitUntil(
        [&] {
            const QString idCopia =
                idEnElServidor(QStringLiteral("3"), QStringLiteral("Mañana reviso el deploy a staging"));
            copia = mensajeDelServidor(QStringLiteral("3"), idCopia);
            return !idCopia.isEmpty();
        },
        10000));
    EXPECT_TRUE(copia.value("forwarded", false));
    EXPECT_EQ(copia.value("senderId", ""), DevServer::kDemoUserId);
    // The copy is cached in that chat under the server's id.
    ASSERT_TRUE(waitUntil(
        [&] {
            const std::optional<Json> guardada =
                enLaCache(QStringLiteral("3"), QString::fromStdString(copia.value("id", "")));
            return guardada && guardada->value("forwarded", false);
        },
        10000));

    // Delete for everybody.
    ASSERT_TRUE(elegirEntrada(clicDerechoEn(id), QStringLiteral("eliminar")));
    ASSERT_NE(esperarVisible(QStringLiteral("eliminar-para-todos")), nullptr);
    // Its three answers read whole.
    EXPECT_TRUE(botonesEnteros(visible(QStringLiteral("dialogo-eliminar-mensaje"))));
    ASSERT_TRUE(clic(esperarVisible(QStringLiteral("eliminar-para-todos"))));
    ASSERT_TRUE(waitUntil(
        [&] {
            const Json m = mensajeDelServidor(QStringLiteral("1"), id);
            return m.value("deleted", false) && m.value("text", "x").empty();
        },
        10000));
    ASSERT_TRUE(waitUntil([&] { return enElFeed(id) && enElFeed(id)->deleted.value_or(false); }));
    EXPECT_EQ(enElFeed(id)->text, QString());
    // The tombstone stays in the feed only: the cache lets the message go.
    ASSERT_TRUE(waitUntil([&] { return !enLaCache(QStringLiteral("1"), id).has_value(); }, 10000));
    // The chat list says so, also once the list comes again from the server.
    ASSERT_TRUE(waitUntil([&] {
        const auto fila = enLaLista(QStringLiteral("1"));
        return fila && fila->lastMessage == QStringLiteral("Eliminaste este mensaje");
    }));
    volverAlFrente(false);
    EXPECT_EQ(enLaLista(QStringLiteral("1"))->lastMessage, QStringLiteral("Eliminaste este mensaje"));
    // The copy in the other chat stays.
    EXPECT_FALSE(
        mensajeDelServidor(QStringLiteral("3"), QString::fromStdString(copia.value("id", ""))).value("deleted", false));
}

// The screen comes back to the front and asks for the chat list; the pin made while that
// answer is on its way stays pinned once the answer, older than the pin, comes in.
TEST_F(AccionesDelMenu, UnFijadoHechoMientrasLaListaSeRecargaSigueFijado) {
    const QString id = enviarTexto(QStringLiteral("Revisar el tablero antes de las 18"));
    ASSERT_FALSE(id.isEmpty());
    // Muted on the server alone: the client learns it from the list's next answer.
    ASSERT_EQ(server.post(QStringLiteral("/api/chats/1/mute"), Json{{"muted", true}}, session.token).status, 200);
    const auto silenciado = [&] {
        for (const Json& chat : c->chats())
            if (chat.value("id", "") == "1") return chat.value("isMuted", false);
        return false;
    };
    ASSERT_FALSE(silenciado());
    ASSERT_EQ(server.delayNext(QStringLiteral("/api/chats"), 1500).status, 200);
    vista->alCambiarCicloDeVida(Qt::ApplicationActive);

    fijarPorSieteDias(id);
    ASSERT_TRUE(waitUntil([&] { return fijadoEnElServidor().value("messageId", "") == id.toStdString(); }, 10000));
    ASSERT_TRUE(waitUntil(silenciado, 10000)) << "the list's answer did not come in";
    QCoreApplication::processEvents();
    const std::optional<MensajeFijado> fijado = c->mensajeFijadoDe(QStringLiteral("1"));
    ASSERT_TRUE(fijado.has_value());
    EXPECT_EQ(fijado->messageId, id);
    EXPECT_NE(visible(QStringLiteral("barra-fijado-1")), nullptr);
}

}  // namespace
}  // namespace tolvan::test
