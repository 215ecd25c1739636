// Writing in the open chat of the main screen signed in to tolvan-devserver: a text sent with
// Enter, an answer to a quoted message started with a double click and with the menu's
// "Responder", and a mention chosen with the mouse and sent with the round button. Each step
// is checked on the server, in the feed's rows and in the SQLite cache.

#include "features/workspace/domain/models/message.h"
#include "features/workspace/presentation/views/workspace_view.h"
#include "features/workspace/presentation/widgets/composer/campo_de_mensaje.h"
#include "features/workspace/presentation/widgets/composer/chat_input_area.h"
#include "features/workspace/presentation/widgets/composer/compositor_del_chat.h"
#include "features/workspace/presentation/widgets/composer/sugerencias_de_mencion.h"
#include "features/workspace/presentation/widgets/feed/chat_feed.h"
#include "support/pantalla_con_servidor.h"

#include <QTest>
#include <nlohmann/json.hpp>

namespace tolvan::test {
namespace {

class EnviarYResponder : public PantallaConServidorDePrueba {
protected:
    void SetUp() override {
        PantallaConServidorDePrueba::SetUp();
        pantallaEnChat(QStringLiteral("1"));
    }
    QString respondiendoA() const {
        const std::shared_ptr<const Message> m = c->respondiendoA();
        return m ? m->id : QString();
    }
    static QString idDeLaCita(const Json& mensaje) {
        const Json cita = mensaje.value("replyTo", Json::object());
        return cita.is_object() ? QString::fromStdString(cita.value("id", std::string())) : QString();
    }
};

TEST_F(EnviarYResponder, UnTextoConEnterYUnaRespuestaAUnMensajeCitado) {
    // The chat opened on a wide window puts the caret in the composer.
    ASSERT_TRUE(waitUntil([&] { return campo()->hasFocus(); }, 2000));
    escribir(campo(), QStringLiteral("Nos vemos en la demo"));
    QTest::keyClick(campo(), Qt::Key_Return);
    EXPECT_EQ(compositor()->texto(), QString());

    // On the server, in the feed under the server's id, and in the cache.
    QString id;
    ASSERT_TRUE(waitUntil(
        [&] { return !(id = idEnElServidor(QStringLiteral("1"), QStringLiteral("Nos vemos en la demo"))).isEmpty(); },
        10000));
    const Json enServidor = mensajeDelServidor(QStringLiteral("1"), id);
    EXPECT_EQ(enServidor.value("senderId", ""), DevServer::kDemoUserId);
    ASSERT_TRUE(waitUntil([&] { return enElFeed(id) != nullptr; }, 10000));
    EXPECT_EQ(enElFeed(id)->text, QStringLiteral("Nos vemos en la demo"));
    EXPECT_TRUE(enElFeed(id)->isMe.value_or(false));
    // Confirmed: no longer waiting for the server.
    EXPECT_TRUE(enElFeed(id)->status && *enElFeed(id)->status != MessageStatus::pending);
    ASSERT_TRUE(waitUntil([&] { return enLaCache(QStringLiteral("1"), id).has_value(); }, 10000));
    EXPECT_EQ(enLaCache(QStringLiteral("1"), id)->value("text", ""), "Nos vemos en la demo");

    // A double click on Contacto H.'s question quotes it above the field.
    const std::optional<QPoint> pregunta = centroDeFila(QStringLiteral("2"));
    ASSERT_TRUE(pregunta.has_value());
    dobleClic(feed()->viewport(), *pregunta);
    ASSERT_TRUE(waitUntil([&] { return respondiendoA() == QStringLiteral("2"); }, 2000));
    QWidget* cita = esperarVisible(QStringLiteral("barra-respondiendo.cita"));
    ASSERT_NE(cita, nullptr);
    EXPECT_TRUE(cita->accessibleName().startsWith(QStringLiteral("Contacto H.: ")))
        << cita->accessibleName().toStdString();
    // Its close button drops the answer.
    ASSERT_TRUE(clic(esperarVisible(QStringLiteral("barra-respondiendo.cancelar"))));
    EXPECT_EQ(c->respondiendoA(), nullptr);
    EXPECT_EQ(visible(QStringLiteral("barra-respondiendo")), nullptr);

    // "Responder" in the message's menu quotes it again and gives the field the caret.
    ASSERT_TRUE(elegirEntrada(clicDerechoEn(QStringLiteral("2")), QStringLiteral("reply")));
    ASSERT_TRUE(waitUntil([&] { return respondiendoA() == QStringLiteral("2") && campo()->hasFocus(); }, 2000));
    escribir(campo(), QStringLiteral("Sí, anda bien"));
    QTest::keyClick(campo(), Qt::Key_Return);
    EXPECT_EQ(c->respondiendoA(), nullptr);
    EXPECT_EQ(visible(QStringLiteral("barra-respondiendo")), nullptr);

    QString respuesta;
    ASSERT_TRUE(waitUntil(
        [&] { return !(respuesta = idEnElServidor(QStringLiteral("1"), QStringLiteral("Sí, anda bien"))).isEmpty(); },
        10000));
    EXPECT_EQ(idDeLaCita(mensajeDelServidor(QStringLiteral("1"), respuesta)), QStringLiteral("2"));
    ASSERT_TRUE(waitUntil([&] { return enElFeed(respuesta) != nullptr; }, 10000));
    const auto fila = enElFeed(respuesta);
    ASSERT_TRUE(fila->replyTo && fila->replyTo->is_object());
    EXPECT_EQ(QString::fromStdString(fila->replyTo->value("id", "")), QStringLiteral("2"));
    EXPECT_EQ(fila->replyTo->value("sender", ""), "Contacto H.");
    ASSERT_TRUE(waitUntil(
        [&] {
            const std::optional<Json> guardado = enLaCache(QStringLiteral("1"), respuesta);
            return guardado && idDeLaCita(*guardado) == QStringLiteral("2");
        },
        10000));
}

TEST_F(EnviarYResponder, UnaMencionElegidaConElMouseSaleConElBotonRedondo) {
    compositor()->enfocar();
    escribir(campo(), QStringLiteral("@con"));
    SugerenciasDeMencion* lista = compositor()->listaDeSugerencias();
    ASSERT_TRUE(waitUntil([&] { return lista->isVisible(); }, 2000));
    ASSERT_TRUE(clic(esperarVisible(QStringLiteral("mencion-u-contacto-g"))));
    EXPECT_FALSE(lista->isVisible());
    EXPECT_TRUE(campo()->hasFocus());
    escribir(campo(), QStringLiteral("mirá el tablero"));
    ASSERT_EQ(compositor()->texto(), QStringLiteral("@Contacto G. mirá el tablero"));
    // With text the round button sends.
    QWidget* enviar = esperarVisible(QStringLiteral("compositor.enviar"));
    ASSERT_NE(enviar, nullptr);
    EXPECT_EQ(enviar->accessibleName(), QStringLiteral("Enviar mensaje"));
    ASSERT_TRUE(clic(enviar));

    QString id;
    ASSERT_TRUE(waitUntil(
        [&] {
            return !(id = idEnElServidor(QStringLiteral("1"), QStringLiteral("@Contacto G. mirá el tablero")))
                        .isEmpty();
        },
        10000));
    EXPECT_EQ(mensajeDelServidor(QStringLiteral("1"), id)["mentions"], Json::array({"u-contacto-g"}));
    ASSERT_TRUE(waitUntil([&] { return enElFeed(id) != nullptr; }, 10000));
    EXPECT_EQ(enElFeed(id)->mentions, QStringList{QStringLiteral("u-contacto-g")});
    EXPECT_EQ(compositor()->texto(), QString());
    EXPECT_EQ(enviar->accessibleName(), QStringLiteral("Grabar nota de voz"));
}

}  // namespace
}  // namespace tolvan::test
