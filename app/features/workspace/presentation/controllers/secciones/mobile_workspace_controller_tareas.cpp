// The sections controller's task changes, availability writes, teams and visits.

#include "core/net/api_exception.h"
#include "features/workspace/presentation/controllers/secciones/finalizacion.h"
#include "features/workspace/presentation/controllers/secciones/mobile_workspace_controller.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace tolvan {

namespace {

// Applies task changes on screen before the server confirms them, and loads or writes the data
// around them. Task changes go through _changeTask, which chains those of one task, registers a
// patch under a key and reverts it on failure. Availability writes go through _save, one at a
// time, and reload after success. Team and person lists are fetched by coroutines that store the
// reply and then notify. They share the controller's lists and the token vida, which is tested
// after a wait before members are used.
const char* const kTareaCerrada = "Esa tarea ya fue cerrada en su grupo: no se puede cambiar.";
const char* const kFalloAlGuardar = "No se pudo guardar el cambio. Tu información anterior se conserva.";

}  // namespace

// The set of ids is built on the first call and reused, so checking many tasks does not scan the
// list each time. Code that changes which tasks are in tasks_ must reset it, or the answer goes
// stale. A task outside that list can still be moved when the current user is among its assignees.
bool MobileWorkspaceController::canMove(const MobileTask& task) const {
    if (!idsDeTareas_) {
        idsDeTareas_.emplace();
        for (const MobileTask& t : tasks_) idsDeTareas_->insert(t.id);
    }
    if (idsDeTareas_->count(task.id) > 0) return true;
    const auto yo = me();
    return yo && task.assigneeIds.contains(yo->userId);
}

// Covers only changes made through _changeTask. Column placements keep their turns in
// _placementBusy and do not count here.
bool MobileWorkspaceController::isTaskBusy(const QString& taskId) const { return _taskBusy.count(taskId) > 0; }

// Looks in the user's own list first and then in the lists loaded per person, returning a copy of
// the first match. Team lists are not searched, so a task known only from there gives nothing.
std::optional<MobileTask> MobileWorkspaceController::currentTask(const QString& taskId) const {
    for (const MobileTask& t : tasks_)
        if (t.id == taskId) return t;
    for (const auto& [personId, lista] : personTasks_)
        for (const MobileTask& t : lista)
            if (t.id == taskId) return t;
    return std::nullopt;
}

void MobileWorkspaceController::_replaceTask(const QString& taskId, const Cambio& change) {
    // In place: the snapshots hold copies of the lists, and the other tasks stay as they are.
    bool otroId = false;
    // Goes through the whole list without stopping at the first match, so all copies of the task
    // change alike.
    auto reemplazar = [&](std::vector<MobileTask>& lista) {
        for (MobileTask& t : lista) {
            if (t.id != taskId) continue;
            t = change(t);
            otroId = otroId || t.id != taskId;
        }
    };
    // The own list goes first and the flag is read before the people's lists are touched, since
    // the id set is built from tasks_ alone.
    reemplazar(tasks_);
    // The set of my tasks' ids holds while no id changed.
    if (otroId) idsDeTareas_.reset();
    for (auto& [personId, lista] : personTasks_) reemplazar(lista);
}

