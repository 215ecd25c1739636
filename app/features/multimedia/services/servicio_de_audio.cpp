/*
 * Applies the rules of voice notes on top of a PuertoDeAudio: it names the recordings, picks the
 * source of a playback and falls back to the system's application when the player fails. Levels,
 * positions and states flow the other way, from the port's callbacks into streams that listeners
 * subscribe to. Playing and recording share the one port, so playUrl ends a running recording
 * before it loads anything.
 */
#include "features/multimedia/services/servicio_de_audio.h"

#include "core/log.h"
#include "core/media/abrir_archivo.h"
#include "core/media/media_cache.h"
#include "core/media/nombres_de_archivo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>

#include <algorithm>
#include <map>

namespace tolvan {

ServicioDeAudio::ServicioDeAudio(std::unique_ptr<PuertoDeAudio> puerto, Clock& clock, CopiaLocal copiaLocal)
    : puerto_(std::move(puerto)), clock_(clock), copiaLocal_(std::move(copiaLocal)) {
    // Without a function from the caller, local copies come from the media cache.
    if (!copiaLocal_) {
        copiaLocal_ = [](QString url) -> QCoro::Task<std::optional<QString>> {
            auto tarea = cachedMediaPath(url);
            std::optional<QString> ruta = co_await std::move(tarea);
            co_return ruta;
        };
    }
    puerto_->alMedirNivel = [this](double dbfs) { niveles_.add(nivelDe(dbfs)); };
    puerto_->alMoverse = [this](int64_t ms) {
        // Repeated reports of the same position are dropped, so listeners hear only changes.
        if (ms == ultimaPosicion_) return;
        ultimaPosicion_ = ms;
        posiciones_.add(ms);
    };
    puerto_->alCambiarEstado = [this](EstadoDelReproductor estado) { estados_.add(estado); };
}

ServicioDeAudio::~ServicioDeAudio() = default;

// Maps -50..0 dBFS onto 0..1 and clamps the rest: -25 gives 0.5, -60 gives 0 and +3 gives 1.
double ServicioDeAudio::nivelDe(double dbfs) { return std::clamp((dbfs + 50.0) / 50.0, 0.0, 1.0); }

// Returns a reference so that the folder can be set from outside; while it is empty, start()
// records into the system's temporary folder.
QString& ServicioDeAudio::carpetaDeGrabaciones() {
    static QString carpeta;
    return carpeta;
}

QCoro::Task<bool> ServicioDeAudio::hasPermission() { co_return puerto_->hayMicrofono(); }

QCoro::Task<QString> ServicioDeAudio::start() {
    const QString carpeta = carpetaDeGrabaciones().isEmpty() ? QDir::tempPath() : carpetaDeGrabaciones();
    const QString ruta = carpeta + QStringLiteral("/voice_") + QString::number(clock_.now()) + QStringLiteral(".m4a");
    auto grabar = puerto_->grabar(ruta);
    co_await std::move(grabar);
    // Reached only when the port did start: if grabar throws, the exception goes to the caller and
    // no recording is noted.
    grabacion_ = ruta;
    co_return ruta;
}

QCoro::Task<std::optional<QString>> ServicioDeAudio::stop() {
    auto terminar = puerto_->terminarGrabacion();
    std::optional<QString> ruta = co_await std::move(terminar);
    grabacion_.reset();
    co_return ruta;
}

QCoro::Task<void> ServicioDeAudio::cancel() {
    auto terminar = stop();
    // The port says whether there is a file; with none, there is nothing to delete.
    const std::optional<QString> ruta = co_await std::move(terminar);
    if (ruta) {
        auto borrar = borrarGrabacion(*ruta);
        co_await std::move(borrar);
    }
}

Subscription ServicioDeAudio::amplitudeStream(std::function<void(double)> oyente) {
    return niveles_.listen(std::move(oyente));
}

// Gives -1 for a file that is missing or cannot be read, which keeps it apart from an empty one,
// whose size is 0.
int64_t ServicioDeAudio::tamanioGrabacion(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists()) return -1;
    if (!info.isReadable()) {
        logLine("VOZ", QStringLiteral("no pude medir la grabación: ") + path + QStringLiteral(" no se puede leer"));
        return -1;
    }
    return info.size();
}

QCoro::Task<void> ServicioDeAudio::borrarGrabacion(QString path) {
    QFile::remove(path);
    co_return;
}

