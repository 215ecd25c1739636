// Selecting several messages on the main screen signed in to tolvan-devserver: "Seleccionar"
// in a message's menu starts the selection and swaps the chat header for the selection bar;
// clicks on other rows add them; the bar's buttons star, copy, forward to two chats and
// delete the selected messages for everybody, each emptying the selection. Checked on the
// server, in the feed's rows, in the cache and on the clipboard.

#include "features/workspace/presentation/controllers/seleccion_de_mensajes.h"
#include "features/workspace/presentation/views/workspace_view.h"
#include "features/workspace/presentation/widgets/feed/barra_de_seleccion.h"
#include "features/workspace/presentation/widgets/feed/chat_feed.h"
#include "support/pantalla_con_servidor.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QRegularExpression>
#include <QTest>
#include <nlohmann/json.hpp>

namespace tolvan::test {
namespace {

class SeleccionDeVarios : public PantallaConServidorDePrueba {
protected:
    void SetUp() override {
        PantallaConServidorDePrueba::SetUp();
        pantallaEnChat(QStringLiteral("1"));
    }
    // Starts the selection on `primero` from its menu and adds the others with a click on
    // their rows.
    void seleccionar(const QStringList& ids) {
        ASSERT_TRUE(elegirEntrada(clicDerechoEn(ids.front()), QStringLiteral("select")));
        ASSERT_TRUE(waitUntil([&] { return c->seleccion.activa(); }, 2000));
        for (qsizetype i = 1; i < ids.size(); ++i) {
            const std::optional<QPoint> donde = centroDeFila(ids[i]);
            ASSERT_TRUE(donde.has_value()) << ids[i].toStdString();
            QTest::mouseClick(feed()->viewport(), Qt::LeftButton, Qt::NoModifier, *donde);
        }
        ASSERT_TRUE(waitUntil([&] { return c->selectedMessageCount() == ids.size(); }, 2000));
        QCoreApplication::processEvents();
    }
    BarraDeSeleccion* barra() const { return vista->panelDelChat().barraDeSeleccion(); }
    bool destacadoEnElServidor(const QString& id) {
        const auto r = server.get(QStringLiteral("/api/me/destacados"), session.token);
        return r.status == 200 && r.body.contains(QStringLiteral("\"messageId\":\"%1\"").arg(id).toUtf8());
    }
};

// Two messages through every action of the bar, told in order: longer than a function should be.
TEST_F(SeleccionDeVarios, DestacarCopiarReenviarYEliminarVariosMensajes) {
    const QString a = enviarTexto(QStringLiteral("Primero: revisar los logs"));
    const QString b = enviarTexto(QStringLiteral("Segundo: reiniciar el servicio"));
    ASSERT_FALSE(a.isEmpty());
    ASSERT_FALSE(b.isEmpty());

    // The bar replaces the header and counts what is selected.
    seleccionar({a});
    ASSERT_TRUE(waitUntil([&] { return barra()->isVisible(); }, 2000));
    EXPECT_FALSE(visible(QStringLiteral("chat-header-desktop")));
    EXPECT_EQ(barra()->findChild<QLabel*>(QStringLiteral("seleccion-cantidad"))->text(), QStringLiteral("1"));
    EXPECT_TRUE(feed()->seleccionados().contains(a));
    const std::optional<QPoint> filaB = centroDeFila(b);
    ASSERT_TRUE(filaB.has_value());
    QTest::mouseClick(feed()->viewport(), Qt::LeftButton, Qt::NoModifier, *filaB);
    ASSERT_TRUE(waitUntil([&] { return c->selectedMessageCount() == 2; }, 2000));
    EXPECT_EQ(barra()->findChild<QLabel*>(QStringLiteral("seleccion-cantidad"))->text(), QStringLiteral("2"));
    EXPECT_EQ(feed()->seleccionados(), (QSet<QString>{a, b}));

    // Star both.
    ASSERT_TRUE(clic(esperarVisible(QStringLiteral("seleccion-destacar"))));
    EXPECT_FALSE(c->seleccion.activa());
    ASSERT_TRUE(waitUntil([&] { return toast() == QStringLiteral("2 mensajes destacados"); }, 10000))
        << toast().toStdString();
    EXPECT_TRUE(destacadoEnElServidor(a));
    EXPECT_TRUE(destacadoEnElServidor(b));
    EXPECT_TRUE(enElFeed(a)->starred.value_or(false));
    EXPECT_TRUE(enElFeed(b)->starred.value_or(false));
    ASSERT_TRUE(waitUntil(
        [&] {
            const std::optional<Json> ga = enLaCache(QStringLiteral("1"), a), gb = enLaCache(QStringLiteral("1"), b);
            return ga && gb && ga->value("starred", false) && gb->value("starred", false);
        },
        10000));
    EXPECT_FALSE(barra()->isVisible());
    EXPECT_TRUE(visible(QStringLiteral("chat-header-desktop")));

    // Copy: one line each, oldest first, with the time and the sender.
    seleccionar({b, a});
    ASSERT_TRUE(clic(esperarVisible(QStringLiteral("seleccion-copiar"))));
    const QStringList lineas = QGuiApplication::clipboard()->text().split(QLatin1Char('\n'));
    ASSERT_EQ(lineas.size(), 2) << QGuiApplication::clipboard()->text().toStdString();
    const QRegularExpression linea(QStringLiteral("^\\[\\d{1,2}:\\d{2}\\] Usuario Demo: (.*)$"));
    EXPECT_EQ(linea.match(lineas[0]).captured(1), QStringLiteral("Primero: revisar los logs"))
        << lineas[0].toStdString();
    EXPECT_EQ(linea.match(lineas[1]).captured(1), QStringLiteral("Segundo: reiniciar el servicio"))
        << lineas[1].toStdString();
    EXPECT_EQ(toast(), QStringLiteral("Mensajes copiados"));
    EXPECT_FALSE(c->seleccion.activa());

    // Forward both to two chats.
    seleccionar({a, b});
    ASSERT_TRUE(clic(esperarVisible(QStringLiteral("seleccion-reenviar"))));
    ASSERT_TRUE(clic(esperarVisible(QStringLiteral("reenviar-chat-3"))));
    ASSERT_TRUE(clic(esperarVisible(QStringLiteral("reenviar-chat-self-u-demo"))));
    ASSERT_TRUE(clic(esperarVisible(QStringLiteral("reenviar-confirmar"))));
    ASSERT_TRUE(waitUntil([&] { return toast() == QStringLiteral("2 mensajes reenviados a 2 chats"); }, 3000))
        << toast().toStdString();
    EXPECT_FALSE(c->seleccion.activa());
    for (const QString& destino : {QStringLiteral("3"), QStringLiteral("self-u-demo")}) {
        SCOPED_TRACE(destino.toStdString());
        QString primero, segundo;
        ASSERT_TRUE(waitUntil(
            [&] {
                primero = idEnElServidor(destino, QStringLiteral("Primero: revisar los logs"));
                segundo = idEnElServidor(destino, QStringLiteral("Segundo: reiniciar el servicio"));
                return !primero.isEmpty() && !segundo.isEmpty();
            },
            10000));
        EXPECT_TRUE(mensajeDelServidor(destino, primero).value("forwarded", false));
        EXPECT_TRUE(mensajeDelServidor(destino, segundo).value("forwarded", false));
        // In the feed's order: the first one before the second.
        QStringList orden;
        for (const Json& m : mensajesDelServidor(destino)) orden << QString::fromStdString(m.value("id", ""));
        EXPECT_LT(orden.indexOf(primero), orden.indexOf(segundo));
    }

    // Delete both for everybody.
    seleccionar({a, b});
    ASSERT_TRUE(clic(esperarVisible(QStringLiteral("seleccion-eliminar"))));
    ASSERT_NE(esperarVisible(QStringLiteral("eliminar-varios-todos")), nullptr);
    EXPECT_TRUE(botonesEnteros(visible(QStringLiteral("eliminar-varios"))));
    ASSERT_TRUE(clic(esperarVisible(QStringLiteral("eliminar-varios-todos"))));
    ASSERT_TRUE(waitUntil([&] { return toast() == QStringLiteral("2 mensajes eliminados"); }, 10000))
        << toast().toStdString();
    for (const QString& id : {a, b}) {
        SCOPED_TRACE(id.toStdString());
        EXPECT_TRUE(mensajeDelServidor(QStringLiteral("1"), id).value("deleted", false));
        ASSERT_TRUE(waitUntil([&] { return enElFeed(id) && enElFeed(id)->deleted.value_or(false); }));
        ASSERT_TRUE(waitUntil([&] { return !enLaCache(QStringLiteral("1"), id).has_value(); }, 10000));
    }
    EXPECT_FALSE(c->seleccion.activa());
    EXPECT_FALSE(barra()->isVisible());
}

}  // namespace
}  // namespace tolvan::test
