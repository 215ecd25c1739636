// The main screen in selection mode over a controller with a fake server: which actions the
// selection bar offers for what is selected, the bar in place of the header until Escape,
// rows toggled from the feed, copying, discarding unsent messages, and the retry tap of a
// failed message's side button.

#include "controller_fixture.h"
#include "core/net/api_config.h"
#include "core/preferences.h"
#include "core/ui/toast/toast_view.h"
#include "core/ui/toast/toaster.h"
#include "features/workspace/presentation/views/workspace_view.h"
#include "core/ui/theme/tolvan_colors.h"
#include "features/workspace/presentation/widgets/composer/compositor_del_chat.h"
#include "features/workspace/presentation/widgets/feed/chat_feed.h"
#include "features/workspace/presentation/widgets/menu_de_mensaje/popup_de_mensaje.h"
#include "secciones/secciones_fakes.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace tolvan::test {
namespace {

// Shows one chat with nine messages of different kinds over the base's controller, fake server and
// manual clock. Each test calls mostrar first; feed, and all the helpers that use it, are invalid
// before that.
class Seleccion : public ControladorTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // The preferences live in a temporary folder, so a run neither reads nor changes the
        // user's own, and each test starts without stored widths.
        preferencias = std::make_unique<Preferences>(dir.filePath(QStringLiteral("prefs.ini")));
        // The photo's address points at a closed loopback port: no request leaves the machine.
        ApiConfig::setApiBaseForTesting(QStringLiteral("http://127.0.0.1:9"));
    }
    void TearDown() override {
        // The order matters: the view holds a bare pointer to the controller, so it is destroyed
        // before the controller is disposed of. The API address is shared by the whole process, so
        // it is put back for the tests that follow.
        Toaster::ocultar();
        vista.reset();
        if (c) c->dispose();
        ApiConfig::setApiBaseForTesting(QString());
    }
    // Builds the chat, shows the window at that width and opens the chat. It returns with the rows
    // loaded and painted, so that filaDe can be used straight away.
    void mostrar(int ancho = 1366) {
        const int64_t ahora = clock.now();
        int orden = 0;  // one second apart, in this order
        // Starts from a read message by Ana and lets the keys of extra replace or add to it, so
        // each entry below states only what makes it different.
        const auto m = [ahora, &orden](const char* id, Json extra) {
            Json base =
                msg(id, ahora - 60'000 + 1000 * orden++, {{"sender", "Ana"}, {"time", "10:41"}, {"status", "read"}});
            for (auto it = extra.begin(); it != extra.end(); ++it) base[it.key()] = it.value();
            return base;
        };
        // The braces evaluate their items from left to right, so orden follows the written order:
        // "ajeno" is 60 s old and "mio", the ninth, 60 − 8 = 52 s. That makes "mio" the newest and
        // still recent enough to edit.
        Json mensajes = Json::array({
            m("ajeno", {{"text", "buen día"}}),
            m("foto", {{"type", "image"}, {"text", ""}, {"mediaUrl", "/uploads/f.jpg"}}),
            m("estrella", {{"text", "importante"}, {"starred", true}}),
            m("estrella2", {{"text", "también"}, {"starred", true}}),
            m("aviso", {{"type", "system"}, {"text", "Ana se unió"}}),
            m("borrado", {{"isMe", true}, {"sender", "Yo"}, {"text", ""}, {"deleted", true}}),
            m("fallido", {{"isMe", true}, {"sender", "Yo"}, {"text", "no salió"}, {"status", "failed"}}),
            m("fallido2", {{"isMe", true}, {"sender", "Yo"}, {"text", "tampoco"}, {"status", "failed"}}),
            m("mio", {{"isMe", true}, {"sender", "Yo"}, {"text", "listo"}, {"status", "sent"}}),
        });
        conChats({Json{{"id", "a"}, {"name", "Ana"}, {"lastMessageAtMs", ahora}, {"messages", mensajes}}});
        // The options take bare pointers; the fixture keeps ownership of all three objects, which
        // must outlive the view.
        WorkspaceView::Opciones o;
        o.controller = c.get();
        o.preferencias = preferencias.get();
        o.secciones = &secciones;
        vista = std::make_unique<WorkspaceView>(o);
        vista->resize(ancho, 800);
        vista->show();
        vista->navegacion()._handleChatSelected(QStringLiteral("a"));
        // On a narrow window the chat is a level of its own, and the feed is in view only at level
        // 1.
        if (!AppBreakpoints::isDesktop(ancho)) vista->navegacion()._navigateToMobileLevel(1);
        QCoreApplication::processEvents();
        feed = vista->findChild<ChatFeed*>();
        ASSERT_NE(feed, nullptr);
        // Nine rows for nine messages: the notice and the deleted message have rows too, even
        // though not every action applies to them.
        ASSERT_TRUE(waitUntil([&] { return feed->modelo() && feed->modelo()->rowCount() == 9; }, 2000));
        pintar();
    }
    // The screens the bar's edit, forward and more buttons go to, standing in.
    void conPantallasDeOtros() {
        // The bar offers these buttons only while something is connected to their signals, so
        // connecting is enough even for receivers that do nothing. The ids asked for editing are
        // collected in editados.
        QObject::connect(&vista->panelDelChat(), &PanelDelChatAbierto::edicionPedida, vista.get(),
                         [this](const QString& id) { editados << id; });
        QObject::connect(&vista->panelDelChat(), &PanelDelChatAbierto::reenvioDeSeleccionPedido, vista.get(), [] {});
        QObject::connect(&vista->panelDelChat(), &PanelDelChatAbierto::menuRestantePedido, vista.get(),
                         [](const QString&) {});
    }
    // Forces a paint into an image that is thrown away. The tests repeat it after the selection
    // changes and before asking filaDe for rectangles again.
    void pintar() {
        QImage lienzo(feed->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        feed->viewport()->render(&lienzo);
    }
    // Starts from an empty selection because the controller only toggles; an id given twice would
    // end up unselected.
    void seleccionar(const QStringList& ids) {
        c->clearMessageSelection();
        for (const QString& id : ids) c->toggleMessageSelection(id);
    }
    // Null when there is no such widget, which the tests use both to wait for a dialog and to
    // prove that a button is not offered.
    QWidget* enVentana(const char* clave) { return vista->window()->findChild<QWidget*>(QString::fromLatin1(clave)); }
    void clicEnFeed(QPointF pos) {
        // A press and a release at the same point, delivered at once. On release the left button
        // is the one that changed but is no longer held, hence NoButton in the last but one
        // argument.
        for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent e(t, pos, feed->viewport()->mapToGlobal(pos), Qt::LeftButton,
                          t == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(feed->viewport(), &e);
        }
    }
    // A finger held on a row for half a second, then lifted.
    void pulsacionLarga(QPointF pos) {
        // The events carry a touch device, so that the feed can tell a finger from a mouse; the
        // device must live until both have been delivered.
        std::unique_ptr<QPointingDevice> dedo(QTest::createTouchDevice());
        for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent e(t, pos, feed->viewport()->mapToGlobal(pos), Qt::LeftButton,
                          t == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier, dedo.get());
            QApplication::sendEvent(feed->viewport(), &e);
            // The half second passes on the fixture's clock between press and release, with no
            // real waiting. After the release it would no longer be a long press.
            if (t == QEvent::MouseButtonPress) clock.advance(500);
        }
    }
    // Only rows in view are found. For another id the test is marked as failed and gets an empty
    // rectangle, so it goes on without crashing.
    QRectF filaDe(const QString& id) {
        for (const auto& f : feed->filasVisibles())
            if (f.id == id) return f.rect;
        ADD_FAILURE() << "sin fila visible: " << id.toStdString();
        return {};
    }

    QTemporaryDir dir;
    // Declared before the view so that, even without TearDown, it would be destroyed after it.
    std::unique_ptr<Preferences> preferencias;
    SeccionesFalsas secciones;
    std::unique_ptr<WorkspaceView> vista;
    // Found inside the view, which owns it; not valid once TearDown has destroyed the view.
    ChatFeed* feed = nullptr;
    QStringList editados;
};

