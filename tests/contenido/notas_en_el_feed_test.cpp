// Voice notes and pins inside the open chat, over a controller with a fake server on a
// manual clock: a playing note repaints only its own row and its button's morph only the
// button, a drag across a waveform in the feed seeks the note, a screen reader presses the
// play button, and the pinned-message bar follows the pin's term, the user's rights and a
// refused unpin.

#include "features/workspace/presentation/viewmodels/modelo_del_feed.h"
#include "features/workspace/presentation/widgets/contenido/acciones_de_archivos.h"
#include "features/workspace/presentation/widgets/contenido/barra_de_mensaje_fijado.h"
#include "features/workspace/presentation/widgets/contenido/nota_de_voz.h"
#include "features/workspace/presentation/widgets/feed/chat_feed.h"

#include "core/ui/animaciones.h"
#include "core/ui/controles/fuente_de_imagenes.h"
#include "core/ui/toast/toast_view.h"
#include "core/ui/toast/toaster.h"
#include "core/media/guardar_medio.h"
#include "features/workspace/presentation/widgets/partes_de_burbuja/burbuja_de_respaldo.h"
#include "controller_fixture.h"
#include "support/menu_del_programa.h"

#include <QAccessible>
#include <QImage>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

namespace tolvan::test {
namespace {

// The tests write message times and pin ends as distances from this moment.
constexpr int64_t kT0 = 1'700'000'000'000;

// Collects the regions of the paint events of a widget.
class Pintadas : public QObject {
public:
    // Qt drops a filter object from the widget when the object is destroyed, so a collector can be
    // a local that watches only the part of a test after its creation.
    explicit Pintadas(QWidget* w) { w->installEventFilter(this); }
    std::vector<QRegion> regiones;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) regiones.push_back(static_cast<QPaintEvent*>(e)->region());
        // The event is let through: the widget still paints, and only the region it was asked to
        // paint is noted.
        return false;
    }
};

