// The sections controller's My board: reading it, the own columns of the classic model and
// the placement of tasks in them.

#include "core/net/api_exception.h"
#include "features/workspace/presentation/controllers/secciones/finalizacion.h"
#include "features/workspace/presentation/controllers/secciones/mobile_workspace_controller.h"
#include "features/workspace/presentation/controllers/secciones/texto_de_fallo.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace tolvan {

namespace {

// Joins the ids in list order, so that two orders can be compared as one string.
QString idsUnidos(const std::vector<ColumnaPropia>& columnas) {
    QStringList ids;
    for (const auto& c : columnas) ids << c.id;
    return ids.join(u'|');
}

}  // namespace

// ---- Reading ----

QCoro::Task<MobileWorkspaceController::LecturaDeMiTablero> MobileWorkspaceController::_leerMiTablero() {
    // ok stays false when there is no source or the read fails, which _aplicarMiTablero takes as
    // "keep what is shown". A read that worked but brought no board has ok true and an empty
    // tablero.
    if (!miTableroRepository_) co_return LecturaDeMiTablero{};
    try {
        auto pedido = miTableroRepository_->cargar();
        std::optional<MiTablero> tablero = co_await std::move(pedido);
        co_return LecturaDeMiTablero{true, std::move(tablero)};
    } catch (...) {}
    co_return LecturaDeMiTablero{};
}

void MobileWorkspaceController::_ponerColumnas(std::optional<std::vector<ColumnaPropia>> columnas) {
    columnas_ = std::move(columnas);
    // Counted even when the new list equals the old one, because _cambiarColumnas compares
    // versions, not contents, to learn whether its own list is still installed.
    ++versionDeColumnas_;
}

void MobileWorkspaceController::_ponerTablero(std::optional<TableroPorEstado> tablero) {
    tableroPorEstado_ = std::move(tablero);
    ++versionDelTablero_;
}

void MobileWorkspaceController::_aplicarMiTablero(const LecturaDeMiTablero& lectura, int generation) {
    if (!lectura.ok) return;
    // The server answered that there is no board, so columns and placements are emptied together
    // and no placement is left pointing at a missing column.
    if (!lectura.tablero) {
        _ponerColumnas(std::nullopt);
        _ponerTablero(std::nullopt);
        ubicaciones_.clear();
        colocacion_.clear();
        return;
    }
    const MiTablero& tablero = *lectura.tablero;
    _ponerColumnas(tablero.columnas);
    _ponerTablero(tablero.estados);
    // Placements that a load started before the server accepted them cannot show yet.
    auto vigentes = [generation](Pendientes& pendientes) {
        for (auto it = pendientes.begin(); it != pendientes.end();) {
            // A placement accepted during load 4 carries generation 4: it is kept when load 4 is
            // applied and dropped when load 5 is, whose data already includes it. One without a
            // generation is still being sent and stays.
            const auto& g = it->second->generation;
            it = g && *g < generation ? pendientes.erase(it) : std::next(it);
        }
    };
    std::map<QString, QString> colocacion = tablero.colocacion;
    vigentes(_colocacionesPendientes);
    for (const auto& [taskId, p] : _colocacionesPendientes)
        if (p->columnaId) colocacion[taskId] = *p->columnaId;
    colocacion_ = std::move(colocacion);
    std::map<QString, QString> ubicaciones = tablero.ubicaciones;
    vigentes(_ubicacionesPendientes);
    for (const auto& [taskId, p] : _ubicacionesPendientes) {
        if (p->columnaId)
            ubicaciones[taskId] = *p->columnaId;
        else
            ubicaciones.erase(taskId);
    }
    ubicaciones_ = std::move(ubicaciones);
}

// ---- Classic queries ----

std::optional<ColumnaPropia> MobileWorkspaceController::columnaDe(const MobileTask& task) const {
    const auto it = ubicaciones_.find(task.id);
    // A placement whose column is not in the list counts as no placement, so the task shows under
    // its state instead of disappearing.
    if (it == ubicaciones_.end() || !columnas_) return std::nullopt;
    for (const auto& c : *columnas_)
        if (c.id == it->second) return c;
    return std::nullopt;
}

std::vector<MobileTask> MobileWorkspaceController::tareasDeEstado(TaskWorkflow estado) const {
    std::vector<MobileTask> out;
    for (const auto& t : tasks_)
        if (t.workflowState == estado && !columnaDe(t)) out.push_back(t);
    return out;
}

std::vector<MobileTask> MobileWorkspaceController::tareasDeColumna(const QString& columnaId) const {
    std::vector<MobileTask> out;
    for (const auto& t : tasks_) {
        const auto c = columnaDe(t);
        if (c && c->id == columnaId) out.push_back(t);
    }
    return out;
}