TEST_F(Seleccion, LaBarraOfreceLoQueLaSeleccionPermite) {
    mostrar();
    conPantallasDeOtros();
    using C = BarraDeSeleccion::Configuracion;
    struct Caso {
        const char* nombre;
        QStringList ids;
        // The positions are: how many, reply, edit, star, all starred, copy, forward, more and
        // phone. In these rows "more" appears only with one message, and star and copy only from
        // two up. For "ajeno", "foto" and "mio" that gives 3, star and forward: copying is out
        // because the photo has no text.
        C esperada;
    } casos[] = {
        {"un mensaje mío de hace un minuto", {"mio"}, C{1, true, true, false, false, false, true, true, false}},
        {"uno ajeno: sin editar", {"ajeno"}, C{1, true, false, false, false, false, true, true, false}},
        {"uno borrado: solo salir y eliminar",
         {"borrado"},
         C{1, false, false, false, false, false, false, false, false}},
        {"uno sin enviar: ni responder ni reenviar",
         {"fallido"},
         C{1, false, false, false, false, false, false, true, false}},
        {"con una foto sin texto: sin copiar",
         {"ajeno", "foto", "mio"},
         C{3, false, false, true, false, false, true, false, false}},
        {"con uno sin enviar: sin reenviar ni destacar",
         {"ajeno", "fallido"},
         C{2, false, false, false, false, true, false, false, false}},
        {"dos destacados: quitar destacado",
         {"estrella", "estrella2"},
         C{2, false, false, true, true, true, true, false, false}},
        {"de texto, uno destacado", {"estrella", "ajeno"}, C{2, false, false, true, false, true, true, false, false}},
    };
    for (const Caso& caso : casos) {
        seleccionar(caso.ids);
        // The bar is computed on the spot from the controller's selection, so no event needs to
        // run between cases. The argument true asks for the wide layout's bar, hence the final
        // false in every row.
        EXPECT_EQ(vista->panelDelChat()._buildSelectionBar(true), caso.esperada) << caso.nombre;
    }
    // After the edit window the same message of mine offers no edit.
    clock.advance(16 * 60'000);
    // The message was 52 s old when built and the clock has moved 16 minutes, so it is now 16 min
    // 52 s old; selecting it again changes nothing else about it.
    seleccionar({QStringLiteral("mio")});
    EXPECT_FALSE(vista->panelDelChat()._buildSelectionBar(true).editar);
    EXPECT_TRUE(vista->panelDelChat()._buildSelectionBar(false).enTelefono);
    // The newest message that may be selected (the notice is not one).
    EXPECT_EQ(vista->panelDelChat()._ultimoMensajeSeleccionable(), QStringLiteral("mio"));
}

// The message menu's screens answer the bar's edit, forward and "more" buttons; with
// nobody to answer them, the bar does not offer them.
TEST_F(Seleccion, LosBotonesQueAbrenOtrasPantallasSoloSiAlguienLasAtiende) {
    mostrar();
    seleccionar({QStringLiteral("mio")});
    // Kept by value, so it still describes the bar with its receivers when a second one is built
    // further down.
    const auto b = vista->panelDelChat()._buildSelectionBar(true);
    EXPECT_TRUE(b.responder);
    EXPECT_TRUE(b.editar);
    EXPECT_TRUE(b.reenviar);
    EXPECT_TRUE(b.mas);
    // With a null receiver and a null slot, every connection of that signal is removed, whoever
    // made it, including the ones the view makes for itself.
    QObject::disconnect(&vista->panelDelChat(), &PanelDelChatAbierto::edicionPedida, nullptr, nullptr);
    QObject::disconnect(&vista->panelDelChat(), &PanelDelChatAbierto::reenvioDeSeleccionPedido, nullptr, nullptr);
    QObject::disconnect(&vista->panelDelChat(), &PanelDelChatAbierto::menuRestantePedido, nullptr, nullptr);
    const auto sin = vista->panelDelChat()._buildSelectionBar(true);
    // Replying depends on none of the three signals, so it stays while the others go.
    EXPECT_TRUE(sin.responder);
    EXPECT_FALSE(sin.editar);
    EXPECT_FALSE(sin.reenviar);
    EXPECT_FALSE(sin.mas);
}

TEST_F(Seleccion, LaBarraReemplazaLaCabeceraHastaEscapeYElFeedAlternaFilas) {
    mostrar();
    QWidget* cabecera = enVentana("chat.cabecera");
    ASSERT_NE(cabecera, nullptr);
    BarraDeSeleccion* barra = vista->panelDelChat().barraDeSeleccion();
    // isHidden tells whether the widget itself was hidden, without depending on its parents being
    // on screen.
    EXPECT_TRUE(barra->isHidden());
    c->toggleMessageSelection(QStringLiteral("ajeno"));
    // No wait is needed: the controller's change reaches the bar within the same call.
    EXPECT_FALSE(barra->isHidden());
    EXPECT_TRUE(cabecera->isHidden());
    EXPECT_EQ(barra->configuracion().cantidad, 1);
    // Rows of the feed toggle while selecting; the bar counts them.
    pintar();
    // The rectangle is taken after the repaint above. While a selection exists a plain click on a
    // row toggles it, with no long press.
    clicEnFeed(filaDe(QStringLiteral("mio")).center());
    EXPECT_TRUE(c->isMessageSelected(QStringLiteral("mio")));
    EXPECT_EQ(barra->configuracion().cantidad, 2);
    // Compared as sets, since the order in which the rows were chosen does not matter. The feed
    // must show the same selection that the controller holds.
    EXPECT_EQ(feed->seleccionados(), (QSet<QString>{QStringLiteral("ajeno"), QStringLiteral("mio")}));
    clicEnFeed(filaDe(QStringLiteral("ajeno")).center());
    EXPECT_FALSE(c->isMessageSelected(QStringLiteral("ajeno")));
    EXPECT_EQ(barra->configuracion().cantidad, 1);
    // Goes through the navigation's own Escape handling, where the selection comes ahead of
    // closing the chat; the chat therefore stays open and its header returns.
    vista->navegacion()._alApretarEsc();
    EXPECT_EQ(c->selectedMessageCount(), 0);
    EXPECT_TRUE(barra->isHidden());
    EXPECT_FALSE(cabecera->isHidden());
    EXPECT_TRUE(feed->seleccionados().isEmpty());
}

TEST_F(Seleccion, UnaPulsacionLargaAbreElMenuEnLaVentanaAncha) {
    mostrar();
    // Near the left edge of the row, so that the menu fits on the screen to its right.
    const QPointF donde(24, filaDe(QStringLiteral("ajeno")).center().y());
    pulsacionLarga(donde);
    auto* popup = vista->findChild<PopupDeMensaje*>();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->isVisible());
    // The feed remembers which message the menu belongs to, separately from the selection, which
    // stays empty in this layout.
    EXPECT_EQ(feed->mensajeConMenu(), QStringLiteral("ajeno"));
    const QPoint global = feed->viewport()->mapToGlobal(donde.toPoint());
    // A condition for the next check: the corner matches the finger only if the menu fits to its
    // right. The + 1 is there because right() of a QRect is left + width − 1.
    ASSERT_LE(global.x() + popup->width(), popup->screen()->geometry().right() + 1);
    EXPECT_EQ(popup->geometry().topLeft(), global) << "el menú se abre donde empezó la pulsación";
    EXPECT_EQ(c->selectedMessageCount(), 0);
    popup->close();
}

