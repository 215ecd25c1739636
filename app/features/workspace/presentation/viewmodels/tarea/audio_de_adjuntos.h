#pragma once

// The audio notes of a ticket's attachments as their rows play them: which row runs and its
// elapsed whole seconds. A note with an address plays through the audio service and the row
// follows the player's position to the end; without a service or an address the row runs on
// a one-second ticker up to the note's length. Only one row runs at a time; playing a row
// again starts it from the beginning.

#include <QObject>
#include <QString>
#ifndef Q_MOC_RUN  // moc cannot parse the C++20 headers these pull in
#include "core/clock.h"
#include "core/net/broadcast.h"

#include <qcoro/qcorotask.h>
#endif

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace tolvan {

class AudioService;
enum class EstadoDelReproductor;

class AudioDeAdjuntos : public QObject {
    Q_OBJECT
public:
    // `audio` may be null (every row then runs on the ticker). `antesDeSonar` runs before a
    // note plays through the service, so that nothing else plays through it meanwhile.
    AudioDeAdjuntos(std::shared_ptr<AudioService> audio, Clock& clock, std::function<void()> antesDeSonar = {},
                    QObject* parent = nullptr);
    ~AudioDeAdjuntos() override;

    // `_playAudio`: the row at that index starts from 0 (any other row stops).
    void reproducir(int indice, int duracion, const QString& url);
    // `_pauseAudio`: no row runs; the player pauses.
    void pausar();
    // `_stopAudio`.
    void detener();

    std::optional<int> enCurso() const { return enCurso_; }
    int segundos() const { return segundos_; }
    int duracion() const { return duracion_; }
    // Whether the running row plays through the service (not on the ticker).
    bool conSonido() const { return conSonido_; }
    // elapsed / duration clamped to 0..1 for that row; 0 when it does not run.
    double progresoDe(int indice) const;

Q_SIGNALS:
    // The running row or its seconds changed.
    void cambio();
    // The service could not play the note (its message).
    void fallo(const QString& mensaje);

private:
    void soltar();
    void alAvanzar(int64_t ms);
    void alCambiarEstado(EstadoDelReproductor estado);
#ifndef Q_MOC_RUN
    QCoro::Task<void> sonar(uint64_t generacion, QString url);
#endif

    std::shared_ptr<AudioService> audio_;
    Clock& clock_;
    std::function<void()> antesDeSonar_;
    std::optional<int> enCurso_;
    int segundos_ = 0;
    int duracion_ = 0;
    bool conSonido_ = false;
    Timer ticker_;
    Subscription subPosicion_;
    Subscription subEstado_;
    // Each start takes a new value, so that a late answer of an earlier one changes nothing.
    uint64_t generacion_ = 0;
    std::shared_ptr<int> vida_ = std::make_shared<int>(0);
};

}  // namespace tolvan
