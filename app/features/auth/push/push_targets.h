#pragma once

#include "core/ui/valor_observable.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace tolvan {

// The chat (and message) a notification click or a chat link asked to open; the main
// screen takes them and sets them back to absent.
ValorObservable<std::optional<QString>>& pendingPushChatId();
ValorObservable<std::optional<QString>>& pendingPushMessageId();

// Asks the workspace to open a chat, optionally at a message. Listeners of the chat id are
// told even when the same chat is asked for twice in a row. An empty chat id does nothing.
void abrirDesdeAviso(const QString& chatId, const std::optional<QString>& messageId = std::nullopt);

// True when `estaEnLaLista` says the chat list holds this chat id; otherwise reloads the list
// once (a failed reload answers false) and asks again.
QCoro::Task<bool> chatEstaEnLaLista(std::function<bool(const QString&)> estaEnLaLista, QString chatId,
                                    std::function<QCoro::Task<void>()> recargar);

}  // namespace tolvan
