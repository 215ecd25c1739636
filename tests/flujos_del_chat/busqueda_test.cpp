// Searching in the open chat of the main screen signed in to tolvan-devserver: the header's
// search button opens the bar with the caret in its field; a query counts the server's
// messages that hold it and focuses the newest; the arrows step through the hits, wrapping,
// and the feed brings each into view; a query without hits disables the arrows; closing
// empties and hides the bar.

#include "features/workspace/presentation/controllers/cronologia_del_chat.h"
#include "features/workspace/presentation/views/workspace_view.h"
#include "features/workspace/presentation/widgets/feed/chat_feed.h"
#include "features/workspace/presentation/widgets/panel_del_chat/barra_de_busqueda.h"
#include "support/pantalla_con_servidor.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <nlohmann/json.hpp>

namespace tolvan::test {
namespace {

class BusquedaEnElChat : public PantallaConServidorDePrueba {
protected:
    void SetUp() override {
        PantallaConServidorDePrueba::SetUp();
        if (HasFatalFailure()) return;
        // Many newer texts from Contacto H., so that the older hits are far above the newest.
        ASSERT_EQ(server.flood(QStringLiteral("1"), QString::fromLatin1(DevServer::kPeerUserId), 100, 0.25).status,
                  200);
        ASSERT_TRUE(waitUntil([&] { return !server.floodState().value("running", true); }, 10000));
        ASSERT_EQ(server.post(QStringLiteral("/api/chats/1/read"), Json::object(), session.token).status, 200);
        crearPantalla();
        if (HasFatalFailure()) return;
        abrirChat(QStringLiteral("1"));
    }
    QString contador() const { return vista->panelDelChat().barraDeBusqueda()->contador()->text(); }
    bool contadorVisible() const { return vista->panelDelChat().barraDeBusqueda()->contador()->isVisible(); }
    // The id of the message the search focuses now.
    QString idEnFoco() const {
        const std::optional<int> p = c->searchFocusedIndex();
        const QStringList ids = feed()->ids();
        return p && *p >= 0 && *p < ids.size() ? ids[*p] : QString();
    }
    // Whether that message's row lies inside the feed's viewport.
    bool filaALaVista(const QString& id) {
        feed()->construirVisibles();
        for (const ChatFeed::FilaVisible& f : feed()->filasVisibles())
            if (f.id == id) return QRectF(feed()->viewport()->rect()).intersects(f.rect);
        return false;
    }
};

TEST_F(BusquedaEnElChat, LaBusquedaRecorreLosMensajesQueLaContienen) {
    // What the server holds with the word, oldest first.
    QStringList conLaPalabra;
    for (const Json& m : mensajesDelServidor(QStringLiteral("1")))
        if (QString::fromStdString(m.value("text", "")).toLower().contains(QStringLiteral("sprint")))
            conLaPalabra << QString::fromStdString(m.value("id", ""));
    ASSERT_EQ(conLaPalabra.size(), 3);
    // The search covers the loaded messages: here the whole chat.
    ASSERT_EQ(feed()->ids().size(), mensajesDelServidor(QStringLiteral("1")).size());
    ASSERT_FALSE(filaALaVista(conLaPalabra.front())) << "the oldest hit starts out of view";

    ASSERT_TRUE(clic(esperarVisible(QStringLiteral("chat-header-buscar"))));
    BarraDeBusqueda* barra = vista->panelDelChat().barraDeBusqueda();
    ASSERT_TRUE(waitUntil([&] { return barra->isVisible() && barra->campo()->hasFocus(); }, 2000));
    EXPECT_FALSE(contadorVisible());
    escribir(barra->campo(), QStringLiteral("Sprint"));

    // The newest hit first, counted as the last.
    EXPECT_EQ(contador(), QStringLiteral("3/3"));
    std::vector<int> hits = c->messageSearchHits();
    QStringList encontrados;
    for (int p : hits) encontrados << feed()->ids().value(p);
    EXPECT_EQ(encontrados, conLaPalabra);
    EXPECT_EQ(idEnFoco(), conLaPalabra[2]);
    ASSERT_TRUE(waitUntil([&] { return filaALaVista(conLaPalabra[2]); }, 3000));

    // "Anterior" goes to older hits, and from the oldest wraps to the newest.
    const struct {
        const char* boton;
        const char* contador;
        int hit;
    } pasos[] = {{"busqueda.anterior", "2/3", 1},
                 {"busqueda.anterior", "1/3", 0},
                 {"busqueda.anterior", "3/3", 2},
                 {"busqueda.siguiente", "1/3", 0},
                 {"busqueda.siguiente", "2/3", 1}};
    for (const auto& paso : pasos) {
        SCOPED_TRACE(std::string(paso.boton) + " → " + paso.contador);
        ASSERT_TRUE(clic(esperarVisible(QString::fromLatin1(paso.boton))));
        EXPECT_EQ(contador(), QString::fromUtf8(paso.contador));
        EXPECT_EQ(idEnFoco(), conLaPalabra[paso.hit]);
        EXPECT_TRUE(waitUntil([&] { return filaALaVista(conLaPalabra[paso.hit]); }, 3000));
    }

    // A query without hits: "0" and the arrows disabled.
    QTest::keyClick(barra->campo(), Qt::Key_A, Qt::ControlModifier);
    escribir(barra->campo(), QStringLiteral("zzzz"));
    EXPECT_EQ(contador(), QStringLiteral("0"));
    EXPECT_FALSE(barra->botonAnterior()->isEnabled());
    EXPECT_FALSE(barra->botonSiguiente()->isEnabled());
    // A blank one: neither counter nor arrows.
    QTest::keyClick(barra->campo(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(barra->campo(), Qt::Key_Backspace);
    EXPECT_FALSE(contadorVisible());
    EXPECT_FALSE(barra->botonAnterior()->isVisible());

    // Closing hides the bar and forgets the query.
    escribir(barra->campo(), QStringLiteral("sprint"));
    ASSERT_TRUE(clic(barra->botonCerrar()));
    EXPECT_FALSE(barra->isVisible());
    EXPECT_FALSE(c->messageSearchOpen());
    ASSERT_TRUE(clic(esperarVisible(QStringLiteral("chat-header-buscar"))));
    ASSERT_TRUE(waitUntil([&] { return barra->isVisible(); }, 2000));
    EXPECT_EQ(barra->campo()->text(), QString());
    EXPECT_FALSE(contadorVisible());
}

}  // namespace
}  // namespace tolvan::test
