/*
 * Puts two REST repositories behind the interfaces the sections use: one for tasks, teams and
 * availability, the other for the personal board. None of these methods is a coroutine itself;
 * they move their arguments into the repository call and return the task it gives, catching
 * nothing, so its errors reach the caller. Keep the source object alive until a returned task has
 * finished, because the repository it was started on is a member.
 */
#include "features/workspace/presentation/controllers/secciones/fuentes_de_secciones.h"

#include <nlohmann/json.hpp>

#include <utility>

namespace tolvan {

// Each call hands the repository's own task on; the repository lives in this object.

QCoro::Task<std::vector<AvailabilityPerson>> SeccionesPorRest::people() { return repository_.people(); }
QCoro::Task<std::vector<AvailabilityOption>> SeccionesPorRest::options() { return repository_.options(); }
// A nullopt userId is passed on as it is; no default user is filled in here.
QCoro::Task<std::vector<MobileTask>> SeccionesPorRest::tasks(std::optional<QString> userId) {
    return repository_.tasks(std::move(userId));
}
QCoro::Task<EquiposEstado> SeccionesPorRest::equipos() { return repository_.equipos(); }
QCoro::Task<std::vector<MobileTask>> SeccionesPorRest::tareasDeEquipo(QString equipoId) {
    return repository_.tareasDeEquipo(std::move(equipoId));
}
QCoro::Task<std::vector<MobileTask>> SeccionesPorRest::pedidas(QString equipoId) {
    return repository_.pedidas(std::move(equipoId));
}
QCoro::Task<Json> SeccionesPorRest::pedirTarea(QString equipoId, PedidoAEquipo pedido) {
    return repository_.pedirTarea(std::move(equipoId), std::move(pedido));
}
// The string this yields is not what ends the visit: salirDeVisita takes the equipoId again.
QCoro::Task<QString> SeccionesPorRest::visitar(QString equipoId) { return repository_.visitar(std::move(equipoId)); }
QCoro::Task<void> SeccionesPorRest::salirDeVisita(QString equipoId) {
    return repository_.salirDeVisita(std::move(equipoId));
}
// Takes the id of the subtask item alone, without its task's id.
QCoro::Task<void> SeccionesPorRest::setSubtaskDone(QString itemId, bool done) {
    return repository_.setSubtaskDone(std::move(itemId), done);
}
QCoro::Task<void> SeccionesPorRest::moveTask(QString taskId, TaskWorkflow estado) {
    return repository_.moveTask(std::move(taskId), estado);
}
// Unlike its neighbours this is not a repository method: a free function receives repository_ and
// carries out the answer with it.
QCoro::Task<void> SeccionesPorRest::answerQuestion(QString taskId, QString text, bool createTask) {
    return respuestas_de_pregunta::answerQuestion(repository_, std::move(taskId), std::move(text), createTask);
}
// Yields no id or option, so a caller that wants the new entry has to ask options() again.
QCoro::Task<void> SeccionesPorRest::createAvailability(QString name, QString color) {
    return repository_.createAvailability(std::move(name), std::move(color));
}
QCoro::Task<void> SeccionesPorRest::updateAvailability(QString optionId, QString name, QString color) {
    return repository_.updateAvailability(std::move(optionId), std::move(name), std::move(color));
}
QCoro::Task<void> SeccionesPorRest::deleteAvailability(QString optionId) {
    return repository_.deleteAvailability(std::move(optionId));
}
QCoro::Task<void> SeccionesPorRest::selectAvailability(QString optionId) {
    return repository_.selectAvailability(std::move(optionId));
}

QCoro::Task<std::optional<MiTablero>> MiTableroPorRest::cargar() { return repository_.cargar(); }
QCoro::Task<ColumnaPropia> MiTableroPorRest::crear(QString nombre, QString color) {
    return repository_.crear(std::move(nombre), std::move(color));
}
// Where crear takes a colour, this takes the workflow state the column belongs to; both yield the
// column made.
QCoro::Task<ColumnaPropia> MiTableroPorRest::crearEnEstado(QString nombre, TaskWorkflow estado) {
    return repository_.crearEnEstado(std::move(nombre), estado);
}
// The two optionals travel separately, so a rename alone passes color as nullopt, which stays
// distinct from an empty string.
QCoro::Task<void> MiTableroPorRest::editar(QString columnaId, std::optional<QString> nombre,
                                           std::optional<QString> color) {
    return repository_.editar(std::move(columnaId), std::move(nombre), std::move(color));
}
QCoro::Task<void> MiTableroPorRest::pasarAEstado(QString columnaId, TaskWorkflow estado) {
    return repository_.pasarAEstado(std::move(columnaId), estado);
}
QCoro::Task<void> MiTableroPorRest::borrar(QString columnaId) { return repository_.borrar(std::move(columnaId)); }
// Unlike borrar, this names a destination column, and a nullopt destino is forwarded unchanged.
QCoro::Task<void> MiTableroPorRest::borrarHacia(QString columnaId, std::optional<QString> destino) {
    return repository_.borrarHacia(std::move(columnaId), std::move(destino));
}
QCoro::Task<void> MiTableroPorRest::ordenar(QStringList ids) { return repository_.ordenar(std::move(ids)); }
QCoro::Task<void> MiTableroPorRest::ordenarEstado(TaskWorkflow estado, QStringList ids) {
    return repository_.ordenarEstado(estado, std::move(ids));
}
// Here columnaId may be nullopt, while moverA requires a column and hands back the Json it
// receives.
QCoro::Task<void> MiTableroPorRest::ubicar(QString taskId, std::optional<QString> columnaId) {
    return repository_.ubicar(std::move(taskId), std::move(columnaId));
}
QCoro::Task<Json> MiTableroPorRest::moverA(QString taskId, QString columnaId) {
    return repository_.moverA(std::move(taskId), std::move(columnaId));
}

}  // namespace tolvan
