// The sections controller's per-state My board: its columns and the placement of tasks in
// them.

#include "core/net/api_exception.h"
#include "features/workspace/presentation/controllers/secciones/finalizacion.h"
#include "features/workspace/presentation/controllers/secciones/mobile_workspace_controller.h"
#include "features/workspace/presentation/controllers/secciones/texto_de_fallo.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace tolvan {

namespace {

// Shows tasks in columns that each belong to one workflow state, and edits those columns and
// placements. The board snapshot, the task list and the map colocacion_ together decide where a
// task appears. Renaming, ordering, state changes and deletion build a modified copy of the board
// and pass it with a server call to _cambiarTableroPorEstado, which shows it at once and undoes it
// on failure. Creating a column waits for the server instead, and moving a task takes a turn per
// task so that its requests go out in order. After a suspension, the weak token vida is checked
// before members are used again.
const char* const kYaExiste = "Ya tenés una columna con ese nombre";

QStringList idsDe(const TableroPorEstado::Columnas& columnas) {
    QStringList ids;
    for (const auto& c : columnas) ids << c.id;
    return ids;
}

}  // namespace

// The state comes from the controller's current copy of the task when it has one, since the
// caller's copy may predate an optimistic change. A stored placement counts only while its column
// exists and belongs to that state; otherwise the task shows in the state's entry column. For
// example, a task placed in a column of state A that moves to state B shows in B's entry column,
// although its entry in colocacion_ remains.
std::optional<ColumnaDeEstado> MobileWorkspaceController::columnaEnMiTablero(const MobileTask& task) const {
    if (!tableroPorEstado_) return std::nullopt;
    const auto actual = currentTask(task.id);
    const TaskWorkflow estado = actual ? actual->workflowState : task.workflowState;
    if (const auto it = colocacion_.find(task.id); it != colocacion_.end()) {
        const ColumnaDeEstado* c = tableroPorEstado_->columna(it->second);
        if (c && c->estado == estado) return *c;
    }
    return tableroPorEstado_->entrada(estado);
}

// Membership is worked out for each task and not stored, so the answer changes as soon as the
// board, colocacion_ or a task's state does. Callers that need the tasks of a column they are
// about to move or delete must ask before changing any of these.
std::vector<MobileTask> MobileWorkspaceController::tareasEnColumna(const QString& columnaId) const {
    std::vector<MobileTask> out;
    for (const auto& t : tasks_) {
        const auto c = columnaEnMiTablero(t);
        if (c && c->id == columnaId) out.push_back(t);
    }
    return out;
}

// One optimistic change of the per-state board, with the workflow states it gives to
// tasks. On failure the board kept at the start comes back only if the board this change
// installed is still the current one; otherwise a reload brings the server's board, so
// that a change that succeeded meanwhile is not undone. A task's state goes back only
// while it still shows the state this change gave it.
QCoro::Task<std::optional<QString>> MobileWorkspaceController::_cambiarTableroPorEstado(
    TableroPorEstado nuevo, Llamada call, QString failureText, std::map<QString, TaskWorkflow> tareas) {
    // The callers in this file capture the repository pointer without testing it. This test
    // returns before call() can run, so a null repository is not dereferenced there, and the text
    // returned makes callers that changed colocacion_ roll it back.
    if (!miTableroRepository_ || !tableroPorEstado_ || _disposed) co_return QString::fromUtf8(kSeccionNoDisponible);
    const std::weak_ptr<int> vida = vida_;
    std::map<QString, TaskWorkflow> previos;
    // Earlier states are recorded before any task is replaced. A task that currentTask can't find
    // gets no entry, so the rollback skips it.
    for (const auto& [taskId, estado] : tareas)
        if (const auto t = currentTask(taskId)) previos.emplace(taskId, t->workflowState);
    const TableroPorEstado guardado = *tableroPorEstado_;
    _ponerTablero(std::move(nuevo));
    // Read after _ponerTablero, so it identifies the board just installed and not the one before
    // it.
    const int instalado = versionDelTablero_;
    for (const auto& [taskId, estado] : tareas) {
        const TaskWorkflow e = estado;
        _replaceTask(taskId, [e](const MobileTask& t) { return t.withWorkflow(e); });
    }
    _notify();
    std::optional<ApiException> fallo;
    bool ok = false;
    // call() itself runs inside the try, so an exception thrown while the request is being built
    // takes the same failure path as one from the reply. Only an ApiException leaves details in
    // fallo; with other exceptions it stays empty.
    try {
        auto pedido = call();
        co_await std::move(pedido);
        ok = true;
    } catch (const ApiException& e) {
        fallo = e;
    } catch (...) {}
    // With the controller gone, only locals may be used. The caller still learns whether the
    // server accepted the change.
    if (vida.expired()) co_return ok ? std::nullopt : std::optional<QString>(textoDeFalloDeSeccion(fallo, failureText));
    if (ok) {
        // A reload is needed only when tasks changed state. A rename or reorder passes no tasks,
        // and the board installed above already shows its result.
        if (!tareas.empty() && !_disposed) _lanzarRefresh();
        co_return std::nullopt;
    }
    if (!_disposed) {
        // If this change installed version 5 and a later one installed 6, 6 differs from 5 and the
        // saved board, which lacks the later change, is not put back.
        if (versionDelTablero_ == instalado)
            _ponerTablero(guardado);
        else
            _lanzarRefresh();
        for (const auto& [taskId, previo] : previos) {
            const auto t = currentTask(taskId);
            // The keys of previos are a subset of those of tareas, so at() finds its entry. A task
            // that has since left the lists or taken another state is skipped.
            if (!t || t->workflowState != tareas.at(taskId)) continue;
            const TaskWorkflow p = previo;
            _replaceTask(taskId, [p](const MobileTask& x) { return x.withWorkflow(p); });
        }
        _notify();
    }
    co_return textoDeFalloDeSeccion(fallo, failureText);
}