// ---- Own columns ----

// One optimistic change of the own columns. On failure the list kept at the start comes
// back only if the list this change installed is still the current one; when another
// change or a load replaced it meanwhile, `inversa` undoes this change alone on the
// current list, so that what succeeded meanwhile stays.
QCoro::Task<std::optional<QString>> MobileWorkspaceController::_cambiarColumnas(
    std::vector<ColumnaPropia> nueva, Llamada call, QString failureText,
    std::function<std::vector<ColumnaPropia>(const std::vector<ColumnaPropia>&)> inversa) {
    if (!miTableroRepository_ || _disposed) co_return QString::fromUtf8(kSeccionNoDisponible);
    const std::weak_ptr<int> vida = vida_;
    // The previous list is copied before the new one is installed, and the version taken just
    // after identifies this change's list. If it is version 7 and a load installs version 8
    // meanwhile, a failure takes the `inversa` path.
    const auto guardadas = columnas_;
    _ponerColumnas(std::move(nueva));
    const int instalada = versionDeColumnas_;
    _notify();
    std::optional<ApiException> fallo;
    bool ok = false;
    try {
        auto pedido = call();
        co_await std::move(pedido);
        ok = true;
    } catch (const ApiException& e) {
        fallo = e;
    } catch (...) {}
    if (ok) co_return std::nullopt;
    // With the controller destroyed there is nothing to roll back; the text is built only from
    // values held by this coroutine.
    if (vida.expired()) co_return textoDeFalloDeSeccion(fallo, failureText);
    if (!_disposed) {
        if (versionDeColumnas_ == instalada)
            _ponerColumnas(guardadas.value_or(std::vector<ColumnaPropia>{}));
        else if (columnas_)
            _ponerColumnas(inversa(*columnas_));
        _notify();
    }
    co_return textoDeFalloDeSeccion(fallo, failureText);
}

QCoro::Task<std::optional<QString>> MobileWorkspaceController::crearColumna(QString nombre, QString color) {
    if (!miTableroRepository_ || _disposed) co_return QString::fromUtf8(kSeccionNoDisponible);
    const std::weak_ptr<int> vida = vida_;
    std::optional<ApiException> fallo;
    try {
        // Not optimistic like the other column changes: the list is touched only once the server
        // has answered with the new column and its id.
        auto pedido = miTableroRepository_->crear(nombre, color);
        const ColumnaPropia nueva = co_await std::move(pedido);
        if (vida.expired() || _disposed) co_return std::nullopt;
        std::vector<ColumnaPropia> lista;
        // A load that ran during the wait may already have brought the new column, so any entry
        // with its id is dropped before it is added at the end.
        for (const auto& c : columnas_.value_or(std::vector<ColumnaPropia>{}))
            if (c.id != nueva.id) lista.push_back(c);
        lista.push_back(nueva);
        _ponerColumnas(std::move(lista));
        _notify();
        co_return std::nullopt;
    } catch (const ApiException& e) {
        fallo = e;
    } catch (...) {}
    co_return textoDeFalloDeSeccion(fallo, QStringLiteral("No se pudo crear la columna. Volvé a intentar."));
}

QCoro::Task<std::optional<QString>> MobileWorkspaceController::borrarColumna(QString columnaId) {
    const auto actuales = columnas_.value_or(std::vector<ColumnaPropia>{});
    std::vector<ColumnaPropia> nueva;
    // Position and contents are both kept, because the undo has to put the column back where it
    // was.
    std::optional<std::pair<size_t, ColumnaPropia>> borrada;
    for (size_t i = 0; i < actuales.size(); ++i) {
        if (actuales[i].id == columnaId)
            borrada.emplace(i, actuales[i]);
        else
            nueva.push_back(actuales[i]);
    }
    // The lambda captures the source instead of the controller, so it does not depend on the
    // controller's lifetime.
    FuenteDeMiTablero* fuente = miTableroRepository_;
    auto cambio = _cambiarColumnas(
        std::move(nueva), [fuente, columnaId]() { return fuente->borrar(columnaId); },
        QStringLiteral("No se pudo eliminar la columna."),
        [borrada, columnaId](const std::vector<ColumnaPropia>& lista) {
            // If a load already brought the column back, inserting it again would duplicate it.
            if (!borrada || std::any_of(lista.begin(), lista.end(), [&](const auto& c) { return c.id == columnaId; }))
                return lista;
            std::vector<ColumnaPropia> out = lista;
            // The list may have become shorter meanwhile: a column deleted at index 3 goes back at
            // index 2, the end, when only two columns remain.
            out.insert(out.begin() + std::min(borrada->first, out.size()), borrada->second);
            return out;
        });
    co_return co_await std::move(cambio);
}

