// The picture stores and the network image view against tolvan-devserver.

#include "con_servidor_de_medios.h"
#include "core/clock.h"
#include "core/media/fuente_de_imagenes_de_red.h"
#include "core/media/imagen_de_red.h"
#include "core/media/vistas_previas.h"
#include "core/net/api_client.h"
#include "core/session/session_store.h"
#include "net/support/memory_token_storage.h"
#include "core/media/tamano_de_imagen.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>

namespace tolvan::test {
namespace {

// Exercises the way a picture travels: fetched over HTTP, shrunk if it is a bubble photo, kept in
// a store on disk, then decoded for a view or a control. Pictures are drawn here, uploaded, and
// asked for again by address or key, and the server's count of requests tells a stored copy from a
// new fetch. Ages move with a manual clock, so nothing waits for a copy to go stale. MediaCache
// and VistasPrevias are static, so the tests that point them elsewhere put them back before
// ending; the folder must be set before reiniciar for the stores to use it.
QByteArray png(int ancho, int alto) {
    QImage imagen(ancho, alto, QImage::Format_RGB32);
    // Neighbouring pixels differ, and the masks keep the channels in a byte: at (20, 15) blue is
    // 300 & 0xFF = 44.
    for (int y = 0; y < alto; ++y)
        for (int x = 0; x < ancho; ++x) imagen.setPixel(x, y, qRgb(x & 0xFF, y & 0xFF, (x * y) & 0xFF));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    imagen.save(&buffer, "png");
    return bytes;
}

class ImagenesServidorTest : public ConServidorDeMedios {
protected:
    void SetUp() override {
        ConServidorDeMedios::SetUp();
        // Decoded pictures outlive a test in memory, so they are dropped before and after;
        // otherwise one left behind could be served without touching the store under test.
        vaciarImagenesEnMemoria();
    }
    void TearDown() override {
        vaciarImagenesEnMemoria();
        ConServidorDeMedios::TearDown();
    }
    // The name and folder are fixed, so two stores made in one test share their files and index.
    // edadS is in seconds, while the clock advances in milliseconds.
    std::unique_ptr<AlmacenDeImagenes> almacen(int max, int64_t edadS = 3600, int concurrentes = 10) {
        return std::make_unique<AlmacenDeImagenes>("prueba", max, edadS, std::make_unique<BuscadorHttp>(true),
                                                   filePath("almacenes"), reloj, concurrentes);
    }
    ManualClock reloj;
};

TEST_F(ImagenesServidorTest, OneFetchPerKeyThenFromDiskUntilItIsStale) {
    const QString url = subir(png(40, 30), "a.png");
    // Room for ten pictures, good for 60 seconds: advancing 61'000 ms puts a copy one second past
    // its age.
    auto tienda = almacen(10, 60);
    auto a = tienda->obtener(url, "msg_1");
    // Asked for before the first task is waited on, so it must join the fetch already under way.
    // Waiting for a first would test the disk copy instead.
    auto b = tienda->obtener(url, "msg_1");
    const auto bytesA = runTask(std::move(a));
    const auto bytesB = runTask(std::move(b));
    ASSERT_TRUE(bytesA.has_value());
    EXPECT_EQ(bytesA, bytesB);
    EXPECT_EQ(pedidos(rutaDe(url)), 1);
    EXPECT_EQ(runTask(tienda->obtener(url, "msg_1")), bytesA);
    EXPECT_EQ(pedidos(rutaDe(url)), 1);

    reloj.advance(61'000);  // stale: fetched again
    EXPECT_EQ(runTask(tienda->obtener(url, "msg_1")), bytesA);
    EXPECT_EQ(pedidos(rutaDe(url)), 2);

    // Stale and the server fails: the old copy is still given.
    reloj.advance(61'000);
    fallar(rutaDe(url), "404");
    EXPECT_EQ(runTask(tienda->obtener(url, "msg_1")), bytesA);
}

TEST_F(ImagenesServidorTest, TheOldestPicturesGoPastTheStoresLimit) {
    auto tienda = almacen(3);
    std::vector<QString> urls;
    for (int i = 0; i < 4; ++i) {
        urls.push_back(subir(png(10 + i, 10), "p.png"));
        ASSERT_TRUE(runTask(tienda->obtener(urls.back())).has_value());
        // A second between pictures gives them distinct ages; with equal times, which one is the
        // oldest would be undecided.
        reloj.advance(1000);
    }
    // Four went in and three fit, so the first one leaves, and its file with it.
    EXPECT_EQ(tienda->objetos(), 3);
    EXPECT_FALSE(tienda->archivoDe(urls[0]).has_value());
    EXPECT_TRUE(tienda->archivoDe(urls[3]).has_value());
    // A new store on the same folder finds the same index (a later run).
    auto otra = almacen(3);
    EXPECT_EQ(otra->objetos(), 3);
    EXPECT_TRUE(otra->archivoDe(urls[1]).has_value());
}

TEST_F(ImagenesServidorTest, TheCredentialGoesOnlyToTheApiOrigin) {
    const QString url = subir(png(8, 8), "c.png");
    auto tienda = almacen(10);
    EXPECT_TRUE(runTask(tienda->obtener(url)).has_value());
    // The same server under another host name is another origin: no credential, so the
    // server refuses it.
    QString otroOrigen = url;
    otroOrigen.replace(QStringLiteral("127.0.0.1"), QStringLiteral("localhost"));
    EXPECT_FALSE(runTask(tienda->obtener(otroOrigen)).has_value());
    EXPECT_TRUE(registrado("HTTP 401"));

    // Of the program's stores, only the map tiles go without it.
    MediaCache::carpetaRaiz() = filePath("raiz");
    MediaCache::reiniciar();
    MediaCache::precalentar();
    EXPECT_TRUE(QDir(filePath("raiz/tolvan_fotos_burbuja")).exists());
    // The same address works through the icon store and fails through the tile store, so the
    // difference lies in the credential and not in the picture.
    EXPECT_TRUE(runTask(MediaCache::iconos().obtener(url, "stk_/uploads/c.png")).has_value());
    EXPECT_FALSE(runTask(MediaCache::teselas().obtener(url)).has_value());
    MediaCache::reiniciar();
    MediaCache::carpetaRaiz().clear();
}

TEST_F(ImagenesServidorTest, AtMostTheGivenNumberOfFetchesRunAtOnce) {
    auto tienda = almacen(50, 3600, 2);
    std::vector<QCoro::Task<std::optional<QByteArray>>> tareas;
    int maximo = 0;
    for (int i = 0; i < 6; ++i) {
        tareas.push_back(tienda->obtener(generado(QStringLiteral("x%1.bin").arg(i), 2000)));
        // The tasks start when created, so the count is read with fetches in flight. Of six, two
        // run and the others wait for a place; all must still finish, and the count must return to
        // zero.
        maximo = std::max(maximo, tienda->buscando());
    }
    for (auto& tarea : tareas) EXPECT_TRUE(runTask(std::move(tarea)).has_value());
    EXPECT_EQ(maximo, 2);
    EXPECT_EQ(tienda->buscando(), 0);
}

TEST_F(ImagenesServidorTest, BubblePhotosAreStoredShrunkAndFailuresPassUnchanged) {
    // Larger than a bubble needs, with a busy pattern that JPEG compresses poorly, so the photo is
    // a heavy one to shrink.
    QImage grande(4000, 3000, QImage::Format_RGB32);
    for (int y = 0; y < 3000; ++y)
        for (int x = 0; x < 4000; x += 1)
            grande.setPixel(x, y, qRgb((x * 7 + y) & 0xFF, (y * 3) & 0xFF, (x ^ y) & 0xFF));
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    grande.save(&buffer, "jpeg", 95);
    const QString url = subir(jpeg, "foto.jpg", "image/jpeg");

    AlmacenDeImagenes burbujas("burbujas", 10, 3600,
                               std::make_unique<ServicioQueAchicaFotos>(std::make_unique<BuscadorHttp>(true)),
                               filePath("almacenes"), reloj);
    const auto guardada = runTask(burbujas.obtener(url, "msg_9"), 30000);
    ASSERT_TRUE(guardada.has_value());
    const auto medida = runTask(medirImagen(*guardada));
    // The pair is height, then width. The long side goes from 4000 to 1280, a factor of 0.32, and
    // 3000 * 0.32 = 960.
    EXPECT_EQ(medida, std::make_optional(std::pair<int, int>{960, 1280}));
    QFile enDisco(*burbujas.archivoDe("msg_9"));
    ASSERT_TRUE(enDisco.open(QIODevice::ReadOnly));
    // What the store keeps is the shrunk photo, the same bytes it returned, and not the upload.
    EXPECT_EQ(enDisco.readAll(), *guardada);

    int achicadas = 0;
    ServicioQueAchicaFotos servicio(std::make_unique<BuscadorHttp>(true), [&](QByteArray) {
        ++achicadas;
        // The inner lambda is called on the spot and its closure is gone before the task ends,
        // which is fine because it captures nothing the coroutine could need later.
        return []() -> QCoro::Task<std::optional<QByteArray>> { co_return std::nullopt; }();
    });
    fallar(rutaDe(url), "404");
    // The failed answer keeps its 404 and the shrinking function is not called, as there is no
    // photo to work on.
    EXPECT_EQ(runTask(servicio.get(url)).estado, 404);
    EXPECT_EQ(achicadas, 0);
}

TEST_F(ImagenesServidorTest, TheViewDecodesAtItsBucketAndFindsTheLargestThumbnail) {
    MediaCache::carpetaRaiz() = filePath("raiz");
    MediaCache::reiniciar();
    const QString url = subir(png(1200, 900), "grande.png");

    ImagenDeRed vista;
    vista.resize(100, 100);
    auto* marcador = new QWidget;
    vista.setMarcador(marcador);
    bool cargada = false;
    QObject::connect(&vista, &ImagenDeRed::cargada, [&] { cargada = true; });
    vista.mostrar(PedidoDeImagen{url, &MediaCache::imagenes(), "galeria_1", 128, 128, {}});
    // vista is never shown, so isVisible would be false in any case; isVisibleTo tells whether the
    // placeholder would appear along with the view.
    EXPECT_TRUE(marcador->isVisibleTo(&vista));
    ASSERT_TRUE(waitUntil([&] { return cargada; }, 10000));
    // The picture covers the 128 by 128 box and keeps its shape: the short side goes from 900 to
    // 128, and 1200 * 128 / 900 = 170.7, rounded to 171.
    EXPECT_EQ(vista.imagen().size(), QSize(171, 128));
    EXPECT_FALSE(marcador->isVisibleTo(&vista));

    const QImage mayor =
        runTask(cargarImagenDeRed(PedidoDeImagen{url, &MediaCache::imagenes(), "galeria_1", 512, {}, {}}));
    // With a width alone the height follows: 900 * 512 / 1200 = 384.
    EXPECT_EQ(mayor.size(), QSize(512, 384));
    const auto miniatura = miniaturaEnMemoria(MediaCache::imagenes(), "galeria_1");
    ASSERT_TRUE(miniatura.has_value());
    // Widths 128 and 512 are now in memory under one key, and the larger is the one given back,
    // along with the size of the original.
    EXPECT_EQ(miniatura->clave.ancho, 512);
    EXPECT_EQ(miniatura->original, QSizeF(1200, 900));
    EXPECT_EQ(pedidos(rutaDe(url)), 1);  // the second size came from the disk store

    // A failure reaches the view's signal.
    ImagenDeRed rota;
    auto* vistaDeError = new QWidget;
    rota.setVistaDeError(vistaDeError);
    EXPECT_FALSE(vistaDeError->isVisibleTo(&rota));
    QString error;
    QObject::connect(&rota, &ImagenDeRed::fallo, [&](const QString& e) { error = e; });
    // The download itself succeeds, but the bytes are no picture, so the error comes from
    // decoding.
    rota.mostrar(PedidoDeImagen{generado("no-imagen.png", 100), &MediaCache::imagenes(), {}, 64, {}, {}});
    ASSERT_TRUE(waitUntil([&] { return !error.isEmpty(); }, 10000));
    EXPECT_TRUE(rota.imagen().isNull());
    EXPECT_TRUE(vistaDeError->isVisibleTo(&rota));
    MediaCache::reiniciar();
    MediaCache::carpetaRaiz().clear();
}

TEST_F(ImagenesServidorTest, PreviewsComeFromTheServerOncePerAddressAndTheirPicturesThroughItsProxy) {
    MemoryTokenStorage almacenDeToken;
    SessionStore sesionGuardada{almacenDeToken};
    runTask(sesionGuardada.save(sesion.token, sesion.userId));
    ApiClient api(sesionGuardada);
    VistasPrevias::olvidar();
    // The static hook now works through api, a local of this test. It is cleared at the end,
    // before api and the session are destroyed.
    VistasPrevias::pedir() = VistasPrevias::pedidoPorApi(api);

    auto a = VistasPrevias::de("https://ej.test/nota?x=1&y=2");
    // Asked again before the first answer arrives, so both share one request; the server's own
    // list is counted below to prove it.
    auto b = VistasPrevias::de("https://ej.test/nota?x=1&y=2");
    const auto vista = runTask(std::move(a));
    EXPECT_EQ(runTask(std::move(b)), vista);
    ASSERT_TRUE(vista.has_value());
    EXPECT_EQ(vista->dominio, "ej.test");
    EXPECT_EQ(vista->url, "https://ej.test/nota?x=1&y=2");
    int pedidas = 0;
    const Json recibido = server.received();
    for (const auto& r : recibido["requests"])
        if (r.value("path", "") == "/api/link-preview") ++pedidas;
    EXPECT_EQ(pedidas, 1);
    EXPECT_EQ(runTask(VistasPrevias::de("https://nada.sin-vista/")), std::nullopt);
    // Having no preview is an answer too and is remembered, so the address counts as known.
    EXPECT_TRUE(VistasPrevias::yaSabe("https://nada.sin-vista/"));

    // The card's picture: through the server's proxy, with the credential.
    auto tienda = almacen(10);
    const auto imagen = runTask(tienda->obtener(*vista->urlDeImagen(), "vista_previa_" + vista->url));
    ASSERT_TRUE(imagen.has_value());
    EXPECT_TRUE(esPng(*imagen));
    VistasPrevias::pedir() = nullptr;
    VistasPrevias::olvidar();
}

// The avatars' source: a server path resolved against the API, decoded at the bucket of the
// asked size, then held in memory; the raw bytes for drawings; nothing for what cannot be had.
TEST_F(ImagenesServidorTest, TheControlsSourceDecodesAtTheBucketAndKeepsThePictureInMemory) {
    MediaCache::carpetaRaiz() = filePath("raiz");
    MediaCache::reiniciar();
    const QByteArray bytes = png(300, 300);
    const QString url = subir(bytes, "avatar.png");
    const QString ruta = rutaDe(url);
    FuenteDeImagenesDeRed fuente;

    // Memory alone is consulted here, with no fetch, so the picture is null until imagen has
    // loaded it.
    EXPECT_TRUE(fuente.enMemoria(ruta, 80).isNull());
    const QImage foto = runTask(fuente.imagen(ruta, 80));
    EXPECT_EQ(foto.size(), QSize(128, 128));  // 80 px asks for the 128 bucket
    EXPECT_EQ(fuente.enMemoria(ruta, 80), foto);
    EXPECT_TRUE(fuente.enMemoria(ruta, 300).isNull());  // another bucket is not held
    // The raw bytes match the upload exactly, and the count below stays at one, so they come from
    // the copy already stored.
    EXPECT_EQ(runTask(fuente.bytes(ruta)), bytes);
    EXPECT_EQ(pedidos(ruta), 1);

    // Bytes that are no picture, an empty path and a missing file all end in an empty result, not
    // in an exception the control would have to catch.
    EXPECT_TRUE(runTask(fuente.imagen(generado("no-imagen.png", 100), 80)).isNull());
    EXPECT_TRUE(runTask(fuente.imagen(QString(), 80)).isNull());
    EXPECT_TRUE(runTask(fuente.bytes(QStringLiteral("/uploads/no-existe.svg"))).isEmpty());
    MediaCache::reiniciar();
    MediaCache::carpetaRaiz().clear();
}

}  // namespace
}  // namespace tolvan::test
