/*
 * Answers questions about chats and tasks by id and passes two actions, lending a task and
 * starting a reply, on to the workspace controller. The id checks are linear searches through the
 * controller's chats, in which an id that is not text never matches.
 */
#include "features/workspace/presentation/viewmodels/destinos_de_tarea.h"

#include "features/workspace/presentation/controllers/workspace_controller.h"

#include <nlohmann/json.hpp>

#include <string>

namespace tolvan::destinos {

namespace {

// The result points into the controller's list: use it at once and do not keep it. An entry that
// is not an object gives end() from find and is passed over.
const Json* chatPorId(const WorkspaceController& c, const QString& id) {
    const std::string clave = id.toStdString();
    for (const Json& chat : c.chats()) {
        const auto it = chat.find("id");
        if (it != chat.end() && it->is_string() && it->get<std::string>() == clave) return &chat;
    }
    return nullptr;
}

}  // namespace

bool chatExiste(const WorkspaceController& c, const QString& chatId) { return chatPorId(c, chatId) != nullptr; }

bool tareaEnSuChat(const WorkspaceController& c, const QString& chatId, const QString& tareaId) {
    const Json* chat = chatPorId(c, chatId);
    if (!chat) return false;
    const auto hitos = chat->find("milestones");
    if (hitos == chat->end() || !hitos->is_array()) return false;
    const std::string clave = tareaId.toStdString();
    for (const Json& h : *hitos) {
        if (!h.is_object()) continue;
        const auto id = h.find("id");
        if (id != h.end() && id->is_string() && id->get<std::string>() == clave) return true;
    }
    return false;
}

// The task comes by value so that the coroutine owns it from the start, whatever the caller does
// with its own.
QCoro::Task<bool> prestarTarea(WorkspaceController& c, MobileTask tarea) {
    Json crudo = tarea.raw();
    auto prestamo = c.prestarTareaASuChat(std::move(crudo));
    const bool prestada = co_await prestamo;
    co_return prestada;
}

bool responderA(WorkspaceController& c, const QString& chatId, const QString& mensajeId) {
    const CronologiaDelChat* mensajes = c.mensajesDe(chatId);
    const std::string clave = mensajeId.toStdString();
    // No messages for the chat and no such message both end in false, before startReply is
    // reached.
    const Json* m = mensajes ? mensajes->buscar(clave) : nullptr;
    if (!m) return false;
    c.startReply(*m);
    return true;
}

}  // namespace tolvan::destinos
