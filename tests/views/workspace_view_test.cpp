// The main screen on the demo workspace, offscreen: the layout by width, the Escape chain
// and the back steps through the real controller, drafts across a chat switch, and live
// bursts that repaint rows instead of the screen.

#include "core/preferences.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/toast/toast_view.h"
#include "core/ui/toast/toaster.h"
#include "features/workspace/domain/models/message.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/viewmodels/estado_de_pantalla_principal.h"
#include "features/workspace/presentation/views/workspace_view.h"
#include "core/ui/deferred/partes_diferidas.h"
#include "core/ui/emoji/frente_de_emojis.h"
#include "features/workspace/presentation/widgets/composer/chat_input_area.h"
#include "features/workspace/presentation/widgets/composer/campo_de_mensaje.h"
#include "features/workspace/presentation/widgets/lista/hoja_de_emojis.h"
#include "core/ui/menus/capa_modal.h"
#include "features/workspace/presentation/widgets/dialogs/image_viewer_dialog.h"
#include "features/workspace/presentation/widgets/feed/pintor_de_fila.h"
#include "features/workspace/presentation/widgets/lista/left_sidebar.h"
#include "features/workspace/presentation/controllers/cronologia_del_chat.h"
#include "features/workspace/presentation/widgets/contenido/burbuja_de_encuesta.h"
#include "features/workspace/presentation/widgets/feed/chat_feed.h"
#include "support/por_dentro.h"
#include "support/run_task.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QAction>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTemporaryDir>
#include <QPointingDevice>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

#include <nlohmann/json.hpp>

