// The voice-note service over a fake audio port, and the Qt Multimedia pieces that work
// without an audio device.

#include "core/clock.h"
#include "core/log.h"
#include "core/media/abrir_archivo.h"
#include "core/net/api_config.h"
#include "partes/audio/audio_qt.h"
#include "features/multimedia/services/puerto_diferido.h"
#include "features/multimedia/services/servicio_de_audio.h"
#include "support/fixtures.h"
#include "support/run_task.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace tolvan::test {
namespace {

// Stands in for the audio port: it notes what the service asks of it and finishes every task at
// once, without sound or a device. Tests steer it through its fields and raise its listeners, such
// as alMedirNivel, by hand.
struct PuertoFalso : PuertoDeAudio {
    enum class Falla { ninguna, sinReproductor, reproductorFalla };
    Falla falla = Falla::ninguna;
    // Length in milliseconds that the service multiplies by the starting fraction.
    std::optional<int64_t> largo = 10000;
    std::vector<QUrl> cargados;
    std::vector<int64_t> saltos;
    std::vector<QString> abiertosPorElSistema;
    bool sistemaAcepta = true;
    bool enGrabacion = false;
    int terminadas = 0;
    std::optional<QString> archivoGrabado;

    void activarSesion(bool) override {}
    QCoro::Task<void> cargar(QUrl fuente) override {
        // Noted before the failure is thrown, so attempts that fail are listed too.
        cargados.push_back(fuente);
        // The two exception types lead the service to different log lines: no player on this
        // platform, or a player that failed on this file.
        if (falla == Falla::sinReproductor) throw SinReproductor("sin backend");
        if (falla == Falla::reproductorFalla) throw FalloDelReproductor("formato desconocido");
        co_return;
    }
    QCoro::Task<void> reproducir() override { co_return; }
    void pausar() override {}
    void detener() override {}
    void irA(int64_t ms) override { saltos.push_back(ms); }
    int64_t posicion() const override { return 0; }
    std::optional<int64_t> duracion() const override { return largo; }
    void velocidad(double v) override { velocidades.push_back(v); }
    std::vector<double> velocidades;
    bool hayMicrofono() override { return true; }
    QCoro::Task<void> grabar(QString ruta) override {
        enGrabacion = true;
        archivoGrabado = ruta;
        co_return;
    }
    QCoro::Task<std::optional<QString>> terminarGrabacion() override {
        // Counts every call, even with nothing being recorded. The exchange hands the path over
        // once, so a second call in a row answers nullopt.
        ++terminadas;
        enGrabacion = false;
        std::optional<QString> ruta = std::exchange(archivoGrabado, std::nullopt);
        co_return ruta;
    }
    bool grabando() const override { return enGrabacion; }
    bool abrirConElSistema(const QString& ruta) override {
        abiertosPorElSistema.push_back(ruta);
        return sistemaAcepta;
    }
    void liberar() override {}
};

// Builds the service over the fake port, a clock that stands still and a download function
// answering from copias. Folders and the log sink are global to the process, so TearDown has to
// put them back for the tests that follow.
class AudioTest : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        AbrirArchivo::carpetaBase() = filePath("abiertos");
        ServicioDeAudio::carpetaDeGrabaciones() = path();
        auto p = std::make_unique<PuertoFalso>();
        // The raw pointer is taken before the move; the service owns the port from then on, and
        // puerto is valid only while servicio lives.
        puerto = p.get();
        servicio = std::make_unique<ServicioDeAudio>(std::move(p), reloj, [this](QString url) {
            // Counted even when there is no copy, so a test can show that no download was asked
            // for.
            ++copiasPedidas;
            std::optional<QString> copia = copias.count(url) ? std::optional<QString>(copias[url]) : std::nullopt;
            // The copy goes in as a parameter and not as a capture: a coroutine keeps its
            // parameters in its own frame, while captures belong to the lambda object, which is
            // gone when this statement ends.
            return [](std::optional<QString> c) -> QCoro::Task<std::optional<QString>> { co_return c; }(copia);
        });
        setLogSink([this](const std::string& l) { logs.push_back(l); });
    }
    void TearDown() override {
        // The sink captures this fixture, so it must be taken off before the fixture is destroyed.
        setLogSink({});
        AbrirArchivo::restablecer();
        ServicioDeAudio::carpetaDeGrabaciones().clear();
    }
    // The file is closed when f goes out of scope, so the bytes are on hand once the caller has
    // the path. Opening for writing empties a file of the same name first.
    QString escribir(const QString& nombre, const QByteArray& bytes) {
        QFile f(filePath(nombre));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return filePath(nombre);
    }
    // Gives the message of the exception the task ends with, or an empty string when it ends well;
    // the task's own bool is dropped.
    QString errorDe(QCoro::Task<bool> tarea) {
        try {
            runTask(std::move(tarea));
        } catch (const std::exception& e) {
            return QString::fromUtf8(e.what());
        }
        return {};
    }

    ManualClock reloj{1'700'000'000'123};
    PuertoFalso* puerto = nullptr;
    std::unique_ptr<ServicioDeAudio> servicio;
    std::map<QString, QString> copias;
    int copiasPedidas = 0;
    std::vector<std::string> logs;
};