// The column's id comes from the server, so nothing is shown until the reply arrives. The result
// is empty on success and otherwise holds the text to display.
QCoro::Task<std::optional<QString>> MobileWorkspaceController::crearColumnaEnEstado(QString nombre,
                                                                                    TaskWorkflow estado) {
    if (!miTableroRepository_ || !tableroPorEstado_ || _disposed) co_return QString::fromUtf8(kSeccionNoDisponible);
    const std::weak_ptr<int> vida = vida_;
    const QString limpio = nombre.trimmed();
    if (limpio.isEmpty()) co_return QStringLiteral("Poné un nombre");
    const TableroPorEstado visto = *tableroPorEstado_;
    // Names are compared across all states, so two states can't both get a column of the same name
    // here.
    for (const auto& c : visto.todas())
        if (mismoNombre(c.nombre, limpio)) co_return QString::fromUtf8(kYaExiste);
    std::optional<ApiException> fallo;
    try {
        auto pedido = miTableroRepository_->crearEnEstado(limpio, estado);
        const ColumnaPropia creada = co_await std::move(pedido);
        // The server has already created the column, so this counts as success even though there
        // is no longer a board to update.
        if (vida.expired() || _disposed) co_return std::nullopt;
        // The board is read again because it may have been replaced during the wait; adding the
        // column to visto would discard such a change. visto serves only when there is no board
        // any more.
        const TableroPorEstado base = tableroPorEstado_ ? *tableroPorEstado_ : visto;
        // A reload during the wait may already have brought the new column, and adding it again
        // would show it twice.
        if (!base.columna(creada.id)) {
            ColumnaDeEstado columna;
            columna.id = creada.id;
            columna.nombre = creada.nombre;
            columna.estado = estado;
            columna.color = creada.color;
            _ponerTablero(
                base.con([&](TableroPorEstado::PorEstado& porEstado) { porEstado[estado].push_back(columna); }));
        }
        _notify();
        co_return std::nullopt;
    } catch (const ApiException& e) {
        fallo = e;
    } catch (...) {}
    co_return textoDeFalloDeSeccion(fallo, QStringLiteral("No se pudo crear la columna. Volvé a intentar."));
}

