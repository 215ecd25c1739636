/*
 * Fakes upload progress with one repeating timer per message id. Each tic raises the stored value
 * and writes it into the message, until the value is full and the final text is sent.
 */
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
    if (contexto_.descartado()) {
        terminar(id);
        return;
    }
    // The message is the active chat's: the demo's uploads only show where they started.
    const QString chatId = contexto_.chatActivoId();
    // Tested before adding, so completion comes one tick after the bar fills: with paso 0.5 the
    // value goes 0.6, then 1.1 (shown as 1.0), and the third tick finishes.
    if (it->second.valor >= 1.0) {
        terminar(id);
        anfitrion_.cambiarMensaje(chatId, id, [](Json& m) { m["uploadProgress"] = 1.0; });
        contexto_.notificar();
        anfitrion_.escribirTexto(textoFinal);
        return;
    }
    it->second.valor += paso;
    const double valor = std::clamp(it->second.valor, 0.0, 1.0);
    anfitrion_.cambiarMensaje(chatId, id, [valor](Json& m) { m["uploadProgress"] = valor; });
    contexto_.notificar();
}

}  // namespace tolvan