namespace tolvan::test {
namespace {

class PantallaDeMuestra : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        preferencias = std::make_unique<Preferences>(dir.filePath(QStringLiteral("prefs.ini")));
        // The emoji picker is an on-demand part.
        setCarpetaDePartes(QStringLiteral(TOLVAN_CARPETA_DE_PARTES));
    }
    void TearDown() override { setCarpetaDePartes({}); }
    void crear(int ancho = 1366) {
        WorkspaceView::Opciones o;
        o.preferencias = preferencias.get();
        vista = std::make_unique<WorkspaceView>(o);
        vista->resize(ancho, 800);
        vista->show();
        QCoreApplication::processEvents();
    }
    QStringList idsDeChats() const {
        QStringList ids;
        for (const Json& chat : vista->controller().chats()) ids << QString::fromStdString(chat.value("id", ""));
        return ids;
    }
    void escape() {
        QKeyEvent e(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(vista.get(), &e);
        QCoreApplication::processEvents();
    }

    QTemporaryDir dir;
    std::unique_ptr<Preferences> preferencias;
    std::unique_ptr<WorkspaceView> vista;
};

TEST_F(PantallaDeMuestra, LaDisposicionCambiaConElAncho) {
    crear();
    const std::pair<int, Disposicion> casos[] = {{1366, Disposicion::ancha},  {901, Disposicion::ancha},
                                                 {900, Disposicion::tableta}, {600, Disposicion::tableta},
                                                 {599, Disposicion::angosta}, {380, Disposicion::angosta}};
    for (const auto& [ancho, esperada] : casos) {
        vista->resize(ancho, 800);
        QCoreApplication::processEvents();
        EXPECT_EQ(vista->disposicion(), esperada) << ancho;
        EXPECT_EQ(vista->estado().isDesktopLayout(), ancho > 900) << ancho;
    }
}

TEST_F(PantallaDeMuestra, SinControladorUsaElDemoYLoDescartaAlIrse) {
    crear();
    ASSERT_FALSE(idsDeChats().isEmpty());
    EXPECT_TRUE(vista->_ownsController());
    QPointer<WorkspaceController> c(&vista->controller());
    vista.reset();
    // The screen's own controller goes with it.
    EXPECT_TRUE(c.isNull());
}

TEST_F(PantallaDeMuestra, UnControladorAjenoNoSeDescarta) {
    WorkspaceController ajeno;
    WorkspaceView::Opciones o;
    o.controller = &ajeno;
    o.preferencias = preferencias.get();
    vista = std::make_unique<WorkspaceView>(o);
    vista.reset();
    EXPECT_FALSE(ajeno.disposed());
}

TEST_F(PantallaDeMuestra, ElBorradorVuelveAlVolverAlChat) {
    crear();
    const QStringList ids = idsDeChats();
    ASSERT_GE(ids.size(), 2);
    vista->navegacion()._handleChatSelected(ids[0]);
    vista->panelDelChat().setTextoDelCompositor(QStringLiteral("hola "));
    vista->navegacion()._handleChatSelected(ids[1]);
    EXPECT_EQ(vista->panelDelChat().textoDelCompositor(), QString());
    vista->panelDelChat().setTextoDelCompositor(QStringLiteral("   "));
    vista->navegacion()._handleChatSelected(ids[0]);
    EXPECT_EQ(vista->panelDelChat().textoDelCompositor(), QStringLiteral("hola "));
    auto* compositor = vista->findChild<QPlainTextEdit*>(QStringLiteral("compositor.texto"));
    ASSERT_NE(compositor, nullptr);
    EXPECT_EQ(compositor->textCursor().position(), 5);
    // Only blanks were left in the second chat: nothing is kept for it.
    EXPECT_FALSE(vista->panelDelChat().borradores().tiene(ids[1]));
}

TEST_F(PantallaDeMuestra, EscapeSigueLaCadena) {
    crear();
    const QStringList ids = idsDeChats();
    vista->navegacion()._handleChatSelected(ids[0]);
    WorkspaceController& c = vista->controller();
    c.openSearch();
    vista->estado().setShowRightSidebar(true);
    ASSERT_TRUE(c.messageSearchOpen());
    escape();
    EXPECT_FALSE(c.messageSearchOpen());
    EXPECT_TRUE(vista->estado().showRightSidebar());
    escape();
    EXPECT_FALSE(vista->estado().showRightSidebar());
    EXPECT_FALSE(c.chatCerrado());
    escape();
    EXPECT_TRUE(c.chatCerrado());
    // A home panel goes back to the chat list.
    vista->estado().setLeftPanelMode(QStringLiteral("profile"));
    escape();
    EXPECT_EQ(vista->estado().leftPanelMode(), QStringLiteral("chats"));
}

TEST_F(PantallaDeMuestra, AtrasEnAngostaDeshaceUnPasoPorVez) {
    crear(400);
    const QStringList ids = idsDeChats();
    vista->navegacion()._handleChatSelected(ids[0]);
    QCoreApplication::processEvents();
    ASSERT_EQ(vista->navegacion().mobileLevel(), 1);
    WorkspaceController& c = vista->controller();
    c.openSearch();
    vista->navegacion()._navigateToMobileLevel(2);
    QCoreApplication::processEvents();
    EXPECT_TRUE(vista->navegacion().alApretarAtras());
    EXPECT_FALSE(c.messageSearchOpen());
    EXPECT_EQ(vista->navegacion().mobileLevel(), 2);
    EXPECT_TRUE(vista->navegacion().alApretarAtras());
    EXPECT_EQ(vista->navegacion().mobileLevel(), 1);
    EXPECT_TRUE(vista->navegacion().alApretarAtras());
    EXPECT_EQ(vista->navegacion().mobileLevel(), 0);
    EXPECT_FALSE(vista->navegacion().alApretarAtras());
}

// On a narrow window a tap on the chat's title opens its information as the third level: a
// group's panel ("info" mode, not the group's board), a contact's panel for a direct chat;
// back returns to the chat with the board's list mode again.
TEST_F(PantallaDeMuestra, ElTituloAngostoAbreLaInfoDelChat) {
    crear(420);
    std::optional<QString> grupo, directo;
    for (const Json& chat : vista->controller().chats()) {
        const QString id = QString::fromStdString(chat.value("id", ""));
        const bool esGrupo = chat.value("isGroup", false);
        if (esGrupo && !grupo) grupo = id;
        if (!esGrupo && !chat.value("isSelf", false) && !chat.value("isBroadcast", false) && !directo) directo = id;
    }
    ASSERT_TRUE(grupo && directo);
    for (const auto& [id, esGrupo] : {std::pair{*grupo, true}, std::pair{*directo, false}}) {
        SCOPED_TRACE(esGrupo ? "grupo" : "directo");
        vista->navegacion()._handleChatSelected(id);
        QCoreApplication::processEvents();
        ASSERT_EQ(vista->navegacion().mobileLevel(), 1);
        auto* cabecera = vista->findChild<QWidget*>(QStringLiteral("chat-header-mobile"));
        ASSERT_TRUE(cabecera && cabecera->isVisible());
        auto* titulo = cabecera->findChild<QWidget*>(QStringLiteral("chat-header-titulo"));
        ASSERT_TRUE(titulo && titulo->isVisible());
        QTest::mouseClick(titulo, Qt::LeftButton);
        QCoreApplication::processEvents();
        EXPECT_EQ(vista->navegacion().mobileLevel(), 2);
        EXPECT_EQ(vista->estado().rightPanelMode(), esGrupo ? QStringLiteral("info") : QStringLiteral("list"));
        auto* pagina = vista->findChild<QWidget*>(QStringLiteral("right_panel_screen"));
        ASSERT_TRUE(pagina && pagina->isVisible());
        auto* tablero = pagina->findChild<QWidget*>(QStringLiteral("group-board-mobile"));
        EXPECT_FALSE(tablero && tablero->isVisible());
        EXPECT_TRUE(vista->navegacion().alApretarAtras());
        QCoreApplication::processEvents();
        EXPECT_EQ(vista->navegacion().mobileLevel(), 1);
        EXPECT_EQ(vista->estado().rightPanelMode(), QStringLiteral("list"));
        EXPECT_TRUE(vista->navegacion().alApretarAtras());
        QCoreApplication::processEvents();
    }
}

// Drags over the narrow screen from `desde` to `hasta` (screen coordinates) in steps, as a
// mouse or as a finger.
void arrastrar(QWidget* pantalla, QPoint desde, QPoint hasta, const QPointingDevice* dedo = nullptr) {
    auto mandar = [&](QEvent::Type tipo, QPoint punto, Qt::MouseButtons botones) {
        QWidget* destino = pantalla->childAt(punto);
        if (!destino) destino = pantalla;
        const QPointF local = destino->mapFrom(pantalla, QPointF(punto));
        const QPointF global = pantalla->mapToGlobal(QPointF(punto));
        QMouseEvent e(tipo, local, global, global, Qt::LeftButton, botones, Qt::NoModifier,
                      dedo ? dedo : QPointingDevice::primaryPointingDevice());
        QApplication::sendEvent(destino, &e);
        return destino;
    };
    QWidget* destino = mandar(QEvent::MouseButtonPress, desde, Qt::LeftButton);
    const int pasos = 10;
    for (int i = 1; i <= pasos; ++i) {
        const QPoint punto = desde + (hasta - desde) * i / pasos;
        const QPointF local = destino->mapFrom(pantalla, QPointF(punto));
        const QPointF global = pantalla->mapToGlobal(QPointF(punto));
        QMouseEvent e(QEvent::MouseMove, local, global, global, Qt::NoButton, Qt::LeftButton, Qt::NoModifier,
                      dedo ? dedo : QPointingDevice::primaryPointingDevice());
        QApplication::sendEvent(destino, &e);
    }
    const QPointF global = pantalla->mapToGlobal(QPointF(hasta));
    QMouseEvent suelta(QEvent::MouseButtonRelease, destino->mapFrom(pantalla, QPointF(hasta)), global, global,
                       Qt::LeftButton, Qt::NoButton, Qt::NoModifier,
                       dedo ? dedo : QPointingDevice::primaryPointingDevice());
    QApplication::sendEvent(destino, &suelta);
    QCoreApplication::processEvents();
}

TEST_F(PantallaDeMuestra, DeslizarDesdeElBordeVuelveUnNivel) {
    crear(400);
    vista->navegacion()._handleChatSelected(idsDeChats()[0]);
    QCoreApplication::processEvents();
    ASSERT_EQ(vista->navegacion().mobileLevel(), 1);
    const int y = 400;
    // Less than half the width springs back; the chat stays.
    arrastrar(vista.get(), {4, y}, {4 + 150, y});
    EXPECT_EQ(vista->navegacion().mobileLevel(), 1);
    EXPECT_EQ(vista->findChild<QWidget*>(QStringLiteral("gesto-de-volver")), nullptr);
    EXPECT_TRUE(vista->findChild<QWidget*>(QStringLiteral("centro"))->isVisible());
    // A mouse away from the left edge does not swipe.
    arrastrar(vista.get(), {60, y}, {60 + 300, y});
    EXPECT_EQ(vista->navegacion().mobileLevel(), 1);
    // Past half the width from the edge: back to the list, which is shown.
    arrastrar(vista.get(), {4, y}, {4 + 260, y});
    EXPECT_EQ(vista->navegacion().mobileLevel(), 0);
    EXPECT_TRUE(vista->findChild<QWidget*>(QStringLiteral("chats_list"))->isVisible());
    EXPECT_FALSE(vista->findChild<QWidget*>(QStringLiteral("centro"))->isVisible());
    // The list level has nothing to swipe back to.
    arrastrar(vista.get(), {4, y}, {4 + 300, y});
    EXPECT_EQ(vista->navegacion().mobileLevel(), 0);
}

TEST_F(PantallaDeMuestra, UnDedoDeslizaDesdeCualquierLadoYConSeleccionSoloLaLimpia) {
    crear(400);
    vista->navegacion()._handleChatSelected(idsDeChats()[0]);
    QCoreApplication::processEvents();
    std::unique_ptr<QPointingDevice> dedo(QTest::createTouchDevice());
    WorkspaceController& c = vista->controller();
    const CronologiaDelChat* mensajes = c.mensajesDe(c.activeChatId());
    ASSERT_TRUE(mensajes && mensajes->size() > 0);
    c.seleccion.agregar({QString::fromStdString(mensajes->en(0).value("id", std::string()))});
    ASSERT_TRUE(c.seleccion.activa());
    // 25 % of the width does nothing; 35 % clears the selection and stays in the chat.
    arrastrar(vista.get(), {100, 300}, {200, 300}, dedo.get());
    EXPECT_TRUE(c.seleccion.activa());
    arrastrar(vista.get(), {100, 300}, {240, 300}, dedo.get());
    EXPECT_FALSE(c.seleccion.activa());
    EXPECT_EQ(vista->navegacion().mobileLevel(), 1);
    // Without a selection the same finger goes back.
    arrastrar(vista.get(), {100, 300}, {340, 300}, dedo.get());
    EXPECT_EQ(vista->navegacion().mobileLevel(), 0);
}

TEST_F(PantallaDeMuestra, LosAnchosGuardadosSeAcotan) {
    preferencias->setDouble(QString::fromLatin1(WorkspaceView::kClaveAnchoLista), 900);
    preferencias->setDouble(QString::fromLatin1(NavegacionDePantalla::kClaveAnchoRiel), 20);
    crear(1366);
    EXPECT_EQ(vista->anchoListaChats(), 560);
    EXPECT_EQ(vista->navegacion().navigationWidth(), 64);
    // A double click on the divider forgets the stored width.
    vista->reiniciarDivisorDeLista();
    EXPECT_FALSE(vista->anchoListaChats().has_value());
    EXPECT_FALSE(preferencias->contains(QString::fromLatin1(WorkspaceView::kClaveAnchoLista)));
    EXPECT_EQ(vista->anchoDeListaEnUso(), 340);
    // A drag keeps its width when it ends.
    vista->arrastrarDivisorDeLista(40);
    vista->soltarDivisorDeLista();
    EXPECT_EQ(preferencias->getDouble(QString::fromLatin1(WorkspaceView::kClaveAnchoLista)), 380);
}

TEST_F(PantallaDeMuestra, UnaRafagaDeMensajesNoReconstruyeLaPantalla) {
    crear();
    const QStringList ids = idsDeChats();
    vista->navegacion()._handleChatSelected(ids[0]);
    QCoreApplication::processEvents();
    auto* lista = vista->findChild<QListView*>(QStringLiteral("lista-de-chats"));
    auto* feed = vista->findChild<ChatFeed*>(QStringLiteral("feed"));
    ASSERT_TRUE(lista && feed && feed->modelo());
    const int filasAntes = feed->modelo()->rowCount();
    const int antes = vista->reconstrucciones();
    for (int i = 0; i < 20; ++i) vista->controller().sendMessage(QStringLiteral("mensaje %1").arg(i));
    ASSERT_TRUE(waitUntil([&] { return feed->modelo()->rowCount() >= filasAntes + 20; }));
    QCoreApplication::processEvents();
    // The rows came in; the screen was laid out again at most once for the whole burst.
    EXPECT_LE(vista->reconstrucciones() - antes, 2);
}

// In the demo workspace a contact with no direct chat gets a local one, opened with its
// notice; a second tap opens that same chat.
TEST_F(PantallaDeMuestra, UnContactoSinChatAbreUnChatLocalNuevo) {
    crear();
    vista->controller().agregarContacto(QStringLiteral("Zoe Núñez"), QStringLiteral("+54 11 5555"), QString());
    const qsizetype antes = idsDeChats().size();
    QString abierto;
    for (int vez = 0; vez < 2; ++vez) {
        vista->estado().setLeftPanelMode(QStringLiteral("new_chat"));
        QCoreApplication::processEvents();
        QPushButton* contacto = nullptr;
        for (auto* b : vista->findChildren<QPushButton*>(QStringLiteral("contacto-Zoe Núñez")))
            if (b->isVisible()) contacto = b;
        ASSERT_NE(contacto, nullptr) << vez;
        QTest::mouseClick(contacto, Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] {
            return vista->controller().activeChat().value("name", "") == "Zoe Núñez" &&
                   vista->estado().leftPanelMode() == QStringLiteral("chats");
        })) << vez;
        const Json& chat = vista->controller().activeChat();
        EXPECT_EQ(chat.value("name", ""), "Zoe Núñez") << vez;
        EXPECT_EQ(chat.value("lastMessage", ""), "Conversación iniciada hoy") << vez;
        EXPECT_FALSE(chat.value("isGroup", true)) << vez;
        if (vez == 0) abierto = vista->controller().activeChatId();
        EXPECT_EQ(vista->controller().activeChatId(), abierto) << vez;
        EXPECT_EQ(idsDeChats().size(), antes + 1) << vez << ": one chat, found by name the second time";
    }
    const CronologiaDelChat* mensajes = vista->controller().mensajesDe(abierto);
    ASSERT_NE(mensajes, nullptr);
    ASSERT_EQ(mensajes->size(), 1u);
    EXPECT_EQ(mensajes->ultimo()->value("text", ""), "Empezaste un chat privado con Zoe Núñez.");
    EXPECT_EQ(mensajes->ultimo()->value("type", ""), "system");
}

}  // namespace
}  // namespace tolvan::test