TEST_F(Seleccion, EnLaVentanaAngostaLaPulsacionLargaYElClicDerechoEmpiezanLaSeleccion) {
    mostrar(420);
    ASSERT_TRUE(feed->isVisible());
    auto* compositor = vista->findChild<CompositorDelChat*>();
    ASSERT_NE(compositor, nullptr);
    // A widget only gets the focus in an active window, so the window is activated before the
    // composer is focused.
    QApplication::setActiveWindow(vista.get());
    compositor->enfocar();
    // Without focus to begin with, the later check that it was lost would pass for nothing.
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    // A notice starts nothing.
    pulsacionLarga(filaDe(QStringLiteral("aviso")).center());
    // The notice neither enters the selection nor takes the focus away, so a mistaken press does
    // not hide the keyboard.
    EXPECT_EQ(c->selectedMessageCount(), 0);
    EXPECT_NE(QApplication::focusWidget(), nullptr);
    pulsacionLarga(filaDe(QStringLiteral("ajeno")).center());
    EXPECT_TRUE(c->isMessageSelected(QStringLiteral("ajeno")));
    EXPECT_EQ(QApplication::focusWidget(), nullptr) << "el teclado se va";
    EXPECT_EQ(vista->findChild<PopupDeMensaje*>(), nullptr) << "sin menú en la ventana angosta";
    EXPECT_FALSE(vista->panelDelChat().barraDeSeleccion()->isHidden());
    // Selecting now: a long press on a selected row takes it out again.
    pintar();
    // The same gesture toggles once a selection exists, so the last row taken out also ends the
    // selection mode.
    pulsacionLarga(filaDe(QStringLiteral("ajeno")).center());
    EXPECT_EQ(c->selectedMessageCount(), 0);
    // A right click is the same secondary action.
    pintar();
    const QPoint mio = filaDe(QStringLiteral("mio")).center().toPoint();
    // Sent as the context-menu event that a right click produces, with the point both in the
    // viewport's coordinates and in the screen's.
    QContextMenuEvent clic(QContextMenuEvent::Mouse, mio, feed->viewport()->mapToGlobal(mio));
    QApplication::sendEvent(feed->viewport(), &clic);
    EXPECT_TRUE(c->isMessageSelected(QStringLiteral("mio")));
    EXPECT_EQ(c->selectedMessageCount(), 1);
    EXPECT_EQ(vista->findChild<PopupDeMensaje*>(), nullptr);
}