QCoro::Task<std::optional<QString>> MobileWorkspaceController::renombrarColumna(QString columnaId, QString nombre) {
    std::vector<ColumnaPropia> nueva = columnas_.value_or(std::vector<ColumnaPropia>{});
    std::optional<QString> anterior;
    for (auto& c : nueva) {
        if (c.id != columnaId) continue;
        anterior = c.nombre;
        c.nombre = nombre;
    }
    FuenteDeMiTablero* fuente = miTableroRepository_;
    auto cambio = _cambiarColumnas(
        std::move(nueva), [fuente, columnaId, nombre]() { return fuente->editar(columnaId, nombre, std::nullopt); },
        QStringLiteral("No se pudo renombrar la columna."),
        [columnaId, nombre, anterior](const std::vector<ColumnaPropia>& lista) {
            std::vector<ColumnaPropia> out = lista;
            for (auto& c : out)
                if (anterior && c.id == columnaId && c.nombre == nombre) c.nombre = *anterior;
            return out;
        });
    co_return co_await std::move(cambio);
}

QCoro::Task<std::optional<QString>> MobileWorkspaceController::colorDeColumna(QString columnaId, QString color) {
    std::vector<ColumnaPropia> nueva = columnas_.value_or(std::vector<ColumnaPropia>{});
    std::optional<QString> anterior;
    for (auto& c : nueva) {
        if (c.id != columnaId) continue;
        anterior = c.color;
        c.color = color;
    }
    FuenteDeMiTablero* fuente = miTableroRepository_;
    auto cambio = _cambiarColumnas(
        std::move(nueva), [fuente, columnaId, color]() { return fuente->editar(columnaId, std::nullopt, color); },
        QStringLiteral("No se pudo cambiar el color."),
        [columnaId, color, anterior](const std::vector<ColumnaPropia>& lista) {
            std::vector<ColumnaPropia> out = lista;
            for (auto& c : out)
                if (anterior && c.id == columnaId && c.color == color) c.color = *anterior;
            return out;
        });
    co_return co_await std::move(cambio);
}

QCoro::Task<std::optional<QString>> MobileWorkspaceController::ordenarColumnas(QStringList ids) {
    const auto actuales = columnas_.value_or(std::vector<ColumnaPropia>{});
    std::vector<ColumnaPropia> nueva;
    // Takes the requested order first, skipping unknown and repeated ids, and then adds the
    // columns not mentioned in their current order. With a, b, c and the ids c, c, x the result is
    // c, a, b.
    for (const QString& id : ids)
        for (const auto& c : actuales)
            if (c.id == id && std::none_of(nueva.begin(), nueva.end(), [&](const auto& n) { return n.id == id; }))
                nueva.push_back(c);
    for (const auto& c : actuales)
        if (!ids.contains(c.id)) nueva.push_back(c);
    // The order did not change, so it counts as a success without a request or a notification.
    if (idsUnidos(nueva) == idsUnidos(actuales)) co_return std::nullopt;
    // The server gets the complete resulting order, including the columns the caller left out.
    QStringList nuevosIds;
    for (const auto& c : nueva) nuevosIds << c.id;
    QStringList ordenAnterior;
    for (const auto& c : actuales) ordenAnterior << c.id;
    FuenteDeMiTablero* fuente = miTableroRepository_;
    auto cambio = _cambiarColumnas(
        std::move(nueva), [fuente, nuevosIds]() { return fuente->ordenar(nuevosIds); },
        QStringLiteral("No se guardó el orden de las columnas."),
        [ordenAnterior](const std::vector<ColumnaPropia>& lista) {
            // The columns that are still there, in the order they had before this change;
            // columns that came meanwhile keep their place after them.
            std::vector<ColumnaPropia> out;
            // For example, if the order was a, b, c and the list is now c, d, a, the undo gives a,
            // c, d.
            for (const QString& id : ordenAnterior)
                for (const auto& c : lista)
                    if (c.id == id) out.push_back(c);
            for (const auto& c : lista)
                if (!ordenAnterior.contains(c.id)) out.push_back(c);
            return out;
        });
    co_return co_await std::move(cambio);
}

// ---- Placements ----

std::shared_ptr<Finalizacion> MobileWorkspaceController::_tomarTurnoDeUbicacion(const QString& taskId) {
    // Each taker leaves its own completion in the map and receives the one before it, if any.
    // Waiting on that one forms a queue per task, while different tasks do not wait for each
    // other.
    std::shared_ptr<Finalizacion> previa;
    if (const auto it = _placementBusy.find(taskId); it != _placementBusy.end()) previa = it->second;
    _placementBusy[taskId] = Finalizacion::nueva();
    return previa;
}

