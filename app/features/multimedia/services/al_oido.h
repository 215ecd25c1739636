#pragma once

// Earpiece mode: while a voice note plays in the foreground, bringing the device to the ear
// (the proximity sensor reads near) moves the sound to the earpiece and rewinds the note a
// second; moving it away pauses the note and goes back to the loudspeaker. The device is
// reached through two small interfaces; on the desktop the factory builds the inert variant
// (a sensor that is never available, an output that never changes).

#include <QObject>
#include <QString>

#include <deque>
#include <functional>
#include <memory>

#ifndef Q_MOC_RUN  // moc cannot parse the C++20 headers below
#include <qcoro/qcorotask.h>
#endif

namespace tolvan {

// The proximity sensor: readings arrive as `cercania(true)` for near while subscribed.
class SensorDeCercania : public QObject {
    Q_OBJECT
public:
#ifndef Q_MOC_RUN
    virtual QCoro::Task<bool> disponible() = 0;
    virtual QCoro::Task<void> suscribir() = 0;
    virtual QCoro::Task<void> cancelar() = 0;
#endif

Q_SIGNALS:
    void cercania(bool cerca);
    void fallo(const QString& error);
};

class SalidaDeAudio {
public:
    virtual ~SalidaDeAudio() = default;
#ifndef Q_MOC_RUN
    virtual QCoro::Task<bool> hayAuriculares() = 0;
    virtual QCoro::Task<void> usarAuricular() = 0;
    virtual QCoro::Task<void> usarAltavoz() = 0;
#endif
};

class AlOido : public QObject {
    Q_OBJECT
public:
    // The desktop's: a sensor that is never available and an output that never changes.
    static std::unique_ptr<AlOido> apagado();
    AlOido(std::unique_ptr<SensorDeCercania> sensor, std::unique_ptr<SalidaDeAudio> salida);
    ~AlOido() override;

    void primerPlano(bool enPrimerPlano);
    void notaSonando(bool sonando);
    void salioDelChat();
#ifndef Q_MOC_RUN
    // Queues the switch-off; completes once every queued step has run.
    QCoro::Task<void> cerrar();
#endif

    bool enAuricular() const { return enAuricular_; }
    bool suscripto() const { return suscripto_; }

Q_SIGNALS:
    void pausarNota();
    void retrocederNota(int ms);
    void colaVacia();

private:
#ifndef Q_MOC_RUN
    using Paso = std::function<QCoro::Task<void>()>;
    void _enCola(Paso paso);
    QCoro::Task<void> correrCola();
    QCoro::Task<void> _reevaluar();
    QCoro::Task<void> _apagar();
    QCoro::Task<void> _alCambiarCercania(bool cerca);
    bool activo() const { return notaSonando_ && primerPlano_ && !cerrado_; }

    std::unique_ptr<SensorDeCercania> sensor_;
    std::unique_ptr<SalidaDeAudio> salida_;
    std::deque<Paso> cola_;
#endif
    bool corriendo_ = false;
    bool notaSonando_ = false;
    bool primerPlano_ = true;
    bool cerrado_ = false;
    bool enAuricular_ = false;
    bool suscripto_ = false;
    std::shared_ptr<bool> vida_ = std::make_shared<bool>(true);
};

// The factory the workspace controller calls.
struct AlOidoNativo {
    static std::unique_ptr<AlOido> crear() { return AlOido::apagado(); }
};

}  // namespace tolvan
