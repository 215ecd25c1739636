#pragma once

// The recorder and player of voice notes as the workspace controller uses them, the short
// transition sound between chained notes, and the stored playback speed. The Qt
// Multimedia implementations live with the media services; tests use fakes.

#include "core/net/broadcast.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <optional>

namespace tolvan {

class Preferences;

// What the player reports about the loaded note.
enum class EstadoDelReproductor { inactivo, cargando, almacenando, listo, completado };

class AudioService {
public:
    virtual ~AudioService() = default;

    // ---- Recorder ----
    // Whether the microphone may be used.
    virtual QCoro::Task<bool> hasPermission() = 0;
    // Starts recording into a new temporary file ("voice_" + epoch ms + "." + extension)
    // and gives its path; fails when the recorder cannot start.
    virtual QCoro::Task<QString> start() = 0;
    // Stops the recorder; the finished file's path, or none.
    virtual QCoro::Task<std::optional<QString>> stop() = 0;
    // Stops the recorder and deletes the file it produced.
    virtual QCoro::Task<void> cancel() = 0;
    // Input levels 0..1 while recording.
    virtual Subscription amplitudeStream(std::function<void(double nivel)> oyente) = 0;
    // The recordings' file extension, without dot.
    virtual QString extensionDeGrabacion() const { return QStringLiteral("m4a"); }
    // Size of a recording in bytes; -1 when missing or unreadable.
    virtual int64_t tamanioGrabacion(const QString& path) = 0;
    // Deletes the file when it exists; errors ignored.
    virtual QCoro::Task<void> borrarGrabacion(QString path) = 0;

    // ---- Player ----
    // Plays a note from the local file when it exists, else from the media cache or the
    // address, starting at the fraction. True when it plays in the app; false when it was
    // handed to the system's player. Fails with "No se pudo bajar el audio" or "No se pudo
    // abrir el audio".
    virtual QCoro::Task<bool> playUrl(QString url, std::optional<QString> localPath,
                                      std::optional<double> desdeFraccion) = 0;
    virtual QCoro::Task<void> seek(int64_t posicionMs) = 0;
    virtual QCoro::Task<void> pause() = 0;
    virtual QCoro::Task<void> stopPlayback() = 0;
    // Current position in ms.
    virtual int64_t position() const = 0;
    // Length of the loaded note in ms; none while unknown.
    virtual std::optional<int64_t> duration() const = 0;
    // Playback rate (1.0 normal).
    virtual void setSpeed(double velocidad) = 0;
    // Frequent positions in ms while playing.
    virtual Subscription smoothPositionStream(std::function<void(int64_t ms)> oyente) = 0;
    virtual Subscription playerStateStream(std::function<void(EstadoDelReproductor)> oyente) = 0;

    // Releases the recorder and the player.
    virtual void dispose() = 0;
};

// The short sound played between two chained voice notes.
class SonidoDeTransicion {
public:
    virtual ~SonidoDeTransicion() = default;
    // Plays the sound from its start and completes when it ended (at most 1.5 s); never
    // fails (a failure is only logged).
    virtual QCoro::Task<void> reproducir() = 0;
    // Pauses it; errors ignored.
    virtual void parar() = 0;
};

// The user's voice-note playback speed, 1.0, 1.5 or 2.0, kept in the preferences under
// "audio_velocidad"; listeners hear every change.
class VelocidadDeAudio {
public:
    static constexpr const char* kClave = "audio_velocidad";

    // Loads the stored speed; a missing or other value gives 1.0.
    explicit VelocidadDeAudio(Preferences& preferencias);

    double valor() const { return valor_; }
    // Stores and announces a speed; other values than the three are refused (false).
    bool poner(double velocidad);
    static bool valida(double velocidad);

    Subscription escuchar(std::function<void(double)> oyente) { return cambios_.listen(std::move(oyente)); }

private:
    Preferences& preferencias_;
    double valor_ = 1.0;
    Broadcast<double> cambios_;
};

}  // namespace tolvan