TEST_F(Seleccion, CopiarVariosDejaUnaLineaPorMensaje) {
    mostrar();
    // "mio" is chosen before "ajeno" on purpose: the copied text must follow the order of the
    // chat, not that of the selection.
    seleccionar({QStringLiteral("mio"), QStringLiteral("ajeno")});
    auto* copiar = qobject_cast<QToolButton*>(enVentana("seleccion-copiar"));
    ASSERT_NE(copiar, nullptr);
    ASSERT_FALSE(copiar->isHidden());
    copiar->click();
    // Each line is the time in brackets, the sender and the text, with no line break after the
    // last one. Copying also ends the selection.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("[10:41] Ana: buen día\n[10:41] Yo: listo"));
    EXPECT_EQ(c->selectedMessageCount(), 0);
}

TEST_F(Seleccion, DestacarCuatroConUnoYaDestacadoDestacaLosOtrosTres) {
    mostrar();
    // The fake server counts calls from its creation, so the tests compare the difference and not
    // the total.
    const int antes = servidor->cuantas("destacarMensaje");
    seleccionar({QStringLiteral("ajeno"), QStringLiteral("foto"), QStringLiteral("estrella"), QStringLiteral("mio")});
    // One starred message among four is not "all starred", so the button stars; with all of them
    // starred it would take the star away.
    ASSERT_FALSE(vista->panelDelChat().barraDeSeleccion()->configuracion().todosDestacados);
    qobject_cast<QToolButton*>(enVentana("seleccion-destacar"))->click();
    EXPECT_EQ(c->selectedMessageCount(), 0) << "la selección se vacía primero";
    ASSERT_TRUE(waitUntil([] { return Toaster::enPantalla() != nullptr; }, 2000));
    EXPECT_EQ(Toaster::enPantalla()->texto(), QStringLiteral("3 mensajes destacados"));
    // 4 selected − 1 already starred = 3 requests, the same number the notice gives; "estrella" is
    // not sent again.
    EXPECT_EQ(servidor->cuantas("destacarMensaje"), antes + 3);
}

