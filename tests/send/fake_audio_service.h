/*
 * Stands in for the recorder, the player and the transition sound without touching any device.
 * Public fields set beforehand decide what each call returns, while counters and vectors keep what
 * was called and with which arguments. The tasks finish without waiting unless a delay is set, and
 * then they resume only when the clock given to the constructor moves on. Levels, positions and
 * player states reach listeners through the Broadcast fields, which nothing in here feeds by
 * itself.
 */
#pragma once

// Fakes of the voice-note audio services for tests: a recorder whose start and stop the
// test settles, a player whose reports the test pushes, and a transition sound that lasts
// a fixed time on a manual clock.

#include "core/clock.h"
#include "features/multimedia/services/audio_service.h"

#include <map>
#include <optional>
#include <vector>

namespace tolvan::test {

// The play is counted before the wait, so a test sees it while the sound is still going. parar()
// only counts: it doesn't cut the wait short, and a pending reproducir() still takes its full
// duraMs.
class FakeSonidoDeTransicion : public SonidoDeTransicion {
public:
    FakeSonidoDeTransicion(Clock& clock, int64_t duraMs) : clock_(clock), duraMs_(duraMs) {}

    QCoro::Task<void> reproducir() override {
        ++reproducciones;
        co_await clock_.sleep(duraMs_);
    }
    void parar() override { ++paradas; }

    int reproducciones = 0;
    int paradas = 0;

private:
    Clock& clock_;
    int64_t duraMs_;
};

// Player and recorder calls are recorded; results are set by the test beforehand.
class FakeAudioService : public AudioService {
public:
    explicit FakeAudioService(Clock& clock) : clock_(clock) {}

    // The answer is read after the delay, so a test can still change `permiso` while the request
    // is waiting.
    QCoro::Task<bool> hasPermission() override {
        if (permisoTardaMs > 0) co_await clock_.sleep(permisoTardaMs);
        co_return permiso;
    }
    // The attempt is counted first, then comes the delay, then the failure check. A start that
    // throws is therefore still in `inicios` but leaves `grabando` as it was, and `falloAlIniciar`
    // can be set during the wait.
    QCoro::Task<QString> start() override {
        ++inicios;
        if (inicioTardaMs > 0) co_await clock_.sleep(inicioTardaMs);
        if (falloAlIniciar) throw std::runtime_error("micrófono ocupado");
        grabando = true;
        // A copy: QCoro's co_return would move out of a member.
        QString ruta = rutaDeGrabacion;
        co_return ruta;
    }
    // Gives the configured path even when nothing was being recorded. It goes through a local for
    // the same reason as in start().
    QCoro::Task<std::optional<QString>> stop() override {
        ++paradasDeGrabacion;
        grabando = false;
        std::optional<QString> ruta = rutaDeGrabacion;
        co_return ruta;
    }
    QCoro::Task<void> cancel() override {
        ++cancelaciones;
        grabando = false;
        co_return;
    }
    Subscription amplitudeStream(std::function<void(double)> oyente) override {
        return niveles.listen(std::move(oyente));
    }
    // A path the test hasn't registered gives -1, which keeps it apart from an empty file of size
    // 0.
    int64_t tamanioGrabacion(const QString& path) override {
        const auto it = tamanios.find(path);
        return it == tamanios.end() ? -1 : it->second;
    }
    // Only notes the path: `tamanios` is left alone, so tamanioGrabacion still reports the size of
    // a deleted recording.
    QCoro::Task<void> borrarGrabacion(QString path) override {
        borrados.push_back(path);
        co_return;
    }

    // Stores the speed in force at the time of the call, so a later setSpeed doesn't change
    // earlier entries. The result is whatever `enLaApp` holds.
    QCoro::Task<bool> playUrl(QString url, std::optional<QString> localPath,
                              std::optional<double> desdeFraccion) override {
        reproducidas.push_back(Reproduccion{url, localPath, desdeFraccion, velocidad});
        co_return enLaApp;
    }
    // The parameter hides the field of the same name: the jump is recorded, but position() doesn't
    // move until the test sets the field.
    QCoro::Task<void> seek(int64_t posicionMs) override {
        saltos.push_back(posicionMs);
        co_return;
    }
    QCoro::Task<void> pause() override {
        ++pausas;
        co_return;
    }
    QCoro::Task<void> stopPlayback() override {
        ++detenciones;
        co_return;
    }
    int64_t position() const override { return posicionMs; }
    std::optional<int64_t> duration() const override { return duracionMs; }
    void setSpeed(double v) override { velocidad = v; }
    Subscription smoothPositionStream(std::function<void(int64_t)> oyente) override {
        return posiciones.listen(std::move(oyente));
    }
    Subscription playerStateStream(std::function<void(EstadoDelReproductor)> oyente) override {
        return estados.listen(std::move(oyente));
    }
    void dispose() override { ++liberaciones; }

    struct Reproduccion {
        QString url;
        std::optional<QString> localPath;
        std::optional<double> desde;
        double velocidad;
    };

    // Recorder.
    bool permiso = true;
    int64_t permisoTardaMs = 0;
    int64_t inicioTardaMs = 0;
    bool falloAlIniciar = false;
    bool grabando = false;
    QString rutaDeGrabacion = QStringLiteral("/tmp/voice_1.m4a");
    std::map<QString, int64_t> tamanios;
    int inicios = 0, paradasDeGrabacion = 0, cancelaciones = 0;
    std::vector<QString> borrados;
    Broadcast<double> niveles;
    // Player.
    bool enLaApp = true;
    int64_t posicionMs = 0;
    std::optional<int64_t> duracionMs;
    double velocidad = 1.0;
    std::vector<Reproduccion> reproducidas;
    std::vector<int64_t> saltos;
    int pausas = 0, detenciones = 0, liberaciones = 0;
    Broadcast<int64_t> posiciones;
    Broadcast<EstadoDelReproductor> estados;

private:
    // Held by reference, so the clock must outlive the fake and any task still waiting on it.
    Clock& clock_;
};

}  // namespace tolvan::test