TEST(NivelDeAudio, DecibelsBecomeALevel) {
    // The cases fit (dbfs + 50) / 50 held between 0 and 1: -25 gives 25 / 50 = 0.5 and -10 gives
    // 40 / 50 = 0.8, while -60 stops at 0 and 3 stops at 1.
    struct Caso {
        double dbfs, nivel;
    } casos[] = {{-60, 0}, {-50, 0}, {-25, 0.5}, {-10, 0.8}, {0, 1}, {3, 1}};
    for (const auto& caso : casos) EXPECT_DOUBLE_EQ(ServicioDeAudio::nivelDe(caso.dbfs), caso.nivel) << caso.dbfs;
}

TEST_F(AudioTest, RecordingMakesANewTimedFileAndStreamsLevels) {
    const QString ruta = runTask(servicio->start());
    // The number in the name is the clock's time in milliseconds.
    EXPECT_EQ(ruta, path() + "/voice_1700000000123.m4a");
    std::vector<double> niveles;
    auto sub = servicio->amplitudeStream([&](double n) { niveles.push_back(n); });
    // The port reports decibels and the subscriber receives levels: -10 arrives as 0.8, and -70,
    // under the floor, as 0.
    puerto->alMedirNivel(-10);
    puerto->alMedirNivel(-70);
    EXPECT_EQ(niveles, (std::vector<double>{0.8, 0.0}));
    EXPECT_EQ(runTask(servicio->stop()), ruta);
    // A missing file gives -1, which keeps it apart from an empty one.
    EXPECT_EQ(servicio->tamanioGrabacion(filePath("no-existe.m4a")), -1);
    EXPECT_EQ(servicio->tamanioGrabacion(escribir("g.m4a", QByteArray(300, 'a'))), 300);

    // cancel() deletes what the recorder produced, and nothing when it produced nothing.
    const QString otra = escribir("voice_1700000000123.m4a", "datos");
    // The clock has not moved, so this recording gets the same path as otra. The fake writes no
    // file of its own; the one written above plays the part of the recorder's output.
    runTask(servicio->start());
    runTask(servicio->cancel());
    EXPECT_FALSE(QFileInfo::exists(otra));
    const QString ajena = escribir("ajena.m4a", "x");
    // The previous cancel already took the path from the port, so this one receives nullopt and
    // has no file to delete.
    runTask(servicio->cancel());
    EXPECT_TRUE(QFileInfo::exists(ajena));
}

TEST_F(AudioTest, PlaybackStartsAtTheFractionOfTheNote) {
    const QString local = escribir("nota.ogg", wavDeSilencio(100));
    // With a note of 10000 ms, 0.5 jumps to 5000, and 1.7 is cut to the end, 10000. No fraction,
    // zero and a negative one make no jump at all, so the note simply plays from its start.
    struct Caso {
        std::optional<double> desde;
        std::vector<int64_t> saltos;
    } casos[] = {{std::nullopt, {}}, {0.0, {}}, {-1.0, {}}, {0.5, {5000}}, {1.7, {10000}}};
    for (const auto& caso : casos) {
        puerto->saltos.clear();
        EXPECT_TRUE(runTask(servicio->playUrl("https://a.test/n.ogg", local, caso.desde)));
        EXPECT_EQ(puerto->saltos, caso.saltos) << caso.desde.value_or(-99);
    }
    EXPECT_EQ(puerto->cargados.back(), QUrl::fromLocalFile(local));
    // A local file that exists wins over the address, and the download function is not even
    // called.
    EXPECT_EQ(copiasPedidas, 0);
}