void MobileWorkspaceController::_soltarTurnoDeUbicacion(const QString& taskId,
                                                        const std::shared_ptr<Finalizacion>& mio) {
    // A later move of the same task may already have put its own completion here; erasing that one
    // would let the next move skip the queue.
    if (const auto it = _placementBusy.find(taskId); it != _placementBusy.end() && it->second == mio)
        _placementBusy.erase(it);
    mio->terminar();
}

QCoro::Task<bool> MobileWorkspaceController::ubicarTarea(MobileTask task, std::optional<QString> columnaId) {
    if (!miTableroRepository_ || _disposed) co_return false;
    const std::weak_ptr<int> vida = vida_;
    const QString taskId = task.id;
    std::optional<QString> anterior;
    // This is the placement shown now, which may itself come from an earlier move still waiting
    // for the server.
    if (const auto it = ubicaciones_.find(taskId); it != ubicaciones_.end()) anterior = it->second;
    if (anterior == columnaId) co_return true;
    // The pointer's identity marks this move as the latest one for the task. With no generation it
    // counts as unanswered, so loads that finish meanwhile keep showing it.
    const auto pendiente = std::make_shared<UbicacionPendiente>(UbicacionPendiente{columnaId, std::nullopt});
    _ubicacionesPendientes[taskId] = pendiente;
    auto ubicaciones = ubicaciones_;
    if (columnaId)
        ubicaciones[taskId] = *columnaId;
    else
        ubicaciones.erase(taskId);
    ubicaciones_ = std::move(ubicaciones);
    taskError_.reset();
    _notify();

    const auto previa = _tomarTurnoDeUbicacion(taskId);
    // Read back with no wait in between, so it is certainly the completion just created for this
    // call.
    const auto mio = _placementBusy[taskId];
    // The screen has already changed, but requests for one task go out one at a time. Moving it to
    // A and then to B therefore leaves B as the last one sent.
    if (previa) {
        auto espera = Finalizacion::esperar(previa);
        co_await espera;
        if (vida.expired()) co_return false;
    }
    std::optional<ApiException> fallo;
    bool ok = false;
    try {
        auto pedido = miTableroRepository_->ubicar(taskId, columnaId);
        co_await std::move(pedido);
        ok = true;
    } catch (const ApiException& e) {
        fallo = e;
    } catch (...) {}
    // The queue's map went away with the controller, so only the completion is finished; the next
    // move in line wakes up, finds the controller gone and stops.
    if (vida.expired()) {
        mio->terminar();
        co_return ok;
    }
    if (ok) {
        // Accepted from here on, but a load already under way may have read the old placement, so
        // the entry is kept until a load with a higher generation is applied.
        pendiente->generation = _generation;
    } else {
        // Goes back only if no newer move of this task replaced the entry. Otherwise the newer
        // placement stays on screen, and just the error text is set.
        if (const auto it = _ubicacionesPendientes.find(taskId);
            it != _ubicacionesPendientes.end() && it->second == pendiente) {
            _ubicacionesPendientes.erase(it);
            auto vuelta = ubicaciones_;
            // A task that had no column before the move goes back to having none.
            if (anterior)
                vuelta[taskId] = *anterior;
            else
                vuelta.erase(taskId);
            ubicaciones_ = std::move(vuelta);
        }
        taskError_ = textoDeFalloDeSeccion(fallo, QStringLiteral("No se pudo mover la tarea."));
    }
    _soltarTurnoDeUbicacion(taskId, mio);
    // Finishing the turn can run the code that was waiting for it, so vida is checked again before
    // notifying.
    if (vida.expired()) co_return ok;
    _notify();
    co_return ok;
}

QCoro::Task<bool> MobileWorkspaceController::moverAColumnaDeEstado(MobileTask task, TaskWorkflow estado) {
    const std::weak_ptr<int> vida = vida_;
    // The task must leave its own column first, since otherwise it would go on showing there
    // whatever its state. If that fails, the state is not touched.
    if (columnaDe(task)) {
        auto salida = ubicarTarea(task, std::nullopt);
        if (!co_await std::move(salida)) co_return false;
        if (vida.expired()) co_return false;
    }
    // The state is read after the wait, because a load or another change may have altered it; the
    // caller's copy serves only when no current one is found.
    const auto actual = currentTask(task.id);
    const TaskWorkflow ahora = actual ? actual->workflowState : task.workflowState;
    // Taking the task out of its own column may be all that was needed, for example when it
    // already had the target state.
    if (ahora == estado) co_return true;
    auto movida = moveTask(task, estado);
    co_return co_await std::move(movida);
}

}  // namespace tolvan