// One optimistic change of a task, chained after the task's previous change. A failure
// undoes this change's own effect only while its patch is still the current one under its
// key: a later change of the same kind that replaced it is left in charge.
QCoro::Task<bool> MobileWorkspaceController::_changeTask(QString taskId, QString key, Cambio apply, Llamada call,
                                                         Cambio revert, QString failureText) {
    if (!repository_ || _disposed) co_return false;
    const std::weak_ptr<int> vida = vida_;
    std::shared_ptr<Finalizacion> previa;
    // The previous change is picked up before this one takes its place, which forms a chain: with
    // changes A, B and C on one task, B waits for A and C waits for B.
    if (const auto it = _taskBusy.find(taskId); it != _taskBusy.end()) previa = it->second;
    const auto mia = Finalizacion::nueva();
    _taskBusy[taskId] = mia;
    auto patch = std::make_shared<TaskPatch>(TaskPatch{taskId, apply, std::nullopt});
    // Patch and replacement come before the wait, so the user sees the change even while earlier
    // requests are still running.
    _ponerParche(key, patch);
    _replaceTask(taskId, apply);
    taskError_.reset();
    _notify();
    if (!_disposed) Q_EMIT tareaCambiada(taskId);

    // Requests for the same task are sent one after another, so the server receives them in the
    // order the user made them. An earlier change that failed also ends its turn and does not
    // block this one.
    if (previa) {
        auto espera = Finalizacion::esperar(previa);
        co_await espera;
        if (vida.expired()) co_return false;
    }
    bool ok = false;
    std::optional<int> status;
    try {
        auto pedido = call();
        co_await std::move(pedido);
        ok = true;
    } catch (const ApiException& e) {
        status = e.statusCode;
    } catch (...) {}
    // Ends the turn through the local pointer, so that a change waiting for this one wakes up and
    // can return as well.
    if (vida.expired()) {
        mia->terminar();
        co_return false;
    }
    if (ok) {
        // The generation is empty while the request is open and is filled in only on success.
        patch->generation = _generation;
    } else {
        // If a move to X is followed by a move to Y and the first fails, the current patch is the
        // one for Y. The pointers differ, so the task keeps showing Y and only the error text is
        // set.
        if (_parche(key) == patch) {
            _quitarParche(key);
            _replaceTask(taskId, revert);
        }
        taskError_ = status == 409 ? QString::fromUtf8(kTareaCerrada) : failureText;
    }
    // A later change may already hold the slot. Erasing its entry would make isTaskBusy report the
    // task as free and let a third change skip the wait.
    if (const auto it = _taskBusy.find(taskId); it != _taskBusy.end() && it->second == mia) _taskBusy.erase(it);
    mia->terminar();
    if (vida.expired()) co_return ok;
    _notify();
    if (!_disposed) Q_EMIT tareaCambiada(taskId);
    // Reloads after failure too, since the screen may differ from the server in either case.
    if (!_disposed) _lanzarRefresh();
    if (ok) _seguirEnSuGrupo(taskId);
    co_return ok;
}

// Reloads the chat list after a change to a task that belongs to a group chat; personal tasks and
// those without a chat are skipped. The reload is not awaited, so its outcome does not affect the
// change already reported.
void MobileWorkspaceController::_seguirEnSuGrupo(const QString& taskId) {
    if (_disposed) return;
    const auto t = currentTask(taskId);
    if (!t || t->personal || t->chatId.isEmpty()) return;
    auto recarga = enlace_.refreshChats();
}

// The earlier state comes from the current copy, since the caller's may be out of date. It is
// fixed at the time of the call and serves both the revert and the failure text. A task already in
// the target state succeeds without a request.
QCoro::Task<bool> MobileWorkspaceController::moveTask(MobileTask task, TaskWorkflow target) {
    const auto actual = currentTask(task.id);
    const TaskWorkflow previo = actual ? actual->workflowState : task.workflowState;
    if (previo == target) co_return true;
    FuenteDeSecciones* fuente = repository_;
    const QString taskId = task.id;
    // repository_ may be null at this point; _changeTask tests it and returns before running the
    // call.
    Llamada call = [fuente, taskId, target]() { return fuente->moveTask(taskId, target); };
    auto cambio = _changeTask(
        taskId, QStringLiteral("move:") + taskId, [target](const MobileTask& t) { return t.withWorkflow(target); },
        std::move(call), [previo](const MobileTask& t) { return t.withWorkflow(previo); },
        QStringLiteral("No se pudo mover la tarea. Volvió a ") + previo.etiqueta() + u'.');
    co_return co_await std::move(cambio);
}

// The key names the subtask, so changes to two subtasks of one task have separate patches, though
// their requests are still chained by task id. The revert sets the opposite of done, so callers
// must pass a value that differs from the one shown.
QCoro::Task<bool> MobileWorkspaceController::setSubtaskDone(MobileTask task, QString subtaskId, bool done) {
    FuenteDeSecciones* fuente = repository_;
    Llamada call = [fuente, subtaskId, done]() { return fuente->setSubtaskDone(subtaskId, done); };
    auto cambio = _changeTask(
        task.id, QStringLiteral("subtask:") + subtaskId,
        [subtaskId, done](const MobileTask& t) { return t.withSubtaskDone(subtaskId, done); }, std::move(call),
        [subtaskId, done](const MobileTask& t) { return t.withSubtaskDone(subtaskId, !done); },
        QStringLiteral("No se pudo guardar la subtarea. Volvé a intentar."));
    co_return co_await std::move(cambio);
}

