// The small map's arithmetic: which zoom-16 tiles cover a view centred on a point and where
// they go, the accuracy circle's radius, the tile addresses, and the location card's texts
// and size.

#include "core/build_config.h"
#include "core/media/servidor_de_teselas.h"
#include "core/net/api_config.h"
#include "features/workspace/presentation/widgets/ubicacion/burbuja_de_ubicacion.h"
#include "features/workspace/presentation/widgets/ubicacion/geometria_de_mapa.h"
#include "features/workspace/presentation/widgets/ubicacion/pintura_de_mapa.h"

#include <QFont>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tolvan::test {
namespace {

Ubicacion punto(double lat, double lng, std::optional<double> precision = std::nullopt,
                std::optional<QString> direccion = std::nullopt) {
    Ubicacion u;
    u.lat = lat;
    u.lng = lng;
    u.accuracy = precision;
    u.address = std::move(direccion);
    return u;
}

TEST(TeselasParaCubrir, TheFourTilesAroundNullIsland) {
    const auto t = GeometriaDeMapa::teselasParaCubrir(280, 140, 0, 0);
    // Row by row from the top, each row left to right; the point is the view's centre.
    const std::vector<TeselaACubrir> esperadas = {
        {-186, -116, 32767, 32767}, {-186, 140, 32768, 32767}, {70, -116, 32767, 32768}, {70, 140, 32768, 32768}};
    ASSERT_EQ(t.size(), esperadas.size());
    for (size_t i = 0; i < t.size(); ++i) {
        EXPECT_NEAR(t[i].arriba, esperadas[i].arriba, 1e-6) << i;
        EXPECT_NEAR(t[i].izquierda, esperadas[i].izquierda, 1e-6) << i;
        EXPECT_EQ(t[i].x, esperadas[i].x) << i;
        EXPECT_EQ(t[i].y, esperadas[i].y) << i;
    }
}

TEST(TeselasParaCubrir, EdgesOfTheWorld) {
    struct Caso {
        const char* nombre;
        double ancho, alto, lat, lng;
        std::vector<int> columnas;  // of the first row, left to right
        int filaMinima, filaMaxima;
    };
    const Caso casos[] = {
        // The columns wrap around the antimeridian.
        {"antimeridiano", 280, 140, 10, 179.9999, {65535, 0}, 0, 65535},
        {"antimeridiano al oeste", 280, 140, 10, -179.9999, {65535, 0}, 0, 65535},
        // Beyond the projection's latitude the point is drawn at its edge; rows outside the
        // world are skipped, so only the last (or first) row and the ones inside remain.
        {"polo norte", 280, 140, 89.9, 0, {32767, 32768}, 0, 0},
        {"polo sur", 280, 140, -89.9, 0, {32767, 32768}, 65535, 65535},
    };
    for (const Caso& c : casos) {
        const auto t = GeometriaDeMapa::teselasParaCubrir(c.ancho, c.alto, c.lat, c.lng);
        ASSERT_FALSE(t.empty()) << c.nombre;
        std::vector<int> columnas;
        for (const auto& tesela : t)
            if (tesela.y == t.front().y) columnas.push_back(tesela.x);
        EXPECT_EQ(columnas, c.columnas) << c.nombre;
        for (const auto& tesela : t) {
            EXPECT_GE(tesela.y, c.filaMinima) << c.nombre;
            EXPECT_LE(tesela.y, c.filaMaxima) << c.nombre;
        }
    }
    // At the poles the view's half beyond the edge stays empty: one row only.
    EXPECT_EQ(GeometriaDeMapa::teselasParaCubrir(280, 140, 89.9, 0).size(), 2u);
    // At most (ceil(w / 256) + 1) × (ceil(h / 256) + 1) tiles.
    for (double lat : {-33.3, 0.0, 12.34567, 60.0})
        for (double lng : {-58.4, 0.0, 100.001})
            EXPECT_LE(GeometriaDeMapa::teselasParaCubrir(280, 140, lat, lng).size(), 6u);
    EXPECT_TRUE(GeometriaDeMapa::teselasParaCubrir(0, 140, 0, 0).empty());
    EXPECT_TRUE(GeometriaDeMapa::teselasParaCubrir(280, 140, std::nan(""), 0).empty());
}

TEST(RadioDePrecision, InPixelsAndOnlyWhenTheCircleFits) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Caso {
        std::optional<double> metros;
        double alto;
        double radio;  // expected, ±0.05
    };
    const Caso casos[] = {
        {std::nullopt, 140, 0}, {0, 140, 0},     {-5, 140, 0},
        {inf, 140, 0},          {10, 140, 4.19},  // under 6 px: the painter leaves it out
        {14.3, 140, 5.99},                        // about the smallest drawn at the equator
        {150, 140, 62.8},       {158, 140, 0},    // a radius over 66 px does not fit a 140 px high card
        {158, 200, 66.1},
    };
    for (const Caso& c : casos) {
        EXPECT_NEAR(GeometriaDeMapa::radioDePrecision(punto(0, 0, c.metros), 280, c.alto), c.radio, 0.05)
            << c.metros.value_or(-1) << " m in " << c.alto;
    }
}

