/*
 * Keeps one typing label and one expiry timer per chat. Every event first drops the chat's timer;
 * a start then stores the label with a new timer, and a stop erases the label. A repeated start
 * with the same label renews the timer without calling back.
 */
#include "features/workspace/presentation/controllers/escritura_remota.h"

#include "core/lectura_de_mapas.h"

#include <nlohmann/json.hpp>

#include <utility>

namespace tolvan {

EscrituraRemota::EscrituraRemota(Clock& clock, std::function<void(const QString&)> alCambiar)
    : clock_(clock), alCambiar_(std::move(alCambiar)) {}

void EscrituraRemota::aplicar(const QString& chatId, const Json& payload) {
    const auto typingIt = payload.find("isTyping");
    // Only an explicit false means stopped; a missing or non-boolean value counts as typing.
    const bool typing = !(typingIt != payload.end() && typingIt->is_boolean() && !typingIt->get<bool>());
    vencimientos_.erase(chatId);
    if (typing) {
        const QString etiqueta = esVerdadero(payload, "isExternal")
                                     ? textoDe(payload, "label").value_or(QStringLiteral("Acceso externo"))
                                     : textoDe(payload, "name").value_or(QStringLiteral("Alguien"));
        const auto previa = etiquetas_.find(chatId);
        const bool cambio = previa == etiquetas_.end() || previa->second != etiqueta;
        etiquetas_[chatId] = etiqueta;
        vencimientos_[chatId] = clock_.singleShot(kVidaMs, [this, chatId] {
            auto it = vencimientos_.find(chatId);
            // Holds the firing timer until the callback ends, while the map entry is already gone
            // when alCambiar_ runs.
            Timer fin;
            if (it != vencimientos_.end()) {
                fin = std::move(it->second);
                vencimientos_.erase(it);
            }
            etiquetas_.erase(chatId);
            alCambiar_(chatId);
        });
        if (cambio) alCambiar_(chatId);
        return;
    }
    if (etiquetas_.erase(chatId) > 0) alCambiar_(chatId);
}

void EscrituraRemota::cancelar() {
    // The labels stay in place; only their expiry stops.
    for (auto& [id, timer] : vencimientos_) timer.cancel();
    vencimientos_.clear();
}

}  // namespace tolvan
