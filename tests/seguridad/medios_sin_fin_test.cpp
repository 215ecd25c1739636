// The media roads against a server whose files never end, lie about their length or drip
// in: a picture to decode, a file to save or open, a voice note for the download cache and
// an image to copy each stop at the upload limit with their failure, keep no partial file,
// and hold at most about one file in memory. The fault: every road read whatever arrived
// (an endless body took 3 GB of memory, or of disk).

#include "core/log.h"
#include "core/media/abrir_archivo.h"
#include "core/media/almacen_de_imagenes.h"
#include "core/media/guardar_medio.h"
#include "core/media/media_cache.h"
#include "core/net/api_config.h"
#include "core/net/input_limits.h"
#include "core/ui/portapapeles/portapapeles.h"
#include "support/run_task.h"
#include "support/servidor_hostil.h"

#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <optional>
#include <string>

namespace tolvan::test {
namespace {

constexpr qint64 kMiB = 1024 * 1024;
// What one endless answer may add to the peak resident size: the file's worth the road
// may hold, its buffer's growth and the transport's. Under AddressSanitizer freed blocks
// stay in its quarantine (256 MiB by default).
#ifdef TOLVAN_SANITIZED
constexpr qint64 kCrecimientoMaximoMiB = 300 + 256;
#else
constexpr qint64 kCrecimientoMaximoMiB = 300;
#endif

// What the transport may hold beyond what the client took: the kernel's largest receive and
// send buffers of a TCP socket on this machine (its receive side grows itself under a slow
// reader; 32 MiB here) and a few MiB of Qt's own; 16 MiB where /proc does not say.
qint64 colchonDelTransporte() {
    auto maximoDe = [](const char* ruta) -> qint64 {
        QFile f(QString::fromLatin1(ruta));
        if (!f.open(QIODevice::ReadOnly)) return -1;
        const QList<QByteArray> campos = f.readAll().simplified().split(' ');
        return campos.size() == 3 ? campos[2].toLongLong() : -1;
    };
    const qint64 recibir = maximoDe("/proc/sys/net/ipv4/tcp_rmem");
    const qint64 enviar = maximoDe("/proc/sys/net/ipv4/tcp_wmem");
    if (recibir <= 0 || enviar <= 0) return 16 * kMiB;
    return recibir + enviar + 4 * kMiB;
}

// The process's peak resident size (VmHWM) in MiB, reset first where the kernel allows it.
qint64 picoResidenteMiB(bool reiniciar) {
    if (reiniciar) {
        QFile reset(QStringLiteral("/proc/self/clear_refs"));
        if (reset.open(QIODevice::WriteOnly)) reset.write("5");
    }
    QFile estado(QStringLiteral("/proc/self/status"));
    if (!estado.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& linea : estado.readAll().split('\n'))
        if (linea.startsWith("VmHWM:")) return linea.mid(6).trimmed().split(' ').value(0).toLongLong() / 1024;
    return -1;
}

class MediosSinFin : public ::testing::Test {
public:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ApiConfig::setApiBaseForTesting(servidor.base());
        ajustesDeMediaCache().carpeta = dir.filePath(QStringLiteral("media_cache"));
        ajustesDeMediaCache().inactividadMs = 1000;
        GuardarMedio::inactividadMs() = 1000;
        BuscadorHttp::inactividadMs() = 1000;
        AbrirArchivo::carpetaBase() = dir.filePath(QStringLiteral("abiertos"));
        GuardarMedio::dialogoGuardarComo() = [this](QString nombre) -> QCoro::Task<std::optional<QString>> {
            co_return dir.filePath(QStringLiteral("descargas/") + nombre);
        };
        setLogSink([this](const std::string& linea) { registro += linea + "\n"; });
    }
    void TearDown() override {
        setLogSink({});
        ajustesDeMediaCache() = AjustesDeMediaCache{};
        BuscadorHttp::inactividadMs() = 30000;
        GuardarMedio::restablecer();
        AbrirArchivo::restablecer();
        ApiConfig::setApiBaseForTesting(QString());
    }

    QString direccion(const char* nombre) const { return servidor.base() + QStringLiteral("/uploads/") + nombre; }

    // Every file left under the test's folder (partial files included), for the message.
    QStringList archivos() const {
        QStringList lista;
        QDirIterator it(dir.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) lista << it.next().mid(dir.path().size());
        return lista;
    }

    QTemporaryDir dir;
    ServidorHostil servidor;
    std::string registro;
};

// One road: it runs against the server and says how it ended, in the words the user or the
// log sees.
struct Camino {
    const char* nombre;
    std::function<std::string(MediosSinFin&)> correr;
    const char* fin;  // what its end must say
};

std::string motivoDe(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const FalloDeDescarga& f) {
        return f.motivo().toStdString();
    } catch (const std::exception& e) {
        return e.what();
    }
}

template <typename T>
std::string fallaDe(QCoro::Task<T> tarea) {
    try {
        runTask(std::move(tarea), 60000);
    } catch (...) {
        return motivoDe(std::current_exception());
    }
    return "ended without a failure";
}

