/*
 * Plays voice notes, records them, measures the input level, plays the transition chime and reads
 * a file's length, all on Qt Multimedia. Qt reports its progress through signals, so each
 * coroutine here starts an operation and then waits in esperarA, which turns signals plus a time
 * limit into one awaited bool. The port needs cargar before reproducir, and grabar before
 * terminarGrabacion; playback and recording use separate Qt objects inside it. Failures surface in
 * three ways: the port throws, the chime only logs, and duracionDeAudio returns no value.
 */
#include "partes/audio/audio_qt.h"

#include "core/log.h"
#include "core/media/resultado_compartido.h"

#include <QAudioDevice>
#include <QAudioInput>
#include <QAudioOutput>
#include <QAudioSource>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QStandardPaths>
#include <QFile>
#include <QFileInfo>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QMediaFormat>
#include <QMediaPlayer>
#include <QMediaRecorder>
#include <QTimer>

#include <cmath>
#include <functional>

namespace tolvan {
namespace {

// Waits until `listo` says so (checked now and after each of the connected signals) or the
// time runs out; true when it was ready. The waiter resumes on a later turn of the loop,
// never inside a signal of the object it waited for (the caller may delete it then).
template <typename Conectar>
QCoro::Task<bool> esperarA(std::function<bool()> listo, Conectar conectar, int limiteMs) {
    // A state reached before the call sends no further signal, so it has to be caught here or the
    // wait would run to its limit. This path makes no timer and no connections.
    if (listo()) co_return true;
    ResultadoCompartido<bool> fin;
    // Both outcomes, ready and timed out, go through the event queue. The queued call carries its
    // own copy of fin, so it does not depend on this coroutine's locals still being there when it
    // runs.
    const auto terminar = [fin](bool valor) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [fin, valor]() mutable { fin.completar(valor); }, Qt::QueuedConnection);
    };
    QObject guardia;  // owns the connections of this wait
    QTimer limite;
    limite.setSingleShot(true);
    QObject::connect(&limite, &QTimer::timeout, &guardia, [terminar] { terminar(false); });
    // A signal is only a prompt to look again: listo decides, so an intermediate state change does
    // not end the wait. The callback takes no arguments, which lets Conectar attach it to signals
    // of different signatures.
    conectar(&guardia, [terminar, listo] {
        if (listo()) terminar(true);
    });
    limite.start(limiteMs);
    auto espera = fin.esperar();
    // On return the locals go, and with guardia the connections made on it, so later signals of
    // the watched object no longer reach this wait.
    const bool resultado = co_await espera;
    co_return resultado;
}

// Groups Qt's media states into the port's own. The default takes in both no media and
// InvalidMedia, so a failed load shows here as inactivo; the error itself reaches the caller as
// the exception cargar throws.
EstadoDelReproductor estadoDe(QMediaPlayer::MediaStatus estado) {
    switch (estado) {
        case QMediaPlayer::LoadingMedia:
            return EstadoDelReproductor::cargando;
        case QMediaPlayer::StalledMedia:
        case QMediaPlayer::BufferingMedia:
            return EstadoDelReproductor::almacenando;
        case QMediaPlayer::LoadedMedia:
        case QMediaPlayer::BufferedMedia:
            return EstadoDelReproductor::listo;
        case QMediaPlayer::EndOfMedia:
            return EstadoDelReproductor::completado;
        default:
            return EstadoDelReproductor::inactivo;
    }
}

// The port over one player and one capture session, reused for one note after another. Position,
// state and level go out through callbacks that may be unset, so each is checked before it is
// called.
class PuertoDeAudioQt : public PuertoDeAudio {
public:
    PuertoDeAudioQt() {
        // GStreamer answers InvalidMedia without an output attached.
        reproductor_.setAudioOutput(&salida_);
        QObject::connect(&reproductor_, &QMediaPlayer::positionChanged, &reproductor_, [this](qint64 ms) {
            if (alMoverse) alMoverse(ms);
        });
        QObject::connect(&reproductor_, &QMediaPlayer::mediaStatusChanged, &reproductor_,
                         [this](QMediaPlayer::MediaStatus estado) {
                             if (alCambiarEstado) alCambiarEstado(estadoDe(estado));
                         });
        // The input joins the session only while a note is recorded (conectarEntrada): the
        // session's pipeline plays from the moment it is made, so an input attached here would
        // keep the microphone open, or without one GStreamer's live stand-in source waking
        // about 43 times a second, for as long as the player lives.
        sesion_.setRecorder(&grabadora_);
    }

