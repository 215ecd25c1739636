// A team's group entered as a visitor on the main screen signed in to tolvan-devserver: a
// link to the group of a team that is not the user's offers the visit; once in, the visitor
// bar shows over the feed on the wide layout and on the narrow chat page; "Salir" ends the
// visit on the server once, disabled while it runs, and the group leaves the list; a leave
// the server refuses is explained and leaves the bar as it was.

#include "con_servidor.h"

#include "core/preferences.h"
#include "core/ui/toast/toast_view.h"
#include "core/ui/toast/toaster.h"
#include "features/auth/push/push_targets.h"
#include "features/workspace/presentation/controllers/secciones/fuentes_de_secciones.h"
#include "features/workspace/presentation/views/workspace_view.h"
#include "features/workspace/presentation/widgets/feed/chat_feed.h"
#include "features/workspace/presentation/widgets/panel_del_chat/barra_de_visita.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QTest>

#include <nlohmann/json.hpp>

namespace tolvan::test {
namespace {

const QString kSalida = QStringLiteral("/api/equipos/eq-infra/visita");

class VisitaConServidor : public ConServidorDePrueba {
protected:
    void SetUp() override {
        ConServidorDePrueba::SetUp();
        preferencias = std::make_unique<Preferences>(dir.filePath(QStringLiteral("prefs.ini")));
    }
    void TearDown() override {
        Toaster::ocultar();
        vista.reset();
        pendingPushChatId().fijar(std::nullopt);
        ConServidorDePrueba::TearDown();
    }
    void crear() {
        c = std::make_unique<WorkspaceController>(opciones());
        cargar(*c);
        WorkspaceView::Opciones o;
        o.controller = c.get();
        o.preferencias = preferencias.get();
        o.secciones = &secciones;
        vista = std::make_unique<WorkspaceView>(o);
        vista->resize(1366, 800);
        vista->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(vista.get()));
        QCoreApplication::processEvents();
    }
    // As the user does: a link to the team's group, then the toast's "Entrar de visita".
    void entrarDeVisitaDesdeUnLink() {
        pendingPushChatId().fijar(QStringLiteral("infra"));
        ASSERT_TRUE(waitUntil(
            [] { return Toaster::enPantalla() && Toaster::enPantalla()->texto() == "Es el grupo de Infra"; }, 5000));
        ASSERT_NE(Toaster::enPantalla()->botonDeAccion(), nullptr);
        Toaster::enPantalla()->botonDeAccion()->click();
        ASSERT_TRUE(waitUntil([&] { return c->activeChatId() == "infra" && !c->chatCerrado(); }, 5000));
        QCoreApplication::processEvents();
    }
    bool enLaLista(const std::string& id) const {
        for (const Json& chat : c->chats())
            if (chat.value("id", "") == id) return true;
        return false;
    }
    Json chatDelServidor(const std::string& id) {
        for (const Json& chat : server.get(QStringLiteral("/api/chats"), session.token).json())
            if (chat.value("id", "") == id) return chat;
        return Json();
    }
    bool deVisitaEnElServidor() {
        const Json equipos = server.get(QStringLiteral("/api/equipos"), session.token).json();
        for (const Json& e : equipos["equipos"])
            if (e.value("id", "") == "eq-infra") return e.value("soyVisita", false);
        return false;
    }
    int pedidosDeSalida() {
        int n = 0;
        const Json recibido = server.received();
        for (const Json& r : recibido["requests"])
            n += r.value("method", "") == "DELETE" && r.value("path", "") == kSalida.toStdString() ? 1 : 0;
        return n;
    }
    // Shown on screen: in the window, not only set visible.
    static bool aLaVista(const QWidget* w) { return w && w->isVisible() && w->height() > 0; }

