/*
 * Sensor readings, foreground changes and note state become steps in one queue, run one after
 * another by a coroutine. The public methods set their flags at once and then queue a step, while
 * suscripto_ and enAuricular_ change only inside steps. Because a step can be suspended while the
 * flags move on, steps look at the state again when they resume.
 */
#include "features/multimedia/services/al_oido.h"

#include "core/log.h"

#include <qcoro/qcorosignal.h>

#include <stdexcept>

namespace tolvan {
namespace {

// Answering false here makes _reevaluar stop before it subscribes, so no reading ever starts a
// switch.
class SensorInexistente : public SensorDeCercania {
public:
    QCoro::Task<bool> disponible() override { co_return false; }
    QCoro::Task<void> suscribir() override { co_return; }
    QCoro::Task<void> cancelar() override { co_return; }
};

class SalidaSinCambios : public SalidaDeAudio {
public:
    QCoro::Task<bool> hayAuriculares() override { co_return false; }
    QCoro::Task<void> usarAuricular() override { co_return; }
    QCoro::Task<void> usarAltavoz() override { co_return; }
};

}  // namespace

std::unique_ptr<AlOido> AlOido::apagado() {
    return std::make_unique<AlOido>(std::make_unique<SensorInexistente>(), std::make_unique<SalidaSinCambios>());
}

AlOido::AlOido(std::unique_ptr<SensorDeCercania> sensor, std::unique_ptr<SalidaDeAudio> salida)
    : sensor_(std::move(sensor)), salida_(std::move(salida)) {
    connect(sensor_.get(), &SensorDeCercania::cercania, this,
            [this](bool cerca) { _enCola([this, cerca] { return _alCambiarCercania(cerca); }); });
    connect(sensor_.get(), &SensorDeCercania::fallo, this, [this](const QString& error) {
        logLine("media", QStringLiteral("[al oído] el sensor falló: ") + error);
        _enCola([this] { return _apagar(); });
    });
}

AlOido::~AlOido() = default;

void AlOido::primerPlano(bool enPrimerPlano) {
    if (enPrimerPlano == primerPlano_) return;
    primerPlano_ = enPrimerPlano;
    // The pause goes out at once instead of waiting behind queued steps; the queued re-evaluation
    // then gives the loudspeaker back.
    if (!enPrimerPlano && enAuricular_) Q_EMIT pausarNota();
    _enCola([this] { return _reevaluar(); });
}

void AlOido::notaSonando(bool sonando) {
    if (sonando == notaSonando_) return;
    notaSonando_ = sonando;
    _enCola([this] { return _reevaluar(); });
}

void AlOido::salioDelChat() {
    if (enAuricular_) Q_EMIT pausarNota();
}

QCoro::Task<void> AlOido::cerrar() {
    cerrado_ = true;
    _enCola([this] { return _apagar(); });
    // The queue may already have drained inside _enCola, and colaVacia with it, so waiting for the
    // signal then would never finish.
    if (!corriendo_ && cola_.empty()) co_return;
    co_await qCoro(this, &AlOido::colaVacia);
}

// Steps run one after another; a failing step is logged and the queue goes on.
void AlOido::_enCola(Paso paso) {
    cola_.push_back(std::move(paso));
    if (!corriendo_) correrCola();
}

QCoro::Task<void> AlOido::correrCola() {
    // Stays true while a step is suspended, so _enCola only appends and a second runner never
    // starts.
    corriendo_ = true;
    // A step may outlast the object; once this has expired, no member may be touched.
    const std::weak_ptr<bool> vida = vida_;
    while (!cola_.empty()) {
        Paso paso = std::move(cola_.front());
        cola_.pop_front();
        try {
            auto tarea = paso();
            co_await tarea;
        } catch (const std::exception& error) {
            if (vida.expired()) co_return;
            logLine("media", std::string("[al oído] ") + error.what());
        }
        if (vida.expired()) co_return;
    }
    corriendo_ = false;
    Q_EMIT colaVacia();
}

QCoro::Task<void> AlOido::_reevaluar() {
    if (!activo()) {
        auto apagar = _apagar();
        co_await apagar;
        co_return;
    }
    if (suscripto_) co_return;
    auto hay = sensor_->disponible();
    if (!co_await hay) co_return;
    auto auriculares = salida_->hayAuriculares();
    if (co_await auriculares) co_return;
    // Both waits above let the note stop or the app leave the foreground, so the conditions are
    // tested again.
    if (!activo() || suscripto_) co_return;
    auto suscripcion = sensor_->suscribir();
    co_await suscripcion;
    // Set after the wait, so a subscription that throws leaves it false and the next re-evaluation
    // tries again.
    suscripto_ = true;
}

// Does nothing for a half that is already off, so it may be queued repeatedly.
QCoro::Task<void> AlOido::_apagar() {
    if (suscripto_) {
        suscripto_ = false;
        auto cancelacion = sensor_->cancelar();
        co_await cancelacion;
    }
    if (enAuricular_) {
        enAuricular_ = false;
        auto altavoz = salida_->usarAltavoz();
        co_await altavoz;
    }
}

QCoro::Task<void> AlOido::_alCambiarCercania(bool cerca) {
    // A reading queued before a switch-off can run after it and is dropped here.
    if (!suscripto_ || !activo()) co_return;
    if (cerca && !enAuricular_) {
        auto auriculares = salida_->hayAuriculares();
        if (co_await auriculares) co_return;
        if (!suscripto_ || !activo()) co_return;
        // Set before the switch, so even if that throws, a far reading or _apagar still goes back
        // to the loudspeaker.
        enAuricular_ = true;
        auto auricular = salida_->usarAuricular();
        co_await auricular;
        Q_EMIT retrocederNota(1000);
    } else if (!cerca && enAuricular_) {
        enAuricular_ = false;
        Q_EMIT pausarNota();
        auto altavoz = salida_->usarAltavoz();
        co_await altavoz;
    }
}

}  // namespace tolvan
