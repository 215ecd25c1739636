/*
 * Filters a chat list down to the ids with nothing unread and passes them to
 * DesktopNotifier::borrarChats, which withdraws those it has shown itself, while a failure ends in
 * the log and never reaches the caller.
 */
#include "features/escritorio/barrido_de_avisos.h"

#include "core/log.h"
#include "features/escritorio/desktop_notifier.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"

#include <nlohmann/json.hpp>

#include <exception>

namespace tolvan {

QStringList chatsSinNoLeidos(const JsonList& chats) {
    QStringList ids;
    for (const Json& chat : chats) {
        if (!chat.is_object()) continue;
        // An entry without a text id is skipped, since no notification could be looked up for it.
        const auto id = chat.find("id");
        if (id == chat.end() || !id->is_string()) continue;
        const auto noLeidos = chat.find("unreadCount");
        // A missing or null count passes, as do 0 and 0.0; a text count such as "0" does not, so a
        // value of another type leaves the notification up.
        const bool sinNoLeidos =
            noLeidos == chat.end() || noLeidos->is_null() || (noLeidos->is_number() && noLeidos->get<double>() == 0);
        if (sinNoLeidos) ids << QString::fromStdString(id->get<std::string>());
    }
    return ids;
}

QCoro::Task<void> barrerAvisosLeidos(JsonList chats, DesktopNotifier& notifier) {
    const QStringList ids = chatsSinNoLeidos(chats);
    if (ids.isEmpty()) co_return;
    try {
        auto borrado = notifier.borrarChats(ids);
        co_await borrado;
    } catch (const std::exception& e) {
        logLine("avisos", std::string("no pude barrer las notificaciones leídas: ") + e.what());
    }
}

QCoro::Task<void> barrerAvisosLeidos(const WorkspaceController& controller, DesktopNotifier& notifier) {
    // Not a coroutine: the chats are copied into the call before anything waits.
    return barrerAvisosLeidos(controller.chats(), notifier);
}

}  // namespace tolvan
