#include "features/multimedia/services/puerto_diferido.h"

#include "core/net/api_config.h"

namespace tolvan {

PuertoDiferido::PuertoDiferido(Fabrica fabrica) : fabrica_(std::move(fabrica)) {}

PuertoDiferido::~PuertoDiferido() = default;

PuertoDeAudio& PuertoDiferido::real() {
    if (!real_) {
        real_ = fabrica_();
        // The service sets its listeners on this port; they read them here at each report, so
        // listeners set later still hear the real port.
        real_->alMoverse = [this](int64_t ms) {
            if (alMoverse) alMoverse(ms);
        };
        real_->alCambiarEstado = [this](EstadoDelReproductor estado) {
            if (alCambiarEstado) alCambiarEstado(estado);
        };
        real_->alMedirNivel = [this](double dbfs) {
            if (alMedirNivel) alMedirNivel(dbfs);
        };
        if (velocidad_) real_->velocidad(*velocidad_);
    }
    return *real_;
}

QCoro::Task<void> PuertoDiferido::cargar(QUrl fuente) {
    if (!fuente.isLocalFile() && !ApiConfig::mediaHeadersFor(fuente).empty())
        throw FalloDelReproductor("el reproductor no puede llevar la credencial del servidor");
    auto carga = real().cargar(std::move(fuente));
    co_await carga;
}

// Nothing plays before the port exists: stopping or pausing then makes nothing.
void PuertoDiferido::pausar() {
    if (real_) real_->pausar();
}

void PuertoDiferido::detener() {
    if (real_) real_->detener();
}

void PuertoDiferido::velocidad(double v) {
    velocidad_ = v;
    if (real_) real_->velocidad(v);
}

void PuertoDiferido::liberar() {
    if (real_) real_->liberar();
}

}  // namespace tolvan