namespace tolvan::test {
namespace {

TEST_F(PantallaDeMuestra, ElMenuPrincipalCierraLaSesionOAbreUnPanel) {
    int salidas = 0;
    WorkspaceView::Opciones o;
    o.preferencias = preferencias.get();
    o.onLogout = [&] { ++salidas; };
    vista = std::make_unique<WorkspaceView>(o);
    vista->resize(1366, 800);
    vista->show();
    auto visible = [&](const QString& clave) -> QPushButton* {
        for (auto* b : vista->findChildren<QPushButton*>(clave))
            if (b->isVisible()) return b;
        return nullptr;
    };
    auto* menu = vista->findChild<QToolButton*>(QStringLiteral("menu-principal"));
    ASSERT_NE(menu, nullptr);
    struct Caso {
        const char* accion;  // the menu's entry: the profile, or signing out
        bool confirmar;      // signing out asks first
        int salidas;
        const char* panel;
    };
    const Caso casos[] = {{"menu-profile", false, 0, "profile"}, {"menu-logout", true, 1, "chats"}};
    for (const auto& c : casos) {
        vista->estado().setLeftPanelMode(QStringLiteral("chats"));
        ASSERT_TRUE(waitUntil([&] { return menu->isVisible(); }));
        menu->click();
        QMenu* abierto = nullptr;
        QAction* entrada = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            for (auto* m : vista->findChildren<QMenu*>())
                if (m->isVisible() && (entrada = m->findChild<QAction*>(QString::fromLatin1(c.accion)))) abierto = m;
            return abierto != nullptr;
        })) << c.accion;
        entrada->trigger();
        abierto->close();
        if (c.confirmar) {
            ASSERT_TRUE(waitUntil([&] { return visible(QStringLiteral("confirmar-accion")) != nullptr; }));
            EXPECT_EQ(salidas, 0);  // not before the answer
            visible(QStringLiteral("confirmar-accion"))->click();
        }
        ASSERT_TRUE(waitUntil([&] {
            return salidas == c.salidas && vista->estado().leftPanelMode() == QLatin1String(c.panel);
        })) << c.accion;
    }
}

}  // namespace
}  // namespace tolvan::test