TEST_F(Seleccion, DosSinEnviarSePreguntanYSeBorranAca) {
    mostrar();
    const int borrados = servidor->cuantas("deleteMessage");
    seleccionar({QStringLiteral("fallido"), QStringLiteral("fallido2")});
    qobject_cast<QToolButton*>(enVentana("seleccion-eliminar"))->click();
    // Messages that were never sent get a question of their own, without the choice between
    // deleting for oneself and for everyone.
    ASSERT_TRUE(waitUntil([&] { return enVentana("descartar-no-enviados-eliminar") != nullptr; }, 2000));
    EXPECT_EQ(enVentana("eliminar-varios-todos"), nullptr);
    qobject_cast<QPushButton*>(enVentana("descartar-no-enviados-eliminar"))->click();
    ASSERT_TRUE(waitUntil([&] { return c->mensajesDe("a")->buscar("fallido") == nullptr; }, 2000));
    EXPECT_EQ(c->mensajesDe("a")->buscar("fallido2"), nullptr);
    // The server never had these two messages, so the count must be the same as before the click.
    EXPECT_EQ(servidor->cuantas("deleteMessage"), borrados) << "nada se pide al servidor";
}

TEST_F(Seleccion, CincoConDosSinEnviarYUnoAjenoSoloSeBorranParaMi) {
    mostrar();
    const int antes = servidor->cuantas("deleteMessage");
    // Five in all: three that the server has, one of them someone else's, and two that failed. The
    // other person's message rules out deleting for everyone.
    seleccionar({QStringLiteral("ajeno"), QStringLiteral("estrella"), QStringLiteral("mio"), QStringLiteral("fallido"),
                 QStringLiteral("fallido2")});
    qobject_cast<QToolButton*>(enVentana("seleccion-eliminar"))->click();
    ASSERT_TRUE(waitUntil([&] { return enVentana("eliminar-varios-mi") != nullptr; }, 2000));
    EXPECT_EQ(enVentana("eliminar-varios-todos"), nullptr) << "el mensaje ajeno no se borra para todos";
    ASSERT_NE(enVentana("eliminar-varios-cancelar"), nullptr);
    auto* texto = qobject_cast<QLabel*>(enVentana("alerta-mensaje"));
    ASSERT_NE(texto, nullptr);
    EXPECT_EQ(texto->text(), QStringLiteral("Los 2 que no se enviaron se borran solo de este dispositivo."));
    qobject_cast<QPushButton*>(enVentana("eliminar-varios-mi"))->click();
    ASSERT_TRUE(waitUntil([] { return Toaster::enPantalla() != nullptr; }, 2000));
    EXPECT_EQ(Toaster::enPantalla()->texto(), QStringLiteral("5 mensajes eliminados"));
    // The notice counts all five, but only the three that were sent are asked of the server: 5 − 2
    // = 3. The failed ones are removed locally.
    EXPECT_EQ(servidor->cuantas("deleteMessage"), antes + 3);
    EXPECT_EQ(c->mensajesDe("a")->buscar("fallido"), nullptr);
}