    void activarSesion(bool) override {
        // A desktop has no shared audio session to configure; the output device must exist.
        if (QMediaDevices::defaultAudioOutput().isNull()) throw std::runtime_error("sin salida de audio");
    }

    // Completes once the source is loaded or throws: SinReproductor when Qt has no playback
    // backend, FalloDelReproductor when the media is bad or takes over 10 seconds.
    QCoro::Task<void> cargar(QUrl fuente) override {
        if (!reproductor_.isAvailable()) throw SinReproductor("Qt Multimedia no tiene reproductor");
        reproductor_.stop();
        reproductor_.setSource(fuente);
        QMediaPlayer* p = &reproductor_;
        auto espera = esperarA(
            [p] {
                // Failure counts as an end of the wait too, so a broken file is reported at once
                // and not after the full limit. A true result therefore means decided, not loaded,
                // and the error is checked again below.
                const auto s = p->mediaStatus();
                return s == QMediaPlayer::LoadedMedia || s == QMediaPlayer::BufferedMedia ||
                       s == QMediaPlayer::InvalidMedia || p->error() != QMediaPlayer::NoError;
            },
            [p](QObject* guardia, auto aviso) {
                QObject::connect(p, &QMediaPlayer::mediaStatusChanged, guardia, aviso);
                QObject::connect(p, &QMediaPlayer::errorOccurred, guardia, aviso);
            },
            10000);
        const bool listo = co_await std::move(espera);
        if (!listo) throw FalloDelReproductor("el audio no cargó a tiempo");
        if (p->error() != QMediaPlayer::NoError || p->mediaStatus() == QMediaPlayer::InvalidMedia) {
            throw FalloDelReproductor(p->errorString().toStdString());
        }
    }

    // Throws only for an error already known when play() returns. It waits neither for sound to
    // start nor for the note to end; those show through the state callback.
    QCoro::Task<void> reproducir() override {
        reproductor_.play();
        if (reproductor_.error() != QMediaPlayer::NoError)
            throw FalloDelReproductor(reproductor_.errorString().toStdString());
        co_return;
    }
    void pausar() override { reproductor_.pause(); }
    void detener() override { reproductor_.stop(); }
    void irA(int64_t ms) override { reproductor_.setPosition(ms); }
    int64_t posicion() const override { return reproductor_.position(); }
    std::optional<int64_t> duracion() const override {
        // Qt gives 0 while the length is unknown, which becomes no value, so that callers do not
        // take it for a note of no length.
        const qint64 d = reproductor_.duration();
        if (d <= 0) return std::nullopt;
        return d;
    }
    void velocidad(double v) override { reproductor_.setPlaybackRate(v); }

    bool hayMicrofono() override { return !QMediaDevices::defaultAudioInput().isNull(); }

