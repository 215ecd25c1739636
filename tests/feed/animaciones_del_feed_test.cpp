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
#include <QSignalSpy>
#include <gtest/gtest.h>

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
