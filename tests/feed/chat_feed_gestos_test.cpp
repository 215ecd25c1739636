// The feed's pointer and reader side over the feed view-model of a controller: taps that
// toggle rows while selecting, the hover actions of the row under the mouse, a finger's
// swipe that answers a message, the long press, the send-status taps, the rows a screen
// reader walks, and an older page that comes in without moving what the reader sees.

#include "features/workspace/presentation/viewmodels/modelo_del_feed.h"
#include "features/workspace/presentation/widgets/feed/chat_feed.h"
#include "features/workspace/presentation/widgets/feed/pintor_de_fila.h"

#include "controller_fixture.h"
#include "core/ui/colores/contraste_de_formas.h"
#include "core/ui/etiquetas/etiquetas_de_tiempo.h"
#include "core/ui/theme/tolvan_colors.h"

#include <QAccessible>
#include <QColor>
#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

namespace tolvan::test {
namespace {

// Message times are built as this base in milliseconds plus whole minutes, `n * 60'000LL`. The
// `LL` makes the product 64 bits wide before it is added.
constexpr int64_t kT0 = 1'700'000'000'000;

// Each test calls `abrir`, asks `filaDe` for a row's rectangle and sends events at points taken
// from it. The events go straight to the viewport, so no window is shown and no real pointer is
// needed. Time moves only through `clock.advance`, which lets the tests stand exactly on either
// side of a time limit.
class GestosDelFeed : public ControladorTest {
protected:
    // `cantidad` messages of Ana and mine, alternating, one a minute; `extra` replaces or
    // adds messages at the end.
    void abrir(int cantidad, JsonList extra = {}) {
        Json a = {{"id", "a"}, {"name", "Ana"}, {"isGroup", false}, {"lastMessageAtMs", 300}};
        Json mensajes = Json::array();
        for (int i = 0; i < cantidad; ++i) {
            // Odd positions are mine and even ones Ana's: `m1027` (i = 27) is mine, `m1004` (i =
            // 4) is hers. With nothing put before them, the number in the id less 1000 is also the
            // row's position.
            const bool mio = i % 2 == 1;
            mensajes.push_back(msg("m" + std::to_string(1000 + i), kT0 + i * 60'000LL,
                                   {{"sender", mio ? "Yo" : "Ana"},
                                    {"senderId", mio ? "yo" : "ana"},
                                    {"isMe", mio},
                                    {"status", "read"},
                                    {"text", "hola " + std::to_string(i)}}));
        }
        // The extra messages go after the generated ones. Callers date them from minute 30, later
        // than the last generated message (minute 19 of 20), so that list order and time order
        // agree.
        for (Json& m : extra) mensajes.push_back(std::move(m));
        a["messages"] = mensajes;
        conChats({a});
        // The model reads the chat through the controller, so it is made after `conChats` has put
        // chat `a` there.
        modelo = std::make_unique<ModeloDelFeed>(*c, QStringLiteral("a"));
        feed = std::make_unique<ChatFeed>();
        // The feed takes the fixture's clock; without it `clock.advance` would not drive the long
        // press.
        feed->setReloj(clock);
        feed->resize(800, 600);
        feed->setModelo(modelo.get());
        pintar();
    }
    // Renders into an image that is thrown away; what counts is that the paint code runs at once,
    // without an event loop. The image is left unfilled because nobody reads it, unlike the one in
    // the band test. Tests call this after a change and before asking where the rows are.
    void pintar() {
        QImage lienzo(feed->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        feed->viewport()->render(&lienzo);
    }
    // The rectangle is in viewport coordinates, ready to be used as an event position. For a row
    // out of view the test is marked as failed but goes on with an empty rectangle, whose center
    // is (0, 0), so later failures in the same test may be only a consequence.
    QRectF filaDe(const QString& id) {
        for (const auto& f : feed->filasVisibles())
            if (f.id == id) return f.rect;
        ADD_FAILURE() << "sin fila visible: " << id.toStdString();
        return {};
    }
    void enviar(QEvent::Type tipo, QPointF pos, const QPointingDevice* dispositivo,
                Qt::MouseButtons botones = Qt::LeftButton) {
        // In Qt a move event has no button of its own, and a release no longer lists the released
        // button among those held. The default `botones` therefore makes a move a drag; a hover
        // must pass `Qt::NoButton`.
        const Qt::MouseButton boton = tipo == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(tipo, pos, feed->viewport()->mapToGlobal(pos), boton,
                      tipo == QEvent::MouseButtonRelease ? Qt::NoButton : botones, Qt::NoModifier, dispositivo);
        // `sendEvent` delivers before it returns, so the event can live on the stack and the
        // signals it causes can be counted on the next line.
        QApplication::sendEvent(feed->viewport(), &e);
    }
    // The clock does not move between press and release, so this can't turn into a long press.
    void clic(QPointF pos) {
        enviar(QEvent::MouseButtonPress, pos, QPointingDevice::primaryPointingDevice());
        enviar(QEvent::MouseButtonRelease, pos, QPointingDevice::primaryPointingDevice());
    }
    // A finger down on `desde`, moved by `pasos` px to the right in steps of 10, and up.
    void deslizar(QPointF desde, int pasos, const QPointingDevice* dispositivo) {
        enviar(QEvent::MouseButtonPress, desde, dispositivo);
        QPointF pos = desde;
        // The last step is cut to what is left: 50 px are five moves of 10, while 25 would be 10,
        // 10 and 5. The release happens where the last move ended.
        for (int hecho = 0; hecho < pasos; hecho += 10) {
            pos += QPointF(std::min(10, pasos - hecho), 0);
            enviar(QEvent::MouseMove, pos, dispositivo);
        }
        enviar(QEvent::MouseButtonRelease, pos, dispositivo);
    }

    // A press held `ms` where it went down, then released.
    void mantener(QPointF pos, const QPointingDevice* dispositivo, int64_t ms) {
        // No move event is sent, so only the time decides: 499 falls one millisecond short of the
        // long press and 800 goes well past it.
        enviar(QEvent::MouseButtonPress, pos, dispositivo);
        clock.advance(ms);
        enviar(QEvent::MouseButtonRelease, pos, dispositivo);
    }

    // The feed is given a bare pointer to the model. Members are destroyed in reverse order, so
    // the model must stay declared before the feed to outlive it.
    std::unique_ptr<ModeloDelFeed> modelo;
    std::unique_ptr<ChatFeed> feed;
};

// The long press of a message row: a pointer held 500 ms without moving away.
class PulsacionLargaEnElFeed : public GestosDelFeed {
protected:
    // The base `SetUp` runs first because `abrir` works on what it prepares. The chat then ends
    // with a notice, a deleted message and a plain one, below the twenty alternating messages.
    void SetUp() override {
        GestosDelFeed::SetUp();
        abrir(20, {msg("aviso", kT0 + 30 * 60'000LL, {{"type", "system"}, {"text", "Ana creó el grupo"}}),
                   msg("borrado", kT0 + 31 * 60'000LL, {{"sender", "Ana"}, {"deleted", true}}),
                   msg("ultimo", kT0 + 32 * 60'000LL, {{"sender", "Ana"}, {"text", "fin"}})});
    }
    QPointF global(QPointF pos) const { return feed->viewport()->mapToGlobal(pos); }

    std::unique_ptr<QPointingDevice> dedo{QTest::createTouchDevice()};
    // A pen made by hand: 77 is just its system id, and the last two numbers are one point and two
    // buttons.
    QPointingDevice lapiz{QStringLiteral("lápiz"),
                          77,
                          QInputDevice::DeviceType::Stylus,
                          QPointingDevice::PointerType::Pen,
                          QInputDevice::Capability::Position,
                          1,
                          2};
    // This one belongs to Qt and is not to be deleted, unlike `dedo`, which the fixture owns.
    const QPointingDevice* raton = QPointingDevice::primaryPointingDevice();
};

TEST_F(PulsacionLargaEnElFeed, PideElMenuDondeEmpezoConCualquierPuntero) {
    QSignalSpy menus(feed.get(), &ChatFeed::menuPedido);
    QSignalSpy alternar(feed.get(), &ChatFeed::alternarSeleccion);
    QSignalSpy responder(feed.get(), &ChatFeed::responderA);
    const struct {
        const char* nombre;
        const QPointingDevice* dispositivo;
        const char* id;
    } casos[] = {{"dedo sobre un mensaje", dedo.get(), "m1017"},
                 {"lápiz sobre uno mío", &lapiz, "m1018"},
                 {"ratón sostenido", raton, "m1015"},
                 {"un mensaje eliminado", dedo.get(), "borrado"}};
    for (const auto& c : casos) {
        menus.clear();
        // The press is 150 px left of the row's center and 3 px below it, so a menu asked for at
        // the center of the row would fail the position check.
        const QPointF donde = filaDe(QString::fromLatin1(c.id)).center() + QPointF(-150, 3);
        enviar(QEvent::MouseButtonPress, donde, c.dispositivo);
        // 499 ms and then 1 more pin the limit from both sides: nothing at 499, the menu at 500
        // with the pointer still down.
        clock.advance(499);
        EXPECT_EQ(menus.count(), 0) << c.nombre << ": todavía no";
        clock.advance(1);
        // This has to be an assert: the lines below read the first recorded signal, which would
        // not exist if the count were 0.
        ASSERT_EQ(menus.count(), 1) << c.nombre;
        EXPECT_EQ(menus.at(0).at(0).toString(), QString::fromLatin1(c.id)) << c.nombre;
        EXPECT_EQ(menus.at(0).at(1).toPoint(), global(donde).toPoint()) << c.nombre << ": donde empezó";
        // The pointer stays down for another second, 1500 ms in all, so a timer that repeated
        // would have asked again before the release.
        clock.advance(1000);
        enviar(QEvent::MouseButtonRelease, donde, c.dispositivo);
        EXPECT_EQ(menus.count(), 1) << c.nombre << ": una vez por presión";
    }
    // A notice has no menu.
    mantener(filaDe(QStringLiteral("aviso")).center(), dedo.get(), 800);
    // The spy was last cleared at the start of the final case, so the 1 is that case's own menu
    // and the notice has added nothing.
    EXPECT_EQ(menus.count(), 1);
    EXPECT_EQ(alternar.count(), 0);
    EXPECT_EQ(responder.count(), 0);
}

TEST_F(PulsacionLargaEnElFeed, MoverElPunteroLaCancela) {
    QSignalSpy menus(feed.get(), &ChatFeed::menuPedido);
    const struct {
        const char* nombre;
        QPointF movida;
        bool pide;
    } casos[] = {
        {"quieto", {0, 0}, true},
        {"10 px: un dedo que tiembla", {6, -4}, true},
        {"11 px hacia abajo", {0, 11}, false},
        {"un desplazamiento vertical", {0, -40}, false},
        {"en diagonal, 6 y 6", {6, 6}, false},
    };
    // The distance is the sum of both axes, and 10 is still allowed: (6, -4) gives 10 and keeps
    // the press, while (6, 6) gives 12 and cancels it, though in a straight line it is only about
    // 8.5 px.
    for (const auto& c : casos) {
        menus.clear();
        const QPointF inicio = filaDe(QStringLiteral("m1016")).center() - QPointF(100, 0);
        enviar(QEvent::MouseButtonPress, inicio, dedo.get());
        clock.advance(200);
        enviar(QEvent::MouseMove, inicio + c.movida, dedo.get());
        // 200 + 400 = 600 ms since the press, but only 400 since the move. The 10 px case still
        // gets its menu, so a small move must not start the count again.
        clock.advance(400);
        enviar(QEvent::MouseButtonRelease, inicio + c.movida, dedo.get());
        EXPECT_EQ(menus.count(), c.pide ? 1 : 0) << c.nombre;
    }
    // Let go before the time: a tap, no menu; a wheel turn while pressed also stops it.
    mantener(filaDe(QStringLiteral("m1016")).center(), dedo.get(), 499);
    const QPointF donde = filaDe(QStringLiteral("m1016")).center();
    enviar(QEvent::MouseButtonPress, donde, raton);
    QWheelEvent rueda(donde, global(donde), QPoint(), QPoint(0, -120), Qt::LeftButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(feed->viewport(), &rueda);
    clock.advance(600);
    enviar(QEvent::MouseButtonRelease, donde, raton);
    // The last case of the table left the spy at 0, so this one check covers both the short press
    // and the wheel turn.
    EXPECT_EQ(menus.count(), 0);
}

TEST_F(PulsacionLargaEnElFeed, MientrasSeSeleccionaAlternaLaFilaUnaSolaVez) {
    // A selection that is not empty is what puts the feed in selecting mode. Nobody here answers
    // `alternarSeleccion`, so the selection stays `ultimo` for the whole test and the counts are
    // purely of signals sent.
    feed->setSeleccionados({QStringLiteral("ultimo")});
    pintar();
    QSignalSpy alternar(feed.get(), &ChatFeed::alternarSeleccion);
    QSignalSpy menus(feed.get(), &ChatFeed::menuPedido);
    const QPointF fila = filaDe(QStringLiteral("m1018")).center();
    enviar(QEvent::MouseButtonPress, fila, dedo.get());
    clock.advance(500);
    ASSERT_EQ(alternar.count(), 1) << "al cumplirse, sin esperar a soltar";
    EXPECT_EQ(alternar.at(0).at(0).toString(), QStringLiteral("m1018"));
    enviar(QEvent::MouseButtonRelease, fila, dedo.get());
    EXPECT_EQ(alternar.count(), 1) << "soltar después no vuelve a alternar";
    // A tap toggles on release; a press that moves away is no tap.
    enviar(QEvent::MouseButtonPress, fila, dedo.get());
    // The press alone changes nothing: before 500 ms the feed can't yet tell a tap from a hold or
    // a drag.
    EXPECT_EQ(alternar.count(), 1);
    enviar(QEvent::MouseButtonRelease, fila, dedo.get());
    EXPECT_EQ(alternar.count(), 2);
    enviar(QEvent::MouseButtonPress, fila, dedo.get());
    // 30 px is beyond the 10 px allowed, so neither the hold nor the release may toggle the row.
    enviar(QEvent::MouseMove, fila + QPointF(0, 30), dedo.get());
    enviar(QEvent::MouseButtonRelease, fila + QPointF(0, 30), dedo.get());
    EXPECT_EQ(alternar.count(), 2);
    // A notice is not selectable, held or tapped.
    mantener(filaDe(QStringLiteral("aviso")).center(), dedo.get(), 600);
    clic(filaDe(QStringLiteral("aviso")).center());
    EXPECT_EQ(alternar.count(), 2);
    EXPECT_EQ(menus.count(), 0) << "seleccionando no hay menú";
}

TEST_F(PulsacionLargaEnElFeed, LoQueYaTomoLaPresionNoLaCuenta) {
    QSignalSpy menus(feed.get(), &ChatFeed::menuPedido);
    QSignalSpy responder(feed.get(), &ChatFeed::responderA);
    const QPointF fila = filaDe(QStringLiteral("m1017")).center();
    // A swipe past the threshold, held still at its end before letting go, answers.
    const QPointF inicio = fila - QPointF(200, 0);
    enviar(QEvent::MouseButtonPress, inicio, dedo.get());
    // The first move, 10 px, still fits a trembling finger; from 20 px on it is a swipe. The 800
    // ms that follow would be enough for a menu if the long press were still counting.
    for (int x = 10; x <= 60; x += 10) enviar(QEvent::MouseMove, inicio + QPointF(x, 0), dedo.get());
    clock.advance(800);
    EXPECT_DOUBLE_EQ(feed->deslizar().desplazamiento(), 60);
    enviar(QEvent::MouseButtonRelease, inicio + QPointF(60, 0), dedo.get());
    EXPECT_EQ(responder.count(), 1);
    // The second press of a double click, held.
    clic(fila);
    // No time has passed since the click on the same point, so this press makes a double click
    // although it is sent as a plain `MouseButtonPress`. The answer goes out at the press, before
    // the release.
    enviar(QEvent::MouseButtonPress, fila, raton);
    EXPECT_EQ(responder.count(), 2);
    clock.advance(800);
    enviar(QEvent::MouseButtonRelease, fila, raton);
    // The hover options button acts on its press.
    enviar(QEvent::MouseMove, fila, raton, Qt::NoButton);
    const auto acciones = feed->accionesConMouse();
    ASSERT_TRUE(acciones.has_value());
    QSignalSpy opciones(feed.get(), &ChatFeed::opcionesPedidas);
    mantener(acciones->opciones.center(), raton, 800);
    EXPECT_EQ(opciones.count(), 1);
    // One check for the three holds of 800 ms: the swipe, the double click and the options button.
    // In each of them the press already had another use.
    EXPECT_EQ(menus.count(), 0);
}

TEST_F(GestosDelFeed, MientrasSeSeleccionaUnToqueAlternaLaFilaYNadaMas) {
    abrir(20, {msg("aviso", kT0 + 30 * 60'000LL, {{"type", "system"}, {"text", "Ana creó el grupo"}}),
               msg("ultimo", kT0 + 31 * 60'000LL, {{"sender", "Ana"}, {"text", "fin"}})});
    QSignalSpy alternar(feed.get(), &ChatFeed::alternarSeleccion);
    QSignalSpy contenido(feed.get(), &ChatFeed::toqueEnContenido);
    // Taken before anything is selected, as the contrast: the same point on the same row toggles
    // it further down.
    clic(filaDe(QStringLiteral("m1018")).center());
    EXPECT_EQ(alternar.count(), 0) << "fuera del modo de selección el toque es de la burbuja";

    feed->setSeleccionados({QStringLiteral("ultimo")});
    pintar();
    clic(filaDe(QStringLiteral("m1018")).center());
    ASSERT_EQ(alternar.count(), 1);
    // `takeFirst` also empties the spy, so the check after the notice starts from 0.
    EXPECT_EQ(alternar.takeFirst().at(0).toString(), QStringLiteral("m1018"));
    clic(filaDe(QStringLiteral("aviso")).center());
    EXPECT_EQ(alternar.count(), 0) << "un aviso no se selecciona";
    EXPECT_EQ(contenido.count(), 0);
    // A finger drag while selecting does not answer either.
    QSignalSpy responder(feed.get(), &ChatFeed::responderA);
    std::unique_ptr<QPointingDevice> dedo(QTest::createTouchDevice());
    // 80 px would be enough to answer outside selecting mode, so the zero below is due to the
    // selection and not to a short swipe.
    deslizar(filaDe(QStringLiteral("m1018")).center(), 80, dedo.get());
    EXPECT_EQ(responder.count(), 0);
}

TEST_F(GestosDelFeed, LasIslasSiguenALaUnicaFilaSeleccionada) {
    abrir(30);
    EXPECT_EQ(feed->islas(), nullptr) << "sin islas hasta que se piden";
    OpcionesDeIslas o;
    o.id = QStringLiteral("m1027");  // mine
    o.esMio = true;
    o.reacciones = true;
    feed->setSeleccionados({o.id});
    feed->setIslas(o);
    IslasDelMensaje* islas = feed->islas();
    ASSERT_NE(islas, nullptr);
    QRectF fila = filaDe(o.id);
    ASSERT_FALSE(islas->isHidden());
    // `QRect::bottom()` is the last pixel inside, one less than the edge, hence the + 1. With a
    // row starting at y = 300 the islands end at 296, leaving 4 px free. The same holds for
    // `right()` below.
    EXPECT_EQ(islas->geometry().bottom() + 1, qRound(fila.top() - 4)) << "arriba de la fila";
    EXPECT_EQ(islas->geometry().right() + 1, qRound(fila.right() - 12)) << "12 px del borde derecho";
    // A quick reaction goes out with the message.
    QSignalSpy reaccion(feed.get(), &ChatFeed::reaccionRapida);
    islas->findChild<QAbstractButton*>(QStringLiteral("reaccion-rapida-👍"))->click();
    ASSERT_EQ(reaccion.count(), 1);
    EXPECT_EQ(reaccion.at(0).at(0).toString(), o.id);
    // Scrolled out of the list the islands go; back, they return.
    feed->desplazarA(2000);
    pintar();
    EXPECT_TRUE(islas->isHidden());
    feed->irAlFinal();
    pintar();
    EXPECT_FALSE(islas->isHidden());
    // The rectangle is asked for again rather than reused, so the islands are compared with where
    // the row stands after the return.
    fila = filaDe(o.id);
    EXPECT_EQ(islas->geometry().bottom() + 1, qRound(fila.top() - 4));
    // A second selected message: no islands.
    feed->setSeleccionados({o.id, QStringLiteral("m1028")});
    // Without options the islands are hidden but not destroyed: the pointer taken earlier is still
    // read on the next line.
    feed->setIslas(std::nullopt);
    EXPECT_TRUE(islas->isHidden());
}

TEST_F(GestosDelFeed, LasAccionesConMouseSonDeLaFilaBajoElPuntero) {
    abrir(20, {msg("borrado", kT0 + 30 * 60'000LL, {{"sender", "Ana"}, {"deleted", true}})});
    const auto* raton = QPointingDevice::primaryPointingDevice();
    // Without `Qt::NoButton` this would be a drag with the left button held, not a hover.
    enviar(QEvent::MouseMove, filaDe(QStringLiteral("m1017")).center(), raton, Qt::NoButton);
    EXPECT_EQ(feed->conMouse(), QStringLiteral("m1017"));
    enviar(QEvent::MouseMove, filaDe(QStringLiteral("m1018")).center(), raton, Qt::NoButton);
    EXPECT_EQ(feed->conMouse(), QStringLiteral("m1018")) << "solo la fila bajo el puntero";
    const auto acciones = feed->accionesConMouse();
    ASSERT_TRUE(acciones.has_value());
    QSignalSpy opciones(feed.get(), &ChatFeed::opcionesPedidas);
    QSignalSpy reaccionar(feed.get(), &ChatFeed::reaccionarPedido);
    clic(acciones->opciones.center());
    ASSERT_EQ(opciones.count(), 1);
    EXPECT_EQ(opciones.takeFirst().at(0).toString(), QStringLiteral("m1018"));
    // Uses the rectangles taken before the first click: opening the options must leave the hover
    // actions of the row where they were.
    clic(acciones->reaccionar.center());
    EXPECT_EQ(reaccionar.count(), 1);
    // A deleted message has no hover actions; leaving the list hides them.
    enviar(QEvent::MouseMove, filaDe(QStringLiteral("borrado")).center(), raton, Qt::NoButton);
    EXPECT_TRUE(feed->conMouse().isEmpty());
    // Hovers a row that does have actions first; otherwise the leave event would have nothing to
    // clear and the checks would pass for no reason.
    enviar(QEvent::MouseMove, filaDe(QStringLiteral("m1018")).center(), raton, Qt::NoButton);
    QEvent salida(QEvent::Leave);
    QApplication::sendEvent(feed->viewport(), &salida);
    EXPECT_TRUE(feed->conMouse().isEmpty());
    EXPECT_FALSE(feed->accionesConMouse().has_value());
}

// The band behind a row: the accent at 14 % while the row's menu is open, at 12 % on the
// in-chat search's focused hit; the menu's band wins where both hold.
TEST_F(GestosDelFeed, LaBandaDeLaFilaSigueAlMenuYALaBusqueda) {
    abrir(6);
    const QString id = QStringLiteral("m1004");  // Ana's, on the left: the band shows right of it
    const int posicion = 4;
    // The white fill is needed because a new `QImage` holds undefined pixels and the band is
    // translucent. The sample is taken 20 px inside the right edge of the row, at half its height,
    // where Ana's bubble does not reach.
    const auto pixel = [&] {
        QImage lienzo(feed->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        lienzo.fill(Qt::white);
        feed->viewport()->render(&lienzo);
        const QRectF fila = filaDe(id);
        return lienzo.pixelColor(QPoint(static_cast<int>(fila.right()) - 20, static_cast<int>(fila.center().y())));
    };
    // Measured before any band is set; it is the background over which each expected color is
    // mixed.
    const QColor sinBanda = pixel();
    const QColor acento = TolvanColorsX::colors(feed.get()).acento;
    // `busqueda` is the position of the focused row, not its id, and an empty one means no search
    // focus. An `alfa` of 0 expects the bare background.
    struct Caso {
        const char* nombre;
        bool conMenu;
        std::optional<int> busqueda;
        double alfa;
    };
    const Caso casos[] = {
        {"menu abierto", true, std::nullopt, 0.14},
        {"coincidencia en foco", false, posicion, 0.12},
        {"el menu sobre la coincidencia", true, posicion, 0.14},
        {"la coincidencia es otra fila", false, posicion - 1, 0.0},
        {"nada", false, std::nullopt, 0.0},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        // Both settings are written in every case, empty ones included, so no band is left over
        // from the case before.
        feed->setMensajeConMenu(caso.conMenu ? id : QString());
        feed->setBusquedaEnFoco(caso.busqueda);
        QColor banda = acento;
        banda.setAlphaF(static_cast<float>(caso.alfa));
        const QColor esperado = mezclaSobre(banda, sinBanda);
        const QColor visto = pixel();
        // The tolerance of 2 absorbs rounding yet still tells the two bands apart: a channel of 0
        // over a background of 255 gives about 219 at 14 % and 224 at 12 %.
        EXPECT_NEAR(visto.red(), esperado.red(), 2) << visto.name().toStdString();
        EXPECT_NEAR(visto.green(), esperado.green(), 2) << visto.name().toStdString();
        EXPECT_NEAR(visto.blue(), esperado.blue(), 2) << visto.name().toStdString();
    }
}

TEST_F(GestosDelFeed, DeslizarConElDedoRespondePasandoElUmbral) {
    abrir(20);
    std::unique_ptr<QPointingDevice> dedo(QTest::createTouchDevice());
    QSignalSpy responder(feed.get(), &ChatFeed::responderA);
    const QPointF inicio = filaDe(QStringLiteral("m1017")).center() - QPointF(200, 0);
    // 50 px must not answer and 60 must, so the threshold lies above 50 and no higher than 60.
    // Starting 200 px left of the center leaves room to move right.
    deslizar(inicio, 50, dedo.get());
    EXPECT_EQ(responder.count(), 0) << "50 px vuelve sin responder";
    EXPECT_EQ(feed->deslizar().desplazamiento(), 0);
    deslizar(inicio, 60, dedo.get());
    ASSERT_EQ(responder.count(), 1);
    EXPECT_EQ(responder.takeFirst().at(0).toString(), QStringLiteral("m1017"));
    // The mouse never swipes.
    deslizar(inicio, 120, QPointingDevice::primaryPointingDevice());
    EXPECT_EQ(responder.count(), 0);
}

TEST_F(GestosDelFeed, ElBotonAlCostadoDeUnFallidoPideReintentar) {
    abrir(10, {msg("fallido", kT0 + 30 * 60'000LL,
                   {{"isMe", true}, {"sender", "Yo"}, {"status", "failed"}, {"text", "no salió"}})});
    QSignalSpy contenido(feed.get(), &ChatFeed::toqueEnContenido);
    const QRectF fila = filaDe(QStringLiteral("fallido"));
    // The side button stands in the 48 px beside the bubble, against the right margin.
    clic(QPointF(feed->viewport()->width() - 20 - 22, fila.center().y()));
    ASSERT_EQ(contenido.count(), 1);
    EXPECT_EQ(contenido.at(0).at(0).toString(), QStringLiteral("fallido"));
    EXPECT_EQ(contenido.at(0).at(1).toString(), QString::fromLatin1(kAccionReintentarEnvio));
}

TEST_F(GestosDelFeed, CadaFilaVisibleEsUnElementoAccesible) {
    abrir(30);
    QAccessibleInterface* lista = QAccessible::queryAccessibleInterface(feed.get());
    ASSERT_NE(lista, nullptr);
    EXPECT_EQ(lista->role(), QAccessible::List);
    const auto visibles = feed->filasVisibles();
    // The checks below take the last child and the one before it, so there must be several rows.
    ASSERT_GT(visibles.size(), 3u);
    ASSERT_EQ(lista->childCount(), static_cast<int>(visibles.size()));
    // Oldest first; the last is the newest message (mine, read).
    QAccessibleInterface* ultima = lista->child(lista->childCount() - 1);
    ASSERT_NE(ultima, nullptr);
    EXPECT_EQ(ultima->role(), QAccessible::ListItem);
    // The expected time comes from `clockLabel` itself, so the test does not depend on the time
    // zone of the machine. All the generated messages have status `read`, but only mine says so:
    // Ana's name, below, ends at the time.
    EXPECT_EQ(ultima->text(QAccessible::Name),
              QStringLiteral("Vos, hola 29, ") + clockLabel(kT0 + 29 * 60'000LL) + QStringLiteral(", Leído"));
    QAccessibleInterface* anterior = lista->child(lista->childCount() - 2);
    EXPECT_EQ(anterior->text(QAccessible::Name), QStringLiteral("Ana, hola 28, ") + clockLabel(kT0 + 28 * 60'000LL));
    EXPECT_EQ(lista->indexOfChild(ultima), lista->childCount() - 1);
    EXPECT_FALSE(ultima->state().selectable);
    // While selecting: selectable rows, the selected one says so, with the tap hint.
    feed->setSeleccionados({QStringLiteral("m1029")});
    // The interfaces obtained before the selection are asked again, with no repaint in between:
    // their state has to come from the feed at each query and not from a copy.
    EXPECT_TRUE(ultima->state().selectable);
    EXPECT_TRUE(ultima->state().selected);
    EXPECT_FALSE(anterior->state().selected);
    EXPECT_EQ(ultima->text(QAccessible::Description), QStringLiteral("quitar de la selección"));
    EXPECT_EQ(anterior->text(QAccessible::Description), QStringLiteral("seleccionar"));
    // Scrolled to another place, the children follow the rows in view.
    feed->desplazarA(400);
    pintar();
    EXPECT_EQ(lista->childCount(), static_cast<int>(feed->filasVisibles().size()));
    EXPECT_NE(lista->child(lista->childCount() - 1)->text(QAccessible::Name), ultima->text(QAccessible::Name));
}

// An older page put before the oldest loaded message, which is a notice: messages ending a
// minute before it (the same day), the two newest of them notices too.
class PaginaAnterior : public GestosDelFeed {
protected:
    void abrirConAvisoPrimero(int cantidad) {
        // Sets up the controller with an empty chat; its contents are then replaced on the server
        // and loaded with a refresh, and the model and the feed are built anew over them.
        abrir(0);
        Json a = {{"id", "a"}, {"name", "Ana"}, {"isGroup", false}, {"lastMessageAtMs", 300}};
        Json mensajes = Json::array();
        mensajes.push_back(msg("primero", kT0, {{"type", "system"}, {"text", "Ana se unió"}}));
        // Starts at 1 because the notice holds position 0, so `cantidad` counts it too: 400 means
        // the notice and 399 messages. Every third one is from Beto, which leaves Ana's in pairs.
        for (int i = 1; i < cantidad; ++i)
            mensajes.push_back(msg("m" + std::to_string(1000 + i), kT0 + i * 60'000LL,
                                   {{"sender", i % 3 ? "Ana" : "Beto"}, {"senderId", i % 3 ? "ana" : "beto"}}));
        a["messages"] = mensajes;
        // The feed goes before the model it points to.
        feed.reset();
        modelo.reset();
        servidor->chats = {a};
        runTask(c->refreshChats());
        modelo = std::make_unique<ModeloDelFeed>(*c, QStringLiteral("a"));
        feed = std::make_unique<ChatFeed>();
        feed->resize(800, 600);
        feed->setModelo(modelo.get());
        pintar();
    }
    // Each message is a minute older than the one before and goes in at the front, so the page
    // ends up in time order: of 50, `viejo49` is at 0, `viejo0` at 49 and the old first notice at
    // 50. The two notices, `viejo0` and `viejo1`, thus touch that one.
    void anteponer(int cuantos) {
        ModeloDelFeed::CambiosDeMensajes cambios;
        for (int i = 0; i < cuantos; ++i) {
            const std::string id = "viejo" + std::to_string(i);
            Json m = msg(id, kT0 - (i + 1) * 60'000LL, {{"sender", "Ana"}, {"senderId", "ana"}});
            if (i < 2) m["type"] = "system";
            dentro(c)._mensajesParaCambiar("a")->insertarEn(0, m);
            // Prepended, as in the chat itself, so that the ids are listed from oldest to newest.
            cambios.insertadas.prepend(QString::fromStdString(id));
        }
        // The model is told once, when the whole page is already in the controller's messages.
        modelo->aplicarCambios(cambios);
    }
};

TEST_F(PaginaAnterior, ElPrimerMensajeVisibleQuedaEnSuLugar) {
    abrirConAvisoPrimero(400);
    feed->desplazarA(3000);
    pintar();
    // The topmost row wholly in view.
    QString id;
    QRectF antes;
    // There is no break, so the last listed row that qualifies is kept. A row cut by the upper
    // edge has a negative top and is passed over.
    for (const auto& f : feed->filasVisibles())
        if (f.rect.top() >= 0) id = f.id, antes = f.rect;
    ASSERT_FALSE(id.isEmpty());
    anteponer(50);
    pintar();
    ASSERT_EQ(modelo->rowCount(), 450);
    // The whole rectangle is compared, so a row that kept its place but changed its height fails
    // too.
    EXPECT_EQ(filaDe(id), antes);
}

TEST_F(PaginaAnterior, LaCosturaSeDecideComoEnUnaRecargaEntera) {
    abrirConAvisoPrimero(60);
    // At the top, until every row in view is laid out: the oldest loaded rows are measured.
    const auto arriba = [this] {
        // Measuring rows can change the total height and with it `maximo()`, so the end is asked
        // for again on each of the four rounds.
        for (int i = 0; i < 4; ++i) {
            feed->desplazarA(feed->maximo());
            pintar();
        }
    };
    arriba();
    // The seam matters only if the old first row was already laid out when the page comes in, with
    // a height that has to be corrected.
    ASSERT_TRUE(feed->construidos().contains(QStringLiteral("primero")));
    anteponer(50);
    pintar();
    arriba();
    // Kept before the rows are decided again, as the result of the incremental path to compare
    // with.
    const double incremental = feed->altoTotal();
    const QStringList ids = feed->ids();
    // The same rows decided from scratch: the day separator above the old oldest is gone
    // and its notice joined the page's two notices in one block.
    feed->setNoLeidos(std::nullopt, 3);
    arriba();
    EXPECT_EQ(feed->ids(), ids);
    EXPECT_DOUBLE_EQ(feed->altoTotal(), incremental);
    EXPECT_EQ(feed->posicionDe(QStringLiteral("viejo0")), 49);
    EXPECT_EQ(feed->posicionDe(QStringLiteral("primero")), 50);
    // The model's index of rows followed the page too.
    EXPECT_EQ(modelo->filaDe(QStringLiteral("viejo49")), 0);
    EXPECT_EQ(modelo->filaDe(QStringLiteral("primero")), 50);
    // The page shifts every old position by 50: `m1059` was at 59 and is now at 109, the last of
    // the 110 rows.
    EXPECT_EQ(modelo->filaDe(QStringLiteral("m1059")), 109);
}

}  // namespace
}  // namespace tolvan::test