    // Records AAC in an MPEG-4 file at ruta and completes once the recorder is really running.
    // Throws without a microphone, on a recorder error, or when it has not started within 3
    // seconds.
    QCoro::Task<void> grabar(QString ruta) override {
        if (!hayMicrofono()) throw std::runtime_error("no hay micrófono");
        QMediaFormat formato(QMediaFormat::Mpeg4Audio);
        formato.setAudioCodec(QMediaFormat::AudioCodec::AAC);
        grabadora_.setMediaFormat(formato);
        grabadora_.setAudioBitRate(128000);
        grabadora_.setAudioSampleRate(44100);
        grabadora_.setAudioChannelCount(2);
        grabadora_.setQuality(QMediaRecorder::HighQuality);
        grabadora_.setOutputLocation(QUrl::fromLocalFile(ruta));
        ruta_ = ruta;
        // The input has to be in the session before record(), since outside a recording the
        // session has none.
        conectarEntrada(true);
        grabadora_.record();
        QMediaRecorder* g = &grabadora_;
        auto espera = esperarA(
            [g] {
                return g->recorderState() == QMediaRecorder::RecordingState || g->error() != QMediaRecorder::NoError;
            },
            [g](QObject* guardia, auto aviso) {
                QObject::connect(g, &QMediaRecorder::recorderStateChanged, guardia, aviso);
                QObject::connect(g, &QMediaRecorder::errorOccurred, guardia, aviso);
            },
            3000);
        const bool empezo = co_await std::move(espera);
        if (!empezo || g->error() != QMediaRecorder::NoError) {
            // The text is taken before stop(), while it still describes the failed start; a
            // recorder that merely timed out has none and gets a fixed message. The input is then
            // detached so the microphone does not stay open.
            const QString error =
                g->errorString().isEmpty() ? QStringLiteral("la grabadora no arrancó") : g->errorString();
            g->stop();
            conectarEntrada(false);
            throw std::runtime_error(error.toStdString());
        }
        // Metering starts only after the recorder runs, so a failed start leaves no level source
        // open.
        medirNivel();
    }

    // Stops the recording and gives the path of the finished file, or no value when there was
    // nothing to record or the file is missing or empty.
    QCoro::Task<std::optional<QString>> terminarGrabacion() override {
        nivel_.reset();
        medidor_.stop();
        // Both conditions are needed: a recorder that stopped by itself still has its path in
        // ruta_, and its file is worth collecting.
        if (grabadora_.recorderState() == QMediaRecorder::StoppedState && !ruta_) co_return std::nullopt;
        grabadora_.stop();
        QMediaRecorder* g = &grabadora_;
        auto espera = esperarA([g] { return g->recorderState() == QMediaRecorder::StoppedState; },
                               [g](QObject* guardia, auto aviso) {
                                   QObject::connect(g, &QMediaRecorder::recorderStateChanged, guardia, aviso);
                               },
                               3000);
        // The result is not used: after a timeout the file check below still decides. The input is
        // detached only after this wait, so the recorder can finish its file with the input in
        // place.
        co_await std::move(espera);
        conectarEntrada(false);
        // Taking the path out clears it, so a second call finds the recorder stopped with no path
        // and returns no value.
        const std::optional<QString> ruta = std::exchange(ruta_, std::nullopt);
        if (!ruta || !QFileInfo::exists(*ruta) || QFileInfo(*ruta).size() == 0) co_return std::nullopt;
        co_return ruta;
    }

    bool grabando() const override { return grabadora_.recorderState() == QMediaRecorder::RecordingState; }

    bool abrirConElSistema(const QString& ruta) override {
        return QDesktopServices::openUrl(QUrl::fromLocalFile(ruta));
    }

    void liberar() override {
        reproductor_.stop();
        // An empty source makes the player let go of the file it had loaded.
        reproductor_.setSource(QUrl());
        // A recording that is stopping keeps its input until the port goes, so that its file
        // is finished.
        if (grabando())
            grabadora_.stop();
        else
            conectarEntrada(false);
        nivel_.reset();
        medidor_.stop();
    }

private:
    // Attaches or detaches the microphone; asking for the state it is already in changes nothing.
    void conectarEntrada(bool si) {
        QAudioInput* entrada = si ? &entrada_ : nullptr;
        if (sesion_.audioInput() != entrada) sesion_.setAudioInput(entrada);
    }

