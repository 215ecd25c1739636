// Map tiles and link previews against tolvan-devserver: tiles carry the program's
// User-Agent, come from the tile store the second time, and are painted where the map's
// arithmetic puts them, and fade in over a time that ends whether or not they are painted
// again; the feed's previews ask the server once per address.

#include "core/clock.h"
#include "core/media/servidor_de_teselas.h"
#include "core/media/vistas_previas.h"
#include "core/net/api_client.h"
#include "features/workspace/domain/models/ubicacion.h"
#include "core/session/session_store.h"
#include "core/ui/animaciones.h"
#include "features/workspace/presentation/widgets/feed/vista_previa_de_enlace.h"
#include "features/workspace/presentation/widgets/ubicacion/imagenes_pintadas.h"
#include "features/workspace/presentation/widgets/ubicacion/pintura_de_mapa.h"
#include "multimedia/con_servidor_de_medios.h"
#include "net/support/memory_token_storage.h"

#include <QImage>
#include <QPainter>
#include <QSignalSpy>

namespace tolvan::test {
namespace {

class TeselasServidorTest : public ConServidorDeMedios {
protected:
    void SetUp() override {
        ConServidorDeMedios::SetUp();
        ServidorDeTeselas::setBaseParaPruebas(server.baseUrl() + QStringLiteral("/tiles"));
        MediaCache::carpetaRaiz() = filePath("raiz");
        MediaCache::reiniciar();
        vaciarImagenesEnMemoria();
        ImagenesPintadas::instancia().olvidar();
    }
    void TearDown() override {
        // Tiles still coming finish before their store goes.
        waitUntil([] { return MediaCache::teselas().buscando() == 0; }, 5000);
        QCoreApplication::processEvents();
        vaciarImagenesEnMemoria();
        MediaCache::reiniciar();
        MediaCache::carpetaRaiz().clear();
        ServidorDeTeselas::setBaseParaPruebas(QString());
        ConServidorDeMedios::TearDown();
    }
    Json teselas() { return server.get(QStringLiteral("/__control/teselas")).json(); }
    int pedidasDeTesela(const std::string& path) {
        const Json t = teselas();
        return t["pedidos"].value(path, 0);
    }
};

TEST_F(TeselasServidorTest, TilesCarryTheUserAgentAndComeFromTheStoreTheSecondTime) {
    const QString url = ServidorDeTeselas::urlDe(32768, 21845);
    EXPECT_EQ(url, server.baseUrl() + QStringLiteral("/tiles/16/32768/21845.png"));
    const auto bytes = runTask(MediaCache::teselas().obtener(url));
    ASSERT_TRUE(bytes.has_value());
    EXPECT_FALSE(QImage::fromData(*bytes).isNull());
    const Json t = teselas();
    EXPECT_EQ(t["pedidos"].value("/tiles/16/32768/21845.png", 0), 1);
    EXPECT_EQ(t["agentes"].value("/tiles/16/32768/21845.png", std::string()),
              QString(QStringLiteral("Tolvan/2 (+") + server.baseUrl() + u')').toStdString());
    // The second time (another view, a later paint) the tile store answers.
    EXPECT_EQ(runTask(MediaCache::teselas().obtener(url)), bytes);
    EXPECT_EQ(pedidasDeTesela("/tiles/16/32768/21845.png"), 1);
    // The tiles go without the credential, and a tile outside the world is refused.
    EXPECT_FALSE(runTask(MediaCache::teselas().obtener(ServidorDeTeselas::urlDe(65536, 0))).has_value());
}

TEST_F(TeselasServidorTest, TheMapPaintsEachTileWhereItsArithmeticPutsIt) {
    Ubicacion centro;  // latitude 0, longitude 0: tile (32767, 32767) at left -116, top -186
    TolvanColors c = TolvanColors::light();
    QFont base;
    base.setPixelSize(14);
    QImage mapa(280, 140, QImage::Format_ARGB32);
    auto pintar = [&] {
        mapa.fill(Qt::black);
        QPainter p(&mapa);
        PinturaDeMapa::pintar(p, QRectF(0, 0, 280, 140), centro, 0, c, base);
    };
    pintar();
    // Before the tiles come, the background colour is seen.
    EXPECT_EQ(mapa.pixel(5, 5), c.superficieAlta.rgba());
    ASSERT_TRUE(waitUntil(
        [&] {
            return !ImagenesPintadas::instancia().tesela(ServidorDeTeselas::urlDe(32767, 32767)).imagen.isNull() &&
                   !ImagenesPintadas::instancia().tesela(ServidorDeTeselas::urlDe(32768, 32768)).imagen.isNull();
        },
        10000));
    pintar();
    const QImage arriba = ImagenesPintadas::instancia().tesela(ServidorDeTeselas::urlDe(32767, 32767)).imagen;
    const QImage abajo = ImagenesPintadas::instancia().tesela(ServidorDeTeselas::urlDe(32768, 32768)).imagen;
    for (const auto& [x, y] : {std::pair{5, 5}, {60, 30}, {100, 10}}) {
        EXPECT_EQ(mapa.pixel(x, y), arriba.pixel(x + 116, y + 186)) << x << "," << y;
    }
    EXPECT_EQ(mapa.pixel(200, 100), abajo.pixel(200 - 140, 100 - 70));
    // The pin's body, just above its tip at the centre, in the danger colour.
    EXPECT_EQ(mapa.pixel(140, 62), c.peligro.rgba());
    // On the dark themes the same tiles are dimmed by the veil; the pin is not.
    for (const TolvanColors* oscuro : {&TolvanColors::dark(), &TolvanColors::highContrast()}) {
        c = *oscuro;
        pintar();
        const QColor fuente = QColor::fromRgba(arriba.pixel(5 + 116, 5 + 186));
        const QColor visto = QColor::fromRgba(mapa.pixel(5, 5));
        const double queda = 1 - PinturaDeMapa::kVeloOscuro;
        EXPECT_NEAR(visto.red(), fuente.red() * queda, 2);
        EXPECT_NEAR(visto.green(), fuente.green() * queda, 2);
        EXPECT_NEAR(visto.blue(), fuente.blue() * queda, 2);
        EXPECT_EQ(mapa.pixel(140, 62), c.peligro.rgba());
    }
    // Four tiles were asked for, each once.
    const Json t = teselas();
    EXPECT_EQ(t["pedidos"].size(), 4u);
    for (const auto& [path, n] : t["pedidos"].items()) EXPECT_EQ(n.get<int>(), 1) << path;
}

TEST_F(TeselasServidorTest, ATileStopsFadingOnTheClockEvenWhenNoViewPaintsItAgain) {
    const bool antes = animacionesActivas();
    setAnimacionesActivas(true);
    ManualClock reloj;
    ImagenesPintadas& imagenes = ImagenesPintadas::instancia();
    imagenes.setReloj(reloj);
    QSignalSpy cambios(&imagenes, &ImagenesPintadas::cambio);
    const QString url = ServidorDeTeselas::urlDe(32768, 32768);
    EXPECT_TRUE(imagenes.tesela(url).imagen.isNull());
    ASSERT_TRUE(waitUntil([&] { return cambios.count() > 0; }, 10000));
    EXPECT_TRUE(imagenes.fundiendo());
    // The map that asked for it went away (scrolled off, laid out again): nobody paints it.
    reloj.advance(ImagenesPintadas::kFundidoDeTeselaMs + 16);
    EXPECT_FALSE(imagenes.fundiendo());
    const qsizetype alTerminar = cambios.count();
    EXPECT_GT(alTerminar, 1) << "frames while it faded";
    reloj.advance(5000);
    EXPECT_EQ(cambios.count(), alTerminar) << "no frame once the fade is over";
    EXPECT_DOUBLE_EQ(imagenes.tesela(url).opacidad, 1);
    imagenes.setReloj(Clock::system());
    setAnimacionesActivas(antes);
}

TEST_F(TeselasServidorTest, TheFeedAsksForAnAddresssPreviewOnce) {
    MemoryTokenStorage almacenDeToken;
    SessionStore sesionGuardada{almacenDeToken};
    runTask(sesionGuardada.save(sesion.token, sesion.userId));
    ApiClient api(sesionGuardada);
    VistasPrevias::olvidar();
    VistasPrevias::pedir() = VistasPrevias::pedidoPorApi(api);
    const QString url = QStringLiteral("https://www.docs.ej.test/guia?x=1&y=2");
    QSignalSpy respondida(&AvisoDeVistasPrevias::instancia(), &AvisoDeVistasPrevias::respondida);
    // Two bubbles showing the address, laid out before the answer comes.
    EXPECT_EQ(VistaPreviaDeEnlace::estadoDe(url).estado, VistaPreviaDeEnlace::Estado::cargando);
    EXPECT_EQ(VistaPreviaDeEnlace::estadoDe(url).estado, VistaPreviaDeEnlace::Estado::cargando);
    ASSERT_TRUE(waitUntil([&] { return !respondida.isEmpty(); }, 10000));
    const auto vista = VistaPreviaDeEnlace::estadoDe(url);
    ASSERT_EQ(vista.estado, VistaPreviaDeEnlace::Estado::tarjeta);
    EXPECT_EQ(vista.vista->dominio, QStringLiteral("www.docs.ej.test"));
    EXPECT_EQ(VistaPreviaDeEnlace::formaDe(*vista.vista), VistaPreviaDeEnlace::Forma::portada);
    int pedidas = 0;
    const Json recibido = server.received();
    for (const auto& r : recibido["requests"])
        if (r.value("path", "") == "/api/link-preview") ++pedidas;
    EXPECT_EQ(pedidas, 1);
    EXPECT_EQ(respondida.size(), 1);
    VistasPrevias::pedir() = nullptr;
    VistasPrevias::olvidar();
}

}  // namespace
}  // namespace tolvan::test