namespace tolvan::test {
namespace {

TEST_F(PantallaDeMuestra, UnDobleClicEnElFeedEmpiezaLaRespuesta) {
    crear();
    vista->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(vista.get()));
    const QStringList ids = idsDeChats();
    ASSERT_FALSE(ids.isEmpty());
    vista->navegacion()._handleChatSelected(ids[0]);
    QCoreApplication::processEvents();
    auto* feed = vista->findChild<ChatFeed*>();
    ASSERT_NE(feed, nullptr);
    ASSERT_FALSE(feed->ids().isEmpty());
    EXPECT_EQ(vista->controller().respondiendoA(), nullptr);
    // A click on the feed gives it the keyboard, as the window system's click does.
    feed->setFocus(Qt::MouseFocusReason);
    // The newest message sits just above the list's lower space.
    const QPointF punto(feed->viewport()->width() / 2.0, feed->viewport()->height() - ChatFeed::kEspacioAbajo - 12);
    for (quint64 ms : {1000, 1150}) {
        QMouseEvent e(QEvent::MouseButtonPress, punto, feed->viewport()->mapToGlobal(punto), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
        e.setTimestamp(ms);
        QApplication::sendEvent(feed->viewport(), &e);
    }
    const std::shared_ptr<const Message> respuesta = vista->controller().respondiendoA();
    ASSERT_NE(respuesta, nullptr);
    EXPECT_EQ(respuesta->id, feed->ids().last());
    // The answer is typed next: the composer has the keyboard, as after the menu's "Responder".
    EXPECT_TRUE(waitUntil([&] {
        auto* campo = vista->findChild<QPlainTextEdit*>(QStringLiteral("compositor.texto"));
        return campo && campo->hasFocus();
    }, 1000));
}

}  // namespace
}  // namespace tolvan::test

