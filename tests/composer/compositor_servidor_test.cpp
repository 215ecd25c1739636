// The main screen offscreen against tolvan-devserver on loopback: a text typed in the
// composer with two mentions chosen from the list, one of them erased again, and sent with
// Enter reaches the server with only the mention still in the text; it is then in the feed
// under the server's id and in the SQLite cache. And a blocked person's direct chat shows
// the notice, whose "Desbloquear" unblocks on the server; Escape closes the mention list
// before it reaches the screen's chain.

#include "features/workspace/presentation/views/workspace_view.h"
#include "features/workspace/presentation/widgets/composer/campo_de_mensaje.h"
#include "features/workspace/presentation/widgets/composer/chat_input_area.h"
#include "features/workspace/presentation/widgets/composer/compositor_del_chat.h"
#include "features/workspace/presentation/widgets/composer/sugerencias_de_mencion.h"
#include "support/pantalla_con_servidor.h"

#include <QPushButton>
#include <QTest>
#include <nlohmann/json.hpp>

namespace tolvan::test {
namespace {

class CompositorConServidor : public PantallaConServidorDePrueba {
protected:
    void SetUp() override {
        PantallaConServidorDePrueba::SetUp();
        if (HasFatalFailure()) return;
        crearPantalla();
        if (HasFatalFailure()) return;
        zona = compositor();
        ASSERT_NE(zona, nullptr);
    }
    void tecla(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(campo(), k, m); }

    CompositorDelChat* zona = nullptr;
};

TEST_F(CompositorConServidor, ElTextoEnviadoConEnterLlevaSoloLasMencionesQueQuedan) {
    vista->navegacion()._handleChatSelected(QStringLiteral("1"));
    QCoreApplication::processEvents();
    // The chat opened on a wide window puts the caret in the composer.
    ASSERT_TRUE(waitUntil([&] { return campo()->hasFocus(); }, 2000));

    QTest::keyClicks(campo(), QStringLiteral("@con"));
    SugerenciasDeMencion* lista = zona->listaDeSugerencias();
    ASSERT_TRUE(lista->isVisible());
    ASSERT_EQ(lista->cantidad(), 4);  // Contacto A., C., G. and H.; no "todos"
    // Typing told the chat's members.
    ASSERT_TRUE(waitUntil(
        [&] {
            const Json recibido = server.received();
            for (const Json& f : recibido["frames"]) {
                const Json& frame = f["frame"];
                if (frame.value("type", "") == "typing" && frame.value("chatId", "") == "1") return true;
            }
            return false;
        },
        5000));
    tecla(Qt::Key_Down);
    tecla(Qt::Key_Tab);
    QTest::keyClicks(campo(), QStringLiteral("y @con"));
    tecla(Qt::Key_Up);  // wraps to the last one
    tecla(Qt::Key_Tab);
    QTest::keyClicks(campo(), QStringLiteral("nos vemos"));
    ASSERT_EQ(zona->texto(), QStringLiteral("@Contacto C. y @Contacto H. nos vemos"));

    // The first mention is erased again with the keyboard.
    tecla(Qt::Key_Home, Qt::ControlModifier);
    for (int i = 0; i < 13; ++i) tecla(Qt::Key_Right, Qt::ShiftModifier);
    tecla(Qt::Key_Delete);
    ASSERT_EQ(zona->texto(), QStringLiteral("y @Contacto H. nos vemos"));
    tecla(Qt::Key_Return);
    EXPECT_EQ(zona->texto(), QString());

    // On the server, with only the mention still in the text.
    Json enServidor;
    ASSERT_TRUE(waitUntil(
        [&] {
            for (const Json& m : mensajesDelServidor(QStringLiteral("1"))) {
                if (m.value("text", "") == "y @Contacto H. nos vemos") enServidor = m;
            }
            return enServidor.is_object();
        },
        10000));
    EXPECT_EQ(enServidor["mentions"], Json::array({"u-contacto-h"}));
    const QString idDelServidor = QString::fromStdString(enServidor.value("id", ""));
    ASSERT_FALSE(idDelServidor.isEmpty());

    // In the feed under the server's id once confirmed, and in the SQLite cache.
    ASSERT_TRUE(waitUntil([&] { return enElFeed(idDelServidor) != nullptr; }, 10000));
    ASSERT_TRUE(waitUntil(
        [&] {
            const std::optional<Json> guardado = enLaCache(QStringLiteral("1"), idDelServidor);
            return guardado && (*guardado)["mentions"] == Json::array({"u-contacto-h"});
        },
        10000));
}

TEST_F(CompositorConServidor, UnChatDirectoBloqueadoMuestraElAvisoYDesbloqueaEnElServidor) {
    runTask(c->bloquear(QString::fromLatin1(DevServer::kPeerUserId)));
    ASSERT_TRUE(c->estaBloqueado(QString::fromLatin1(DevServer::kPeerUserId)));
    vista->navegacion()._handleChatSelected(QStringLiteral("3"));  // the direct chat with Contacto H.
    QCoreApplication::processEvents();
    ASSERT_TRUE(zona->aviso()->isVisible());
    EXPECT_FALSE(zona->area()->isVisible());
    EXPECT_EQ(zona->aviso()->texto(), QStringLiteral("Bloqueaste a Contacto H.. No pueden escribirse por acá."));

    zona->aviso()->findChild<QPushButton*>(QStringLiteral("aviso-bloqueado.desbloquear"))->click();
    ASSERT_TRUE(waitUntil([&] { return !c->estaBloqueado(QString::fromLatin1(DevServer::kPeerUserId)); }, 10000));
    QCoreApplication::processEvents();
    EXPECT_FALSE(zona->aviso()->isVisible());
    EXPECT_TRUE(zona->area()->isVisible());
    // The server no longer lists the person as blocked.
    const auto r = server.get(QStringLiteral("/api/me/blocks"), session.token);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body.indexOf(DevServer::kPeerUserId), -1) << r.body.toStdString();
}

TEST_F(CompositorConServidor, EscapeCierraPrimeroLaListaYDespuesSigueLaCadenaDeLaPantalla) {
    vista->navegacion()._handleChatSelected(QStringLiteral("1"));
    QCoreApplication::processEvents();
    c->openSearch();
    zona->enfocar();
    QTest::keyClicks(campo(), QStringLiteral("@"));
    ASSERT_TRUE(zona->listaDeSugerencias()->isVisible());
    tecla(Qt::Key_Escape);
    EXPECT_FALSE(zona->listaDeSugerencias()->isVisible());
    EXPECT_TRUE(c->messageSearchOpen());
    tecla(Qt::Key_Escape);
    EXPECT_FALSE(c->messageSearchOpen());
    EXPECT_EQ(zona->texto(), QStringLiteral("@"));
}

}  // namespace
}  // namespace tolvan::test
