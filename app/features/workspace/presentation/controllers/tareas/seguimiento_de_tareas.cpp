/*
 * Decides whether the user may log work on a task, finds tasks across the chats, and edits,
 * deletes and pages history entries through the server. The two lookups walk the host's chat maps
 * without suspending and keep nothing between calls. The coroutines ask for the server on each
 * call and take their texts by value, so the arguments outlive the caller's temporaries across the
 * await.
 */
#include "features/workspace/presentation/controllers/tareas/seguimiento_de_tareas.h"

#include "core/lectura_de_mapas.h"
#include "core/net/api_exception.h"
#include "features/workspace/data/acceso_al_servidor.h"

#include <nlohmann/json.hpp>

namespace tolvan {

namespace {

bool tieneId(const Json& tarea, const QString& taskId) {
    const Json* id = campo(tarea, "id");
    return id && id->is_string() && QString::fromStdString(id->get<std::string>()) == taskId;
}

}  // namespace

bool SeguimientoDeTareas::puedeRegistrarEnTarea(const QString& taskId) const {
    const auto yo = contexto_.miUserId();
    // Without a user id there is nothing to compare with the members, so logging is refused.
    if (!yo || yo->isEmpty()) return false;
    for (const auto& chat : anfitrion_.chatsEnLista()) {
        const Json* tareas = campo(chat, "milestones");
        if (!tareas || !tareas->is_array()) continue;
        for (const auto& t : *tareas) {
            if (!t.is_object() || !tieneId(t, taskId)) continue;
            // The first task with this id settles the answer, and later chats are not searched.
            if (esVerdadero(t, "closed")) return false;
            const Json* miembros = campo(chat, "members");
            // A chat without a member list does not restrict logging. A list that is there but
            // empty, or lacks the user, refuses it.
            if (!miembros || !miembros->is_array()) return true;
            for (const auto& m : *miembros)
                if (m.is_object() && textoDe(m, "id") == yo) return true;
            return false;
        }
    }
    return false;
}

std::optional<Json> SeguimientoDeTareas::tareaPorId(const QString& taskId) const {
    for (const auto& chat : anfitrion_.chatsEnLista()) {
        const Json* tareas = campo(chat, "milestones");
        if (!tareas || !tareas->is_array()) continue;
        for (const auto& t : *tareas)
            if (t.is_object() && tieneId(t, taskId)) return t;
    }
    return std::nullopt;
}

QCoro::Task<EntradaDeHistorial> SeguimientoDeTareas::editarTrabajo(QString taskId, QString entryId, QString texto) {
    const auto servidor = contexto_.servidorParaCambios();
    // Thrown inside a coroutine, so the caller gets it when awaiting the task and not at the call
    // itself.
    if (!servidor) throw ApiException(std::nullopt, QStringLiteral("Editar trabajo necesita el server"));
    auto pedido = servidor->editarTrabajo(taskId, entryId, texto);
    const Json entrada = co_await pedido;
    co_return EntradaDeHistorial::desdeMapa(entrada);
}

QCoro::Task<void> SeguimientoDeTareas::borrarTrabajo(QString taskId, QString entryId) {
    const auto servidor = contexto_.servidorParaCambios();
    if (!servidor) throw ApiException(std::nullopt, QStringLiteral("Borrar trabajo necesita el server"));
    auto pedido = servidor->borrarTrabajo(taskId, entryId);
    co_await pedido;
}

QCoro::Task<PaginaDeHistorial> SeguimientoDeTareas::cargarHistorial(QString taskId, std::optional<int64_t> cursor) {
    const auto servidor = contexto_.servidorParaCambios();
    // Unlike editing and deleting, reading without a server is no error.
    if (!servidor) co_return PaginaDeHistorial{};
    auto pedido = servidor->cargarHistorial(taskId, cursor);
    const Json respuesta = co_await pedido;
    PaginaDeHistorial pagina;
    if (const Json* entradas = campo(respuesta, "entradas"); entradas && entradas->is_array())
        for (const auto& e : *entradas)
            if (e.is_object()) pagina.entradas.push_back(EntradaDeHistorial::desdeMapa(e));
    // Read apart from the entries, so a page left empty by skipped odd entries can still announce
    // more.
    pagina.hayMas = esVerdadero(respuesta, "hayMas");
    co_return pagina;
}

}  // namespace tolvan
