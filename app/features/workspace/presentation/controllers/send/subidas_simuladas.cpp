#include "features/workspace/presentation/controllers/send/subidas_simuladas.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace tolvan {

void SubidasSimuladas::simular(int64_t periodoMs, const QString& id, const QString& textoFinal, double paso) {
    auto& simulada = timers_[id];
    simulada.valor = 0.1;
    simulada.timer = clock_.repeating(periodoMs, [this, id, textoFinal, paso] { tic(id, textoFinal, paso); });
}

void SubidasSimuladas::tic(const QString& id, const QString& textoFinal, double paso) {
    const auto it = timers_.find(id);
    if (it == timers_.end()) return;
    if (enlaces_.descartado && enlaces_.descartado()) {
        terminar(id);
        return;
    }
    Json* m = enlaces_.mensajeActivo ? enlaces_.mensajeActivo(id) : nullptr;
    if (it->second.valor >= 1.0) {
        terminar(id);
        if (m) (*m)["uploadProgress"] = 1.0;
        if (enlaces_.notificar) enlaces_.notificar();
        if (enlaces_.escribirTexto) enlaces_.escribirTexto(textoFinal);
        return;
    }
    it->second.valor += paso;
    if (m) (*m)["uploadProgress"] = std::clamp(it->second.valor, 0.0, 1.0);
    if (enlaces_.notificar) enlaces_.notificar();
}

}  // namespace tolvan