QCoro::Task<bool> MobileWorkspaceController::responderPregunta(QString taskId, QString texto, bool crearTarea) {
    if (!repository_ || _disposed) co_return false;
    const std::weak_ptr<int> vida = vida_;
    // A failed send returns false and leaves error_ and taskError_ alone, so the caller has to
    // tell the user.
    try {
        auto envio = repository_->answerQuestion(std::move(taskId), std::move(texto), crearTarea);
        co_await std::move(envio);
    } catch (...) {
        co_return false;
    }
    // Sent: the reload shows the answered question (and a task made of it).
    if (vida.expired() || _disposed) co_return true;
    auto carga = refresh();
    co_await std::move(carga);
    co_return true;
}

// Has no catch, so a failed request reaches the code that awaits this coroutine, and the list
// loaded earlier stays.
QCoro::Task<void> MobileWorkspaceController::loadPerson(QString personId) {
    if (!repository_) co_return;
    const std::weak_ptr<int> vida = vida_;
    // Read before the request, so _patched receives the generation in force when the fetch began,
    // even if it has moved on by the time the reply arrives.
    const int g = _generation;
    auto pedido = repository_->tasks(personId);
    const std::vector<MobileTask> suyas = co_await std::move(pedido);
    if (vida.expired() || _disposed) co_return;
    personTasks_[personId] = _patched(suyas, g);
    _notify();
    Q_EMIT tareasDePersonaCambiadas(personId);
}

// ---- Availability ----

QCoro::Task<bool> MobileWorkspaceController::_save(Llamada write) {
    // A second write while one is running is refused, not queued: it returns false without a
    // request or an error text.
    if (saving_ || !repository_) co_return false;
    const std::weak_ptr<int> vida = vida_;
    saving_ = true;
    error_.reset();
    _notify();
    bool ok = false;
    try {
        auto escritura = write();
        co_await std::move(escritura);
        ok = true;
    } catch (...) {}
    if (vida.expired()) co_return false;
    // saving_ stays set during the reload, so no other write starts until the new data is in.
    // Nothing was changed on screen beforehand, so a failure needs no rollback, only the text.
    if (ok) {
        auto carga = refresh();
        co_await std::move(carga);
        // The write itself succeeded, so the result is true even if the controller ended during
        // the reload.
        if (vida.expired()) co_return true;
    } else {
        error_ = QString::fromUtf8(kFalloAlGuardar);
    }
    saving_ = false;
    _notify();
    co_return ok;
}

// This and the three methods below only wrap a repository call for _save. The lambdas capture by
// value because they must not depend on the caller's arguments, and _save tests repository_ before
// running them.
QCoro::Task<bool> MobileWorkspaceController::selectAvailability(QString optionId) {
    FuenteDeSecciones* fuente = repository_;
    auto guardado = _save([fuente, optionId]() { return fuente->selectAvailability(optionId); });
    co_return co_await std::move(guardado);
}

QCoro::Task<bool> MobileWorkspaceController::createAvailability(QString name, QString color) {
    FuenteDeSecciones* fuente = repository_;
    auto guardado = _save([fuente, name, color]() { return fuente->createAvailability(name, color); });
    co_return co_await std::move(guardado);
}

QCoro::Task<bool> MobileWorkspaceController::updateAvailability(QString optionId, QString name, QString color) {
    FuenteDeSecciones* fuente = repository_;
    auto guardado =
        _save([fuente, optionId, name, color]() { return fuente->updateAvailability(optionId, name, color); });
    co_return co_await std::move(guardado);
}

QCoro::Task<bool> MobileWorkspaceController::deleteAvailability(QString optionId) {
    FuenteDeSecciones* fuente = repository_;
    auto guardado = _save([fuente, optionId]() { return fuente->deleteAvailability(optionId); });
    co_return co_await std::move(guardado);
}

// ---- Teams ----

QCoro::Task<void> MobileWorkspaceController::_cargarEquipos() {
    if (!repository_) co_return;
    const std::weak_ptr<int> vida = vida_;
    // Any failure leaves the teams and the flag as they were, with no error shown.
    try {
        auto pedido = repository_->equipos();
        EquiposEstado estado = co_await std::move(pedido);
        if (vida.expired() || _disposed) co_return;
        equipos_ = std::move(estado);
        const bool habilitado = equipos_.habilitado;
        // Compared before the field is overwritten, so the signal goes out only when the flag
        // really flips and not at every load.
        const bool cambio = habilitado != tieneEquipos_;
        tieneEquipos_ = habilitado;
        _notify();
        if (cambio) Q_EMIT tieneEquiposCambio(habilitado);
        // The keys are copied first because the reloads write into this same map and must not do
        // so while it is being iterated. Only teams whose tasks were loaded before are refreshed.
        std::vector<QString> abiertos;
        for (const auto& [equipoId, lista] : tareasDeEquipos_) abiertos.push_back(equipoId);
        // Started without waiting, so the teams load independently and a slow one does not hold up
        // the others.
        for (const QString& equipoId : abiertos) auto recarga = cargarTareasDeEquipo(equipoId);
        std::vector<QString> conPedidas;
        for (const auto& [equipoId, lista] : pedidasDeEquipos_) conPedidas.push_back(equipoId);
        for (const QString& equipoId : conPedidas) auto recarga = cargarPedidas(equipoId);
    } catch (...) {}
}