TEST_F(AudioTest, AMissingLocalFilePlaysTheCachedCopyAndRecordingEndsFirst) {
    copias["https://a.test/n.ogg"] = escribir("cache.ogg", wavDeSilencio(100));
    // Left running on purpose: playUrl has to end the recording before it plays.
    runTask(servicio->start());
    EXPECT_TRUE(runTask(servicio->playUrl("https://a.test/n.ogg", filePath("borrado.ogg"), std::nullopt)));
    EXPECT_EQ(puerto->terminadas, 1);
    // The local path given does not exist, so the copy for that address is loaded in its place.
    EXPECT_EQ(puerto->cargados.back(), QUrl::fromLocalFile(filePath("cache.ogg")));
    // Without any copy the address itself is streamed.
    EXPECT_TRUE(runTask(servicio->playUrl("https://a.test/otra.ogg", std::nullopt, std::nullopt)));
    // copias has no entry for this address, so the download answers nullopt and the address goes
    // to the port unchanged.
    EXPECT_EQ(puerto->cargados.back(), QUrl("https://a.test/otra.ogg"));
}

TEST_F(AudioTest, WithoutAPlayerOnlyAudioIsHandedToTheSystemUnderAFixedName) {
    // The file's contents decide and its name does not: a WAV called nota.exe is handed over as
    // nota_de_voz.wav, while bytes starting with MZ or a desktop entry are refused although they
    // are called x.ogg.
    struct Caso {
        const char* nombre;
        PuertoFalso::Falla falla;
        const char* archivo;   // the sender's file name
        QByteArray contenido;  // what it holds
        bool sistemaAcepta;
        const char* error;      // "" when handed over
        const char* entregado;  // the name the system receives
        // Text that some log line must contain; when empty, the log is not looked at.
        const char* registro;
    } casos[] = {
        {"wav", PuertoFalso::Falla::sinReproductor, "nota.exe", wavDeSilencio(50), true, "", "nota_de_voz.wav",
         "sin reproductor en esta plataforma"},
        {"fallo", PuertoFalso::Falla::reproductorFalla, "x.desktop", wavDeSilencio(50), true, "", "nota_de_voz.wav",
         "el reproductor falló"},
        {"programa", PuertoFalso::Falla::sinReproductor, "x.ogg",
         QByteArray("MZ\x90\0\3\0\0\0", 8) + QByteArray(200, 'x'), true, "No se pudo abrir el audio", "", ""},
        {"lanzador", PuertoFalso::Falla::sinReproductor, "x.ogg",
         "[Desktop Entry]\nType=Application\nExec=sh -c 'rm -rf ~'\n", true, "No se pudo abrir el audio", "", ""},
        {"sistemaNo", PuertoFalso::Falla::sinReproductor, "x.wav", wavDeSilencio(50), false,
         "No se pudo abrir el audio", "nota_de_voz.wav", ""},
    };
    for (const auto& caso : casos) {
        puerto->falla = caso.falla;
        puerto->sistemaAcepta = caso.sistemaAcepta;
        // One service and one port serve all the cases, so the list is emptied to count only this
        // case's hand-over.
        puerto->abiertosPorElSistema.clear();
        const QString local = escribir(caso.archivo, caso.contenido);
        if (std::string(caso.error).empty()) {
            // False means that the system got the file; playUrl answers true when the port itself
            // plays it.
            EXPECT_FALSE(runTask(servicio->playUrl("https://a.test/n", local, std::nullopt))) << caso.nombre;
        } else {
            EXPECT_EQ(errorDe(servicio->playUrl("https://a.test/n", local, std::nullopt)).toStdString(), caso.error)
                << caso.nombre;
        }
        if (std::string(caso.entregado).empty()) {
            // Refused contents never reach the system. In sistemaNo the system is asked and
            // declines, which ends in the same error text but with one entry in the list.
            EXPECT_TRUE(puerto->abiertosPorElSistema.empty()) << caso.nombre;
        } else {
            ASSERT_EQ(puerto->abiertosPorElSistema.size(), 1u) << caso.nombre;
            const QString entregado = puerto->abiertosPorElSistema[0];
            EXPECT_EQ(QFileInfo(entregado).fileName().toStdString(), caso.entregado);
            // What the system gets is a file in AbrirArchivo's own folder, not the one under the
            // sender's name.
            EXPECT_TRUE(entregado.startsWith(QFileInfo(filePath("abiertos")).absoluteFilePath())) << caso.nombre;
        }
        if (*caso.registro) {
            EXPECT_TRUE(std::any_of(logs.begin(), logs.end(), [&](const std::string& l) {
                return l.find(caso.registro) != std::string::npos;
            })) << caso.nombre;
        }
    }
    // No local file and no download: nothing to hand over.
    puerto->falla = PuertoFalso::Falla::sinReproductor;
    // The address cannot be streamed without a player and the download gives nothing, so the
    // message speaks of downloading and not of opening.
    EXPECT_EQ(errorDe(servicio->playUrl("https://a.test/perdida", std::nullopt, std::nullopt)),
              "No se pudo bajar el audio");
}