// The checks run against the board on screen, and a failed one returns its text without sending
// anything. The pointer columna refers into that board, so it must not be used once
// _cambiarTableroPorEstado has installed another.
QCoro::Task<std::optional<QString>> MobileWorkspaceController::renombrarColumnaEnEstado(QString columnaId,
                                                                                        QString nombre) {
    const ColumnaDeEstado* columna = tableroPorEstado_ ? tableroPorEstado_->columna(columnaId) : nullptr;
    if (!columna) co_return QString::fromUtf8(kSeccionNoDisponible);
    if (columna->base) co_return QStringLiteral("La columna de base de un estado no se renombra");
    const QString limpio = nombre.trimmed();
    if (limpio.isEmpty()) co_return QStringLiteral("Poné un nombre");
    // The column itself is left out of the comparison, so its own name does not count as a
    // duplicate.
    for (const auto& c : tableroPorEstado_->todas())
        if (c.id != columnaId && mismoNombre(c.nombre, limpio)) co_return QString::fromUtf8(kYaExiste);
    // con yields a changed copy and leaves the current board as it is, which lets
    // _cambiarTableroPorEstado save the unchanged board for a rollback.
    const TableroPorEstado nuevo = tableroPorEstado_->con([&](TableroPorEstado::PorEstado& porEstado) {
        for (auto& [estado, lista] : porEstado)
            for (auto& c : lista)
                if (c.id == columnaId) c = c.copyWith({.nombre = limpio});
    });
    FuenteDeMiTablero* fuente = miTableroRepository_;
    auto cambio = _cambiarTableroPorEstado(
        nuevo, [fuente, columnaId, limpio]() { return fuente->editar(columnaId, limpio, std::nullopt); },
        QStringLiteral("No se pudo renombrar la columna."));
    co_return co_await std::move(cambio);
}

// Shifts the column by delta places within its own state and leaves the saving to
// ordenarColumnasDeEstado. With ids a, b, c, moving b by 1 gives desde 1, hasta 2 and the order a,
// c, b. Moving c by 1 gives hasta 3, which is past the end, so nothing happens. An unknown column
// or a move out of range returns no error.
QCoro::Task<std::optional<QString>> MobileWorkspaceController::moverColumnaEnSuEstado(QString columnaId, int delta) {
    const ColumnaDeEstado* columna = tableroPorEstado_ ? tableroPorEstado_->columna(columnaId) : nullptr;
    if (!columna) co_return std::nullopt;
    const TaskWorkflow estado = columna->estado;
    QStringList ids = idsDe(tableroPorEstado_->de(estado));
    const int desde = ids.indexOf(columnaId);
    const int hasta = desde + delta;
    if (desde < 0 || hasta < 0 || hasta >= ids.size()) co_return std::nullopt;
    ids.move(desde, hasta);
    auto orden = ordenarColumnasDeEstado(estado, ids);
    co_return co_await std::move(orden);
}

// Accepts a list that is incomplete or out of date and still loses no column. With columns a, b,
// c, d and ids c, x, a, c, the first loop takes c and a, skipping the unknown x and the repeated
// c; the second appends b and d in their present order, giving c, a, b, d.
QCoro::Task<std::optional<QString>> MobileWorkspaceController::ordenarColumnasDeEstado(TaskWorkflow estado,
                                                                                       QStringList ids) {
    if (!tableroPorEstado_) co_return QString::fromUtf8(kSeccionNoDisponible);
    const TableroPorEstado::Columnas& actuales = tableroPorEstado_->de(estado);
    TableroPorEstado::Columnas nueva;
    for (const QString& id : ids)
        for (const auto& c : actuales)
            if (c.id == id && !idsDe(nueva).contains(id)) nueva.push_back(c);
    for (const auto& c : actuales)
        if (!ids.contains(c.id)) nueva.push_back(c);
    // An unchanged order returns as a success without a request, which also covers a move by zero
    // places.
    if (idsDe(nueva).join(u'|') == idsDe(actuales).join(u'|')) co_return std::nullopt;
    // The complete order is sent, including columns the caller left out, so the server receives
    // the same order as the one shown.
    const QStringList nuevosIds = idsDe(nueva);
    const TableroPorEstado nuevo =
        tableroPorEstado_->con([&](TableroPorEstado::PorEstado& porEstado) { porEstado[estado] = nueva; });
    FuenteDeMiTablero* fuente = miTableroRepository_;
    auto cambio = _cambiarTableroPorEstado(
        nuevo, [fuente, estado, nuevosIds]() { return fuente->ordenarEstado(estado, nuevosIds); },
        QStringLiteral("No se guardó el orden de las columnas."));
    co_return co_await std::move(cambio);
}