// The first successful load creates the team's entry, and from then on _cargarEquipos reloads it
// along with the teams. A failed load keeps the list already there.
QCoro::Task<void> MobileWorkspaceController::cargarTareasDeEquipo(QString equipoId) {
    if (!repository_) co_return;
    const std::weak_ptr<int> vida = vida_;
    try {
        auto pedido = repository_->tareasDeEquipo(equipoId);
        std::vector<MobileTask> lista = co_await std::move(pedido);
        if (vida.expired() || _disposed) co_return;
        tareasDeEquipos_[equipoId] = std::move(lista);
        _notify();
        Q_EMIT tareasDeEquipoCambiadas(equipoId);
    } catch (...) {}
}

// Works like cargarTareasDeEquipo on a separate map, and emits the same signal, so listeners must
// be ready for either list to have changed.
QCoro::Task<void> MobileWorkspaceController::cargarPedidas(QString equipoId) {
    if (!repository_) co_return;
    const std::weak_ptr<int> vida = vida_;
    try {
        auto pedido = repository_->pedidas(equipoId);
        std::vector<MobileTask> lista = co_await std::move(pedido);
        if (vida.expired() || _disposed) co_return;
        pedidasDeEquipos_[equipoId] = std::move(lista);
        _notify();
        Q_EMIT tareasDeEquipoCambiadas(equipoId);
    } catch (...) {}
}

// Failures are not caught and reach the caller as exceptions; an empty result means only that
// there is no repository. The team reload that follows is not awaited, so the created task is
// returned at once.
QCoro::Task<std::optional<Json>> MobileWorkspaceController::pedirTarea(QString equipoId, PedidoAEquipo pedido) {
    if (!repository_) co_return std::nullopt;
    const std::weak_ptr<int> vida = vida_;
    auto envio = repository_->pedirTarea(equipoId, std::move(pedido));
    Json creada = co_await std::move(envio);
    if (!vida.expired()) auto equipos = _cargarEquipos();
    co_return creada;
}

// Returns the chat to open, or nothing after setting error_ to a text chosen by the HTTP status.
QCoro::Task<std::optional<QString>> MobileWorkspaceController::visitar(QString equipoId) {
    if (!repository_) co_return std::nullopt;
    const std::weak_ptr<int> vida = vida_;
    std::optional<int> status;
    try {
        auto pedido = repository_->visitar(equipoId);
        const QString chatId = co_await std::move(pedido);
        if (vida.expired()) co_return chatId;
        auto equipos = _cargarEquipos();
        // The inner try keeps a failed chat reload from reaching the outer handlers, which would
        // report the visit as failed although the server had accepted it.
        try {
            // The visited group must be in the chat list before it is opened.
            auto recarga = enlace_.refreshChats();
            co_await std::move(recarga);
        } catch (...) {}
        co_return chatId;
    } catch (const ApiException& e) {
        status = e.statusCode;
    } catch (...) {}
    if (vida.expired()) co_return std::nullopt;
    // status is empty when the failure was not an ApiException; it then equals neither code and
    // the general text is used.
    if (status == 403)
        error_ = QStringLiteral("Este equipo no recibe visitas.");
    else if (status == 409)
        error_ = QStringLiteral("Ya sos parte de este equipo.");
    else
        error_ = QStringLiteral("No pudimos entrar de visita. Volvé a intentar.");
    _notify();
    co_return std::nullopt;
}

// Only the request decides the result. The reload of the teams is started after it without
// waiting, and a failure returns false without setting error_.
QCoro::Task<bool> MobileWorkspaceController::salirDeVisita(QString equipoId) {
    if (!repository_) co_return false;
    const std::weak_ptr<int> vida = vida_;
    try {
        auto pedido = repository_->salirDeVisita(equipoId);
        co_await std::move(pedido);
    } catch (...) {
        co_return false;
    }
    if (!vida.expired()) auto equipos = _cargarEquipos();
    co_return true;
}

}  // namespace tolvan
