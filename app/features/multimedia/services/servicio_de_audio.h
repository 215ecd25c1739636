#pragma once

// The voice-note service: recording into "voice_<epoch ms>.m4a" files of the temporary
// folder with a level stream, and playback from the local file, the media cache or the
// address. Without a working player a note is handed to the system's application, but only
// when its content is audio, and then under a fixed audio extension in a private folder.

#include "core/clock.h"
#include "features/multimedia/services/audio_service.h"
#include "features/multimedia/services/puerto_de_audio.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace tolvan {

class ServicioDeAudio : public AudioService {
public:
    // How a note address becomes a local file (default: the media cache).
    using CopiaLocal = std::function<QCoro::Task<std::optional<QString>>(QString url)>;

    explicit ServicioDeAudio(std::unique_ptr<PuertoDeAudio> puerto, Clock& clock = Clock::system(),
                             CopiaLocal copiaLocal = {});
    ~ServicioDeAudio() override;

    QCoro::Task<bool> hasPermission() override;
    QCoro::Task<QString> start() override;
    QCoro::Task<std::optional<QString>> stop() override;
    QCoro::Task<void> cancel() override;
    Subscription amplitudeStream(std::function<void(double nivel)> oyente) override;
    int64_t tamanioGrabacion(const QString& path) override;
    QCoro::Task<void> borrarGrabacion(QString path) override;

    QCoro::Task<bool> playUrl(QString url, std::optional<QString> localPath,
                              std::optional<double> desdeFraccion) override;
    QCoro::Task<void> seek(int64_t posicionMs) override;
    QCoro::Task<void> pause() override;
    QCoro::Task<void> stopPlayback() override;
    int64_t position() const override;
    std::optional<int64_t> duration() const override;
    void setSpeed(double velocidad) override;
    Subscription smoothPositionStream(std::function<void(int64_t ms)> oyente) override;
    Subscription playerStateStream(std::function<void(EstadoDelReproductor)> oyente) override;
    void dispose() override;

    // The level 0..1 of an input level in dBFS: (dBFS + 50) / 50, clamped.
    static double nivelDe(double dbfs);
    // The folder of recordings (default: the temporary folder).
    static QString& carpetaDeGrabaciones();

private:
    QCoro::Task<bool> alSistema(QString url, std::optional<QString> localPath);

    std::unique_ptr<PuertoDeAudio> puerto_;
    Clock& clock_;
    CopiaLocal copiaLocal_;
    bool sessionConfigured_ = false;
    std::optional<QString> grabacion_;
    int64_t ultimaPosicion_ = -1;
    Broadcast<double> niveles_;
    Broadcast<int64_t> posiciones_;
    Broadcast<EstadoDelReproductor> estados_;
};

// A copy of an audio file that the system may open: only when the content is audio, under
// a fixed audio extension of its type, in the private opened-files area. None otherwise.
std::optional<QString> copiaDeAudioParaElSistema(const QString& ruta);

}  // namespace tolvan
