// The media download cache against tolvan-devserver: shared downloads, progress, the
// failures that leave nothing behind, and addresses that try to name files elsewhere.

#include "con_servidor_de_medios.h"
#include "support/run_task.h"

#include <QFile>
#include <QFileInfo>

namespace tolvan::test {
namespace {

// Follows media downloads from an address to a file in the cache folder, against a local server
// whose requests can be counted and made to fail. generado() gives an address for a name and a
// size, pedidos() tells how many requests reached its path, and mediaCacheBajando() tells whether
// a download is still running. Together they separate the three ways a call can be answered: by a
// new request, by joining a running one, or from the file already on disk. The key test at the end
// works on strings alone and needs no server.
class MediaCacheTest : public ConServidorDeMedios {};

TEST_F(MediaCacheTest, TwoCallersShareOneRequestAndBothHearTheProgress) {
    const QString url = generado(QStringLiteral("nota.m4a"), 300000);
    std::vector<double> primero, segundo;
    // Both calls are made before either is awaited, so the second finds the first one's download
    // running and has to join it.
    auto a = cachedMediaPath(url, [&](double f) { primero.push_back(f); });
    auto b = cachedMediaPath(url, [&](double f) { segundo.push_back(f); });
    EXPECT_TRUE(mediaCacheBajando(url));
    const auto rutaA = runTask(std::move(a));
    const auto rutaB = runTask(std::move(b));

    ASSERT_TRUE(rutaA.has_value());
    EXPECT_EQ(rutaA, rutaB);
    EXPECT_EQ(QFileInfo(*rutaA).size(), 300000);
    EXPECT_EQ(QFileInfo(*rutaA).absolutePath(), QFileInfo(filePath("cache")).absoluteFilePath());
    EXPECT_EQ(pedidos(rutaDe(url)), 1);
    ASSERT_FALSE(primero.empty());
    EXPECT_DOUBLE_EQ(primero.back(), 1.0);
    EXPECT_TRUE(std::is_sorted(primero.begin(), primero.end()));
    // 101 leaves room for one report per whole percent, 0 to 100, so progress may not be reported
    // for every chunk of a large file.
    EXPECT_LE(primero.size(), 101u);
    EXPECT_EQ(segundo, primero);  // registered before the first chunk: every report
    // A finished download must leave the list of running ones, or later calls would join something
    // that is over.
    EXPECT_FALSE(mediaCacheBajando(url));

    // Cached: no request, no progress.
    std::vector<double> tercero;
    EXPECT_EQ(runTask(cachedMediaPath(url, [&](double f) { tercero.push_back(f); })), rutaA);
    EXPECT_EQ(pedidos(rutaDe(url)), 1);
    EXPECT_TRUE(tercero.empty());
}

TEST_F(MediaCacheTest, AnEmptyFileAtThePathIsDownloadedAgain) {
    const QString url = generado(QStringLiteral("video.mp4"), 5000);
    // The empty file lies exactly where the download will land, so a cache that only asked whether
    // the path exists would hand it out.
    QFile vacio(filePath("cache/") + claveDeMedio(url));
    ASSERT_TRUE(vacio.open(QIODevice::WriteOnly));
    vacio.close();
    const auto ruta = runTask(cachedMediaPath(url));
    ASSERT_TRUE(ruta.has_value());
    EXPECT_EQ(QFileInfo(*ruta).size(), 5000);
    EXPECT_EQ(pedidos(rutaDe(url)), 1);
}

// One way for a download to fail. The name becomes part of the test's name, so it has to be unique
// and made of letters, digits and underscores; the failure and its number go to fallar() as they
// are.
struct CasoDeFalla {
    const char* nombre;
    const char* falla;
    int64_t despues;
    const char* registro;  // what the log says
};

// The parameter interface is added beside the server fixture, which gives TEST_P access to
// GetParam() without a second base fixture.
class MediaCacheFallaTest : public ConServidorDeMedios, public ::testing::WithParamInterface<CasoDeFalla> {};

TEST_P(MediaCacheFallaTest, GivesNothingLeavesNoFileAndTheNextCallTriesAgain) {
    const CasoDeFalla caso = GetParam();
    const QString url = generado(QStringLiteral("audio.ogg"), 100000);
    // Has to be set before the call. It affects the first request alone, which is why the second
    // call below can succeed at the same address.
    fallar(rutaDe(url), caso.falla, caso.despues);

    // A refusal, a cut and a stall all end alike for the caller: an empty result, not an
    // exception.
    EXPECT_EQ(runTask(cachedMediaPath(url), 5000), std::nullopt);
    EXPECT_TRUE(registrado(caso.registro)) << caso.nombre;
    // The message is evaluated only when the check fails, and then the list has an entry, so
    // front() is never called on an empty list.
    EXPECT_TRUE(archivos().empty()) << archivos().front().toStdString();
    EXPECT_FALSE(mediaCacheBajando(url));

    // The address is free again: the next call downloads it.
    const auto ruta = runTask(cachedMediaPath(url), 5000);
    ASSERT_TRUE(ruta.has_value());
    EXPECT_EQ(QFileInfo(*ruta).size(), 100000);
    EXPECT_EQ(pedidos(rutaDe(url)), 2);
}

// The stall is tried at 40000 and at 0, so a server that goes silent partway and one silent from
// the start must both be given up, with the same words in the log.
INSTANTIATE_TEST_SUITE_P(Fallas, MediaCacheFallaTest,
                         ::testing::Values(CasoDeFalla{"404", "404", 0, "→ HTTP 404"},
                                           CasoDeFalla{"403", "403", 0, "→ HTTP 403"},
                                           CasoDeFalla{"cortada", "cut", 40000, "descarga incompleta"},
                                           CasoDeFalla{"atascada", "stall", 40000, "dejó de enviar datos"},
                                           CasoDeFalla{"muda", "stall", 0, "dejó de enviar datos"}),
                         [](const auto& info) { return std::string(info.param.nombre); });

TEST_F(MediaCacheTest, HostileAddressesStayInsideTheCacheFolder) {
    const QString carpeta = QFileInfo(filePath("cache")).absoluteFilePath();
    // The separators are percent-encoded, so they appear only if the code decodes the name. The
    // one with cache2 aims at a sibling folder whose path starts like the cache's, which a plain
    // prefix comparison would let through.
    const char* hostiles[] = {"..%2F..%2F.bashrc", "..%2F..%2Fcache2%2Fx.sh", "%2E%2E", ".",
                              "x%00.png",          "a%5C..%5C..%5Cb.exe"};
    for (const char* nombre : hostiles) {
        const QString url = generado(QString::fromLatin1(nombre), 10);
        const QString clave = claveDeMedio(url);
        EXPECT_TRUE(clave.startsWith(QLatin1String("med_"))) << nombre;
        EXPECT_FALSE(clave.contains(u'/') || clave.contains(u'\\') || clave.contains(QLatin1String(".."))) << nombre;
        const auto ruta = runTask(cachedMediaPath(url));
        // Getting no file is an accepted answer for these names; a file anywhere else is not.
        if (ruta) {
            EXPECT_EQ(QFileInfo(*ruta).absolutePath(), carpeta) << nombre;
        }
    }
    // Looks at what was really written, whatever paths were returned above.
    for (const QString& archivo : archivos())
        EXPECT_TRUE(archivo.startsWith(QLatin1String("cache/med_"))) << archivo.toStdString();
    EXPECT_FALSE(QFileInfo::exists(filePath(".bashrc")));
}

TEST_F(MediaCacheTest, PreloadingDownloadsOnceInTheBackgroundAndABadAddressFailsAtOnce) {
    const QString url = generado(QStringLiteral("precarga.ogg"), 20000);
    precargarMedio(url);
    precargarMedio(url);  // joins the running download
    // An empty address must neither throw nor start a download, unlike the malformed one at the
    // end, which throws when it is awaited.
    precargarMedio(QString());
    EXPECT_TRUE(mediaCacheBajando(url));
    ASSERT_TRUE(waitUntil([&] { return !mediaCacheBajando(url); }, 5000));
    EXPECT_EQ(QFileInfo(filePath("cache/") + claveDeMedio(url)).size(), 20000);
    EXPECT_EQ(pedidos(rutaDe(url)), 1);
    precargarMedio(url);  // already in the cache
    EXPECT_FALSE(mediaCacheBajando(url));
    // Gives a request started by mistake the chance to go out before the count is checked again.
    QCoreApplication::processEvents();
    EXPECT_EQ(pedidos(rutaDe(url)), 1);
    EXPECT_THROW(runTask(cachedMediaPath(QStringLiteral("no es una dirección"))), std::invalid_argument);
}

TEST(ClaveDeMedio, HashesTheWholeAddressAndKeepsOnlyACleanExtension) {
    // The extension comes from the last path segment alone, in lower case, with query and fragment
    // left out: M4A?v=2 gives .m4a. One that is too long, or holds a blank, a slash or a line feed
    // once decoded, is dropped whole, not trimmed.
    struct Caso {
        const char* url;
        const char* extension;  // "" for none
    } casos[] = {
        {"https://api.tolvan.test/uploads/nota%20de%20voz.M4A?v=2", ".m4a"},
        {"https://api.tolvan.test/uploads/", ""},
        {"https://api.tolvan.test/uploads/x.exe%2F..%2F..", ""},
        {"https://api.tolvan.test/uploads/clip.mp4#t=3", ".mp4"},
        {"https://api.tolvan.test/uploads/raro.ext%20con%20blancos", ""},
        {"https://api.tolvan.test/uploads/muy.largaextension", ""},
        {"https://api.tolvan.test/uploads/nota.m4a%0A", ""},  // a line feed ends no extension
    };
    for (const auto& caso : casos) {
        const QString clave = claveDeMedio(QString::fromLatin1(caso.url));
        EXPECT_TRUE(clave.startsWith(QLatin1String("med_"))) << caso.url;
        // Skips the four characters of the prefix and the 40 of the hash, leaving just the
        // extension.
        const QString resto = clave.mid(4 + 40);
        EXPECT_EQ(resto.toStdString(), caso.extension) << caso.url;
    }
    // Two addresses ending in the same segment no longer share a file.
    EXPECT_NE(claveDeMedio("https://a.test/x/nota.ogg"), claveDeMedio("https://a.test/y/nota.ogg"));
    // The query is left out of the extension but counts in the hash, so two versions of one file
    // are cached apart.
    EXPECT_NE(claveDeMedio("https://a.test/x/nota.ogg?v=1"), claveDeMedio("https://a.test/x/nota.ogg?v=2"));
    EXPECT_EQ(claveDeMedio("https://a.test/x/nota.ogg"), claveDeMedio("https://a.test/x/nota.ogg"));
}

}  // namespace
}  // namespace tolvan::test
