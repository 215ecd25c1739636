/*
 * Gathers the user's open tasks from the held chats as enriched copies, and puts such a copy into
 * its chat's task list or takes it out again. Lending reads "chatId" and "personal" from the copy
 * to find the chat, then strips them before storing. The host hands out chats by copy, so a change
 * takes effect only through ponerTareas, with notificar called afterwards because storing does not
 * notify.
 */
#include "features/workspace/presentation/controllers/tareas/prestamo_de_tareas.h"

#include "core/lectura_de_mapas.h"
#include "core/log.h"

#include <nlohmann/json.hpp>

namespace tolvan {

namespace {

bool esLaTarea(const Json& tarea, const QString& taskId) {
    const Json* id = campo(tarea, "id");
    return id && id->is_string() && QString::fromStdString(id->get<std::string>()) == taskId;
}

bool tieneTarea(const Json& chat, const QString& taskId) {
    const Json* tareas = campo(chat, "milestones");
    if (!tareas || !tareas->is_array()) return false;
    for (const auto& t : *tareas)
        if (esLaTarea(t, taskId)) return true;
    return false;
}

// A value that is not a string becomes its JSON text, so a numeric id 7 gives "7".
QString textoDeValor(const Json& v) {
    return v.is_string() ? QString::fromStdString(v.get<std::string>()) : QString::fromStdString(v.dump());
}

}  // namespace

bool llevaTicketsElChat(const Json& chat) {
    // The group flag is tested first, so it decides even when "isBroadcast" or "isSelf" is set
    // too.
    if (esVerdadero(chat, "isGroup")) return true;
    if (esVerdadero(chat, "isBroadcast")) return false;
    return !esVerdadero(chat, "isSelf") && textoDe(chat, "peerUserId").has_value();
}

std::vector<Json> tareasPropiasDeLosChats(const std::vector<Json>& chats, const QString& nombre) {
    std::vector<Json> mias;
    const QString yo = nombre.trimmed();
    // Without this exit a blank name would match tasks that have a blank assignee.
    if (yo.isEmpty()) return mias;
    for (const auto& chat : chats) {
        const Json* tareas = campo(chat, "milestones");
        if (!tareas || !tareas->is_array()) continue;
        const Json* chatId = campo(chat, "id");
        const QString idDelChat = chatId ? textoDeValor(*chatId) : QString();
        int n = 0;
        for (const auto& t : *tareas) {
            // Counted before the filters, so n is the task's place in the whole list: a second
            // task without an id in chat c1 becomes "local_c1_2" even when the first is closed.
            ++n;
            if (!t.is_object() || esVerdadero(t, "closed")) continue;
            bool asignada = false;
            if (const Json* a = campo(t, "assignees"); a && a->is_array())
                for (const auto& x : *a)
                    if (x.is_string() && QString::fromStdString(x.get<std::string>()).trimmed() == yo) asignada = true;
            if (!asignada) continue;
            Json copia = t;
            const Json* id = campo(t, "id");
            copia["id"] =
                (id && !id->is_null() ? textoDeValor(*id) : QStringLiteral("local_%1_%2").arg(idDelChat).arg(n))
                    .toStdString();
            const Json* titulo = campo(t, "title");
            copia["title"] = titulo && !titulo->is_null() ? textoDeValor(*titulo).toStdString() : std::string();
            copia["chatId"] = idDelChat.toStdString();
            copia["chatName"] = textoDe(chat, "name").value_or(QString()).toStdString();
            copia["personal"] = esVerdadero(chat, "isSelf");
            const Json* status = campo(t, "status");
            const Json* estado = campo(t, "workflowState");
            // A completed status wins over the workflow state; whatever is neither completed nor
            // pending, a missing state included, becomes "active".
            copia["workflowState"] = status && *status == "completed" ? "completed"
                                     : estado && *estado == "pending" ? "pending"
                                                                      : "active";
            mias.push_back(std::move(copia));
        }
    }
    return mias;
}

QCoro::Task<bool> PrestamoDeTareas::prestarTareaASuChat(Json tarea) {
    const auto taskId = textoDe(tarea, "id");
    const auto chatId = textoDe(tarea, "chatId");
    if (!taskId || taskId->isEmpty() || !chatId) co_return false;
    std::optional<Json> chat = anfitrion_.chat(*chatId);
    if (!chat && esVerdadero(tarea, "personal")) {
        // Taken before the wait, because this object may be gone when the coroutine resumes. The
        // expiry test must come first in each check, since contexto_ is reached through this.
        const std::weak_ptr<int> vida = contexto_.vida();
        std::optional<QString> propio;
        try {
            auto pedido = anfitrion_.chatPropioParaTareas();
            propio = co_await pedido;
        } catch (const std::exception& e) {
            if (vida.expired() || contexto_.descartado()) co_return false;
            logLine("ws", QStringLiteral("[tarea] no se pudo traer el chat propio para abrir %1: %2")
                              .arg(*taskId, QString::fromUtf8(e.what())));
        }
        // A failed fetch also arrives here, with propio empty, and ends in false below.
        if (vida.expired() || contexto_.descartado()) co_return false;
        if (propio && *propio == *chatId) chat = anfitrion_.chat(*chatId);
    }
    if (!chat) co_return false;
    // A task already in the list counts as lent, so a repeated call neither duplicates it nor
    // notifies.
    if (tieneTarea(*chat, *taskId)) co_return true;
    Json copia = tarea;
    for (const char* k : {"chatId", "chatName", "personal", "miColumna"}) copia.erase(k);
    // The lent task goes first: lending x to a chat holding a, b stores x, a, b.
    Json tareas = Json::array();
    tareas.push_back(std::move(copia));
    if (const Json* previas = campo(*chat, "milestones"); previas && previas->is_array())
        for (const auto& t : *previas) tareas.push_back(t);
    anfitrion_.ponerTareas(*chatId, std::move(tareas));
    contexto_.notificar();
    co_return true;
}

void PrestamoDeTareas::devolverTareaPrestada(const QString& chatId, const QString& taskId) {
    const std::optional<Json> chat = anfitrion_.chat(chatId);
    // In a chat that carries tickets the task stays.
    if (!chat || llevaTicketsElChat(*chat) || !tieneTarea(*chat, taskId)) return;
    Json tareas = Json::array();
    // The chat is const, so this access needs the key to exist; tieneTarea has just confirmed that
    // it holds an array.
    for (const auto& t : (*chat)["milestones"])
        if (!esLaTarea(t, taskId)) tareas.push_back(t);
    anfitrion_.ponerTareas(chatId, std::move(tareas));
    contexto_.notificar();
}

}  // namespace tolvan