// The feed and `acciones` share one playback snapshot, `feed->notas()`: `acciones` turns taps into
// calls to the controller and writes the player's state there, and the feed repaints from it. The
// manual clock drives the simulated player, so a note moves only when a test advances it.
class NotasEnElFeed : public ControladorTest {
protected:
    void SetUp() override {
        Json a = {{"id", "a"}, {"name", "Ana"}, {"isGroup", false}, {"lastMessageAtMs", kT0}};
        Json mensajes = Json::array();
        // Six messages from ten to five minutes before `kT0`, then the 40-second note and one more
        // after it. With rows above and below the note, a repaint that spills over has something
        // to spill on.
        for (int i = 0; i < 6; ++i) mensajes.push_back(msg("t" + std::to_string(i), kT0 - 60'000 * (10 - i)));
        mensajes.push_back(msg("v1", kT0 - 1000, {{"type", "audio"}, {"text", ""}, {"duration", 40}}));
        mensajes.push_back(msg("t9", kT0));
        a["messages"] = mensajes;
        // The server holds the same messages as the chat, so that loading them on opening the chat
        // does not change the list.
        for (const Json& m : mensajes) servidor->mensajes[QStringLiteral("a")].push_back(m);
        conChats({a});
        c->openChat(QStringLiteral("a"));
        modelo = std::make_unique<ModeloDelFeed>(*c, QStringLiteral("a"));
        ventana.resize(700, 900);
        feed = new ChatFeed(&ventana);
        feed->resize(700, 900);
        // The feed and the actions must be given the same model, since a tap carries only the
        // message id and each finds the message through its own.
        feed->setModelo(modelo.get());
        acciones = new AccionesDeArchivos(&ventana, *c, *feed->notas());
        acciones->setModelo(modelo.get());
        // Without this connection a tap in the list would be reported by the feed and start
        // nothing.
        QObject::connect(feed, &ChatFeed::toqueEnContenido, acciones, &AccionesDeArchivos::tocar);
        ventana.show();
        // Lets the window paint once before a test begins, so that this first full paint is not
        // counted as one of the note's.
        QApplication::processEvents();
    }
    // Looked up on each call, because the controller names the playing note by its position and a
    // message inserted before it shifts that position.
    int posicionDe(const char* id) const {
        return static_cast<int>(*c->mensajesDe(QStringLiteral("a"))->posicionDe(id));
    }
    // A press and a release at that viewport point.
    void tocar(QPointF punto) {
        // On release the set of held buttons is already empty, as with a real mouse. The events go
        // straight to the viewport, where the rows are drawn, so the position of the cursor and
        // the active window do not matter.
        for (auto tipo : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent e(tipo, punto, feed->viewport()->mapToGlobal(punto), Qt::LeftButton,
                          tipo == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(feed->viewport(), &e);
        }
    }

    QWidget ventana;
    std::unique_ptr<ModeloDelFeed> modelo;
    // Created with `ventana` as parent, which deletes it; there is nothing to delete in a test.
    ChatFeed* feed = nullptr;
    AccionesDeArchivos* acciones = nullptr;
};

TEST_F(NotasEnElFeed, APlayingNoteRepaintsOnlyItsWaveformAndTime) {
    acciones->tocar(QStringLiteral("v1"), NotaDeVoz::accionReproducir(), {});
    // The controller answers with a position and the feed with an id; both must point to the same
    // note.
    ASSERT_EQ(c->playingChatAudioIndex(), posicionDe("v1"));
    EXPECT_TRUE(feed->notas()->de(QStringLiteral("v1")).reproduciendo);
    QApplication::processEvents();
    const auto onda = feed->zonaEn(QStringLiteral("v1"), NotaDeVoz::accionOnda());
    ASSERT_TRUE(onda.has_value());

    // Placed after the start has been painted, since starting the note also repaints its button.
    Pintadas pintadas(feed->viewport());
    clock.advance(1000);  // the simulated player moves one second
    QApplication::processEvents();
    // One second of 40 is a progress of 0.025.
    ASSERT_EQ(feed->notas()->de(QStringLiteral("v1")).segundos, 1);
    EXPECT_NEAR(feed->notas()->de(QStringLiteral("v1")).progreso, 1.0 / 40, 1e-9) << "the waveform moves too";
    ASSERT_FALSE(pintadas.regiones.empty());
    QRegion todo;
    for (const QRegion& r : pintadas.regiones) todo += r;
    // The zone has fractional edges, so it is rounded outwards and given one pixel more on each
    // side. The two checks below work together: the first fails if a part of it was left
    // unpainted, the second if anything beyond it was painted.
    const QRect caja = onda->toAlignedRect().adjusted(-1, -1, 1, 1);
    EXPECT_EQ(todo.intersected(caja), QRegion(caja)) << "the whole waveform and the time under it";
    EXPECT_TRUE(caja.contains(todo.boundingRect())) << "and nothing else of the row or the list";

    // The play button of the playing note pauses it; the note then shows where it stopped.
    clock.advance(19'000);
    // 1 s and 19 s more make 20 of the 40 seconds, and a paused note shows that position, "00:20",
    // instead of its length.
    acciones->tocar(QStringLiteral("v1"), NotaDeVoz::accionReproducir(), {});
    EXPECT_FALSE(c->playingChatAudioIndex().has_value());
    const EstadoDeNota pausada = feed->notas()->de(QStringLiteral("v1"));
    EXPECT_FALSE(pausada.reproduciendo);
    EXPECT_EQ(NotaDeVoz::etiqueta(pausada, 40), "00:20");
}

// The player reports its position ten times a second: the feed's snapshot follows it without
// looking up which messages play, until the chat's messages or the playing note change.
TEST_F(NotasEnElFeed, PlayingOnLooksUpThePlayingMessageOnlyWhenSomethingMovedIt) {
    acciones->tocar(QStringLiteral("v1"), NotaDeVoz::accionReproducir(), {});
    ASSERT_EQ(c->playingChatAudioIndex(), posicionDe("v1"));
    QApplication::processEvents();
    // `lecturasDeIds` counts how often the ids of the playing messages were looked up. The thirty
    // steps of 100 ms below make 3 seconds, over which the count must stand still while the
    // snapshot goes on.
    const int antes = acciones->lecturasDeIds();
    for (int i = 0; i < 30; ++i) {
        clock.advance(100);
        QApplication::processEvents();
    }
    EXPECT_EQ(feed->notas()->de(QStringLiteral("v1")).segundos, 3) << "the snapshot followed the player";
    EXPECT_EQ(acciones->lecturasDeIds(), antes);
    // A message comes in: the positions are read against the chat's messages again.
    frame(nuevo("a", msg("t10", kT0 + 5000)));
    QApplication::processEvents();
    // The eight messages of the setup and the new one.
    ASSERT_EQ(c->mensajesDe(QStringLiteral("a"))->size(), 9u);
    clock.advance(1000);
    QApplication::processEvents();
    // The new message could have moved the note, so the position the player reports has to be
    // matched to an id again; the note must come out of that still playing.
    EXPECT_GT(acciones->lecturasDeIds(), antes);
    EXPECT_TRUE(feed->notas()->de(QStringLiteral("v1")).reproduciendo);
    // Paused: the note at the paused position is looked up, and shows paused.
    const int antesDePausar = acciones->lecturasDeIds();
    // Pausing moves the note from the playing position to the paused one, which is again a lookup.
    // Without it the snapshot would keep showing the note as playing.
    acciones->tocar(QStringLiteral("v1"), NotaDeVoz::accionReproducir(), {});
    EXPECT_GT(acciones->lecturasDeIds(), antesDePausar);
    const EstadoDeNota pausada = feed->notas()->de(QStringLiteral("v1"));
    EXPECT_FALSE(pausada.reproduciendo);
    EXPECT_GT(pausada.progreso, 0);
}

// The player reports its position ten times a second; the waveform and its time repaint
// only when what they show moved: the played part by a pixel or more, or the time.
TEST_F(NotasEnElFeed, APlayingNoteRepaintsOnlyWhenWhatItShowsMoves) {
    const auto onda = feed->zonaEn(QStringLiteral("v1"), NotaDeVoz::accionOnda());
    ASSERT_TRUE(onda.has_value());
    ASSERT_GT(onda->width(), 50);
    // The share of the note that one pixel of the waveform stands for; the steps below are written
    // in it, so they hold for any width.
    const double px = 1.0 / onda->width();
    NotasDelFeed::Reproduccion r;
    r.sonando = QStringLiteral("v1");
    r.progreso = 0.25;
    r.segundos = 10;
    // The snapshot is set by hand instead of through the player, because the test needs steps of a
    // fraction of a pixel.
    feed->notas()->fijar(r);
    clock.advance(1000);  // the button's morph is over
    QApplication::processEvents();
    struct Caso {
        const char* nombre;
        double progreso;
        int segundos;
        bool repinta;
    };
    // The distance counts from the last repaint, not from the last report. From `a`, 0.5 and 0.9
    // pixels paint nothing, and 1.1 does although it is only 0.2 beyond the report before. If each
    // report were compared with the previous one, small steps would never add up and the waveform
    // would stand still. `c2` is 0.2 pixels on and repaints only because the second changes; the
    // last case shows that going back counts as well.
    const double a = 0.25 + px / 3, b = a + 1.1 * px, c2 = b + 0.2 * px;
    const Caso casos[] = {
        {"the first move after the start", a, 10, true},
        {"half a pixel on", a + 0.5 * px, 10, false},
        {"still under a pixel from the last repaint", a + 0.9 * px, 10, false},
        {"a pixel on from the last repaint", b, 10, true},
        {"the time changes", c2, 11, true},
        {"back by a pixel and a half (a seek)", c2 - 1.5 * px, 11, true},
    };
    for (const Caso& caso : casos) {
        // A new collector for each case, so that a repaint of the previous one is not counted
        // here.
        Pintadas pintadas(feed->viewport());
        r.progreso = caso.progreso;
        r.segundos = caso.segundos;
        feed->notas()->fijar(r);
        QApplication::processEvents();
        EXPECT_EQ(!pintadas.regiones.empty(), caso.repinta) << caso.nombre;
        for (const QRegion& region : pintadas.regiones)
            EXPECT_TRUE(onda->toAlignedRect().adjusted(-1, -1, 1, 1).contains(region.boundingRect())) << caso.nombre;
    }
}

// Playing on repaints only the bars the played part crossed and the thumb where it was and
// where it is, and the time under them only when its second changes; those repaints drawn
// over the picture before give the picture a paint of the whole list gives.
TEST_F(NotasEnElFeed, PlayingOnRepaintsOnlyTheCrossedBarsTheThumbAndAChangedTime) {
    const auto onda = feed->zonaEn(QStringLiteral("v1"), NotaDeVoz::accionOnda());
    ASSERT_TRUE(onda.has_value());
    // The width leaves room for the whole sequence below. At 150 pixels the start of 0.3 is pixel
    // 45; the forward moves of 2, 1.5, 3 and 2 lead to 53.5, and the seek back by 40 to 13.5, so
    // the progress never falls below 0.
    ASSERT_GT(onda->width(), 150);
    const double px = 1.0 / onda->width();
    // The zone has two bands: the bars in the upper `kLado` pixels and the time in what is left
    // below them.
    const QRect etiqueta = QRectF(onda->left(), onda->top() + NotaDeVoz::kLado, onda->width(),
                                  onda->height() - NotaDeVoz::kLado)
                               .toAlignedRect();
    QWidget* vista = feed->viewport();
    // A picture of the whole list as it would be painted from nothing. The magenta ground shows up
    // wherever the painting leaves a pixel out.
    const auto foto = [vista] {
        QImage imagen(vista->size(), QImage::Format_ARGB32_Premultiplied);
        imagen.fill(Qt::magenta);
        vista->render(&imagen);
        return imagen;
    };
    NotasDelFeed::Reproduccion r;
    r.sonando = QStringLiteral("v1");
    r.progreso = 0.3;
    r.segundos = 12;
    feed->notas()->fijar(r);
    clock.advance(1000);  // the button's morph is over
    QApplication::processEvents();
    // Its first move repaints the whole waveform: nothing says yet what the row shows.
    r.progreso += 2 * px;
    // Without this first move the whole waveform would be repainted in the first case, and its
    // limit on the width would fail for a reason that is not under test.
    feed->notas()->fijar(r);
    QApplication::processEvents();
    struct Caso {
        const char* nombre;
        double pixeles;  // how far the played part moves
        int segundos;
        bool conHora;  // the time is repainted
        double anchoMaximo;  // of what is repainted in the bars' band
    };
    // The cases run in order and add up: each moves on from where the one before left the played
    // part. The widths leave room for the thumb and for whole bars around the distance moved; in
    // the seek, 70 covers the 40 pixels and what sticks out at both ends.
    const Caso casos[] = {
        {"a pixel and a half on", 1.5, 12, false, 24},
        {"three pixels on, into the next bar", 3, 12, false, 30},
        {"on into the next second", 2, 13, true, 30},
        {"back by forty pixels (a seek)", -40, 13, false, 70},
    };
    for (const Caso& caso : casos) {
        // Taken before the collector is installed, because `render` sends the widget a paint event
        // of its own that would be recorded as a repaint of the entire list.
        const QImage antes = foto();
        Pintadas pintadas(vista);
        r.progreso += caso.pixeles * px;
        r.segundos = caso.segundos;
        feed->notas()->fijar(r);
        QApplication::processEvents();
        QRegion todo;
        for (const QRegion& region : pintadas.regiones) todo += region;
        // An empty region would pass the checks on its limits that follow, so a move that painted
        // nothing is caught here.
        ASSERT_FALSE(todo.isEmpty()) << caso.nombre;
        EXPECT_TRUE(onda->toAlignedRect().adjusted(-1, -1, 1, 1).contains(todo.boundingRect())) << caso.nombre;
        // The top two pixels of the time's band are left out, since rounding outwards makes it
        // overlap the edge of the bars.
        EXPECT_EQ(todo.intersects(etiqueta.adjusted(0, 2, 0, 0)), caso.conHora) << caso.nombre;
        // In the bars' band only the crossed bars and the thumb, the time's row apart.
        const QRect banda =
            QRectF(onda->left(), onda->top(), onda->width(), NotaDeVoz::kLado - 3).toAlignedRect();
        // The width of the bounding box, so that two distant repaints count with the gap between
        // them: the old and the new place of the thumb have to lie as close as the move itself.
        EXPECT_LE(todo.intersected(banda).boundingRect().width(), caso.anchoMaximo) << caso.nombre;
        // What the screen shows now: the picture before with the repainted parts drawn anew.
        QImage ahora = antes;
        // `render` puts the top left corner of the region at the given point, so each rectangle is
        // passed with its own corner and lands where it was. The rest of the picture stays as it
        // was before the move.
        for (const QRect& rect : todo) vista->render(&ahora, rect.topLeft(), QRegion(rect));
        const QImage entera = foto();
        int distintos = 0;
        for (int y = onda->toAlignedRect().top(); y <= onda->toAlignedRect().bottom(); ++y)
            for (int x = onda->toAlignedRect().left(); x <= onda->toAlignedRect().right(); ++x)
                distintos += ahora.pixel(x, y) != entera.pixel(x, y);
        // A bar that kept its old colour or a thumb left behind would remain from the earlier
        // picture and differ from the full paint.
        EXPECT_EQ(distintos, 0) << caso.nombre;
    }
}

// A frame of the waveform paints, inside its zone, what a paint of the whole list paints
// there: the bubble's plain fill under it and the waveform, without the face or button.
TEST_F(NotasEnElFeed, AFrameOfTheWaveformPaintsWhatAWholePaintShows) {
    const auto onda = feed->zonaEn(QStringLiteral("v1"), NotaDeVoz::accionOnda());
    ASSERT_TRUE(onda.has_value());
    QWidget* vista = feed->viewport();
    QImage todo(vista->size(), QImage::Format_ARGB32_Premultiplied);
    todo.fill(Qt::magenta);
    vista->render(&todo);
    const QRect zona = onda->toAlignedRect();
    QImage parte(vista->size(), QImage::Format_ARGB32_Premultiplied);
    parte.fill(Qt::magenta);
    // Only the zone is asked for, as in a frame of the playing note. The feed may take a shorter
    // way to paint it, and the result must not show that.
    vista->render(&parte, zona.topLeft(), QRegion(zona));
    // Outside the zone nothing was painted; inside it every pixel is the whole paint's.
    EXPECT_EQ(parte.pixel(zona.left() - 8, zona.center().y()), QColor(Qt::magenta).rgb()) << "the face's side";
    int distintos = 0;
    for (int y = zona.top(); y <= zona.bottom(); ++y)
        for (int x = zona.left(); x <= zona.right(); ++x) distintos += parte.pixel(x, y) != todo.pixel(x, y);
    EXPECT_EQ(distintos, 0);
}

// Remembers which pictures the painting asked for.
class FuenteQueAnota : public FuenteDeImagenes {
public:
    // Answering with a null image means the picture is not in memory, so the painting has to do
    // without it. Both ways of asking write to the same set, and a photo asked for through the two
    // counts once.
    QImage enMemoria(const QString& url, int) const override {
        pedidas.insert(url);
        return {};
    }
    QCoro::Task<QImage> imagen(QString url, int) override {
        pedidas.insert(url);
        co_return QImage();
    }
    QCoro::Task<QByteArray> bytes(QString) override { co_return QByteArray(); }
    // Mutable because `enMemoria` is const and still has to note what it was asked for.
    mutable QSet<QString> pedidas;
};

// A voice note shows its author's photo: the member's of its sender, or mine for my notes.
TEST_F(NotasEnElFeed, ANoteShowsThePhotoOfItsAuthor) {
    struct Caso {
        const char* nombre;
        Json extra;
        const char* foto;  // none: no photo is asked for
    };
    // The third sender is in no list of photos given to the feed below, so nothing may be
    // requested: neither my photo nor another member's in its place.
    const Caso casos[] = {
        {"a member's", {{"senderId", "u-ana"}, {"sender", "Ana"}}, "http://fotos.test/ana.png"},
        {"mine", {{"senderId", "u-yo"}, {"isMe", true}}, "http://fotos.test/yo.png"},
        {"a sender without a photo", {{"senderId", "u-beto"}, {"sender", "Beto"}}, nullptr},
    };
    FuenteQueAnota fuente;
    // The source is global and points to a local of this test, so it is set back to null at the
    // end; a later paint would otherwise use a destroyed object.
    FuenteDeImagenes::setGlobal(&fuente);
    int n = 0;
    for (const Caso& caso : casos) {
        // A chat of its own for each case, b0 to b2, so that no message of an earlier one is in
        // the list.
        const std::string chatId = "b" + std::to_string(n++);
        Json nota = msg("v2-" + chatId, kT0 + 1000, {{"type", "audio"}, {"text", ""}, {"duration", 12}});
        // The case's fields are laid over the common note, replacing those that `msg` had already
        // set.
        for (auto it = caso.extra.begin(); it != caso.extra.end(); ++it) nota[it.key()] = it.value();
        auto* local = new ChatFeed(&ventana);
        local->resize(700, 400);
        Json chat = {{"id", chatId}, {"name", "B"}, {"isGroup", true}, {"lastMessageAtMs", kT0}};
        chat["messages"] = Json::array({nota});
        conChats({chat});
        c->openChat(QString::fromStdString(chatId));
        ModeloDelFeed m(*c, QString::fromStdString(chatId));
        local->setModelo(&m);
        // The members' photos go by sender id and mine is given apart, which is why the second
        // case asks for it without its id being in the map.
        local->setFotosDeAutores({{QStringLiteral("u-ana"), QStringLiteral("http://fotos.test/ana.png")}},
                                 QStringLiteral("http://fotos.test/yo.png"));
        // Cleared after the setup, so that only what the paint below asks for is counted.
        fuente.pedidas.clear();
        QImage lienzo(local->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        // This feed is never shown; rendering it into an image paints it all the same, and it is
        // the painting that asks for the photos.
        local->viewport()->render(&lienzo);
        if (caso.foto) {
            EXPECT_TRUE(fuente.pedidas.contains(QString::fromLatin1(caso.foto))) << caso.nombre;
            EXPECT_EQ(fuente.pedidas.size(), 1) << caso.nombre;
        } else {
            EXPECT_TRUE(fuente.pedidas.isEmpty()) << caso.nombre;
        }
        // The feed goes before the model `m`, which ends with this round of the loop; left to its
        // parent window, it would keep a pointer to a model that is gone.
        delete local;
    }
    FuenteDeImagenes::setGlobal(nullptr);
}

TEST_F(NotasEnElFeed, ADragAcrossTheWaveformInTheFeedSeeksTheNote) {
    // Find the waveform: the points whose tap seeks the note.
    QSignalSpy saltos(feed->notas(), &NotasDelFeed::saltarA);
    std::optional<QPointF> inicio;
    // Goes over the left 400 pixels in steps of 4, row by row, and stops at the first tap that
    // makes the note jump. The start is thus found by what a tap does, without asking the feed
    // where the waveform is.
    for (int y = 0; y < feed->viewport()->height() && !inicio; y += 4) {
        for (int x = 0; x < 400 && !inicio; x += 4) {
            const auto antes = saltos.count();
            tocar(QPointF(x, y));
            if (saltos.count() > antes) inicio = QPointF(x, y);
        }
    }
    ASSERT_TRUE(inicio.has_value()) << "the note has a waveform in view";
    EXPECT_EQ(saltos.last().at(0).toString(), "v1");
    // The jump found by the search must not count as one of the drag's.
    saltos.clear();

    // The held buttons are given apart from the button of the event: a move counts as a drag only
    // while the left one is held, and at the release none is.
    const auto enviar = [this](QEvent::Type tipo, QPointF p, Qt::MouseButtons botones) {
        QMouseEvent e(tipo, p, feed->viewport()->mapToGlobal(p), Qt::LeftButton, botones, Qt::NoModifier);
        QCoreApplication::sendEvent(feed->viewport(), &e);
    };
    enviar(QEvent::MouseButtonPress, *inicio, Qt::LeftButton);
    // Twelve moves of 10 pixels, as a hand would make them, instead of one leap to the end.
    for (int dx = 10; dx <= 120; dx += 10) enviar(QEvent::MouseMove, *inicio + QPointF(dx, 0), Qt::LeftButton);
    EXPECT_TRUE(feed->notas()->de(QStringLiteral("v1")).arrastre.has_value()) << "the note shows the drag";
    enviar(QEvent::MouseButtonRelease, *inicio + QPointF(120, 0), Qt::NoButton);
    // More than one jump is reported for a press, a drag and a release; the last one gives the
    // place where the note stays.
    ASSERT_GE(saltos.count(), 2);
    const double final = saltos.last().at(1).toDouble();
    EXPECT_GT(final, 0.3);
    // A note that is not playing keeps the position for its next start.
    EXPECT_EQ(c->audioEnPausaIndex(), posicionDe("v1"));
    // The position of the last jump passes into `progreso`, and the one of the drag is cleared:
    // left set, the note would go on showing the drag after the release.
    EXPECT_NEAR(feed->notas()->de(QStringLiteral("v1")).progreso, final, 1e-9);
    EXPECT_FALSE(feed->notas()->de(QStringLiteral("v1")).arrastre.has_value());
}

TEST_F(NotasEnElFeed, ThePlayButtonsMorphRepaintsOnlyTheButton) {
    // The morph takes time only with animations on. They are a setting of the whole program, so
    // the last line of the test turns them off again.
    setAnimacionesActivas(true);
    // The feed times its frames with the manual clock, so each frame is painted when the loop
    // below advances it and not when the machine gets to it.
    feed->setReloj(clock);
    // An older page came in first: every loaded message moved three places down the list.
    ModeloDelFeed::CambiosDeMensajes pagina;
    // Each message is inserted at place 0 and is older than the one before, so the list begins
    // viejo2, viejo1, viejo0 and stays in order of time. The ids are put in front in the same way,
    // to match it.
    for (int i = 0; i < 3; ++i) {
        const std::string id = "viejo" + std::to_string(i);
        dentro(c)._mensajesParaCambiar("a")->insertarEn(0, msg(id, kT0 - 3'600'000 - i * 60'000LL));
        pagina.insertadas.prepend(QString::fromStdString(id));
    }
    // The messages were changed directly inside the controller, so the model has to be told. The
    // note goes from position 6 to 9.
    modelo->aplicarCambios(pagina);
    QApplication::processEvents();
    const auto boton = feed->zonaEn(QStringLiteral("v1"), NotaDeVoz::accionReproducir());
    ASSERT_TRUE(boton.has_value());
    const QRect caja = boton->toAlignedRect().adjusted(-1, -1, 1, 1);

    Pintadas pintadas(feed->viewport());
    acciones->tocar(QStringLiteral("v1"), NotaDeVoz::accionReproducir(), {});
    ASSERT_TRUE(feed->notas()->de(QStringLiteral("v1")).reproduciendo);
    QApplication::processEvents();
    QRegion cambio;
    for (const QRegion& r : pintadas.regiones) cambio += r;
    // The zone was asked for after the move. A feed that still counted the note at its old place
    // would repaint another row and leave this button as it was. Only the part inside the box is
    // compared, since starting the note may repaint more of its row.
    EXPECT_EQ(cambio.intersected(caja), QRegion(caja)) << "the playing note's own row repaints, not another one";

    pintadas.regiones.clear();
    // One step for each frame, going a little beyond the length of the morph so that its last
    // frame is also in.
    for (int t = 0; t < NotaDeVoz::kMorfoMs + 20; t += NotaDeVoz::kCuadroMs) {
        clock.advance(NotaDeVoz::kCuadroMs);
        QApplication::processEvents();
    }
    // 1 is the end of the morph; the repaints must stop from here on, or a note at rest would keep
    // the program painting.
    EXPECT_EQ(feed->notas()->de(QStringLiteral("v1")).morfo, 1);
    ASSERT_GE(pintadas.regiones.size(), 10u) << "a frame after frame while it morphs";
    for (const QRegion& r : pintadas.regiones) EXPECT_TRUE(caja.contains(r.boundingRect())) << "only the button";
    pintadas.regiones.clear();
    clock.advance(500);
    QApplication::processEvents();
    EXPECT_TRUE(pintadas.regiones.empty()) << "nothing repaints once the icon rests";
    setAnimacionesActivas(false);
}

TEST_F(NotasEnElFeed, AScreenReaderFindsAndPressesThePlayButton) {
    // The list gives its rows as children, and a row with a button gives that as its own child;
    // the rows are drawn and not widgets, so a screen reader has only this tree to go by.
    QAccessibleInterface* lista = QAccessible::queryAccessibleInterface(feed);
    ASSERT_NE(lista, nullptr);
    QAccessibleInterface* boton = nullptr;
    for (int i = 0; i < lista->childCount(); ++i) {
        QAccessibleInterface* fila = lista->child(i);
        // Rows without children are passed over. The button found must be the only one, and asking
        // its row for its index has to lead back to it.
        if (fila->childCount() == 0) continue;
        EXPECT_EQ(boton, nullptr) << "only the voice note's row has a button";
        boton = fila->child(0);
        EXPECT_EQ(fila->indexOfChild(boton), 0);
    }
    ASSERT_NE(boton, nullptr);
    EXPECT_EQ(boton->role(), QAccessible::Button);
    EXPECT_EQ(boton->text(QAccessible::Name), QStringLiteral("Reproducir"));
    const auto zona = feed->zonaEn(QStringLiteral("v1"), NotaDeVoz::accionReproducir());
    ASSERT_TRUE(zona.has_value());
    // Accessible rectangles are in screen coordinates and the zones of the feed in those of the
    // viewport, hence the conversion.
    EXPECT_EQ(boton->rect().topLeft(), feed->viewport()->mapToGlobal(zona->topLeft().toPoint()));
    QAccessibleActionInterface* accion = boton->actionInterface();
    ASSERT_NE(accion, nullptr);
    accion->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(c->playingChatAudioIndex(), posicionDe("v1"));
    // The same interface object is asked again, so its name has to be worked out on each question
    // and not kept from when it was created.
    EXPECT_EQ(boton->text(QAccessible::Name), QStringLiteral("Pausar"));
    accion->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_FALSE(c->playingChatAudioIndex().has_value());
    EXPECT_EQ(boton->text(QAccessible::Name), QStringLiteral("Reproducir"));
}

// ---- The pinned-message bar ----

class BarraFijada : public ControladorTest {
protected:
    // `venceEn` is the distance in ms from `kT0` to the end of the pin; a negative one makes a pin
    // that has already ended. The text has a line break on purpose, as the bar must show it on one
    // line.
    void abrir(Json chat, int64_t venceEn) {
        chat["pinnedMessage"] = {{"messageId", "m1"}, {"text", "línea uno\nlínea dos"}, {"expiresAt", kT0 + venceEn}};
        chat["lastMessageAtMs"] = kT0;
        chat["messages"] = Json::array({msg("m1", kT0 - 10)});
        // The clock is set before the chat is loaded and the bar is built, so that the times at
        // which its timer is due can be compared exactly.
        clock.setNow(kT0);
        // No socket: the bar's timers are the only ones that matter here.
        if (!c) crear();
        servidor->chats = {chat};
        runTask(c->refreshChats());
        // The window owns the bar. A test that opens another chat deletes the old bar itself, as
        // nothing here does.
        barra = new BarraDeMensajeFijado(*c, clock, &ventana);
        ventana.resize(500, 300);
        ventana.show();
        // Comes last: the bar looks for the pin of this chat among those already loaded.
        barra->setChatId(QString::fromStdString(chat.value("id", "")));
    }
    // Opens the menu with a click, reads its entries and closes it again, so that no popup is left
    // over the window. Without a button the list comes back empty, which a comparison with the
    // expected entries reports.
    QStringList opcionesDelMenu() {
        auto* boton = barra->findChild<QToolButton*>(QStringLiteral("barra-mensaje-fijado-menu"));
        if (!boton) return {};
        boton->click();
        QStringList r;
        EXPECT_TRUE(esMenuDelPrograma(barra->menu()));
        if (barra->menu())
            for (QAction* a : barra->menu()->actions()) r << a->text();
        if (barra->menu()) barra->menu()->close();
        return r;
    }
    // A toast shown by one test would still be on screen in the next, which may take it for its
    // own.
    void TearDown() override { Toaster::ocultar(); }

    QWidget ventana;
    BarraDeMensajeFijado* barra = nullptr;
};

// Long waits are cut into pieces of at most one day, 86'400'000 ms. An end already past gives 0
// and not a negative wait, and exactly one day passes uncut. In the text "\r\n" becomes a single
// space, not two.
TEST(BarraDeMensajeFijado, TheTimerWaitsForTheEndButNeverMoreThanADay) {
    constexpr int64_t kDia = 24LL * 60 * 60 * 1000;
    EXPECT_EQ(BarraDeMensajeFijado::esperaHasta(kT0 - 5, kT0), 0);
    EXPECT_EQ(BarraDeMensajeFijado::esperaHasta(kT0 + 300'000, kT0), 300'000);
    EXPECT_EQ(BarraDeMensajeFijado::esperaHasta(kT0 + 7 * kDia, kT0), kDia);
    EXPECT_EQ(BarraDeMensajeFijado::esperaHasta(kT0 + kDia, kT0), kDia);
    EXPECT_EQ(BarraDeMensajeFijado::textoEnUnaLinea("uno\ndos\r\ntres\rcuatro"), "uno dos tres cuatro");
}

TEST_F(BarraFijada, APinEndingInFiveMinutesShowsOnOneLineAndLeavesByItself) {
    abrir({{"id", "a"}, {"name", "Ana"}, {"isGroup", false}}, 5 * 60'000);
    EXPECT_TRUE(barra->isVisible());
    EXPECT_EQ(barra->objectName(), "barra-fijado-a");
    EXPECT_EQ(barra->accessibleName(), "Mensaje fijado: línea uno línea dos");
    QSignalSpy ir(barra, &BarraDeMensajeFijado::irAlMensaje);
    QTest::mouseClick(barra, Qt::LeftButton, {}, QPoint(60, barra->height() / 2));
    ASSERT_EQ(ir.count(), 1);
    EXPECT_EQ(ir.at(0).at(0).toString(), "m1");
    // In a direct chat the user may also remove the pin, so both entries are there.
    EXPECT_EQ(opcionesDelMenu(), (QStringList{"Ir al mensaje", "Desfijar"}));

    // One millisecond before the end the bar is still up, and at the end itself it is gone. Only
    // the clock moves in between, so it must be the bar's own timer that hides it.
    clock.advance(5 * 60'000 - 1);
    EXPECT_TRUE(barra->isVisible());
    clock.advance(1);
    EXPECT_FALSE(barra->isVisible()) << "gone without any other event";
}

TEST_F(BarraFijada, APinOfSevenDaysStaysAndItsTimerIsSetAgainAfterADay) {
    constexpr int64_t kDia = 24LL * 3600'000;
    abrir({{"id", "a"}, {"name", "Ana"}, {"isGroup", false}}, 7 * kDia);
    // The bar's timer is the only one on this clock, as `abrir` opens no socket, so the next one
    // due is the bar's.
    EXPECT_EQ(clock.nextDueAt(), kT0 + kDia) << "the wait is cut at one day";
    clock.advance(kDia);
    EXPECT_TRUE(barra->isVisible());
    EXPECT_EQ(clock.nextDueAt(), kT0 + 2 * kDia) << "and set again";
    // Passes through five renewals in one step and reaches the sixth day. The day that remains is
    // exactly the longest wait, so the timer now points at the end of the pin itself.
    clock.advance(5 * kDia);
    EXPECT_TRUE(barra->isVisible());
    EXPECT_EQ(clock.nextDueAt(), kT0 + 7 * kDia);
    clock.advance(kDia);
    EXPECT_FALSE(barra->isVisible()) << "gone at the end of the seventh day";
}

TEST_F(BarraFijada, AnExpiredPinShowsNoBar) {
    // Ended one millisecond before the bar was built, so no timer ever runs for it: the check has
    // to be made on loading too.
    abrir({{"id", "a"}, {"name", "Ana"}, {"isGroup", false}}, -1);
    EXPECT_FALSE(barra->isVisible());
    EXPECT_FALSE(barra->fijado().has_value());
}

TEST_F(BarraFijada, WhoMayNotPinIsOfferedOnlyToGoToTheMessage) {
    struct Caso {
        const char* nombre;
        Json chat;
        bool desfijar;
    };
    // In the group only admins may manage and this user is not set up as one. The broadcast has
    // `isGroup` false, so it would pass for a direct chat if only that were looked at.
    const Caso casos[] = {
        {"directo", {{"id", "a"}, {"name", "Ana"}, {"isGroup", false}}, true},
        {"grupo de admins", {{"id", "a"}, {"name", "G"}, {"isGroup", true}, {"adminsOnlyManage", true}}, false},
        {"difusión", {{"id", "a"}, {"name", "D"}, {"isGroup", false}, {"isBroadcast", true}}, false},
    };
    for (const Caso& caso : casos) {
        // The bar refers to the controller and so goes first. The pointer is cleared because
        // `abrir` sets a new one, and the reset makes it create another controller.
        delete barra;
        barra = nullptr;
        c.reset();
        abrir(caso.chat, 3600'000);
        EXPECT_EQ(barra->puedeDesfijar(), caso.desfijar) << caso.nombre;
        const QStringList esperado =
            caso.desfijar ? QStringList{"Ir al mensaje", "Desfijar"} : QStringList{"Ir al mensaje"};
        EXPECT_EQ(opcionesDelMenu(), esperado) << caso.nombre;
    }
}

TEST_F(BarraFijada, ARefusedUnpinPutsTheBarBackAndSaysWhy) {
    abrir({{"id", "a"}, {"name", "Ana"}, {"isGroup", false}}, 3600'000);
    // The gate holds back the server's answer, which gives the test time to look at the bar
    // between the click and the refusal.
    Compuerta compuerta;
    servidor->compuertaDeFijados = &compuerta;
    servidor->fallar["desfijarMensaje"] = 0;
    auto* boton = barra->findChild<QToolButton*>(QStringLiteral("barra-mensaje-fijado-menu"));
    ASSERT_NE(boton, nullptr);
    boton->click();
    ASSERT_NE(barra->menu(), nullptr);
    QAction* desfijar = barra->menu()->findChild<QAction*>(QStringLiteral("barra-mensaje-fijado-desfijar"));
    ASSERT_NE(desfijar, nullptr);
    desfijar->trigger();
    // The bar hides before the server has answered, as if the unpin had succeeded; the refusal
    // then has to undo that.
    EXPECT_FALSE(barra->isVisible()) << "the pin leaves at once";
    compuerta.abrir();
    // Waits for both the bar and the toast, since the answer arrives through the event loop. If
    // the time runs out, the checks below tell which of the two is missing.
    waitUntil([this] { return barra->isVisible() && Toaster::enPantalla(); }, 3000);
    EXPECT_TRUE(barra->isVisible()) << "the pin comes back";
    ASSERT_NE(Toaster::enPantalla(), nullptr);
    EXPECT_FALSE(Toaster::enPantalla()->texto().isEmpty());
}

}  // namespace
}  // namespace tolvan::test

// ---- The pin term dialog ----

namespace tolvan::test {
namespace {

// Every way out of the dialog is tried in turn: three terms and the cancel button, which must end
// the wait with no value instead of leaving it open.
TEST(PlazoDeFijado, TheDialogOffersTheThreeTermsInOrderAndCancelGivesNone) {
    QWidget ventana;
    ventana.resize(900, 700);
    ventana.show();
    struct Caso {
        const char* clave;
        std::optional<PlazoDeFijado> plazo;
    };
    const Caso casos[] = {{"plazo-fijado-24h", PlazoDeFijado::horas24},
                          {"plazo-fijado-7d", PlazoDeFijado::dias7},
                          {"plazo-fijado-30d", PlazoDeFijado::dias30},
                          {"plazo-fijado-cancelar", std::nullopt}};
    for (const Caso& caso : casos) {
        // The call shows the dialog and returns a task at once. The click can therefore come first
        // and the result be collected afterwards with `runTask`.
        auto eleccion = elegirPlazoDeFijado(&ventana);
        auto* dialogo = ventana.findChild<QWidget*>(QStringLiteral("dialogo-plazo-fijado"));
        ASSERT_NE(dialogo, nullptr);
        QStringList textos;
        // Filtered by name prefix, so that other buttons of the dialog would not count. The texts
        // are compared as a list, which also fixes their order.
        for (auto* b : dialogo->findChildren<QPushButton*>())
            if (b->objectName().startsWith(QStringLiteral("plazo-fijado-"))) textos << b->text();
        EXPECT_EQ(textos, (QStringList{"24 horas", "7 días", "30 días", "Cancelar"}));
        auto* titulo = dialogo->findChild<QLabel*>(QStringLiteral("dialogo-plazo-fijado-titulo"));
        ASSERT_NE(titulo, nullptr);
        EXPECT_EQ(titulo->text(), "¿Por cuánto tiempo querés fijarlo?");
        auto* boton = dialogo->findChild<QPushButton*>(QString::fromUtf8(caso.clave));
        ASSERT_NE(boton, nullptr) << caso.clave;
        boton->click();
        const std::optional<PlazoDeFijado> elegido = runTask(std::move(eleccion), 3000);
        EXPECT_EQ(elegido.has_value(), caso.plazo.has_value()) << caso.clave;
        // The values are compared only when both exist; a term where none was expected, or the
        // other way round, is reported by the check above.
        if (elegido && caso.plazo) {
            EXPECT_EQ(elegido->valor(), caso.plazo->valor()) << caso.clave;
        }
        // Lets the closed dialog go away before the next round looks one up by the same name in
        // the same window.
        QApplication::processEvents();
    }
}

// ---- Fallback bubbles ----

class RespaldoEnElFeed : public ControladorTest {};

// Two messages that cannot be read whole, one with the address of its file and one without: the
// first can still be opened, the second shows but does not react.
TEST_F(RespaldoEnElFeed, AnUnreadableMessageWithAnAddressIsTappableAndSavesItsFile) {
    // A reply nested beyond the reader's depth limit makes the message unreadable.
    Json hondo = Json::object();
    for (int i = 0; i < 200; ++i) hondo = Json{{"a", hondo}};
    Json a = {{"id", "a"}, {"name", "Ana"}, {"isGroup", false}, {"lastMessageAtMs", kT0}};
    a["messages"] =
        Json::array({msg("r1", kT0 - 2000,
                         {{"type", "video"}, {"sender", "Beto"}, {"mediaUrl", "/uploads/v.mp4"}, {"replyTo", hondo}}),
                     msg("r2", kT0 - 1000, {{"type", "file"}, {"sender", "Beto"}, {"replyTo", hondo}})});
    conChats({a});
    c->openChat(QStringLiteral("a"));
    ModeloDelFeed modelo(*c, QStringLiteral("a"));
    // Both must have become fallback bubbles; if the reader accepted them, the taps below would
    // test ordinary ones.
    ASSERT_TRUE(modelo.esRespaldo(0) && modelo.esRespaldo(1));
    QWidget ventana;
    ventana.resize(700, 600);
    auto* feed = new ChatFeed(&ventana);
    feed->resize(700, 600);
    feed->setModelo(&modelo);
    ventana.show();
    QApplication::processEvents();
    QSignalSpy toques(feed, &ChatFeed::toqueEnContenido);
    // Presses every 6 pixels across and every 3 down over the whole list, so the result does not
    // depend on where the bubbles are. No release is sent: the press alone is what reacts.
    for (int y = 0; y < feed->viewport()->height(); y += 3) {
        for (int x = 0; x < feed->viewport()->width(); x += 6) {
            QMouseEvent clic(QEvent::MouseButtonPress, QPointF(x, y), feed->viewport()->mapToGlobal(QPointF(x, y)),
                             Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(feed->viewport(), &clic);
        }
    }
    // The bubble is hit many times; the set leaves which messages reacted, whatever the number of
    // points.
    QSet<QString> tocados;
    for (const auto& t : toques) {
        EXPECT_EQ(t.at(1).toString(), BurbujaDeRespaldo::accionAbrir());
        tocados.insert(t.at(0).toString());
    }
    EXPECT_EQ(tocados, QSet<QString>{QStringLiteral("r1")}) << "only the message with an address reacts";

    std::vector<QString> guardados;
    // Takes the place of the real saving: it notes the suggested name and answers with no file, so
    // nothing is downloaded or written.
    GuardarMedio::guardar() = [&guardados](QString nombre, Bajador) -> QCoro::Task<std::optional<Guardado>> {
        guardados.push_back(nombre);
        co_return std::nullopt;
    };
    AccionesDeArchivos acciones(&ventana, *c, *feed->notas());
    acciones.setModelo(&modelo);
    acciones.tocar(QStringLiteral("r1"), BurbujaDeRespaldo::accionAbrir(), {});
    QApplication::processEvents();
    // Put back before the assertions, because a failed one leaves the test at once and the
    // replacement refers to a local list.
    GuardarMedio::restablecer();
    ASSERT_EQ(guardados.size(), 1u) << "a video is saved, not shown";
    // The name keeps the extension of "/uploads/v.mp4", the address being what is still known of
    // the file.
    EXPECT_TRUE(guardados[0].endsWith(QStringLiteral(".mp4"))) << guardados[0].toStdString();
    Toaster::ocultar();
}

}  // namespace
}  // namespace tolvan::test
