#pragma once

// A voice-note port made on first use. The Qt Multimedia port opens its player and recorder
// as soon as it exists, which the program's start must not pay for: this port stands in for
// it and builds it the first time a note plays or records.

#include "features/multimedia/services/puerto_de_audio.h"

#include <functional>
#include <memory>

namespace tolvan {

class PuertoDiferido final : public PuertoDeAudio {
public:
    using Fabrica = std::function<std::unique_ptr<PuertoDeAudio>()>;
    explicit PuertoDiferido(Fabrica fabrica);
    ~PuertoDiferido() override;

    // Whether the real port was made.
    bool creado() const { return real_ != nullptr; }

    void activarSesion(bool primeraVez) override { real().activarSesion(primeraVez); }
    // A stream of the API server is refused here: the player cannot carry the credential.
    QCoro::Task<void> cargar(QUrl fuente) override;
    QCoro::Task<void> reproducir() override { return real().reproducir(); }
    void pausar() override;
    void detener() override;
    void irA(int64_t ms) override { real().irA(ms); }
    int64_t posicion() const override { return real_ ? real_->posicion() : 0; }
    std::optional<int64_t> duracion() const override { return real_ ? real_->duracion() : std::nullopt; }
    void velocidad(double v) override;
    bool hayMicrofono() override { return real().hayMicrofono(); }
    QCoro::Task<void> grabar(QString ruta) override { return real().grabar(std::move(ruta)); }
    QCoro::Task<std::optional<QString>> terminarGrabacion() override { return real().terminarGrabacion(); }
    bool grabando() const override { return real_ && real_->grabando(); }
    bool abrirConElSistema(const QString& ruta) override { return real().abrirConElSistema(ruta); }
    void liberar() override;

private:
    PuertoDeAudio& real();

    Fabrica fabrica_;
    std::unique_ptr<PuertoDeAudio> real_;
    // The speed asked before the port existed, given to it when it is made.
    std::optional<double> velocidad_;
};

}  // namespace tolvan