namespace tolvan::test {
namespace {

TEST_F(PantallaDeMuestra, ReaccionarDesdeLaHojaDeEmojisYVotarDesdeLaBurbuja) {
    crear();
    const QStringList ids = idsDeChats();
    ASSERT_FALSE(ids.isEmpty());
    vista->navegacion()._handleChatSelected(ids[0]);
    QCoreApplication::processEvents();
    auto* feed = vista->findChild<ChatFeed*>();
    ASSERT_NE(feed, nullptr);
    ASSERT_FALSE(feed->ids().isEmpty());
    const QString id = feed->ids().last();
    const auto mensaje = [&]() -> Json {
        const CronologiaDelChat* m = vista->controller().mensajesDe(vista->controller().activeChatId());
        const Json* mapa = m ? m->buscar(id.toStdString()) : nullptr;
        return mapa ? *mapa : Json();
    };

    // The reactions chooser: a 340 px sheet; choosing closes it and reacts.
    vista->_elegirReaccion(id);
    auto* selector = vista->window()->findChild<FrenteDeEmojis*>();
    ASSERT_NE(selector, nullptr);
    EXPECT_EQ(selector->height(), 340);
    ASSERT_TRUE(waitUntil([&] { return selector->vista() != nullptr; }, 10000));
    selector->elegir(QStringLiteral("🎉"));
    ASSERT_TRUE(waitUntil([&] { return mensaje().value("myReaction", "") == "🎉"; }, 2000));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(waitUntil([&] { return vista->window()->findChild<FrenteDeEmojis*>() == nullptr; }, 2000));

    // A tap on a poll option in the feed votes through the controller.
    QString encuesta, opcion;
    for (const QString& chat : ids) {
        const CronologiaDelChat* m = vista->controller().mensajesDe(chat);
        if (!m) continue;
        for (const Json& mapa : *m) {
            if (mapa.value("type", "") != "poll" || !mapa.contains("poll")) continue;
            vista->navegacion()._handleChatSelected(chat);
            encuesta = QString::fromStdString(mapa.value("id", ""));
            opcion = QString::fromStdString(mapa["poll"]["options"][0].value("id", ""));
            break;
        }
        if (!encuesta.isEmpty()) break;
    }
    if (encuesta.isEmpty()) GTEST_SKIP() << "the demo workspace has no poll";
    Q_EMIT feed->toqueEnContenido(encuesta, BurbujaDeEncuesta::accionVotar(), opcion);
    ASSERT_TRUE(waitUntil(
        [&] {
            const Json* mapa =
                vista->controller().mensajesDe(vista->controller().activeChatId())->buscar(encuesta.toStdString());
            if (!mapa || !mapa->contains("poll")) return false;
            const Json& votos = mapa->at("poll").value("myVotes", Json::array());
            return votos.is_array() && std::find(votos.begin(), votos.end(), Json(opcion.toStdString())) != votos.end();
        },
        2000));
}

}  // namespace
}  // namespace tolvan::test

