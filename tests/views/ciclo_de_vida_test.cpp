// The main screen and the application's lifecycle, over a controller with a fake server and
// the desktop notifier over a fake facility: going away sends the owed read marks at once;
// coming back refreshes the list and withdraws the notifications of chats read meanwhile.

#include "../escritorio/avisos_falsos.h"
#include "controller_fixture.h"
#include "core/preferences.h"
#include "features/escritorio/desktop_notifier.h"
#include "features/workspace/presentation/views/workspace_view.h"

#include <QApplication>
#include <QTemporaryDir>

namespace tolvan::test {
namespace {

class CicloDeVida : public ControladorTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        preferencias = std::make_unique<Preferences>(dir.filePath(QStringLiteral("prefs.ini")));
        notificador = std::make_unique<DesktopNotifier>(
            DesktopNotifier::Opciones{&servicio, &entorno, preferencias.get(), dir.path()});
        runTask(notificador->init());
    }
    void TearDown() override {
        vista.reset();
        if (c) c->dispose();
    }
    void mostrar() {
        WorkspaceView::Opciones o;
        o.controller = c.get();
        o.preferencias = preferencias.get();
        o.notificador = notificador.get();
        const int antes = servidor->cuantas("fetchChats");
        vista = std::make_unique<WorkspaceView>(o);
        vista->resize(1366, 800);
        vista->show();
        // The screen's first load runs to its end before the test goes on.
        ASSERT_TRUE(waitUntil([&] { return servidor->cuantas("fetchChats") > antes; }, 3000));
        QCoreApplication::processEvents();
    }
    void avisoDe(const char* chat) {
        runTask(notificador->onIncoming(QString::fromLatin1(chat), QStringLiteral("Chat"), false, false,
                                        QStringLiteral("m"), QStringLiteral("Ana"), false, QStringLiteral("hola")));
    }

    QTemporaryDir dir;
    std::unique_ptr<Preferences> preferencias;
    AvisosFalsos servicio;
    EntornoFalso entorno;
    std::unique_ptr<DesktopNotifier> notificador;
    std::unique_ptr<WorkspaceView> vista;
};

TEST_F(CicloDeVida, AlIrseMandaLosLeidosDebidosYFueraDeFocoNoHaceNada) {
    conChats({Json{{"id", "a"}, {"name", "A"}}, Json{{"id", "b"}, {"name", "B"}}});
    mostrar();
    c->openChat("a");
    runTask(c->loadMessages("a"));
    // Two messages in a row: the second read mark waits for the throttle.
    frame(nuevo("a", msg("x1", 1000)));
    frame(nuevo("a", msg("x2", 1001)));
    const int antes = servidor->cuantas("markRead");

    vista->alCambiarCicloDeVida(Qt::ApplicationInactive);
    EXPECT_EQ(servidor->cuantas("markRead"), antes);
    EXPECT_TRUE(c->enPrimerPlano());

    vista->alCambiarCicloDeVida(Qt::ApplicationHidden);
    EXPECT_EQ(servidor->cuantas("markRead"), antes + 1);
    EXPECT_FALSE(c->enPrimerPlano());
    // Nothing more is owed.
    vista->alCambiarCicloDeVida(Qt::ApplicationSuspended);
    EXPECT_EQ(servidor->cuantas("markRead"), antes + 1);
}

TEST_F(CicloDeVida, AlVolverRecargaYRetiraLosAvisosDeLoLeido) {
    conChats(
        {Json{{"id", "a"}, {"name", "A"}, {"unreadCount", 2}}, Json{{"id", "b"}, {"name", "B"}, {"unreadCount", 1}}});
    mostrar();
    avisoDe("a");
    avisoDe("b");
    ASSERT_EQ(notificador->chatsMostrados().size(), 2);
    vista->alCambiarCicloDeVida(Qt::ApplicationHidden);

    // Chat a was read on another device while the program was away.
    servidor->chats = {Json{{"id", "a"}, {"name", "A"}, {"unreadCount", 0}},
                       Json{{"id", "b"}, {"name", "B"}, {"unreadCount", 1}}};
    const int recargas = servidor->cuantas("fetchChats");
    vista->alCambiarCicloDeVida(Qt::ApplicationActive);
    ASSERT_TRUE(waitUntil([&] { return !notificador->chatsMostrados().contains("a"); }, 3000));
    EXPECT_EQ(servidor->cuantas("fetchChats"), recargas + 1);
    EXPECT_TRUE(c->enPrimerPlano());
    EXPECT_TRUE(notificador->chatsMostrados().contains("b"));
    EXPECT_EQ(servicio.cancelados, QList<int>{DesktopNotifier::idDeChat("a")});
}

TEST_F(CicloDeVida, LaPrimeraCargaRetiraLosAvisosDeChatsSinNoLeidos) {
    servidor->chats = {Json{{"id", "a"}, {"name", "A"}}, Json{{"id", "b"}, {"name", "B"}, {"unreadCount", 4}}};
    crear();
    avisoDe("a");
    avisoDe("b");
    mostrar();
    ASSERT_TRUE(waitUntil([&] { return !notificador->chatsMostrados().contains("a"); }, 3000));
    EXPECT_TRUE(notificador->chatsMostrados().contains("b"));
}

}  // namespace
}  // namespace tolvan::test
