// A translucent shape is filled in bands of device rows so that no fill goes to Qt's thread
// pool (the window's turn would wait for its threads), and the bands paint what one fill does.

#include "features/workspace/presentation/viewmodels/modelo_del_feed.h"
#include "features/workspace/presentation/widgets/feed/chat_feed.h"
#include "core/ui/relleno_en_bandas.h"

#include "controller_fixture.h"
#include "support/hilos_del_conjunto.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <string>

namespace tolvan::test {
namespace {

struct Caso {
    const char* nombre;
    QRectF caja;
    double radio;
    QColor fondo;
    QPen borde;
    double proporcion;
    QPointF desplazamiento;
};

QPainterPath forma(const Caso& k) {
    QPainterPath camino;
    camino.addRoundedRect(k.caja, k.radio, k.radio);
    return camino;
}

// RGB32, as a window's backing store; its unused top byte is left out of a comparison.
QImage opaca(const QImage& i) { return i.convertToFormat(QImage::Format_ARGB32); }

QImage lienzo(const Caso& k) {
    QImage imagen(QSize(420, 420) * k.proporcion, QImage::Format_RGB32);
    imagen.setDevicePixelRatio(k.proporcion);
    imagen.fill(QColor(0xE9, 0xE4, 0xDA));
    return imagen;
}

void preparar(QPainter& p, const Caso& k) {
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(k.desplazamiento);
    p.setPen(k.borde);
    p.setBrush(k.fondo);
}

const Caso kCasos[] = {
    {"sombra de una burbuja alta", {20, 10, 300, 380}, 14, QColor(0, 0, 0, 15), Qt::NoPen, 1, {0, 0}},
    {"sombra desplazada una fracción", {20.5, 10.25, 300, 380}, 14, QColor(0, 0, 0, 15), Qt::NoPen, 1, {0.3, 0.7}},
    {"con borde translúcido", {20, 10, 300, 300}, 18, QColor(10, 20, 200, 90), QPen(QColor(0, 0, 0, 120), 1.8), 1,
     {0.5, 0.5}},
    {"a doble densidad", {20.3, 10.6, 300, 380}, 14, QColor(0, 0, 0, 15), Qt::NoPen, 2, {0.25, 0.4}},
    {"esquinas de burbuja a doble densidad", {12, 12, 200, 200}, 18, QColor(200, 0, 0, 60), Qt::NoPen, 2, {0, 0.5}},
    {"una banda sola", {20, 10, 300, 8}, 4, QColor(0, 0, 0, 40), Qt::NoPen, 1, {0, 0.5}},
};

TEST(RellenoEnBandas, PintaLoMismoQueUnSoloRellenoSinPasarPorElConjuntoDeHilos) {
    for (const Caso& k : kCasos) {
        SCOPED_TRACE(k.nombre);
        QImage deUnaVez = lienzo(k);
        {
            QPainter p(&deUnaVez);
            preparar(p, k);
            p.drawPath(forma(k));
        }
        QImage enBandas = lienzo(k);
        const int otros = soltarElConjunto();
        {
            QPainter p(&enBandas);
            // The clip a feed paint leaves set.
            p.setClipRect(QRect(0, 0, 400, 400));
            preparar(p, k);
            dibujarEnBandas(p, forma(k));
        }
        EXPECT_EQ(hilosDelConjunto(), otros) << "a fill went to the thread pool";
        EXPECT_EQ(opaca(enBandas), opaca(deUnaVez));
    }
}

TEST(RellenoEnBandas, UnDibujoCualquieraSeCortaIgual) {
    // A list row's ground: a rounded box drawn by the painter's own call, band by band.
    for (const double proporcion : {1.0, 2.0}) {
        SCOPED_TRACE(proporcion);
        const Caso k{"", {}, 0, QColor(120, 120, 120, 150), Qt::NoPen, proporcion, {0, 0.5}};
        const QRectF caja(8, 3.5, 340, 66);
        QImage deUnaVez = lienzo(k), enBandas = lienzo(k);
        {
            QPainter p(&deUnaVez);
            preparar(p, k);
            p.drawRoundedRect(caja, 12, 12);
        }
        const int otros = soltarElConjunto();
        {
            QPainter p(&enBandas);
            preparar(p, k);
            dibujarEnBandas(p, caja, [&] { p.drawRoundedRect(caja, 12, 12); });
        }
        EXPECT_EQ(hilosDelConjunto(), otros) << "a fill went to the thread pool";
        EXPECT_EQ(opaca(enBandas), opaca(deUnaVez));
    }
}

TEST(RellenoEnBandas, UnaFormaOpacaOUnaDensidadFraccionariaSeDibujaDeUnaVez) {
    // An opaque fill never goes to the pool; at 1.5 device pixels a unit, band edges would
    // cut rows in two: both are drawn as one shape, pixel for pixel.
    const Caso casos[] = {
        {"opaca", {20, 10, 300, 380}, 14, QColor(255, 255, 255), Qt::NoPen, 1, {0.5, 0.5}},
        {"densidad 1,5", {20, 10, 260, 260}, 14, QColor(0, 0, 0, 15), Qt::NoPen, 1.5, {0.5, 0.25}},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nombre);
        QImage deUnaVez = lienzo(k), conAyuda = lienzo(k);
        {
            QPainter p(&deUnaVez);
            preparar(p, k);
            p.drawPath(forma(k));
        }
        {
            QPainter p(&conAyuda);
            preparar(p, k);
            dibujarEnBandas(p, forma(k));
        }
        EXPECT_EQ(opaca(conAyuda), opaca(deUnaVez));
    }
}

class FeedSinHilos : public ControladorTest {};

TEST_F(FeedSinHilos, PintarMensajesAltosNoPasaPorElConjuntoDeHilos) {
    // Tall bubbles: their translucent shadow is as tall as they are.
    std::string largo;
    for (int i = 0; i < 12; ++i) largo += "Una línea de un mensaje largo\n";
    Json a = {{"id", "a"}, {"name", "Ana"}, {"isGroup", true}, {"lastMessageAtMs", 300}};
    Json mensajes = Json::array();
    for (int i = 0; i < 6; ++i)
        mensajes.push_back(msg("m" + std::to_string(i), 1'700'000'000'000 + i * 60'000LL,
                               {{"senderId", i % 2 ? "u1" : "me"}, {"sender", "Ana"}, {"isMe", i % 2 == 0},
                                {"text", largo}}));
    a["messages"] = mensajes;
    conChats({a});
    ModeloDelFeed modelo(*c, QStringLiteral("a"));
    ChatFeed feed;
    feed.setReloj(clock);
    feed.resize(800, 600);
    feed.setModelo(&modelo);
    QImage imagen(feed.viewport()->size(), QImage::Format_RGB32);
    // The first paint lays the rows out; the second is one of a flood's.
    feed.viewport()->render(&imagen);
    ASSERT_GT(feed.estadisticas().filasPintadas, 1);
    const int otros = soltarElConjunto();
    feed.viewport()->render(&imagen);
    EXPECT_GT(feed.estadisticas().filasPintadas, 1);
    EXPECT_EQ(hilosDelConjunto(), otros) << "a fill of the feed's paint went to the thread pool";
}

}  // namespace
}  // namespace tolvan::test