    // The input level: the peak of the 16-bit samples read in each 120 ms, in dBFS.
    void medirNivel() {
        // The level comes from a capture of its own, beside the recorder's: mono 16-bit at 44100
        // Hz, so 120 ms bring about 5292 samples, or 10584 bytes.
        QAudioFormat formato;
        formato.setSampleRate(44100);
        formato.setChannelCount(1);
        formato.setSampleFormat(QAudioFormat::Int16);
        nivel_ = std::make_unique<QAudioSource>(QMediaDevices::defaultAudioInput(), formato);
        QIODevice* datos = nivel_->start();
        if (!datos) return;
        medidor_.setInterval(120);
        // The timer is reused between recordings. Without this, each one would add another
        // handler, and the older ones would read from a device that went with its source.
        QObject::disconnect(&medidor_, nullptr, nullptr, nullptr);
        QObject::connect(&medidor_, &QTimer::timeout, &medidor_, [this, datos] {
            // datos belongs to the audio source in nivel_, so it must not be touched once that is
            // reset.
            if (!nivel_) return;
            const QByteArray bytes = datos->readAll();
            int pico = 0;
            const auto* muestras = reinterpret_cast<const int16_t*>(bytes.constData());
            // Samples widen to int before abs, because 32768, the size of the lowest sample, does
            // not fit in 16 bits.
            for (qsizetype i = 0; i < bytes.size() / 2; ++i) pico = std::max(pico, std::abs(int(muestras[i])));
            // A peak of 32768 gives 0 dBFS and 16384 about -6. The smallest non-zero peak, 1,
            // gives about -90.3, so -100 stands apart for silence or an empty read, where the
            // logarithm has no finite value.
            const double dbfs = pico > 0 ? 20.0 * std::log10(pico / 32768.0) : -100.0;
            if (alMedirNivel) alMedirNivel(dbfs);
        });
        medidor_.start();
    }

    QMediaPlayer reproductor_;
    QAudioOutput salida_;
    QMediaCaptureSession sesion_;
    QAudioInput entrada_;
    QMediaRecorder grabadora_;
    // Null whenever the level is not being measured.
    std::unique_ptr<QAudioSource> nivel_;
    QTimer medidor_;
    // The file of the current recording, from grabar until terminarGrabacion takes it.
    std::optional<QString> ruta_;
};

// The chime as a file Qt Multimedia can open: the embedded asset copied once into the
// user's own data folder (not the shared temporary folder, where another user could put
// a file of their own under the name).
QString archivoDelSonido() {
    // Kept for the life of the process and set only after a successful copy, so a failed first
    // attempt is tried again on the next call. A copy deleted meanwhile is made anew.
    static QString ruta;
    if (!ruta.isEmpty() && QFileInfo::exists(ruta)) return ruta;
    const QString carpeta =
        QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/sonidos");
    if (!QDir().mkpath(carpeta)) return ruta;
    QFile::setPermissions(carpeta, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString destino = QDir(carpeta).filePath(QStringLiteral("transicion_nota_de_voz.wav"));
    // QFile::copy does not overwrite, so a file left by an earlier run has to go first.
    QFile::remove(destino);
    if (QFile::copy(QStringLiteral(":/assets/sonidos/transicion_nota_de_voz.wav"), destino)) ruta = destino;
    return ruta;
}

}  // namespace

std::unique_ptr<PuertoDeAudio> crearPuertoDeAudioQt() { return std::make_unique<PuertoDeAudioQt>(); }

// The chime's player and output, made on first use. preparado tells whether the source and volume
// are already set on this player.
struct SonidoDeTransicionQt::Partes {
    std::unique_ptr<QMediaPlayer> reproductor;
    std::unique_ptr<QAudioOutput> salida;
    bool preparado = false;
};

SonidoDeTransicionQt::SonidoDeTransicionQt() : partes_(std::make_unique<Partes>()) {}
// Defined here, where Partes is a complete type, as its unique_ptr needs to delete it.
SonidoDeTransicionQt::~SonidoDeTransicionQt() = default;

