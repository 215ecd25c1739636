#include "features/auth/push/push_targets.h"

#include <nlohmann/json.hpp>

namespace tolvan {
namespace {

bool listed(const Json& chats, const std::string& chatId) {
    if (!chats.is_array()) return false;
    for (const Json& chat : chats) {
        if (!chat.is_object()) continue;
        auto it = chat.find("id");
        if (it != chat.end() && it->is_string() && it->get_ref<const std::string&>() == chatId) return true;
    }
    return false;
}

}  // namespace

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
    pendingPushMessageId().fijar(messageId && !messageId->isEmpty() ? messageId : std::nullopt);
    if (pendingPushChatId().valor() == chatId) pendingPushChatId().fijar(std::nullopt);
    pendingPushChatId().fijar(chatId);
}

QCoro::Task<bool> chatEstaEnLaLista(std::function<const Json&()> chats, QString chatId,
                                    std::function<QCoro::Task<void>()> recargar) {
    const std::string id = chatId.toStdString();
    if (chats && listed(chats(), id)) co_return true;
    try {
        if (!recargar) co_return false;
        co_await recargar();
    } catch (...) {
        co_return false;
    }
    co_return chats&& listed(chats(), id);
}

}  // namespace tolvan