    std::unique_ptr<Preferences> preferencias;
    SeccionesPorRest secciones{repo.mobile()};
    std::unique_ptr<WorkspaceView> vista;
};

TEST_F(VisitaConServidor, LaBarraSeVeEnAnchaYAngostaYSalirTerminaLaVisita) {
    crear();
    ASSERT_FALSE(enLaLista("infra"));
    entrarDeVisitaDesdeUnLink();
    // The server lists the group as a visit, with the visitor's own team.
    const Json enElServidor = chatDelServidor("infra");
    EXPECT_EQ(enElServidor.value("visita", false), true);
    EXPECT_EQ(enElServidor.value("equipoId", ""), "eq-infra");
    EXPECT_EQ(enElServidor.value("equipoColor", ""), "#00897B");
    EXPECT_EQ(enElServidor["visitaDesde"].value("nombre", ""), "Producto");

    BarraDeVisita* barra = vista->panelDelChat().barraDeVisita();
    ASSERT_TRUE(waitUntil([&] { return aLaVista(barra); }, 3000));
    EXPECT_EQ(barra->textoMostrado(), QStringLiteral("Estás de visita desde Producto. El equipo ve que entraste."));
    // Over the feed, under the header.
    auto* feed = vista->findChild<ChatFeed*>();
    ASSERT_NE(feed, nullptr);
    EXPECT_LE(barra->geometry().bottom(), feed->geometry().top());
    EXPECT_GT(barra->geometry().top(), 0);

    // The narrow chat page shows it as well.
    vista->resize(420, 800);
    QCoreApplication::processEvents();
    ASSERT_EQ(vista->disposicion(), Disposicion::angosta);
    ASSERT_EQ(vista->navegacion().mobileLevel(), 1);
    EXPECT_TRUE(aLaVista(barra));
    EXPECT_EQ(barra->width(), vista->width());
    vista->resize(1366, 800);
    QCoreApplication::processEvents();

    // The server takes its time: "Salir" stays disabled and a second press sends nothing.
    server.delayNext(kSalida, 1200, 1, QStringLiteral("DELETE"));
    BotonSalirDeVisita* salir = barra->botonSalir();
    ASSERT_TRUE(salir->isEnabled());
    salir->click();
    EXPECT_TRUE(barra->saliendo());
    EXPECT_FALSE(salir->isEnabled());
    QTest::qWait(200);
    salir->click();
    barra->_salir();
    ASSERT_TRUE(waitUntil([&] { return !enLaLista("infra"); }, 5000));
    QCoreApplication::processEvents();
    EXPECT_EQ(pedidosDeSalida(), 1);
    EXPECT_FALSE(deVisitaEnElServidor());
    EXPECT_TRUE(chatDelServidor("infra").is_null());
    // The group left the list: no chat is open and the bar is gone.
    EXPECT_TRUE(c->chatCerrado());
    EXPECT_FALSE(aLaVista(barra));
    EXPECT_FALSE(barra->saliendo());
    EXPECT_TRUE(Toaster::enPantalla() == nullptr ||
                Toaster::enPantalla()->texto() != QString::fromUtf8(BarraDeVisita::kFalloAlSalir));
}

TEST_F(VisitaConServidor, SiElServidorNoTerminaLaVisitaLoDiceYLaBarraQueda) {
    crear();
    entrarDeVisitaDesdeUnLink();
    BarraDeVisita* barra = vista->panelDelChat().barraDeVisita();
    ASSERT_TRUE(waitUntil([&] { return aLaVista(barra); }, 3000));
    Toaster::ocultar();
    ASSERT_EQ(server.failNext(kSalida, 500, 1, nullptr, QStringLiteral("DELETE")).status, 200);
    barra->botonSalir()->click();
    ASSERT_TRUE(waitUntil(
        [] {
            return Toaster::enPantalla() &&
                   Toaster::enPantalla()->texto() == QString::fromUtf8(BarraDeVisita::kFalloAlSalir);
        },
        5000));
    EXPECT_TRUE(Toaster::enPantalla()->opciones().error);
    EXPECT_TRUE(aLaVista(barra));
    EXPECT_FALSE(barra->saliendo());
    EXPECT_TRUE(barra->botonSalir()->isEnabled());
    EXPECT_TRUE(deVisitaEnElServidor());
    EXPECT_TRUE(enLaLista("infra"));
    EXPECT_EQ(c->activeChatId(), QStringLiteral("infra"));
}

}  // namespace
}  // namespace tolvan::test