// Plays the chime and waits for its end, 1.5 seconds at most. Any failure is logged and swallowed,
// so a missing chime does not interrupt the caller.
QCoro::Task<void> SonidoDeTransicionQt::reproducir() {
    try {
        if (!partes_->reproductor) {
            partes_->reproductor = std::make_unique<QMediaPlayer>();
            partes_->salida = std::make_unique<QAudioOutput>();
            partes_->reproductor->setAudioOutput(partes_->salida.get());
        }
        QMediaPlayer* p = partes_->reproductor.get();
        if (!p->isAvailable()) throw std::runtime_error("Qt Multimedia no tiene reproductor");
        if (!partes_->preparado) {
            const QString archivo = archivoDelSonido();
            if (archivo.isEmpty()) throw std::runtime_error("falta el sonido de transición");
            p->setSource(QUrl::fromLocalFile(archivo));
            partes_->salida->setVolume(0.6f);
            // Set last, so that a missing file leaves it false and the next call tries again.
            partes_->preparado = true;
        }
        // The player is paused after each chime, not reset, so it has to be rewound to sound from
        // the beginning.
        p->setPosition(0);
        p->play();
        auto espera = esperarA(
            [p] {
                return p->mediaStatus() == QMediaPlayer::EndOfMedia || p->error() != QMediaPlayer::NoError ||
                       p->playbackState() == QMediaPlayer::StoppedState;
            },
            [p](QObject* guardia, auto aviso) {
                QObject::connect(p, &QMediaPlayer::mediaStatusChanged, guardia, aviso);
                QObject::connect(p, &QMediaPlayer::playbackStateChanged, guardia, aviso);
                QObject::connect(p, &QMediaPlayer::errorOccurred, guardia, aviso);
            },
            1500);
        co_await std::move(espera);
        if (partes_->reproductor) partes_->reproductor->pause();
        if (p->error() != QMediaPlayer::NoError) throw std::runtime_error(p->errorString().toStdString());
    } catch (const std::exception& e) {
        logLine("audio", std::string("sin sonido de transición: ") + e.what());
    }
}

// Pausing keeps the source loaded for the next reproducir.
void SonidoDeTransicionQt::parar() {
    if (partes_->reproductor) partes_->reproductor->pause();
}

void SonidoDeTransicionQt::dispose() {
    partes_->reproductor.reset();
    partes_->salida.reset();
    // Goes with the player: a later reproducir makes a new one, which needs its source and volume
    // set again.
    partes_->preparado = false;
}

// Loads the file in a player of its own, without playing it, and gives its length in whole
// seconds. No value when the file is missing, fails to load, takes longer than limiteMs or shows
// no length.
QCoro::Task<std::optional<int>> duracionDeAudio(QString ruta, int limiteMs) {
    auto reproductor = std::make_unique<QMediaPlayer>();
    QAudioOutput salida;
    reproductor->setAudioOutput(&salida);
    if (!reproductor->isAvailable() || !QFileInfo::exists(ruta)) co_return std::nullopt;
    reproductor->setSource(QUrl::fromLocalFile(ruta));
    QMediaPlayer* p = reproductor.get();
    auto espera = esperarA(
        [p] {
            // A known duration is enough to finish, even before the status says loaded.
            const auto s = p->mediaStatus();
            return s == QMediaPlayer::LoadedMedia || s == QMediaPlayer::InvalidMedia ||
                   p->error() != QMediaPlayer::NoError || p->duration() > 0;
        },
        [p](QObject* guardia, auto aviso) {
            QObject::connect(p, &QMediaPlayer::mediaStatusChanged, guardia, aviso);
            QObject::connect(p, &QMediaPlayer::durationChanged, guardia, aviso);
            QObject::connect(p, &QMediaPlayer::errorOccurred, guardia, aviso);
        },
        limiteMs);
    const bool cargo = co_await std::move(espera);
    const qint64 ms = p->duration();
    if (!cargo || p->error() != QMediaPlayer::NoError || ms <= 0) co_return std::nullopt;
    // Fractions are dropped, but a note with any sound lasts at least a second: 2999 ms gives 2,
    // and 400 ms gives 1 rather than 0.
    co_return std::max<int>(1, static_cast<int>(ms / 1000));
}

}  // namespace tolvan