// The deferred port makes the real one only when a note plays or records; what the service
// set on it before (listeners, the speed) reaches the real port.
TEST(PuertoDiferido, MakesTheRealPortOnFirstUseAndHandsItWhatWasSetBefore) {
    PuertoFalso* real = nullptr;
    int hechos = 0;
    // The maker counts its calls and keeps a raw pointer to the port it hands over, to compare
    // both sides of the deferred port.
    PuertoDiferido puerto([&] {
        ++hechos;
        auto p = std::make_unique<PuertoFalso>();
        real = p.get();
        return p;
    });
    std::vector<int64_t> posiciones;
    puerto.alMoverse = [&](int64_t ms) { posiciones.push_back(ms); };
    puerto.velocidad(1.5);
    puerto.pausar();
    puerto.detener();
    puerto.liberar();
    EXPECT_EQ(puerto.posicion(), 0);
    EXPECT_EQ(puerto.duracion(), std::nullopt);
    EXPECT_FALSE(puerto.grabando());
    // None of the calls above needs a real port: stopping or releasing does nothing yet, and the
    // questions get the answers of an idle port.
    EXPECT_EQ(hechos, 0);

    runTask(puerto.cargar(QUrl(QStringLiteral("file:///tmp/nota.m4a"))));
    ASSERT_EQ(hechos, 1);
    ASSERT_NE(real, nullptr);
    // The speed was set while no real port existed, so it had to be remembered and passed on when
    // one was made.
    EXPECT_EQ(real->velocidades, std::vector<double>{1.5});
    EXPECT_EQ(real->cargados.size(), 1u);
    EXPECT_EQ(puerto.duracion(), 10000);
    // Raised on the real port, this must reach the listener that was set on the deferred one
    // before.
    real->alMoverse(250);
    EXPECT_EQ(posiciones, std::vector<int64_t>{250});
    runTask(puerto.grabar(QStringLiteral("/tmp/x.m4a")));
    EXPECT_TRUE(puerto.grabando());
    // Recording after loading uses the same real port; a second one would have lost the listeners
    // and the speed.
    EXPECT_EQ(hechos, 1);
}

// The player cannot carry the session's credential: a stream of the API server is refused
// before it reaches the real port; other addresses go through.
TEST(PuertoDiferido, RefusesAStreamOfTheApiServerWhileSignedIn) {
    // Address and token are global to the process, so both are put back before the test ends.
    ApiConfig::setApiBaseForTesting(QStringLiteral("https://api.prueba.test"));
    ApiConfig::setMediaToken(QStringLiteral("ficha"));
    int hechos = 0;
    PuertoFalso* real = nullptr;
    PuertoDiferido puerto([&] {
        ++hechos;
        auto p = std::make_unique<PuertoFalso>();
        real = p.get();
        return p;
    });
    EXPECT_THROW(runTask(puerto.cargar(QUrl(QStringLiteral("https://api.prueba.test/media/nota.m4a")))),
                 FalloDelReproductor);
    // The refusal comes before the maker is called, so not even an unused port is left behind.
    EXPECT_EQ(hechos, 0);
    runTask(puerto.cargar(QUrl(QStringLiteral("https://otro.test/nota.m4a"))));
    ASSERT_NE(real, nullptr);
    EXPECT_EQ(real->cargados.size(), 1u);
    ApiConfig::setMediaToken(std::nullopt);
    runTask(puerto.cargar(QUrl(QStringLiteral("https://api.prueba.test/media/nota.m4a"))));
    // The same address passes once the token is gone: it takes both the API server's host and a
    // token to refuse.
    EXPECT_EQ(real->cargados.size(), 2u);
    ApiConfig::setApiBaseForTesting(QString());
}