namespace tolvan::test {
namespace {

// The main menu's workspace entries open their dialogs; without a server a new contact is
// typed by hand and joins the contacts.
TEST_F(PantallaDeMuestra, LasEntradasDelMenuAbrenSusDialogos) {
    crear();
    auto* sidebar = vista->findChild<LeftSidebar*>();
    ASSERT_NE(sidebar, nullptr);
    const struct {
        void (LeftSidebar::*senal)();
        const char* clave;
    } casos[] = {{&LeftSidebar::ayudaPedida, "dialogo-ayuda"},
                 {&LeftSidebar::notificacionesPedidas, "dialogo-notificaciones"},
                 {&LeftSidebar::grupoPedido, "crear-grupo"}};
    for (const auto& caso : casos) {
        Q_EMIT(sidebar->*caso.senal)();
        QWidget* abierto = nullptr;
        ASSERT_TRUE(waitUntil(
            [&] {
                abierto = vista->window()->findChild<QWidget*>(QString::fromLatin1(caso.clave));
                return abierto != nullptr;
            },
            2000))
            << caso.clave;
        if (CapaModal* capa = CapaModal::de(abierto)) capa->cerrar();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

    const auto contactos = [&] { return Json(vista->controller().contacts()).dump(); };
    Q_EMIT sidebar->contactoNuevoPedido();
    QLineEdit* nombre = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] {
            nombre = vista->window()->findChild<QLineEdit*>(QStringLiteral("contacto-nombre-campo"));
            return nombre != nullptr;
        },
        2000));
    nombre->setText(QStringLiteral("Zulema Prueba"));
    vista->window()
        ->findChild<QLineEdit*>(QStringLiteral("contacto-telefono-campo"))
        ->setText(QStringLiteral("+54 11 5555 0000"));
    vista->window()->findChild<QPushButton*>(QStringLiteral("contacto-agregar"))->click();
    ASSERT_TRUE(waitUntil([&] { return contactos().find("Zulema Prueba") != std::string::npos; }, 2000));
}

}  // namespace
}  // namespace tolvan::test