TEST(ServidorDeTeselas, TileAddressesComeFromTheBuildSetting) {
    EXPECT_EQ(ServidorDeTeselas::urlDe(1, 2), QStringLiteral("http://127.0.0.1:9/tiles/16/1/2.png"))
        << "the test programs keep tiles off the internet";
    const QByteArray deLasPruebas = qgetenv("TOLVAN_PRUEBA_TESELAS");
    qunsetenv("TOLVAN_PRUEBA_TESELAS");
    EXPECT_EQ(ServidorDeTeselas::urlDe(32768, 21845),
              QString::fromUtf8(build::kTileBase) + QStringLiteral("/16/32768/21845.png"));
    qputenv("TOLVAN_PRUEBA_TESELAS", deLasPruebas);
    ServidorDeTeselas::setBaseParaPruebas(QStringLiteral("http://127.0.0.1:9/tiles/"));
    EXPECT_EQ(ServidorDeTeselas::urlDe(0, 65535), QStringLiteral("http://127.0.0.1:9/tiles/16/0/65535.png"));
    ServidorDeTeselas::setBaseParaPruebas(QString());
    ApiConfig::setApiBaseForTesting(QStringLiteral("https://api.ejemplo.test"));
    EXPECT_EQ(ServidorDeTeselas::agente(), QStringLiteral("Tolvan/2 (+https://api.ejemplo.test)"));
    ApiConfig::setApiBaseForTesting(QString());
}

TEST(BurbujaDeUbicacion, TitleCoordinatesAndAccessibleLabel) {
    struct Caso {
        Ubicacion u;
        const char* titulo;
        const char* linea;
        const char* etiqueta;
    };
    const Caso casos[] = {
        {punto(-34.6037, -58.3816, 35.4, QStringLiteral("Av. Corrientes 1234")), "Av. Corrientes 1234",
         "-34.6037, -58.3816 · Precisión: 35 m", "Ubicación: Av. Corrientes 1234. Tocá para abrirla en el mapa"},
        {punto(10, 20, 1500), "Ubicación", "10, 20 · Precisión: 1,5 km",
         "Ubicación: 10, 20. Tocá para abrirla en el mapa"},
        {punto(10.5, 20.25, 999.6), "Ubicación", "10.5, 20.25 · Precisión: 1000 m",
         "Ubicación: 10.5, 20.25. Tocá para abrirla en el mapa"},
        {punto(1, 2), "Ubicación", "1, 2", "Ubicación: 1, 2. Tocá para abrirla en el mapa"},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(BurbujaDeUbicacion::titulo(c.u), QString::fromUtf8(c.titulo));
        EXPECT_EQ(BurbujaDeUbicacion::lineaDeCoordenadas(c.u), QString::fromUtf8(c.linea));
        EXPECT_EQ(BurbujaDeUbicacion::etiquetaAccesible(c.u), QString::fromUtf8(c.etiqueta));
    }
}

TEST(BurbujaDeUbicacion, SizeAndTapZones) {
    QFont base;
    base.setPixelSize(14);
    const TolvanColors& c = TolvanColors::light();
    const BurbujaDeUbicacion::Entrada corta{punto(1, 2, 20, QStringLiteral("Plaza")), 280, c, base};
    const QSizeF una = BurbujaDeUbicacion::tamano(corta);
    // The map, 8 px, a row at least as high as the 22 px pin, 8 px.
    EXPECT_EQ(una.width(), 280);
    EXPECT_GE(una.height(), 140 + 8 + 22 + 8);
    EXPECT_LT(una.height(), 140 + 8 + 60 + 8);
    // A long address takes two lines, never more.
    const QString larga = QStringLiteral(
        "Avenida de los Constituyentes y Avenida General Paz, esquina noroeste, "
        "frente a la estación, Ciudad Autónoma de Buenos Aires");
    BurbujaDeUbicacion::Entrada dos = corta;
    dos.ubicacion.address = larga;
    const double altoDos = BurbujaDeUbicacion::tamano(dos).height();
    EXPECT_GT(altoDos, una.height());
    dos.ancho = 160;
    EXPECT_EQ(BurbujaDeUbicacion::tamano(dos).height(), altoDos) << "folded at two lines";

    const Parte parte = BurbujaDeUbicacion::parte(corta);
    EXPECT_EQ(parte.tamano, una);
    ASSERT_EQ(parte.zonas.size(), 2u);
    EXPECT_EQ(parte.zonas[0].accion, QString::fromLatin1(kAccionAbrirUbicacion));
    EXPECT_EQ(parte.zonas[0].rect, QRectF(QPointF(0, 0), una));
    // The attribution lies on top, at the map's bottom-right corner.
    EXPECT_EQ(parte.zonas[1].accion, QString::fromLatin1(kAccionVerLicenciaDelMapa));
    EXPECT_NEAR(parte.zonas[1].rect.right(), 280, 0.01);
    EXPECT_NEAR(parte.zonas[1].rect.bottom(), BurbujaDeUbicacion::kAltoDelMapa, 0.01);
    EXPECT_EQ(parte.zonas[1].rect, PinturaDeMapa::rectDeAtribucion(QSizeF(280, 140), base));
}

}  // namespace
}  // namespace tolvan::test
