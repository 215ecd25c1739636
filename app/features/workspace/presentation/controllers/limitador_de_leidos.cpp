/*
 * Throttles read marks with two containers: a chat id in temporizadores_ means that its window is
 * open, and an id in pendientes_ means that one more mark is owed. marcar() sends or records, and
 * the timer's callback sends what is owed and opens the next window.
 */
#include "features/workspace/presentation/controllers/limitador_de_leidos.h"

#include <utility>
#include <vector>

namespace tolvan {

LimitadorDeLeidos::LimitadorDeLeidos(Clock& clock, std::function<void(const QString&)> enviar,
                                     std::function<bool()> descartado)
    : clock_(clock), enviar_(std::move(enviar)), descartado_(std::move(descartado)) {}

void LimitadorDeLeidos::marcar(const QString& chatId) {
    if (enVentana(chatId)) {
        pendientes_.insert(chatId);
        return;
    }
    enviarYAbrirVentana(chatId);
}

void LimitadorDeLeidos::enviarYAbrirVentana(const QString& chatId) {
    enviar_(chatId);
    temporizadores_[chatId] = clock_.singleShot(kVentanaMs, [this, chatId] { alCerrarVentana(chatId); });
}

void LimitadorDeLeidos::alCerrarVentana(const QString& chatId) {
    // The timer that is running this callback stays alive until it returns.
    auto it = temporizadores_.find(chatId);
    Timer fin;
    if (it != temporizadores_.end()) {
        fin = std::move(it->second);
        temporizadores_.erase(it);
    }
    if (descartado_()) return;
    // Marks at 0, 300 and 700 ms give sends at 0 and 1000 ms; the second send opens a new window
    // that runs to 2000 ms.
    if (pendientes_.erase(chatId) > 0) enviarYAbrirVentana(chatId);
}

void LimitadorDeLeidos::mandarPendientes() {
    for (auto& [id, timer] : temporizadores_) timer.cancel();
    temporizadores_.clear();
    const std::vector<QString> chats(pendientes_.begin(), pendientes_.end());
    pendientes_.clear();
    for (const auto& chatId : chats) enviar_(chatId);
}

}  // namespace tolvan