// Takes the column to another state together with the tasks it shows. The result carries the
// earlier state and order, which deshacerPasoDeColumna needs. Both are also filled in when the
// request fails, so error alone tells whether the move succeeded.
QCoro::Task<MobileWorkspaceController::PasoDeColumna> MobileWorkspaceController::pasarColumnaAEstado(
    QString columnaId, TaskWorkflow destino) {
    const ColumnaDeEstado* columna = tableroPorEstado_ ? tableroPorEstado_->columna(columnaId) : nullptr;
    if (!columna) co_return PasoDeColumna{QString::fromUtf8(kSeccionNoDisponible), std::nullopt, {}};
    if (columna->base)
        co_return PasoDeColumna{QStringLiteral("La columna de base de un estado no se pasa a otro"), std::nullopt, {}};
    const std::weak_ptr<int> vida = vida_;
    // State, order and the moved copy are taken now because columna points into the board that is
    // about to be replaced.
    const TaskWorkflow previo = columna->estado;
    const QStringList ordenPrevio = idsDe(tableroPorEstado_->de(previo));
    if (previo == destino) co_return PasoDeColumna{std::nullopt, previo, ordenPrevio};
    const ColumnaDeEstado movida = columna->copyWith({.estado = destino});
    std::map<QString, TaskWorkflow> tareas;
    auto colocacion = colocacion_;
    // Each task gets both the new state and an explicit placement. With the state alone it would
    // fall into the entry column of destino, and with the placement alone columnaEnMiTablero would
    // ignore it because the states differ.
    for (const auto& t : tareasEnColumna(columnaId)) {
        tareas.emplace(t.id, destino);
        colocacion[t.id] = columnaId;
    }
    const auto guardada = colocacion_;
    // Installed before _cambiarTableroPorEstado runs, because that method notifies as soon as the
    // board and the states are in place, and listeners must find the tasks in the moved column.
    colocacion_ = std::move(colocacion);
    // The column goes to the end of the destination state; the order of the others does not
    // change.
    const TableroPorEstado nuevo = tableroPorEstado_->con([&](TableroPorEstado::PorEstado& porEstado) {
        auto& origen = porEstado[previo];
        origen.erase(std::remove_if(origen.begin(), origen.end(), [&](const auto& c) { return c.id == columnaId; }),
                     origen.end());
        porEstado[destino].push_back(movida);
    });
    FuenteDeMiTablero* fuente = miTableroRepository_;
    auto cambio = _cambiarTableroPorEstado(
        nuevo, [fuente, columnaId, destino]() { return fuente->pasarAEstado(columnaId, destino); },
        QStringLiteral("No se pudo pasar la columna a ") + destino.etiqueta() + u'.', tareas);
    const std::optional<QString> error = co_await std::move(cambio);
    // _cambiarTableroPorEstado restores the board and the task states but knows nothing of
    // colocacion_, so the placements are undone here.
    if (error && !vida.expired()) {
        // Each carried task gets its earlier placement back while it still stands where
        // this change put it; placements made meanwhile stay.
        auto vuelta = colocacion_;
        for (const auto& [taskId, estado] : tareas) {
            const auto it = vuelta.find(taskId);
            if (it == vuelta.end() || it->second != columnaId) continue;
            // A task without an earlier placement loses its entry instead of getting an empty one,
            // so it is again located by its state alone.
            if (const auto antes = guardada.find(taskId); antes != guardada.end())
                it->second = antes->second;
            else
                vuelta.erase(it);
        }
        colocacion_ = std::move(vuelta);
        _notify();
    }
    co_return PasoDeColumna{error, previo, ordenPrevio};
}

// Works in two steps, since moving the column back only appends it to its old state. If that state
// held a, b, c and b was moved away, the first step gives a, c, b and the second restores a, b, c.
// Columns added to the state meanwhile stay, after the listed ones.
QCoro::Task<std::optional<QString>> MobileWorkspaceController::deshacerPasoDeColumna(QString columnaId,
                                                                                     PasoDeColumna paso) {
    // The earlier state is empty when the original step was turned down before anything changed,
    // so there is nothing to undo.
    if (!paso.estadoAnterior) co_return QString::fromUtf8(kSeccionNoDisponible);
    const std::weak_ptr<int> vida = vida_;
    auto vuelta = pasarColumnaAEstado(columnaId, *paso.estadoAnterior);
    const PasoDeColumna hecho = co_await std::move(vuelta);
    // Ordering runs only after the move back has succeeded, because the column must be in its old
    // state to be ordered there.
    if (hecho.error || vida.expired()) co_return hecho.error;
    auto orden = ordenarColumnasDeEstado(*paso.estadoAnterior, paso.ordenAnterior);
    co_return co_await std::move(orden);
}