const std::vector<Camino>& caminos() {
    static const std::vector<Camino> lista = {
        {"a picture to decode",
         [](MediosSinFin& t) {
             BuscadorHttp buscador(true);
             const RespuestaDeImagen r = runTask(buscador.get(t.direccion("foto.png")), 60000);
             return r.estado == 200 ? std::string("a picture") : std::string("no picture");
         },
         "no picture"},
        {"the media download cache",
         [](MediosSinFin& t) {
             const auto ruta = runTask(cachedMediaPath(t.direccion("nota.m4a")), 60000);
             return ruta ? std::string("a file") : std::string("no file");
         },
         "no file"},
        {"saving a file",
         [](MediosSinFin& t) {
             Bajador bajar = [&t](DestinoDeBajada destino) {
                 return bajarMedioA(t.direccion("informe.pdf"), std::move(destino));
             };
             return fallaDe(guardarEnDispositivo(QStringLiteral("informe.pdf"), bajar));
         },
         "Supera el máximo de 60 MB"},
        {"opening a file",
         [](MediosSinFin& t) {
             return fallaDe(bajarYAbrir(t.direccion("informe.pdf"), QStringLiteral("informe.pdf"), {}));
         },
         "Supera el máximo de 60 MB"},
        {"a file shown inside the program",
         [](MediosSinFin& t) { return fallaDe(bajarParaVer(t.direccion("informe.pdf"), {})); },
         "Supera el máximo de 60 MB"},
        {"copying an image",
         [](MediosSinFin& t) {
             const auto bytes = runTask(bajarImagenDelServidor(t.direccion("a.png")), 60000);
             return bytes ? std::string("an image") : std::string("no image");
         },
         "no image"},
    };
    return lista;
}

TEST_F(MediosSinFin, AnEndlessFileStopsAtTheLimitOnEveryRoadAndLeavesNothing) {
    servidor.sinFin(QByteArray("\x89PNG\r\n\x1a\n", 8));
    for (const Camino& camino : caminos()) {
        SCOPED_TRACE(camino.nombre);
        const qint64 enviadosAntes = servidor.bytesEnviados();
        const qint64 antes = picoResidenteMiB(true);
        EXPECT_EQ(camino.correr(*this), camino.fin);
        const qint64 crecimiento = picoResidenteMiB(false) - antes;
        std::printf("[ memory ] %s: +%lld MiB\n", camino.nombre, static_cast<long long>(crecimiento));
        EXPECT_LT(crecimiento, kCrecimientoMaximoMiB);
        // The server stopped being read near the limit (the transport holds some more).
        EXPECT_LT(servidor.bytesEnviados() - enviadosAntes, kMaxBytesDeArchivo + colchonDelTransporte());
        EXPECT_TRUE(waitUntil([&] { return servidor.abiertas() == 0; }, 5000)) << "the answer was left open";
        EXPECT_TRUE(archivos().isEmpty()) << archivos().join(u' ').toStdString();
    }
}

// A length above the limit is refused from the answer's head, before any body is taken.
TEST_F(MediosSinFin, AnAnnouncedLengthAboveTheLimitIsRefusedBeforeTheBody) {
    servidor.sinFin(QByteArray("\x89PNG\r\n\x1a\n", 8), kMaxBytesDeArchivo + 1);
    for (const Camino& camino : caminos()) {
        SCOPED_TRACE(camino.nombre);
        EXPECT_EQ(camino.correr(*this), camino.fin);
        EXPECT_TRUE(archivos().isEmpty()) << archivos().join(u' ').toStdString();
    }
    // Each road read at most what the transport had taken before the head was seen.
    EXPECT_LT(servidor.bytesEnviados(), qint64(caminos().size()) * 8 * kMiB);
}

// A file that drips in slower than the inactivity limit ends as stalled, and one that
// drips just fast enough arrives whole.
TEST_F(MediosSinFin, ADripSlowerThanTheLimitStallsAndAFasterOneArrives) {
    const QByteArray cuerpo(3000, 'a');
    servidor.goteo(cuerpo, 1000, 1500);
    EXPECT_EQ(fallaDe(bajarBytesDeMedia(direccion("lento.pdf"))), "El servidor dejó de responder");
    EXPECT_FALSE(runTask(cachedMediaPath(direccion("lento.m4a")), 20000).has_value());
    EXPECT_TRUE(archivos().isEmpty()) << archivos().join(u' ').toStdString();

    servidor.goteo(cuerpo, 1000, 200);
    EXPECT_EQ(runTask(bajarBytesDeMedia(direccion("a-tiempo.pdf")), 20000), cuerpo);
    const auto ruta = runTask(cachedMediaPath(direccion("a-tiempo.m4a")), 20000);
    ASSERT_TRUE(ruta.has_value());
    QFile archivo(*ruta);
    ASSERT_TRUE(archivo.open(QIODevice::ReadOnly));
    EXPECT_EQ(archivo.readAll(), cuerpo);
}

}  // namespace
}  // namespace tolvan::test
