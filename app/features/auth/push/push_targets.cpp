/*
 * Holds the process-wide chat and message targets, and offers a lookup that retries after a
 * reload.
 */
#include "features/auth/push/push_targets.h"

namespace tolvan {

ValorObservable<std::optional<QString>>& pendingPushChatId() {
    static ValorObservable<std::optional<QString>> instance;
    return instance;
}

ValorObservable<std::optional<QString>>& pendingPushMessageId() {
    static ValorObservable<std::optional<QString>> instance;
    return instance;
}

void abrirDesdeAviso(const QString& chatId, const std::optional<QString>& messageId) {
    if (chatId.isEmpty()) return;
    // Set before the chat id, so a listener woken by the chat id already finds the message that
    // belongs to it.
    pendingPushMessageId().fijar(messageId && !messageId->isEmpty() ? messageId : std::nullopt);
    // Cleared first, so that setting the same chat again counts as a change.
    if (pendingPushChatId().valor() == chatId) pendingPushChatId().fijar(std::nullopt);
    pendingPushChatId().fijar(chatId);
}

// Parameters are taken by value so they outlive the wait.
QCoro::Task<bool> chatEstaEnLaLista(std::function<bool(const QString&)> estaEnLaLista, QString chatId,
                                    std::function<QCoro::Task<void>()> recargar) {
    if (estaEnLaLista && estaEnLaLista(chatId)) co_return true;
    try {
        if (!recargar) co_return false;
        auto recarga = recargar();
        co_await recarga;
    } catch (...) {
        co_return false;
    }
    co_return estaEnLaLista&& estaEnLaLista(chatId);
}

}  // namespace tolvan