// Deletes a column and, when a destination is given and found, places its tasks there. Without
// one, colocacion_ stays as it is: entries naming the deleted column no longer resolve, so
// columnaEnMiTablero shows those tasks in the entry column of their state.
QCoro::Task<std::optional<QString>> MobileWorkspaceController::borrarColumnaEnEstado(QString columnaId,
                                                                                     std::optional<QString> destinoId) {
    const ColumnaDeEstado* columna = tableroPorEstado_ ? tableroPorEstado_->columna(columnaId) : nullptr;
    if (!columna) co_return QString::fromUtf8(kSeccionNoDisponible);
    if (columna->base) co_return QStringLiteral("La columna de base de un estado no se borra");
    const std::weak_ptr<int> vida = vida_;
    const TaskWorkflow estadoBorrada = columna->estado;
    std::optional<ColumnaDeEstado> destino;
    // Copied by value, because the pointer refers into the board that the deletion replaces. An id
    // that matches no column leaves destino empty, and the request then carries no destination.
    if (const ColumnaDeEstado* d = tableroPorEstado_->columna(destinoId)) destino = *d;
    // Collected while the column is still on the board; afterwards no task would resolve to it.
    const std::vector<MobileTask> afectadas = tareasEnColumna(columnaId);
    const TableroPorEstado nuevo = tableroPorEstado_->con([&](TableroPorEstado::PorEstado& porEstado) {
        auto& lista = porEstado[estadoBorrada];
        lista.erase(std::remove_if(lista.begin(), lista.end(), [&](const auto& c) { return c.id == columnaId; }),
                    lista.end());
    });
    const auto guardada = colocacion_;
    std::map<QString, TaskWorkflow> tareas;
    if (destino) {
        auto colocacion = colocacion_;
        for (const auto& t : afectadas) colocacion[t.id] = destino->id;
        colocacion_ = std::move(colocacion);
        // Within the same state only the placement changes. tareas then stays empty, and
        // _cambiarTableroPorEstado neither touches the tasks nor reloads after success.
        if (destino->estado != estadoBorrada)
            for (const auto& t : afectadas) tareas.emplace(t.id, destino->estado);
    }
    FuenteDeMiTablero* fuente = miTableroRepository_;
    auto cambio = _cambiarTableroPorEstado(
        nuevo,
        [fuente, columnaId, destinoId = destino ? std::optional<QString>(destino->id) : std::nullopt]() {
            return fuente->borrarHacia(columnaId, destinoId);
        },
        QStringLiteral("No se pudo eliminar la columna."), tareas);
    const std::optional<QString> error = co_await std::move(cambio);
    // Without a destination no placement was changed, so restoring the board is enough to bring
    // the tasks back to the column.
    if (error && destino && !vida.expired()) {
        auto vuelta = colocacion_;
        for (const auto& t : afectadas) {
            const auto it = vuelta.find(t.id);
            // A task placed elsewhere during the wait no longer points to the destination and
            // keeps its newer placement.
            if (it == vuelta.end() || it->second != destino->id) continue;
            if (const auto antes = guardada.find(t.id); antes != guardada.end())
                it->second = antes->second;
            else
                vuelta.erase(it);
        }
        colocacion_ = std::move(vuelta);
        _notify();
    }
    co_return error;
}