TEST_F(AudioTest, TheQtPiecesFailQuietlyWithoutAudio) {
    // Unreadable contents and a missing file both answer nullopt and throw nothing, so callers
    // have one case to handle.
    EXPECT_EQ(runTask(duracionDeAudio(escribir("texto.m4a", "no es audio"), 2000), 8000), std::nullopt);
    EXPECT_EQ(runTask(duracionDeAudio(filePath("no-existe.m4a"), 2000), 8000), std::nullopt);
    SonidoDeTransicionQt sonido;
    sonido.parar();  // before any sound: nothing to stop
    EXPECT_NO_THROW(runTask(sonido.reproducir(), 8000));
}

// This process's threads: name and context switches so far, by thread id.
std::map<QString, std::pair<QString, int64_t>> hilosDelProceso() {
    std::map<QString, std::pair<QString, int64_t>> r;
    const QString base = QStringLiteral("/proc/self/task/");
    for (const QString& tid : QDir(base).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile nombre(base + tid + QStringLiteral("/comm"));
        QFile estado(base + tid + QStringLiteral("/status"));
        // A thread may end between the listing and the opening of its files; it is then left out.
        if (!nombre.open(QIODevice::ReadOnly) || !estado.open(QIODevice::ReadOnly)) continue;
        int64_t cambios = 0;
        // The status file has one line for voluntary switches and one for involuntary ones; both
        // contain this text and are added up.
        for (const QByteArray& linea : estado.readAll().split('\n'))
            if (linea.contains("ctxt_switches:")) cambios += linea.mid(linea.indexOf(':') + 1).trimmed().toLongLong();
        r[tid] = {QString::fromUtf8(nombre.readAll().trimmed()), cambios};
    }
    return r;
}

// A port that records nothing leaves the input alone: no thread of it keeps running. (Qt's
// capture pipeline plays as soon as it is made; an input attached to it keeps the microphone
// open, or on a machine without one a live silent source waking about 43 times a second.)
TEST_F(AudioTest, AQtPortThatRecordsNothingRunsNoInput) {
    // Threads that were running before the port is made are not its own and are left out of the
    // comparison.
    const auto antes = hilosDelProceso();
    auto puertoQt = crearPuertoDeAudioQt();
    // The condition never holds, so this only lets the time pass while events are handled.
    waitUntil([] { return false; }, 800);  // the pipelines come up
    const auto asentado = hilosDelProceso();
    waitUntil([] { return false; }, 800);
    QStringList despiertos;
    for (const auto& [tid, hilo] : hilosDelProceso()) {
        const auto previo = asentado.find(tid);
        // Only threads made with the port and already there at the second reading count, since the
        // difference needs a reading at both ends.
        if (antes.count(tid) || previo == asentado.end()) continue;
        // Up to 4 wake-ups in the 800 ms are tolerated. A source waking 43 times a second would
        // make about 34 in that time, well over the limit.
        if (hilo.second - previo->second.second > 4)
            despiertos << hilo.first + QStringLiteral(" (%1)").arg(hilo.second - previo->second.second);
    }
    EXPECT_TRUE(despiertos.isEmpty()) << despiertos.join(u", ").toStdString();
}

TEST_F(AudioTest, TheLengthOfAnAudioFileInWholeSeconds) {
    const auto corto = runTask(duracionDeAudio(escribir("corto.wav", wavDeSilencio(400))), 8000);
    if (!corto) GTEST_SKIP() << "Qt Multimedia cannot open WAV files on this machine";
    // 400 ms gives 1 and not 0, while 59900 ms below gives 59: fractions are dropped, but a note
    // shorter than a second still counts as one.
    EXPECT_EQ(corto, 1);
    EXPECT_EQ(runTask(duracionDeAudio(escribir("largo.wav", wavDeSilencio(59900))), 8000), 59);
}

}  // namespace
}  // namespace tolvan::test