namespace tolvan::test {
namespace {

// A tap on a bubble photo opens the viewer on it, with the chat's pictures as its gallery.
TEST_F(PantallaDeMuestra, UnToqueEnUnaFotoAbreElVisor) {
    crear();
    const QStringList ids = idsDeChats();
    ASSERT_FALSE(ids.isEmpty());
    vista->navegacion()._handleChatSelected(ids[0]);
    QCoreApplication::processEvents();
    // Two photos being sent, in the chat's timeline with their bytes.
    QImage verde(40, 30, QImage::Format_RGB32);
    verde.fill(Qt::green);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    verde.save(&buffer, "PNG");
    CronologiaDelChat* mensajes = dentro(vista->controller())._mensajesParaCambiar(ids[0]);
    ASSERT_NE(mensajes, nullptr);
    for (const char* id : {"foto-1", "foto-2"}) {
        Json foto = {{"id", id},     {"type", "image"}, {"text", ""},
                     {"isMe", true}, {"sender", "Yo"},  {"createdAtMs", 4'000'000'000'000}};
        foto["bytes"] = Json::binary(std::vector<std::uint8_t>(png.cbegin(), png.cend()));
        mensajes->insertarEn(mensajes->size(), foto);
    }
    // The feed shows them (its model follows the timeline once per turn): only then can they
    // be tapped.
    QCoreApplication::processEvents();
    auto* feed = vista->findChild<ChatFeed*>();
    ASSERT_NE(feed, nullptr);
    Q_EMIT feed->toqueEnContenido(QStringLiteral("foto-2"), QString::fromLatin1(kAccionAbrirFoto),
                                  QStringLiteral("foto-2"));
    auto* visor = vista->window()->findChild<ImageViewerDialog*>();
    ASSERT_NE(visor, nullptr);
    EXPECT_TRUE(visor->isVisible());
    // On the tapped photo, the second picture of the chat's gallery, decoded from its bytes.
    EXPECT_EQ(visor->indice(), 1);
    EXPECT_EQ(visor->imagen().size(), QSize(40, 30));
    EXPECT_EQ(visor->titulo(), QStringLiteral("Imagen de Yo"));
    delete visor;
}

}  // namespace
}  // namespace tolvan::test

namespace tolvan::test {
namespace {

// The composer's emoji button opens the emoji and sticker sheet bound to the message field:
// the emoji goes in at the caret and the sheet stays; a sticker closes it.
TEST_F(PantallaDeMuestra, ElBotonDeEmojisDelCompositorEscribeEnElCursor) {
    crear();
    const QStringList ids = idsDeChats();
    ASSERT_FALSE(ids.isEmpty());
    vista->navegacion()._handleChatSelected(ids[0]);
    QCoreApplication::processEvents();
    auto* area = vista->findChild<ChatInputArea*>();
    ASSERT_NE(area, nullptr);
    ASSERT_NE(area->botonEmojis(), nullptr);
    EXPECT_EQ(area->botonEmojis()->objectName(), QStringLiteral("boton-emojis"));
    EXPECT_EQ(area->botonEmojis()->accessibleName(), QStringLiteral("Emojis"));
    vista->panelDelChat().setTextoDelCompositor(QStringLiteral("nos vemos mañana"));
    QTextCursor cursor = area->campo()->textCursor();
    cursor.setPosition(9);
    area->campo()->setTextCursor(cursor);

    area->botonEmojis()->click();
    HojaDeEmojis* hoja = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] { return (hoja = vista->window()->findChild<HojaDeEmojis*>()) && hoja->selector()->vista(); }, 10000));
    hoja->selector()->elegir(QStringLiteral("👋"));
    hoja->selector()->elegir(QStringLiteral("🙂"));
    EXPECT_EQ(vista->panelDelChat().textoDelCompositor(), QStringLiteral("nos vemos👋🙂 mañana"));
    EXPECT_TRUE(hoja->isVisible());

    // A sticker closes the sheet (the demo workspace sends nothing; the server test sends).
    Q_EMIT hoja->stickerElegido(QStringLiteral("/uploads/sticker-de-prueba.webp"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(waitUntil([&] { return vista->window()->findChild<HojaDeEmojis*>() == nullptr; }, 2000));
    EXPECT_EQ(vista->panelDelChat().textoDelCompositor(), QStringLiteral("nos vemos👋🙂 mañana"));
}

// The screen lays its panes out again at every change of the controller (a letter of the
// chat search, a message sent): the field being typed in keeps the focus and every letter.
TEST_F(PantallaDeMuestra, EscribirNoLeSacaElFocoAlCampo) {
    crear();
    vista->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(vista.get()));
    auto* buscar = vista->findChild<QLineEdit*>(QStringLiteral("buscar-chat"));
    ASSERT_NE(buscar, nullptr);
    // Ctrl+F, then a word typed one key at a time, each key where the focus is then.
    QTest::keyClick(vista.get(), Qt::Key_F, Qt::ControlModifier);
    QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), buscar);
    for (const QChar letra : QStringLiteral("Contacto")) {
        QTest::keyClick(QApplication::focusWidget(), letra.toLatin1());
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(buscar->text(), QStringLiteral("Contacto"));
    EXPECT_EQ(QApplication::focusWidget(), buscar);
    buscar->clear();

    const QStringList ids = idsDeChats();
    ASSERT_FALSE(ids.isEmpty());
    vista->navegacion()._handleChatSelected(ids[0]);
    QCoreApplication::processEvents();
    auto* campo = vista->findChild<QPlainTextEdit*>(QStringLiteral("compositor.texto"));
    ASSERT_NE(campo, nullptr);
    campo->setFocus(Qt::MouseFocusReason);
    // Three messages in a row from the keyboard: each Enter sends, the next text goes in.
    const CronologiaDelChat* mensajes = vista->controller().mensajesDe(ids[0]);
    ASSERT_NE(mensajes, nullptr);
    const size_t antes = mensajes->size();
    for (const char* texto : {"uno", "dos", "tres"}) {
        QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(texto));
        EXPECT_EQ(campo->toPlainText(), QString::fromLatin1(texto));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCoreApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), campo) << texto;
    }
    ASSERT_EQ(mensajes->size(), antes + 3);
    EXPECT_EQ(mensajes->ultimo()->value("text", std::string()), "tres");
}