// Shows the move at once, then waits for earlier placements of the same task before sending its
// own. Returns true when the server accepted the move or the task was already in the column.
QCoro::Task<bool> MobileWorkspaceController::moverTareaAColumna(MobileTask task, QString columnaId) {
    const ColumnaDeEstado* columna = tableroPorEstado_ ? tableroPorEstado_->columna(columnaId) : nullptr;
    if (!miTableroRepository_ || !columna || _disposed) co_return false;
    const auto ahora = columnaEnMiTablero(task);
    if (ahora && ahora->id == columnaId) co_return true;
    const std::weak_ptr<int> vida = vida_;
    const QString taskId = task.id;
    const TaskWorkflow estadoDestino = columna->estado;
    const auto actual = currentTask(taskId);
    const TaskWorkflow previo = actual ? actual->workflowState : task.workflowState;
    std::optional<QString> anterior;
    // Empty when the task had no explicit placement; the rollback then erases the entry instead of
    // writing one.
    if (const auto it = colocacion_.find(taskId); it != colocacion_.end()) anterior = it->second;
    // The shared pointer acts as this move's identity: the rollback compares pointers, so a later
    // move to the same column is still told apart. The generation stays empty until the server
    // confirms.
    const auto pendiente = std::make_shared<UbicacionPendiente>(UbicacionPendiente{columnaId, std::nullopt});
    _colocacionesPendientes[taskId] = pendiente;
    auto colocacion = colocacion_;
    colocacion[taskId] = columnaId;
    colocacion_ = std::move(colocacion);
    // moveTask uses the same key, so a column move and a plain state move of one task replace each
    // other's patch, and only the latest counts as current.
    const QString clave = QStringLiteral("move:") + taskId;
    std::shared_ptr<TaskPatch> patch;
    // A move between columns of one state needs no task patch. patch stays null, and the later
    // steps test for that.
    if (estadoDestino != previo) {
        patch = std::make_shared<TaskPatch>(TaskPatch{
            taskId, [estadoDestino](const MobileTask& t) { return t.withWorkflow(estadoDestino); }, std::nullopt});
        _ponerParche(clave, patch);
        _replaceTask(taskId, patch->apply);
    }
    taskError_.reset();
    _notify();
    if (!_disposed) Q_EMIT tareaCambiada(taskId);

    const auto previa = _tomarTurnoDeUbicacion(taskId);
    // Read before the first suspension, while the entry in _placementBusy is still the one this
    // move has just taken. It is needed later to release the right turn.
    const auto mio = _placementBusy[taskId];
    if (previa) {
        auto espera = Finalizacion::esperar(previa);
        co_await espera;
        if (vida.expired()) co_return false;
    }
    std::optional<ApiException> fallo;
    std::optional<Json> respuesta;
    try {
        auto pedido = miTableroRepository_->moverA(taskId, columnaId);
        respuesta = co_await std::move(pedido);
    } catch (const ApiException& e) {
        fallo = e;
    } catch (...) {}
    // The turn is ended through the local pointer, since _placementBusy is gone with the
    // controller. Otherwise moves waiting for this one would not be woken.
    if (vida.expired()) {
        mio->terminar();
        co_return respuesta.has_value();
    }
    if (respuesta) {
        pendiente->generation = _generation;
        if (patch) patch->generation = _generation;
        // The reply may carry the team column the task now has, which is stored on the local
        // copies. Without that key they keep the one they had.
        if (const auto it = respuesta->find("columna"); it != respuesta->end()) {
            const Json valor = *it;
            _replaceTask(taskId, [valor](const MobileTask& t) { return t.withColumnaDelEquipo(valor); });
        }
    } else {
        _deshacerMovidaAColumna(taskId, pendiente, anterior, patch, previo, fallo);
    }
    _soltarTurnoDeUbicacion(taskId, mio);
    // Checked again once the turn is released, before members are touched.
    if (vida.expired()) co_return respuesta.has_value();
    _notify();
    if (!_disposed) Q_EMIT tareaCambiada(taskId);
    // The server moved the task to the column's state in its group too.
    if (respuesta && estadoDestino != previo) _seguirEnSuGrupo(taskId);
    co_return respuesta.has_value();
}

// Undoes a refused placement in a per-state column: the placement and the state change come
// back only while they are still this move's own (a later placement or move of the same
// task stays).
void MobileWorkspaceController::_deshacerMovidaAColumna(const QString& taskId,
                                                        const std::shared_ptr<UbicacionPendiente>& pendiente,
                                                        const std::optional<QString>& anterior,
                                                        const std::shared_ptr<TaskPatch>& patch, TaskWorkflow previo,
                                                        const std::optional<ApiException>& fallo) {
    // Pointer equality shows that no later move has registered its own placement. The pending
    // entry and the value in colocacion_ go back together, so that neither keeps describing the
    // refused move.
    if (const auto it = _colocacionesPendientes.find(taskId);
        it != _colocacionesPendientes.end() && it->second == pendiente) {
        _colocacionesPendientes.erase(it);
        auto vuelta = colocacion_;
        if (anterior)
            vuelta[taskId] = *anterior;
        else
            vuelta.erase(taskId);
        colocacion_ = std::move(vuelta);
    }
    const QString clave = QStringLiteral("move:") + taskId;
    // Tested apart from the placement, since a later moveTask replaces the patch but not the
    // pending placement. In that case the placement goes back and the newer state stays.
    if (patch && _parche(clave) == patch) {
        _quitarParche(clave);
        _replaceTask(taskId, [previo](const MobileTask& t) { return t.withWorkflow(previo); });
    }
    // The error is set even when nothing was undone, because the user's request was still refused.
    // Status 409 gets its own text; other failures go through the general one.
    if (fallo && fallo->statusCode == 409)
        taskError_ = QStringLiteral("Esa tarea ya fue cerrada en su grupo: no se puede cambiar.");
    else
        taskError_ = textoDeFalloDeSeccion(fallo, QStringLiteral("No se pudo mover la tarea."));
}

}  // namespace tolvan
