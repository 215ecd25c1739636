// The open chat's pane on the main screen against tolvan-devserver on loopback: a file
// attached through the document flow reaches the server under its name with its bytes, and
// scrolling to the oldest loaded message asks the server for one older page at a time.

#include "features/workspace/presentation/views/workspace_view.h"
#include "features/workspace/presentation/widgets/feed/chat_feed.h"
#include "features/workspace/presentation/widgets/panel_del_chat/flujos_de_adjuntos.h"
#include "support/pantalla_con_servidor.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QTest>
#include <QThread>
#include <QUrlQuery>

#include <nlohmann/json.hpp>

namespace tolvan::test {
namespace {

class PanelConServidor : public PantallaConServidorDePrueba {
protected:
    // The "before" bounds of the older pages of a chat that the server was asked for, in
    // the order it answered them.
    std::vector<int64_t> cotasPedidas(const std::string& chatId) {
        std::vector<int64_t> cotas;
        const Json recibido = server.received();
        for (const Json& r : recibido["requests"]) {
            if (r.value("path", "") != "/api/chats/" + chatId + "/messages") continue;
            const QUrlQuery q(QString::fromStdString(r.value("query", "")));
            if (q.hasQueryItem(QStringLiteral("before")))
                cotas.push_back(q.queryItemValue(QStringLiteral("before")).toLongLong());
        }
        return cotas;
    }
};

TEST_F(PanelConServidor, UnArchivoAdjuntadoLlegaAlServidorConSuNombreYSusBytes) {
    crearPantalla();
    vista->navegacion()._handleChatSelected(QStringLiteral("1"));
    QCoreApplication::processEvents();
    QTemporaryDir carpeta;
    ASSERT_TRUE(carpeta.isValid());
    const QString ruta = carpeta.filePath(QStringLiteral("plan de obra.txt"));
    const QByteArray contenido = QByteArray("primer piso, segundo piso\n").repeated(60);
    {
        QFile f(ruta);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(contenido);
    }
    runTask(vista->panelDelChat().flujosDeAdjuntos()._enviarArchivoElegido(ArchivoElegido::deRuta(ruta)));

    Json enServidor;
    ASSERT_TRUE(waitUntil(
        [&] {
            for (const Json& m : mensajesDelServidor(QStringLiteral("1")))
                if (m.value("text", "") == "plan de obra.txt") enServidor = m;
            return enServidor.is_object();
        },
        10000));
    // The file's name, not its local path.
    EXPECT_EQ(enServidor.value("text", ""), "plan de obra.txt");
    EXPECT_EQ(enServidor.value("size", ""), "1.5 KB");
    const QString url = QString::fromStdString(enServidor.value("mediaUrl", ""));
    ASSERT_FALSE(url.isEmpty());
    const auto bajada = server.get(url.startsWith(QLatin1String("http")) ? QUrl(url).path() : url, session.token);
    EXPECT_EQ(bajada.status, 200);
    EXPECT_EQ(bajada.body, contenido);
}

TEST_F(PanelConServidor, CercaDelMensajeMasViejoSePideUnaSolaPaginaALaVez) {
    // A long chat: far more messages than the first page brings, a few milliseconds apart.
    ASSERT_EQ(server.flood(QStringLiteral("1"), QString::fromLatin1(DevServer::kPeerUserId), 100, 1.6).status, 200);
    ASSERT_TRUE(waitUntil(
        [&] {
            const Json estado = server.floodState();
            return !estado.value("running", true) && estado.value("sent", 0) >= 150;
        },
        10000));
    // Read already: the chat opens at its newest message.
    ASSERT_EQ(server.post(QStringLiteral("/api/chats/1/read"), Json::object(), session.token).status, 200);
    crearPantalla();
    vista->navegacion()._handleChatSelected(QStringLiteral("1"));
    ChatFeed* feed = this->feed();
    ASSERT_TRUE(waitUntil([&] { return feed->modelo() && feed->modelo()->rowCount() >= 40; }, 10000));
    QTest::qWait(100);
    ASSERT_EQ(feed->desdeAbajo(), 0);
    const int primeros = feed->modelo()->rowCount();
    ASSERT_TRUE(c->hayMasAnteriores(QStringLiteral("1")));

    // The older page takes a while (the server notes a request when it answers it).
    server.delayNext(QStringLiteral("/api/chats/1/messages"), 2000);
    // Up 50 px at a time: the load starts near the oldest message (600 px; row heights
    // settle as rows are laid out, so the distance seen here may be a step off).
    ASSERT_GT(feed->maximo() - feed->desdeAbajo(), 1000);
    double hastaArriba = feed->maximo() - feed->desdeAbajo();
    while (!c->cargandoAnteriores(QStringLiteral("1")) && feed->desdeAbajo() < feed->maximo()) {
        feed->desplazarA(feed->desdeAbajo() + 50);
        QCoreApplication::processEvents();
        hastaArriba = feed->maximo() - feed->desdeAbajo();
    }
    ASSERT_TRUE(c->cargandoAnteriores(QStringLiteral("1")));
    EXPECT_LE(hastaArriba, 700);
    EXPECT_TRUE(feed->cargandoAnteriores());  // the spinner above the oldest message
    // Scrolling on near the top while it loads.
    for (int i = 0; i < 5; ++i) {
        feed->desplazarA(feed->maximo() - 20 * i);
        QTest::qWait(50);
    }
    ASSERT_TRUE(waitUntil([&] { return !c->cargandoAnteriores(QStringLiteral("1")); }, 10000));
    QCoreApplication::processEvents();
    EXPECT_FALSE(feed->cargandoAnteriores());
    EXPECT_GT(feed->modelo()->rowCount(), primeros);
    // One load at a time: each page asked starts below the one before (a second load
    // started meanwhile would ask for the same page again).
    const std::vector<int64_t> cotas = cotasPedidas("1");
    ASSERT_FALSE(cotas.empty());
    for (size_t i = 1; i < cotas.size(); ++i) EXPECT_LT(cotas[i], cotas[i - 1]);
}

// A chat with messages from others not read yet opens at the oldest of them, without a
// highlight, and only once.
TEST_F(PanelConServidor, UnChatConNoLeidosAbreEnElPrimeroUnaSolaVez) {
    ASSERT_EQ(server.post(QStringLiteral("/api/chats/1/read"), Json::object(), session.token).status, 200);
    ASSERT_EQ(server.flood(QStringLiteral("1"), QString::fromLatin1(DevServer::kPeerUserId), 100, 0.3).status, 200);
    ASSERT_TRUE(waitUntil([&] { return !server.floodState().value("running", true); }, 10000));
    const int enviados = server.floodState().value("sent", 0);
    ASSERT_GE(enviados, 25);
    crearPantalla();
    vista->navegacion()._handleChatSelected(QStringLiteral("1"));
    ChatFeed* feed = this->feed();
    ASSERT_TRUE(waitUntil([&] { return c->primerNoLeidoId().has_value(); }, 10000));
    const QString primero = *c->primerNoLeidoId();
    EXPECT_EQ(c->noLeidosAlAbrir(), enviados);
    ASSERT_TRUE(waitUntil([&] { return feed->construidos().contains(primero) && feed->desdeAbajo() > 0; }, 5000));
    EXPECT_EQ(feed->navegador().resaltado(), QString());
    // The feed is rebuilt again (a receipt, a new message): it stays where the user is.
    feed->irAlFinal();
    c->notifyListeners();
    QTest::qWait(100);
    EXPECT_EQ(feed->desdeAbajo(), 0);
}

// A flood of messages into a chat that opens while they come: the chat's first page and the
// frames that wait for later turns of the loop meet in the feed. The feed ends with the
// flood's messages it shows as one run of consecutive numbers up to the last one sent: none
// lost, none twice, none out of order.
TEST_F(PanelConServidor, UnaRafagaMientrasElChatAbreLlegaEnteraYEnOrden) {
    crearPantalla();
    ASSERT_EQ(server.flood(QStringLiteral("1"), QString::fromLatin1(DevServer::kPeerUserId), 4000, 1.5).status, 200);
    QTest::qWait(300);
    vista->navegacion()._handleChatSelected(QStringLiteral("1"));
    // The window is held up now and then, as slow work would hold it: the frames pile up on
    // the socket and come in at once, more of them than one turn of the loop handles.
    for (int i = 0; i < 3; ++i) {
        QThread::msleep(250);
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(waitUntil([&] { return !server.floodState().value("running", true); }, 20000));
    const int enviados = server.floodState().value("sent", 0);
    ASSERT_GT(enviados, 1000);
    const QString ultimo = QStringLiteral("Mensaje %1 de la ráfaga").arg(enviados);
    ChatFeed* feed = this->feed();
    const auto filas = [feed] { return feed->modelo() ? feed->modelo()->rowCount() : 0; };
    ASSERT_TRUE(
        waitUntil([&] { return filas() > 0 && feed->modelo()->mensajeEn(filas() - 1)->text == ultimo; }, 30000));
    QTest::qWait(200);  // anything still on its way

    static const QRegularExpression deLaRafaga(QStringLiteral("^Mensaje (\\d+) de la ráfaga$"));
    std::vector<int> numeros;
    QSet<QString> ids;
    QStringList delModelo;
    for (int i = 0; i < filas(); ++i) {
        const auto m = feed->modelo()->mensajeEn(i);
        ASSERT_NE(m, nullptr);
        EXPECT_FALSE(ids.contains(m->id)) << "shown twice: " << m->id.toStdString();
        ids.insert(m->id);
        delModelo << m->id;
        const QRegularExpressionMatch hallado = deLaRafaga.match(m->text);
        if (hallado.hasMatch()) numeros.push_back(hallado.captured(1).toInt());
    }
    ASSERT_FALSE(numeros.empty());
    EXPECT_EQ(numeros.back(), enviados);
    size_t saltos = 0;
    for (size_t i = 1; i < numeros.size(); ++i) {
        if (numeros[i] == numeros[i - 1] + 1) continue;
        if (saltos++ < 3) ADD_FAILURE() << "after " << numeros[i - 1] << " comes " << numeros[i];
    }
    EXPECT_EQ(saltos, 0u);
    // The feed's rows are the chat's, in its order.
    EXPECT_TRUE(feed->ids() == delModelo);
    // The store was handed the flood in one batch per turn: its newest messages are the
    // feed's newest, each once and as the feed shows it.
    QHash<QString, QString> guardados;
    for (const Json& m : runTask(almacen->loadMessages(QStringLiteral("1"), 200))) {
        const QString id = QString::fromStdString(m.value("id", std::string()));
        EXPECT_FALSE(guardados.contains(id)) << "stored twice: " << id.toStdString();
        guardados.insert(id, QString::fromStdString(m.value("text", std::string())));
    }
    ASSERT_EQ(guardados.size(), 200);
    for (int i = filas() - 200; i < filas(); ++i) {
        const auto m = feed->modelo()->mensajeEn(i);
        ASSERT_TRUE(guardados.contains(m->id)) << "not stored: " << m->text.toStdString();
        EXPECT_EQ(guardados.value(m->id), m->text);
    }
}

}  // namespace
}  // namespace tolvan::test
