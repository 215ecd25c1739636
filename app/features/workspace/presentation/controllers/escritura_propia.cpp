/*
 * Turns key presses into start and stop signals: teclear() sends the start, holds back repeats and
 * sets the idle timer, whose expiry runs parar() to send the stop.
 */
#include "features/workspace/presentation/controllers/escritura_propia.h"

#include <utility>

namespace tolvan {

EscrituraPropia::EscrituraPropia(Clock& clock, std::function<void(const QString&, bool)> enviar)
    : clock_(clock), enviar_(std::move(enviar)) {}

void EscrituraPropia::teclear(const QString& chatId) {
    if (chat_ && !chat_->isEmpty() && *chat_ != chatId) {
        enviar_(*chat_, false);
        // Forgetting the last send lets the new chat signal at once.
        ultimoEnviado_.reset();
    }
    chat_ = chatId;
    const int64_t ahora = clock_.now();
    // Keys at 0, 1000 and 3000 ms send at 0 and 3000.
    if (!ultimoEnviado_ || ahora - *ultimoEnviado_ >= kRepetirMs) {
        enviar_(chatId, true);
        ultimoEnviado_ = ahora;
    }
    inactividad_ = clock_.singleShot(kInactividadMs, [this] { parar(); });
}

void EscrituraPropia::parar() {
    inactividad_.cancel();
    ultimoEnviado_.reset();
    // Emptied before the callback runs, so a second parar() sends nothing.
    const auto chat = std::exchange(chat_, std::nullopt);
    if (chat && !chat->isEmpty()) enviar_(*chat, false);
}

void EscrituraPropia::cancelar() { inactividad_.cancel(); }

}  // namespace tolvan