TEST_F(Seleccion, UnoMioSeBorraParaTodos) {
    mostrar();
    const int antes = servidor->cuantas("deleteMessage");
    seleccionar({QStringLiteral("mio")});
    qobject_cast<QToolButton*>(enVentana("seleccion-eliminar"))->click();
    // Deleting for everyone is offered because the whole selection is the user's own and was sent.
    ASSERT_TRUE(waitUntil([&] { return enVentana("eliminar-varios-todos") != nullptr; }, 2000));
    EXPECT_EQ(qobject_cast<QLabel*>(enVentana("alerta-titulo"))->text(), QStringLiteral("¿Eliminar el mensaje?"));
    qobject_cast<QPushButton*>(enVentana("eliminar-varios-todos"))->click();
    ASSERT_TRUE(waitUntil([] { return Toaster::enPantalla() != nullptr; }, 2000));
    // With a single message both the question and the notice use the singular, without a number.
    EXPECT_EQ(Toaster::enPantalla()->texto(), QStringLiteral("Mensaje eliminado"));
    EXPECT_EQ(servidor->cuantas("deleteMessage"), antes + 1);
}

TEST_F(Seleccion, ElBotonAlCostadoDeUnFallidoReintenta) {
    mostrar();
    const int consultas = servidor->cuantas("fetchMessages");
    const QRectF fila = filaDe(QStringLiteral("fallido2"));
    // The click lands 42 px in from the right edge at the height of the row's middle, beside the
    // bubble and not on it.
    clicEnFeed(QPointF(feed->viewport()->width() - 20 - 22, fila.center().y()));
    // The retry first asks the server whether the message did arrive.
    const Json* m = c->mensajesDe("a")->buscar("fallido2");
    ASSERT_NE(m, nullptr);
    // Read right after the click, before events run: the message turns from "failed" to "pending"
    // at once, without waiting for the server's answer.
    EXPECT_EQ(m->value("status", ""), "pending");
    EXPECT_TRUE(waitUntil([&] { return servidor->cuantas("fetchMessages") > consultas; }, 2000));
}

}  // namespace
}  // namespace tolvan::test
