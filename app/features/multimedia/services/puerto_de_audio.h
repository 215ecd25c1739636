#pragma once

// The platform side of voice notes: one player, one recorder with its input level, and
// the system's opener. ServicioDeAudio holds the rules and talks only to this port; the Qt
// Multimedia port plays and records for real, tests use a fake.

#include "features/multimedia/services/audio_service.h"

#include <QString>
#include <QUrl>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>

namespace tolvan {

// The platform has no audio player at all.
class SinReproductor : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The platform's player failed (unreadable media, no output device, …).
class FalloDelReproductor : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class PuertoDeAudio {
public:
    virtual ~PuertoDeAudio() = default;

    // ---- Player ----
    // Configures (first time) or activates again the playback session; may throw.
    virtual void activarSesion(bool primeraVez) = 0;
    // Stops and loads a source (a local file or an address), waiting until the player
    // knows it; throws SinReproductor or FalloDelReproductor.
    virtual QCoro::Task<void> cargar(QUrl fuente) = 0;
    // Starts playing the loaded source; throws as cargar().
    virtual QCoro::Task<void> reproducir() = 0;
    virtual void pausar() = 0;
    virtual void detener() = 0;
    virtual void irA(int64_t ms) = 0;
    virtual int64_t posicion() const = 0;
    virtual std::optional<int64_t> duracion() const = 0;
    virtual void velocidad(double v) = 0;
    // Set by the service: the player's position (while playing) and state reports.
    std::function<void(int64_t ms)> alMoverse;
    std::function<void(EstadoDelReproductor)> alCambiarEstado;

    // ---- Recorder ----
    virtual bool hayMicrofono() = 0;
    // Starts recording AAC-LC into an .m4a file at the path; throws when it cannot start.
    virtual QCoro::Task<void> grabar(QString ruta) = 0;
    // Ends the recording; the finished file's path, or none when nothing was recorded.
    virtual QCoro::Task<std::optional<QString>> terminarGrabacion() = 0;
    virtual bool grabando() const = 0;
    // Set by the service: the input level in dBFS, every 120 ms while recording.
    std::function<void(double dbfs)> alMedirNivel;

    // ---- System ----
    // Hands a file to the system's default application; true when it took it.
    virtual bool abrirConElSistema(const QString& ruta) = 0;

    virtual void liberar() = 0;
};

}  // namespace tolvan
