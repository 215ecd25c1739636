// What moves in the feed asks for its frames and falls quiet once it rests: the frames the
// painting asks for, an animated sticker's frames, a photo's fade, on a manual clock.

#include "core/clock.h"
#include "core/media/tamano_de_imagen.h"
#include "core/ui/animaciones.h"
#include "features/workspace/presentation/widgets/feed/animaciones_del_feed.h"
#include "features/workspace/presentation/widgets/feed/fotos_del_feed.h"
#include "features/workspace/presentation/widgets/feed/stickers_animados.h"
#include "support/gif_de_prueba.h"
#include "support/run_task.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPointF>
#include <QRadialGradient>
#include <QRectF>
#include <QSignalSpy>
#include <QTransform>
#include <gtest/gtest.h>

#include <cmath>

namespace tolvan::test {
namespace {

// The suite runs with animations off; these tests turn them on.
class ConAnimaciones : public ::testing::Test {
protected:
    void SetUp() override {
        antes_ = animacionesActivas();
        setAnimacionesActivas(true);
    }
    void TearDown() override { setAnimacionesActivas(antes_); }
    ManualClock reloj_;

private:
    bool antes_ = false;
};

// The zones of the repaints asked so far, in order.
std::vector<QRegion> repintes(const QSignalSpy& spy) {
    std::vector<QRegion> r;
    for (const QList<QVariant>& s : spy) r.push_back(s.at(0).value<QRegion>());
    return r;
}

using Cuadros = ConAnimaciones;

TEST_F(Cuadros, EachZoneRepaintsWhenDueAndOnlyWhenAskedAgain) {
    AnimacionesDelFeed a(reloj_);
    QSignalSpy spy(&a, &AnimacionesDelFeed::repintar);
    const QRect puntos(10, 10, 40, 20), sticker(100, 0, 90, 90);
    a.pedirCuadro(puntos, 33);
    a.pedirCuadro(sticker, 80);
    // The same zone asked again keeps the earlier time.
    a.pedirCuadro(puntos, 50);
    reloj_.advance(32);
    EXPECT_EQ(spy.count(), 0);
    reloj_.advance(1);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(repintes(spy)[0], QRegion(puntos));
    reloj_.advance(47);
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(repintes(spy)[1], QRegion(sticker));
    // Nothing painted asked again: nothing more comes, however long it waits.
    EXPECT_FALSE(a.esperando());
    reloj_.advance(10'000);
    EXPECT_EQ(spy.count(), 2);
}

TEST_F(Cuadros, FramesDueTogetherRepaintInOneGo) {
    AnimacionesDelFeed a(reloj_);
    QSignalSpy spy(&a, &AnimacionesDelFeed::repintar);
    a.pedirCuadro(QRect(0, 0, 10, 10), 16);
    a.pedirCuadro(QRect(50, 0, 10, 10), 18);
    reloj_.advance(16);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(repintes(spy)[0], QRegion(0, 0, 10, 10) + QRegion(50, 0, 10, 10));
}

TEST_F(Cuadros, WithAnimationsTurnedOffEveryWaitingZoneRestsAtOnce) {
    AnimacionesDelFeed a(reloj_);
    QSignalSpy spy(&a, &AnimacionesDelFeed::repintar);
    a.pedirCuadro(QRect(0, 0, 10, 10), 16);
    a.pedirCuadro(QRect(0, 50, 10, 10), 900);
    setAnimacionesActivas(false);
    reloj_.advance(16);
    ASSERT_EQ(spy.count(), 1) << "the next frame paints both zones at rest";
    EXPECT_EQ(repintes(spy)[0], QRegion(0, 0, 10, 10) + QRegion(0, 50, 10, 10));
    EXPECT_FALSE(a.esperando());
    reloj_.advance(2000);
    EXPECT_EQ(spy.count(), 1);
}

TEST_F(Cuadros, ForgettingDropsWhatWaits) {
    AnimacionesDelFeed a(reloj_);
    QSignalSpy spy(&a, &AnimacionesDelFeed::repintar);
    a.pedirCuadro(QRect(0, 0, 10, 10), 16);
    a.pedirCuadro(QRect(), 16);  // an empty zone asks nothing
    a.olvidar();
    reloj_.advance(100);
    EXPECT_EQ(spy.count(), 0);
    EXPECT_FALSE(a.esperando());
}

// ---- Decoding the frames ----

TEST(DecodificarCuadros, FramesDelaysAndPlays) {
    struct Caso {
        std::vector<CuadroDeGif> cuadros;
        std::optional<int> vueltas;
        int maxCuadros;
        std::vector<int> colores;
        std::vector<int> demoras;
        int veces;
    } casos[] = {
        // The loop block's 0 loops for ever; a delay of 10 ms or less counts as 100.
        {{{0, 5}, {1, 0}, {2, 1}}, 0, 120, {0, 1, 2}, {50, 100, 100}, 0},
        // Without a loop block the animation plays once; 2 in the block plays it three times.
        {{{2, 3}, {3, 3}}, std::nullopt, 120, {2, 3}, {30, 30}, 1},
        {{{1, 7}, {0, 7}}, 2, 120, {1, 0}, {70, 70}, 3},
        // At most that many frames.
        {{{0, 4}, {1, 4}, {2, 4}, {3, 4}}, 0, 2, {0, 1}, {40, 40}, 0},
        // A single frame is a still picture.
        {{{3, 0}}, std::nullopt, 120, {3}, {100}, 1},
    };
    for (const Caso& caso : casos) {
        const auto r = decodificarCuadros(gifDePrueba(caso.cuadros, caso.vueltas), 180, caso.maxCuadros);
        ASSERT_TRUE(r.has_value());
        ASSERT_EQ(r->cuadros.size(), caso.colores.size());
        for (size_t i = 0; i < caso.colores.size(); ++i)
            EXPECT_EQ(r->cuadros[i].pixelColor(1, 1), kColoresDeGif[caso.colores[i]]) << "frame " << i;
        EXPECT_EQ(r->demorasMs, caso.demoras);
        EXPECT_EQ(r->veces, caso.veces);
    }
    EXPECT_FALSE(decodificarCuadros("no es una imagen", 180, 120).has_value());
}

// ---- Animated stickers ----

TEST(StickersAnimadosEsAnimable, ByTheAddressOrTheBytes) {
    struct Caso {
        std::optional<QString> url;
        std::optional<QByteArray> bytes;
        bool animable;
    } casos[] = {
        {QStringLiteral("/uploads/hola.gif"), std::nullopt, true},
        {QStringLiteral("https://x.test/s/HOLA.GIF?v=2#a"), std::nullopt, true},
        {QStringLiteral("/uploads/hola.png"), std::nullopt, false},
        {QStringLiteral("/uploads/gif.png?f=.gif"), std::nullopt, false},
        {std::nullopt, QByteArray("GIF89a..."), true},
        // Local bytes decide over the address.
        {QStringLiteral("/uploads/hola.gif"), QByteArray("\x89PNG...", 7), false},
        {std::nullopt, std::nullopt, false},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(StickersAnimados::esAnimable(c.url, c.bytes), c.animable) << c.url.value_or(QString()).toStdString();
}

class StickerAnimado : public ConAnimaciones {
protected:
    // The sticker of those bytes, once its frames are decoded.
    StickersAnimados::Cuadro cargado(StickersAnimados& s, const QByteArray& gif, const QString& clave) {
        PedidoDeImagen p;
        p.bytes = gif;
        p.clave = clave;
        p.url = clave;
        p.ancho = 180;
        // The decode may end before the call returns: the spy listens first.
        QSignalSpy llego(&s, &StickersAnimados::cambio);
        s.cuadro(p);
        EXPECT_TRUE(waitUntil([&] { return llego.count() > 0; }, 5000));
        return s.cuadro(p);
    }
    PedidoDeImagen pedido(const QString& clave) {
        PedidoDeImagen p;
        p.clave = clave;
        p.url = clave;
        p.ancho = 180;
        return p;
    }
};

TEST_F(StickerAnimado, ShowsTheFrameItsTimeHasComeToAndLoops) {
    StickersAnimados s(reloj_);
    // 50, 100 and 30 ms: a play lasts 180 ms.
    const auto primero = cargado(s, gifDePrueba({{0, 5}, {1, 10}, {2, 3}}, 0), QStringLiteral("a"));
    EXPECT_EQ(primero.imagen.pixelColor(0, 0), kColoresDeGif[0]);
    EXPECT_EQ(primero.siguienteEnMs, 50);
    struct Paso {
        int64_t avance;
        int color;
        int64_t siguiente;
    } pasos[] = {{60, 1, 90}, {90, 2, 30}, {29, 2, 1}, {1, 0, 50}, {250, 1, 80}};
    for (const Paso& paso : pasos) {
        reloj_.advance(paso.avance);
        const auto c = s.cuadro(pedido(QStringLiteral("a")));
        EXPECT_EQ(c.imagen.pixelColor(0, 0), kColoresDeGif[paso.color]) << "after " << paso.avance;
        EXPECT_EQ(c.siguienteEnMs, paso.siguiente) << "after " << paso.avance;
    }
}

TEST_F(StickerAnimado, RestsOnItsLastFrameOnceItPlayedAsOftenAsTheFileSays) {
    StickersAnimados s(reloj_);
    // Loop count 1: it plays twice, 80 ms each.
    cargado(s, gifDePrueba({{0, 4}, {2, 4}}, 1), QStringLiteral("b"));
    reloj_.advance(159);
    EXPECT_EQ(s.cuadro(pedido(QStringLiteral("b"))).siguienteEnMs, 1);
    reloj_.advance(1);
    const auto quieto = s.cuadro(pedido(QStringLiteral("b")));
    EXPECT_EQ(quieto.imagen.pixelColor(0, 0), kColoresDeGif[2]);
    EXPECT_FALSE(quieto.siguienteEnMs.has_value()) << "done: no more frames asked";
}

TEST_F(StickerAnimado, StillPicturesAndAnimationsOffAskNoFrame) {
    StickersAnimados s(reloj_);
    const auto quieta = cargado(s, gifDePrueba({{3, 5}}, 0), QStringLiteral("quieta"));
    EXPECT_FALSE(quieta.imagen.isNull());
    EXPECT_FALSE(quieta.siguienteEnMs.has_value());
    cargado(s, gifDePrueba({{0, 5}, {1, 5}}, 0), QStringLiteral("mueve"));
    reloj_.advance(60);
    setAnimacionesActivas(false);
    const auto apagada = s.cuadro(pedido(QStringLiteral("mueve")));
    EXPECT_EQ(apagada.imagen.pixelColor(0, 0), kColoresDeGif[0]) << "rests on its first frame";
    EXPECT_FALSE(apagada.siguienteEnMs.has_value());
}

TEST_F(StickerAnimado, KeepsOnlyTheLastFewAnimations) {
    StickersAnimados s(reloj_);
    for (int i = 0; i < StickersAnimados::kMaxAnimaciones + 3; ++i)
        cargado(s, gifDePrueba({{i % 4, 5}, {(i + 1) % 4, 5}}, 0), QStringLiteral("s%1").arg(i));
    EXPECT_EQ(s.guardadas(), StickersAnimados::kMaxAnimaciones);
    // The oldest went: asking for it decodes it again.
    EXPECT_TRUE(s.cuadro(pedido(QStringLiteral("s0"))).imagen.isNull());
}

// Showing a sticker makes it the newest, whether it was the newest already or not: the one
// that goes is the one shown longest ago.
TEST_F(StickerAnimado, TheOneThatGoesIsTheOneShownLongestAgo) {
    StickersAnimados s(reloj_);
    const auto clave = [](int i) { return QStringLiteral("s%1").arg(i); };
    for (int i = 0; i < StickersAnimados::kMaxAnimaciones; ++i)
        cargado(s, gifDePrueba({{i % 4, 5}, {(i + 1) % 4, 5}}, 0), clave(i));
    // s0 shown again, then s1 frame after frame (the newest already): s2 is now the oldest.
    s.cuadro(pedido(clave(0)));
    for (int cuadro = 0; cuadro < 3; ++cuadro) s.cuadro(pedido(clave(1)));
    cargado(s, gifDePrueba({{0, 5}, {1, 5}}, 0), QStringLiteral("nuevo"));
    EXPECT_TRUE(s.cuadro(pedido(clave(2))).imagen.isNull()) << "the one shown longest ago went";
    for (int i : {0, 1, 3})
        EXPECT_FALSE(s.cuadro(pedido(clave(i))).imagen.isNull()) << "s" << i << " stays";
}

TEST_F(StickerAnimado, BytesThatAreNoPictureFail) {
    StickersAnimados s(reloj_);
    PedidoDeImagen p = pedido(QStringLiteral("rota"));
    p.bytes = QByteArray("GIF89a roto");
    QSignalSpy llego(&s, &StickersAnimados::cambio);
    EXPECT_TRUE(s.cuadro(p).imagen.isNull()) << "nothing shows while it decodes";
    ASSERT_TRUE(waitUntil([&] { return llego.count() > 0; }, 5000));
    EXPECT_TRUE(s.cuadro(p).fallo);
}

// A frame drawn once for its place and painted at the whole pixel gives, pixel for pixel,
// what the frame smooth-scaled into its box there gives: a picture with detail and
// see-through parts, at whole and fractional places, halved and at other scales.
TEST(DibujoDeCuadro, PaintsThePixelsOfTheFrameScaledIntoItsBox) {
    QImage cuadro(180, 180, QImage::Format_ARGB32_Premultiplied);
    cuadro.fill(Qt::transparent);
    {
        QPainter p(&cuadro);
        p.setRenderHint(QPainter::Antialiasing);
        QRadialGradient degradado(QPointF(80, 70), 70);
        degradado.setColorAt(0, QColor(255, 220, 40));
        degradado.setColorAt(1, QColor(200, 30, 90, 120));
        p.setBrush(degradado);
        p.setPen(QPen(QColor(60, 40, 30), 5));
        p.drawEllipse(QRectF(18, 14, 140, 150));
        p.fillRect(QRectF(60, 60, 13, 9), QColor(10, 10, 10));
    }
    struct Caso {
        const char* nombre;
        QPointF fila;  // the painter's translation (a row's place)
        QRectF destino;
    } casos[] = {
        {"halved at whole pixels", {0, 40}, {10, 12, 90, 90}},
        {"halved at fractions", {0, 37.4}, {10.25, 12.6, 90, 90}},
        {"a fraction of a size", {3.5, 0.8}, {20.3, 5.7, 67.5, 90}},
        {"larger than the frame", {0, 1.1}, {0.5, 0.5, 190.25, 190.25}},
    };
    for (const Caso& caso : casos) {
        QImage directo(240, 260, QImage::Format_RGB32);
        directo.fill(QColor(214, 230, 222));
        QImage dibujado = directo;
        {
            QPainter p(&directo);
            p.translate(caso.fila);
            p.setRenderHint(QPainter::Antialiasing);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawImage(caso.destino, cuadro);
        }
        {
            QPainter p(&dibujado);
            p.translate(caso.fila);
            p.setRenderHint(QPainter::Antialiasing);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            const QRectF enDispositivo = p.deviceTransform().mapRect(caso.destino);
            const QPointF entero(std::floor(enDispositivo.x()), std::floor(enDispositivo.y()));
            const QImage listo =
                StickersAnimados::dibujar(cuadro, {enDispositivo.size(), enDispositivo.topLeft() - entero, 1});
            ASSERT_FALSE(listo.isNull()) << caso.nombre;
            p.drawImage(p.transform().inverted().map(entero), listo);
        }
        int distintos = 0;
        for (int y = 0; y < directo.height(); ++y)
            for (int x = 0; x < directo.width(); ++x) distintos += directo.pixel(x, y) != dibujado.pixel(x, y);
        EXPECT_EQ(distintos, 0) << caso.nombre;
    }
}

// Each frame is drawn once for the place it shows at: painting it there again takes the
// same drawing, another place draws it anew, and what is no frame of a kept animation has
// no drawing.
TEST_F(StickerAnimado, EachFrameIsDrawnOnceForThePlaceItShowsAt) {
    StickersAnimados s(reloj_);
    const auto primero = cargado(s, gifDePrueba({{0, 5}, {1, 5}}, 0), QStringLiteral("a"));
    const StickersAnimados::EnPantalla aqui{{90, 90}, {0.25, 0.5}, 1};
    const StickersAnimados::EnPantalla alli{{90, 90}, {0.25, 0.75}, 1};
    const QImage dibujado = s.enPantalla(QStringLiteral("a"), primero.imagen, aqui);
    ASSERT_FALSE(dibujado.isNull());
    EXPECT_EQ(dibujado.size(), QSize(91, 91));
    EXPECT_EQ(s.enPantalla(QStringLiteral("a"), primero.imagen, aqui).cacheKey(), dibujado.cacheKey())
        << "the same frame at the same place is not drawn again";
    reloj_.advance(60);
    const auto segundo = s.cuadro(pedido(QStringLiteral("a")));
    const QImage otroCuadro = s.enPantalla(QStringLiteral("a"), segundo.imagen, aqui);
    EXPECT_NE(otroCuadro.cacheKey(), dibujado.cacheKey());
    EXPECT_EQ(otroCuadro.pixelColor(45, 45), kColoresDeGif[1]);
    EXPECT_NE(s.enPantalla(QStringLiteral("a"), primero.imagen, alli).cacheKey(), dibujado.cacheKey())
        << "another place draws it anew";
    EXPECT_TRUE(s.enPantalla(QStringLiteral("otra"), primero.imagen, aqui).isNull());
    QImage suelta(4, 4, QImage::Format_ARGB32_Premultiplied);
    suelta.fill(Qt::red);
    EXPECT_TRUE(s.enPantalla(QStringLiteral("a"), suelta, aqui).isNull());
}

// ---- A photo's fade ----

QByteArray png(const QColor& color) {
    QImage imagen(40, 30, QImage::Format_RGB32);
    imagen.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    imagen.save(&buffer, "png");
    return bytes;
}

class FundidoDeFoto : public ConAnimaciones {
protected:
    // A photo being sent, with its bytes, once it decoded (asked for once before).
    Message llegada(FotosDelFeed& fotos, const QString& id, const QColor& color) {
        vaciarImagenesEnMemoria();
        Message m;
        m.id = id;
        m.type = MessageType::image;
        m.bytes = png(color);
        QSignalSpy llego(&fotos, &FotosDelFeed::cambio);
        EXPECT_TRUE(fotos.foto(m, 256).imagen.isNull()) << "nothing shows while it decodes";
        EXPECT_TRUE(waitUntil([&] { return llego.count() > 0; }, 5000));
        return m;
    }
};

TEST_F(FundidoDeFoto, EndsOnTheClockEvenWhenThePhotoIsNotPaintedAgain) {
    FotosDelFeed fotos(reloj_);
    const Message m = llegada(fotos, QStringLiteral("f1"), Qt::darkGreen);
    EXPECT_DOUBLE_EQ(fotos.foto(m, 256).opacidad, 0);
    reloj_.advance(FotosDelFeed::kFundidoMs / 2);
    EXPECT_NEAR(fotos.foto(m, 256).opacidad, 0.5, 1e-9);
    EXPECT_TRUE(fotos.fundiendo());
    // Not asked for again (scrolled away): the fade is over all the same.
    reloj_.advance(FotosDelFeed::kFundidoMs);
    EXPECT_FALSE(fotos.fundiendo());
    EXPECT_DOUBLE_EQ(fotos.foto(m, 256).opacidad, 1);
}

TEST_F(FundidoDeFoto, WithAnimationsOffAPhotoShowsAtOnce) {
    setAnimacionesActivas(false);
    FotosDelFeed fotos(reloj_);
    const Message m = llegada(fotos, QStringLiteral("f2"), Qt::darkBlue);
    EXPECT_DOUBLE_EQ(fotos.foto(m, 256).opacidad, 1);
    EXPECT_FALSE(fotos.fundiendo());
}

}  // namespace
}  // namespace tolvan::test
