// A feed with nothing moving asks for no frame: a photo's fade, the typing dots and the
// older-page spinner ask for frames only while they are painted and moving, and a frame of
// something small paints only the rows it touches.

#include "core/ui/animaciones.h"
#include "features/workspace/presentation/viewmodels/modelo_del_feed.h"
#include "features/workspace/presentation/widgets/feed/animaciones_del_feed.h"
#include "features/workspace/presentation/widgets/feed/chat_feed.h"
#include "features/workspace/presentation/widgets/feed/fotos_del_feed.h"

#include "controller_fixture.h"
#include "support/gif_de_prueba.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QSignalSpy>
#include <QTest>

#include <optional>
#include <vector>

namespace tolvan::test {
namespace {

Json conFoto(Json m) {
    QImage imagen(64, 48, QImage::Format_RGB32);
    imagen.fill(Qt::darkCyan);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    imagen.save(&buffer, "png");
    m["type"] = "image";
    m["text"] = "";
    m["width"] = 64;
    m["height"] = 48;
    m["bytes"] = Json::binary(std::vector<std::uint8_t>(png.cbegin(), png.cend()));
    return m;
}

// Collects the regions of a widget's paint events.
class Espia : public QObject {
public:
    Espia(QWidget* w, std::vector<QRegion>& regiones) : regiones_(regiones) { w->installEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) regiones_.push_back(static_cast<QPaintEvent*>(e)->region());
        return false;
    }

private:
    std::vector<QRegion>& regiones_;
};

class FeedEnReposo : public ControladorTest {
protected:
    void SetUp() override {
        antes_ = animacionesActivas();
        setAnimacionesActivas(true);
        vaciarImagenesEnMemoria();
    }
    void TearDown() override {
        feed.reset();
        modelo.reset();
        setAnimacionesActivas(antes_);
    }
    void abrir(int cantidad, bool conFotoAlFinal, const std::optional<Json>& ultimo = std::nullopt) {
        Json a = {{"id", "a"}, {"name", "Ana"}, {"isGroup", true}, {"lastMessageAtMs", 300}};
        Json mensajes = Json::array();
        for (int i = 0; i < cantidad; ++i)
            mensajes.push_back(msg("m" + std::to_string(i), 1'700'000'000'000 + i * 60'000LL,
                                   {{"senderId", "u1"}, {"sender", "Ana"}}));
        a["messages"] = mensajes;
        conChats({a});
        // A photo being sent, with its bytes: the server's copies hold no local bytes.
        if (conFotoAlFinal)
            dentro(c)._mensajesParaCambiar("a")->insertarPorTiempo(
                conFoto(msg("foto", 1'700'000'000'000 + cantidad * 60'000LL, {{"isMe", true}, {"status", "pending"}})));
        if (ultimo) dentro(c)._mensajesParaCambiar("a")->insertarPorTiempo(*ultimo);
        modelo = std::make_unique<ModeloDelFeed>(*c, QStringLiteral("a"));
        feed = std::make_unique<ChatFeed>();
        feed->setReloj(clock);
        feed->resize(800, 600);
        feed->setModelo(modelo.get());
    }
    // Paints the viewport (or only a part of it) as a frame would.
    void pintar(const QRegion& zona = {}) {
        QImage lienzo(feed->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        feed->viewport()->render(&lienzo, QPoint(), zona);
    }
    bool esperando() const { return feed->animaciones().esperando(); }

    std::unique_ptr<ModeloDelFeed> modelo;
    std::unique_ptr<ChatFeed> feed;

private:
    bool antes_ = false;
};

TEST_F(FeedEnReposo, APhotoFadesInOverItsFramesAndThenTheFeedFallsQuiet) {
    abrir(5, true);
    pintar();
    // The photo decodes in the background; once it is in, painting it starts its fade.
    ASSERT_TRUE(waitUntil(
        [&] {
            pintar();
            return esperando();
        },
        5000));
    int cuadros = 0;
    while (esperando() && cuadros < 100) {
        clock.advance(AnimacionesDelFeed::kCuadroMs);
        pintar();
        ++cuadros;
    }
    EXPECT_FALSE(esperando());
    // 150 ms of fade at 16 ms a frame, and the frame that shows it at rest.
    EXPECT_GE(cuadros, FotosDelFeed::kFundidoMs / AnimacionesDelFeed::kCuadroMs);
    EXPECT_LE(cuadros, FotosDelFeed::kFundidoMs / AnimacionesDelFeed::kCuadroMs + 2);
    clock.advance(10'000);
    pintar();
    EXPECT_FALSE(esperando()) << "a photo at rest asks for nothing";
}

TEST_F(FeedEnReposo, TheTypingDotsAndTheSpinnerMoveOnlyWhilePainted) {
    abrir(30, false);
    feed->setEscritura(QStringLiteral("Ana"));
    pintar();
    EXPECT_TRUE(esperando());
    // The dots step 20 times a second, no faster.
    clock.advance(40);
    EXPECT_TRUE(esperando()) << "their next frame is not due yet";
    // The feed is not on screen: the frame asked repaints nothing, so nothing asks again.
    clock.advance(20);
    EXPECT_FALSE(esperando());
    clock.advance(5000);
    EXPECT_FALSE(esperando());
    // Painted again (shown once more), they move again; once nobody types they rest.
    pintar();
    EXPECT_TRUE(esperando());
    feed->setEscritura(std::nullopt);
    clock.advance(60);
    pintar();
    EXPECT_FALSE(esperando());
    feed->desplazarA(feed->maximo());
    feed->setCargandoAnteriores(true);
    pintar();
    EXPECT_TRUE(esperando()) << "the spinner at the top turns";
    feed->setCargandoAnteriores(false);
    clock.advance(40);
    pintar();
    EXPECT_FALSE(esperando());
}

TEST_F(FeedEnReposo, WithAnimationsOffNothingAsksForFrames) {
    setAnimacionesActivas(false);
    abrir(5, true);
    feed->setEscritura(QStringLiteral("Ana"));
    feed->setCargandoAnteriores(true);
    // Long enough for the photo to decode and arrive: it shows at once, without a fade.
    for (int i = 0; i < 25; ++i) {
        pintar();
        EXPECT_FALSE(esperando()) << "paint " << i;
        QTest::qWait(20);
    }
}

TEST_F(FeedEnReposo, AFrameOfTheDotsPaintsOnlyTheRowsItTouches) {
    abrir(30, false);
    feed->setEscritura(QStringLiteral("Ana"));
    pintar();
    const int todas = feed->estadisticas().filasPintadas;
    ASSERT_GT(todas, 3);
    pintar(QRegion(feed->cajaDeEscritura().toAlignedRect()));
    EXPECT_LE(feed->estadisticas().filasPintadas, 1);
}

// The dots' bubble lies below the newest row: a frame of the dots, or a repaint of the whole
// bubble, walks none of the rows in view, and leaves the rows built as the last paint of the
// whole view left them. A repaint that reaches a row walks the rows it reaches.
TEST_F(FeedEnReposo, AFrameOfTheDotsAloneWalksNoRow) {
    for (const bool grupo : {false, true}) {
        abrir(30, false);
        feed->setEsGrupo(grupo);
        feed->setEscritura(QStringLiteral("Ana"));
        QSignalSpy cuadros(&feed->animaciones(), &AnimacionesDelFeed::repintar);
        pintar();
        const QSet<QString> construidos = feed->construidos();
        ASSERT_FALSE(construidos.isEmpty());
        clock.advance(AnimacionesDelFeed::kCuadroMs * 4);
        ASSERT_FALSE(cuadros.isEmpty()) << "the dots asked for their next frame";
        const QRect puntos = cuadros.last().at(0).value<QRegion>().boundingRect();
        const QRect caja = feed->cajaDeEscritura().toAlignedRect();
        struct Caso {
            const char* nombre;
            QRegion zona;
            bool recorre;
        };
        const Caso casos[] = {
            {"the dots' frame", QRegion(puntos), false},
            {"the whole bubble, with its edge", QRegion(caja), false},
            {"the dots and a row above", QRegion(puntos) + QRect(100, caja.top() - 60, 50, 20), true},
            {"the whole view", QRegion(feed->viewport()->rect()), true},
        };
        for (const Caso& caso : casos) {
            pintar(caso.zona);
            EXPECT_EQ(feed->estadisticas().filasRecorridas > 0, caso.recorre)
                << caso.nombre << (grupo ? ", in a group" : "");
            EXPECT_EQ(feed->construidos(), construidos) << caso.nombre << (grupo ? ", in a group" : "");
        }
    }
}

// A frame that falls due paints in the timer's own turn of the loop, the zone that asked and
// no more, without waiting for another turn.
TEST_F(FeedEnReposo, AFrameDuePaintsAtOnceInTheTimersTurn) {
    abrir(30, false);
    feed->setEscritura(QStringLiteral("Ana"));
    feed->show();
    QApplication::processEvents();
    ASSERT_TRUE(esperando()) << "the dots asked for their next frame";
    std::vector<QRegion> pintadas;
    Espia espia(feed->viewport(), pintadas);
    clock.advance(AnimacionesDelFeed::kCuadroMs * 4);
    ASSERT_EQ(pintadas.size(), 1u) << "painted before any turn of the loop";
    EXPECT_TRUE(feed->cajaDeEscritura().toAlignedRect().adjusted(-2, -2, 2, 2).contains(pintadas[0].boundingRect()));
    EXPECT_TRUE(esperando()) << "and asked for the one after";
}

// A frame of the dots paints, inside their box, what a paint of the whole list paints there:
// the bubble's plain fill under them (its outline is left alone) and the dots.
TEST_F(FeedEnReposo, AFrameOfTheDotsPaintsWhatAWholePaintShows) {
    setAnimacionesActivas(false);  // the dots rest: both paints show them alike
    abrir(30, false);
    feed->setEsGrupo(true);  // the label before the dots
    feed->setEscritura(QStringLiteral("Ana"));
    pintar();  // the rows in view are laid out: the bubble is where it stays
    QWidget* vista = feed->viewport();
    QImage todo(vista->size(), QImage::Format_ARGB32_Premultiplied);
    todo.fill(Qt::magenta);
    vista->render(&todo);
    const QRectF caja = feed->cajaDeEscritura();
    ASSERT_FALSE(caja.isEmpty());
    // The dots' box: right of the label, in the middle of the bubble.
    const QRect puntos(static_cast<int>(caja.right()) - 46, static_cast<int>(caja.center().y()) - 6, 34, 12);
    ASSERT_TRUE(caja.contains(puntos));
    QImage parte(vista->size(), QImage::Format_ARGB32_Premultiplied);
    parte.fill(Qt::magenta);
    vista->render(&parte, puntos.topLeft(), QRegion(puntos));
    int distintos = 0;
    for (int y = puntos.top(); y <= puntos.bottom(); ++y)
        for (int x = puntos.left(); x <= puntos.right(); ++x) distintos += parte.pixel(x, y) != todo.pixel(x, y);
    EXPECT_EQ(distintos, 0);
    EXPECT_EQ(parte.pixel(puntos.left() - 2, puntos.top()), QColor(Qt::magenta).rgb()) << "nothing around them";
    EXPECT_NE(todo.pixel(puntos.center()), QColor(Qt::magenta).rgb()) << "the bubble is there";
}

// A frame of the dots alone lies inside their bubble's opaque fill: the wallpaper under the
// feed is not painted for it, and the frame still shows there what a whole paint shows. A
// repaint reaching past the bubble's plain part paints the wallpaper.
TEST_F(FeedEnReposo, AFrameOfTheDotsAloneLeavesTheWallpaperUnderTheirBubbleUnpainted) {
    for (const bool grupo : {false, true}) {
        setAnimacionesActivas(true);
        abrir(30, false);
        int fondos = 0;
        feed->setFondo([&fondos](QPainter& p, const QRect& zona) {
            ++fondos;
            p.fillRect(zona, QColor(40, 90, 160));
        });
        feed->setEsGrupo(grupo);
        feed->setEscritura(QStringLiteral("Ana"));
        QSignalSpy cuadros(&feed->animaciones(), &AnimacionesDelFeed::repintar);
        pintar();
        clock.advance(AnimacionesDelFeed::kCuadroMs * 4);
        ASSERT_FALSE(cuadros.isEmpty()) << "the dots asked for their next frame";
        const QRect puntos = cuadros.last().at(0).value<QRegion>().boundingRect();
        const QRectF caja = feed->cajaDeEscritura();
        // The dots rest from here on: every paint shows them alike.
        setAnimacionesActivas(false);
        struct Caso {
            const char* nombre;
            QRect zona;
            bool conFondo;
        };
        const Caso casos[] = {
            {"the dots' frame", puntos, false},
            {"the whole bubble", caja.toAlignedRect(), true},
            {"across its corner", QRect(caja.toAlignedRect().topLeft() - QPoint(2, 2), QSize(12, 12)), true},
            {"a row above", QRect(100, static_cast<int>(caja.top()) - 60, 50, 20), true},
        };
        QWidget* vista = feed->viewport();
        QImage todo(vista->size(), QImage::Format_ARGB32_Premultiplied);
        todo.fill(Qt::magenta);
        vista->render(&todo);
        for (const Caso& caso : casos) {
            fondos = 0;
            QImage parte(vista->size(), QImage::Format_ARGB32_Premultiplied);
            parte.fill(Qt::magenta);
            vista->render(&parte, caso.zona.topLeft(), QRegion(caso.zona));
            EXPECT_EQ(fondos > 0, caso.conFondo) << caso.nombre << (grupo ? ", in a group" : "");
            int distintos = 0;
            for (int y = caso.zona.top(); y <= caso.zona.bottom(); ++y)
                for (int x = caso.zona.left(); x <= caso.zona.right(); ++x)
                    distintos += parte.pixel(x, y) != todo.pixel(x, y);
            EXPECT_EQ(distintos, 0) << caso.nombre << (grupo ? ", in a group" : "");
        }
    }
}

// A repaint of part of the view (a frame of a sticker, a row that changed) walks only the
// rows its band of the view crosses, paints there what a paint of the whole view shows, and
// leaves the rows built as that paint left them.
TEST_F(FeedEnReposo, APartialRepaintWalksOnlyTheRowsItsBandCrosses) {
    abrir(30, false);
    pintar();
    const QSet<QString> construidos = feed->construidos();
    const int todas = feed->estadisticas().filasRecorridas;
    const std::vector<ChatFeed::FilaVisible> filas = feed->filasVisibles();
    ASSERT_GT(filas.size(), 6u);
    QWidget* vista = feed->viewport();
    QImage todo(vista->size(), QImage::Format_ARGB32_Premultiplied);
    todo.fill(Qt::magenta);
    vista->render(&todo);
    const QRectF tercera = filas[2].rect;
    const QRectF quinta = filas[4].rect;
    const int ancho = vista->width();
    struct Caso {
        const char* nombre;
        QRect zona;
    };
    const Caso casos[] = {
        {"inside one row", QRectF(40, tercera.top() + 2, 200, tercera.height() - 4).toAlignedRect()},
        {"across the edge of two rows", QRect(300, static_cast<int>(tercera.top()) - 3, 100, 6)},
        {"over three rows", QRectF(10, quinta.top() + 1, 500, tercera.bottom() - quinta.top() - 2).toAlignedRect()},
        {"the newest row's bottom edge", QRect(0, static_cast<int>(filas[0].rect.bottom()) - 2, ancho, 4)},
        {"the top of the view", QRect(0, 0, ancho, 5)},
    };
    for (const Caso& caso : casos) {
        int cruzadas = 0;
        for (const ChatFeed::FilaVisible& f : filas)
            cruzadas += f.rect.top() < caso.zona.bottom() + 1 && f.rect.bottom() > caso.zona.top();
        ASSERT_GT(cruzadas, 0) << caso.nombre;
        QImage parte(vista->size(), QImage::Format_ARGB32_Premultiplied);
        parte.fill(Qt::magenta);
        vista->render(&parte, caso.zona.topLeft(), QRegion(caso.zona));
        EXPECT_EQ(feed->estadisticas().filasRecorridas, cruzadas) << caso.nombre << " (a whole paint walks " << todas
                                                                  << ")";
        EXPECT_EQ(feed->construidos(), construidos) << caso.nombre;
        int distintos = 0;
        for (int y = caso.zona.top(); y <= caso.zona.bottom(); ++y)
            for (int x = caso.zona.left(); x <= caso.zona.right(); ++x)
                distintos += parte.pixel(x, y) != todo.pixel(x, y);
        EXPECT_EQ(distintos, 0) << caso.nombre;
    }
}

// A frame of an animated sticker repaints the sticker's box: it walks the sticker's row and no
// other, and paints there what a paint of the whole view shows at that point of the animation.
TEST_F(FeedEnReposo, AFrameOfAStickerWalksItsRowAndPaintsWhatAWholePaintShows) {
    Json pegatina = msg("pegatina", 1'700'000'000'000 + 40 * 60'000LL, {{"senderId", "u1"}, {"sender", "Ana"}});
    pegatina["type"] = "sticker";
    pegatina["text"] = "";
    const QByteArray gif = gifDePrueba({{0, 10}, {1, 10}, {2, 10}}, 0);
    pegatina["bytes"] = Json::binary(std::vector<std::uint8_t>(gif.cbegin(), gif.cend()));
    abrir(30, false, pegatina);
    QSignalSpy cuadros(&feed->animaciones(), &AnimacionesDelFeed::repintar);
    // The frames decode in the background; once they are in, painting the sticker asks for
    // its next frame.
    ASSERT_TRUE(waitUntil(
        [&] {
            pintar();
            return esperando();
        },
        5000));
    clock.advance(100);
    ASSERT_FALSE(cuadros.isEmpty()) << "the sticker's next frame fell due";
    const QRect zona = cuadros.last().at(0).value<QRegion>().boundingRect();
    QWidget* vista = feed->viewport();
    QImage todo(vista->size(), QImage::Format_ARGB32_Premultiplied);
    todo.fill(Qt::magenta);
    vista->render(&todo);
    const QSet<QString> construidos = feed->construidos();
    ASSERT_TRUE(construidos.contains(QStringLiteral("pegatina")));
    const std::vector<ChatFeed::FilaVisible> filas = feed->filasVisibles();
    ASSERT_FALSE(filas.empty());
    ASSERT_EQ(filas[0].id, QStringLiteral("pegatina"));
    ASSERT_TRUE(filas[0].rect.toAlignedRect().contains(zona)) << "the frame lies in the sticker's row";
    QImage parte(vista->size(), QImage::Format_ARGB32_Premultiplied);
    parte.fill(Qt::magenta);
    vista->render(&parte, zona.topLeft(), QRegion(zona));
    EXPECT_EQ(feed->estadisticas().filasRecorridas, 1);
    EXPECT_EQ(feed->estadisticas().filasPintadas, 1);
    EXPECT_EQ(feed->construidos(), construidos);
    int distintos = 0;
    for (int y = zona.top(); y <= zona.bottom(); ++y)
        for (int x = zona.left(); x <= zona.right(); ++x) distintos += parte.pixel(x, y) != todo.pixel(x, y);
    EXPECT_EQ(distintos, 0);
    EXPECT_NE(todo.pixel(zona.center()), QColor(Qt::magenta).rgb()) << "the sticker is there";
}

}  // namespace
}  // namespace tolvan::test
