/*
 * Runs one attachment row at a time, driven either by the audio service's position and state
 * streams or by a one-second ticker. Starting, pausing and stopping all pass through soltar, which
 * cuts the previous sources and makes pending start answers stale. The row's state is then set and
 * cambio tells the listeners. Whether the service was sounding must be read before that state is
 * overwritten.
 */
#include "features/workspace/presentation/viewmodels/tarea/audio_de_adjuntos.h"

#include "features/multimedia/services/audio_service.h"

#include <algorithm>
#include <exception>

namespace tolvan {

namespace {

// Swallows whatever the task throws, for stops and pauses whose result nobody waits for.
QCoro::Task<void> sinErrores(QCoro::Task<void> t) {
    try {
        co_await std::move(t);
    } catch (...) {}
}

}  // namespace

AudioDeAdjuntos::AudioDeAdjuntos(std::shared_ptr<AudioService> audio, Clock& clock, std::function<void()> antesDeSonar,
                                 QObject* parent)
    : QObject(parent), audio_(std::move(audio)), clock_(clock), antesDeSonar_(std::move(antesDeSonar)) {}

AudioDeAdjuntos::~AudioDeAdjuntos() {
    // The note of a closed ticket does not play on.
    const bool sonaba = enCurso_ && conSonido_;
    soltar();
    if (sonaba) {
        auto parar = sinErrores(audio_->stopPlayback());
        Q_UNUSED(parar);
    }
}

// With 3 seconds of 12 the result is 0.25, and 13 of 12 is held at 1. A length below one second
// gives 0, which also avoids dividing by zero.
double AudioDeAdjuntos::progresoDe(int indice) const {
    if (enCurso_ != indice || duracion_ < 1) return 0;
    return std::clamp(static_cast<double>(segundos_) / duracion_, 0.0, 1.0);
}

// Leaves enCurso_ and conSonido_ as they are; the callers decide what the row becomes.
void AudioDeAdjuntos::soltar() {
    ++generacion_;
    ticker_.cancel();
    subPosicion_.cancel();
    subEstado_.cancel();
}

void AudioDeAdjuntos::reproducir(int indice, int duracion, const QString& url) {
    const bool sonaba = enCurso_ && conSonido_;
    soltar();
    enCurso_ = indice;
    segundos_ = 0;
    duracion_ = std::max(0, duracion);
    conSonido_ = audio_ && !url.isEmpty();
    if (!conSonido_) {
        if (sonaba) {
            auto parar = audio_->stopPlayback();
            Q_UNUSED(parar);
        }
        // For a length of 3 the ticks show 1, 2 and 3, and the fourth tick stops the row. A length
        // of 0 stops at the first tick.
        ticker_ = clock_.repeating(1000, [this] {
            if (segundos_ < duracion_) {
                ++segundos_;
                Q_EMIT cambio();
                return;
            }
            detener();
        });
        Q_EMIT cambio();
        return;
    }
    // Comes before the subscriptions, so this row is not yet listening while other playback is
    // being stopped.
    if (antesDeSonar_) antesDeSonar_();
    subPosicion_ = audio_->smoothPositionStream([this](int64_t ms) { alAvanzar(ms); });
    subEstado_ = audio_->playerStateStream([this](EstadoDelReproductor e) { alCambiarEstado(e); });
    Q_EMIT cambio();
    auto tarea = sonar(generacion_, url);
    Q_UNUSED(tarea);
}

QCoro::Task<void> AudioDeAdjuntos::sonar(uint64_t generacion, QString url) {
    // Both copies are taken before the wait: the weak pointer tells later whether this object
    // still exists, and the shared one keeps the service alive meanwhile.
    std::weak_ptr<int> vida = vida_;
    std::shared_ptr<AudioService> audio = audio_;
    bool enLaApp = false;
    QString error;
    try {
        auto play = audio->playUrl(std::move(url), std::nullopt, std::nullopt);
        enLaApp = co_await std::move(play);
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    } catch (...) {
        error = QStringLiteral("No se pudo abrir el audio");
    }
    // Only the start still current may stop the row: a late answer of an earlier note must
    // not stop the one the user started since.
    if (!vida.lock() || generacion != generacion_ || enLaApp) co_return;
    // The row is already stopped when fallo goes out. A false answer without an exception stops it
    // with no message.
    detener();
    if (!error.isEmpty()) Q_EMIT fallo(error);
}

void AudioDeAdjuntos::alAvanzar(int64_t ms) {
    if (!enCurso_) return;
    // Whole seconds only: 2999 ms counts as 2 and a negative position as 0. Positions within the
    // same second send no signal.
    const int s = static_cast<int>(std::max<int64_t>(0, ms) / 1000);
    if (s == segundos_) return;
    segundos_ = s;
    Q_EMIT cambio();
}

void AudioDeAdjuntos::alCambiarEstado(EstadoDelReproductor estado) {
    if (enCurso_ && estado == EstadoDelReproductor::completado) detener();
}

void AudioDeAdjuntos::detener() {
    const bool sonaba = enCurso_ && conSonido_;
    soltar();
    if (sonaba) {
        auto parar = sinErrores(audio_->stopPlayback());
        Q_UNUSED(parar);
    }
    enCurso_.reset();
    segundos_ = 0;
    conSonido_ = false;
    Q_EMIT cambio();
}

// Unlike detener it keeps segundos_, although progresoDe gives 0 once no row runs and the next
// start counts from 0 again.
void AudioDeAdjuntos::pausar() {
    const bool sonaba = enCurso_ && conSonido_;
    soltar();
    if (sonaba) {
        auto pausa = sinErrores(audio_->pause());
        Q_UNUSED(pausa);
    }
    enCurso_.reset();
    conSonido_ = false;
    Q_EMIT cambio();
}

}  // namespace tolvan