// Gives true when the port plays the note and false when the system's application took it; throws
// when neither worked.
QCoro::Task<bool> ServicioDeAudio::playUrl(QString url, std::optional<QString> localPath,
                                           std::optional<double> desdeFraccion) {
    if (puerto_->grabando()) {
        try {
            auto terminar = puerto_->terminarGrabacion();
            // Whatever goes wrong while ending the recording is ignored, so that the note still
            // plays.
            co_await std::move(terminar);  // the file stays where it is
        } catch (...) {}
    }
    try {
        puerto_->activarSesion(!sessionConfigured_);
        // Set only after success: if activarSesion throws, the next playback asks for the
        // first-time setup again. The note is tried even without a session.
        sessionConfigured_ = true;
    } catch (const std::exception& e) {
        logLine("audio", std::string("sin sesión de audio: ") + e.what());
    }
    try {
        puerto_->detener();
        QUrl fuente;
        // Sources in order: the given local file if it exists, then a local copy of the address,
        // then the address itself. A failed copy is therefore not an error yet.
        if (localPath && QFileInfo::exists(*localPath)) {
            fuente = QUrl::fromLocalFile(*localPath);
        } else {
            std::optional<QString> copia;
            if (!url.isEmpty()) {
                try {
                    auto tarea = copiaLocal_(url);
                    copia = co_await std::move(tarea);
                } catch (const std::exception&) {}
            }
            fuente = copia ? QUrl::fromLocalFile(*copia) : QUrl(url);
        }
        auto carga = puerto_->cargar(fuente);
        co_await std::move(carga);
        const double fraccion = desdeFraccion.value_or(0.0);
        // Read after cargar(), since the length belongs to the loaded source. With 20000 ms and a
        // fraction of 0.25 playback starts at 5000 ms; with no known length it starts from the
        // beginning.
        const auto largo = puerto_->duracion();
        if (fraccion > 0 && largo) {
            puerto_->irA(static_cast<int64_t>(static_cast<double>(*largo) * std::clamp(fraccion, 0.0, 1.0)));
        }
        auto reproduccion = puerto_->reproducir();
        co_await std::move(reproduccion);
        co_return true;
    } catch (const SinReproductor& e) {
        logLine("audio", std::string("sin reproductor en esta plataforma: ") + e.what());
    } catch (const FalloDelReproductor& e) {
        logLine("audio", std::string("el reproductor falló: ") + e.what());
    }
    // Placed after the handlers because C++ does not allow co_await inside a catch block. Only the
    // two player exceptions lead here; others go to the caller.
    auto entrega = alSistema(url, localPath);
    const bool resultado = co_await std::move(entrega);
    co_return resultado;
}

// Unlike the player, the system's application is given only a file, never the address, so without
// a local copy this throws. It does not return true, and playUrl passes that false on.
QCoro::Task<bool> ServicioDeAudio::alSistema(QString url, std::optional<QString> localPath) {
    std::optional<QString> ruta;
    if (localPath && QFileInfo::exists(*localPath)) {
        ruta = localPath;
    } else if (!url.isEmpty()) {
        try {
            auto tarea = copiaLocal_(url);
            ruta = co_await std::move(tarea);
        } catch (const std::exception&) {}
    }
    if (!ruta) throw std::runtime_error("No se pudo bajar el audio");
    const auto copia = copiaDeAudioParaElSistema(*ruta);
    if (!copia || !puerto_->abrirConElSistema(*copia)) throw std::runtime_error("No se pudo abrir el audio");
    co_return false;
}

QCoro::Task<void> ServicioDeAudio::seek(int64_t posicionMs) {
    puerto_->irA(posicionMs);
    co_return;
}

QCoro::Task<void> ServicioDeAudio::pause() {
    puerto_->pausar();
    co_return;
}

QCoro::Task<void> ServicioDeAudio::stopPlayback() {
    puerto_->detener();
    co_return;
}

int64_t ServicioDeAudio::position() const { return puerto_->posicion(); }

std::optional<int64_t> ServicioDeAudio::duration() const { return puerto_->duracion(); }

void ServicioDeAudio::setSpeed(double velocidad) { puerto_->velocidad(velocidad); }

Subscription ServicioDeAudio::smoothPositionStream(std::function<void(int64_t)> oyente) {
    return posiciones_.listen(std::move(oyente));
}

Subscription ServicioDeAudio::playerStateStream(std::function<void(EstadoDelReproductor)> oyente) {
    return estados_.listen(std::move(oyente));
}

void ServicioDeAudio::dispose() { puerto_->liberar(); }

// Copies the note under a fixed name with an extension that matches its content, and gives none
// for a type outside the table. The extension matters because the system may choose the
// application by it.
std::optional<QString> copiaDeAudioParaElSistema(const QString& ruta) {
    // The type is read from the content, never from a name the sender chose.
    static const std::map<QString, QString> extensiones = {
        {QStringLiteral("audio/mp4"), QStringLiteral("m4a")},
        {QStringLiteral("audio/x-m4a"), QStringLiteral("m4a")},
        {QStringLiteral("video/mp4"), QStringLiteral("m4a")},
        {QStringLiteral("audio/aac"), QStringLiteral("aac")},
        {QStringLiteral("audio/x-aac"), QStringLiteral("aac")},
        {QStringLiteral("audio/mpeg"), QStringLiteral("mp3")},
        {QStringLiteral("audio/ogg"), QStringLiteral("ogg")},
        {QStringLiteral("audio/x-vorbis+ogg"), QStringLiteral("ogg")},
        {QStringLiteral("audio/x-opus+ogg"), QStringLiteral("opus")},
        {QStringLiteral("video/ogg"), QStringLiteral("ogg")},
        {QStringLiteral("audio/x-wav"), QStringLiteral("wav")},
        {QStringLiteral("audio/wav"), QStringLiteral("wav")},
        {QStringLiteral("audio/vnd.wave"), QStringLiteral("wav")},
        {QStringLiteral("audio/flac"), QStringLiteral("flac")},
    };
    // MatchContent ignores the file's name and looks only at its bytes.
    const QMimeType tipo = QMimeDatabase().mimeTypeForFile(ruta, QMimeDatabase::MatchContent);
    const auto it = extensiones.find(tipo.name());
    if (it == extensiones.end()) {
        logLine("audio", QStringLiteral("no se entrega al sistema un archivo de tipo ") + tipo.name());
        return std::nullopt;
    }
    const auto carpeta = carpetaPrivadaDe(QStringLiteral("notas_de_voz"));
    const auto destino = carpeta ? rutaDentroDe(*carpeta, QStringLiteral("nota_de_voz.") + it->second) : std::nullopt;
    if (!destino) return std::nullopt;
    // QFile::copy does not overwrite, so an earlier note with the same extension has to go first;
    // each copy thus replaces the last one of its kind.
    QFile::remove(*destino);
    if (!QFile::copy(ruta, *destino)) return std::nullopt;
    return destino;
}

}  // namespace tolvan