// A theme reaches every widget from a list that Qt walks meanwhile: no widget of the screen
// may delete a child while it takes the new palette and style (one that did crashed the
// program on the way to the dark theme). The chat is open with its search bar, so that the
// filter chips, the composer, the search field and the feed all take part.
TEST_F(PantallaDeMuestra, CambiarDeTemaNoBorraNadaEnElCamino) {
    AppTheme::light().aplicar(*qApp);
    crear();
    const QStringList ids = idsDeChats();
    ASSERT_FALSE(ids.isEmpty());
    vista->navegacion()._handleChatSelected(ids[0]);
    QCoreApplication::processEvents();
    auto* buscar = vista->findChild<QAbstractButton*>(QStringLiteral("chat-header-buscar"));
    ASSERT_NE(buscar, nullptr);
    buscar->click();
    QCoreApplication::processEvents();
    ASSERT_NE(vista->findChild<QWidget*>(QStringLiteral("barra-de-busqueda")), nullptr);
    for (const AppTheme& tema : {AppTheme::dark(), AppTheme::altoContraste(), AppTheme::light()}) {
        QStringList borrados;
        QList<QMetaObject::Connection> conexiones;
        for (QWidget* w : QApplication::allWidgets()) {
            conexiones << QObject::connect(
                w, &QObject::destroyed,
                [&borrados, n = w->objectName(), c = QString::fromLatin1(w->metaObject()->className())] {
                    borrados << c + u' ' + n;
                });
        }
        tema.aplicar(*qApp);
        for (const auto& c : conexiones) QObject::disconnect(c);
        EXPECT_TRUE(borrados.isEmpty()) << borrados.join(u',').toStdString();
        QCoreApplication::processEvents();
    }
}

}  // namespace
}  // namespace tolvan::test

namespace tolvan::test {
namespace {

// The controller's failures reach the screen as error toasts: the error icon in the danger
// colour, never the success check.
TEST_F(PantallaDeMuestra, LosFallosSeAvisanComoErrores) {
    crear();
    struct Caso {
        const char* nombre;
        std::function<void(WorkspaceController&)> fallar;
        const char* texto;
        const char* descripcion;
        int64_t duracion;
    };
    const Caso casos[] = {
        {"grabación", [](WorkspaceController& c) { Q_EMIT c.alFallarGrabacion(QStringLiteral("Sin micrófono.")); },
         "No se puede grabar", "Sin micrófono.", 6000},
        {"envío",
         [](WorkspaceController& c) {
             Q_EMIT c.alExplicarFallo(QStringLiteral("1"), QStringLiteral("m1"), QStringLiteral("No se pudo enviar."));
         },
         "No se pudo enviar.", "", 3500},
    };
    for (const Caso& caso : casos) {
        Toaster::ocultar();
        caso.fallar(vista->controller());
        ToastView* toast = Toaster::enPantalla();
        ASSERT_NE(toast, nullptr) << caso.nombre;
        EXPECT_EQ(toast->texto(), QString::fromUtf8(caso.texto)) << caso.nombre;
        EXPECT_EQ(toast->opciones().descripcion, QString::fromUtf8(caso.descripcion)) << caso.nombre;
        EXPECT_TRUE(toast->opciones().error) << caso.nombre;
        EXPECT_EQ(toast->opciones().duracion, caso.duracion) << caso.nombre;
    }
    Toaster::ocultar();
}

}  // namespace
}  // namespace tolvan::test
