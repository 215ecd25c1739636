/*
 * Loads the sections' state from the server and hands it to screens as a cached snapshot. A change
 * in the workspace restarts a debounce timer, which ends in either a full refresh or a reload of
 * the teams alone. refresh() keeps one load running at a time, _correr wraps it, and _load fills
 * the fields. Changes made on the device are kept as patches and laid over what a load brings,
 * with the load's generation number deciding which still apply. Coroutines can outlive the
 * controller, so after a wait they check vida_ before touching any member.
 */
#include "features/workspace/presentation/controllers/secciones/mobile_workspace_controller.h"

#include "features/workspace/presentation/controllers/secciones/finalizacion.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace tolvan {

namespace {

constexpr int64_t kDebounceMs = 180;
const char* const kFalloDeCarga = "No pudimos actualizar la información. Volvé a intentar.";

}  // namespace

MobileWorkspaceController::MobileWorkspaceController(FuenteDeSecciones* repository, EnlaceDeSecciones& enlace,
                                                     FuenteDeMiTablero* miTableroRepository, Clock& clock,
                                                     QObject* parent)
    : QObject(parent),
      repository_(repository),
      enlace_(enlace),
      miTableroRepository_(miTableroRepository),
      clock_(clock) {
    cambios_ = enlace_.seguirCambios(this, [this] { _invalidate(); });
    // The teams state is asked for right away, before any section is opened.
    inicio_ = clock_.singleShot(0, [this] { auto equipos = _cargarEquipos(); });
}

MobileWorkspaceController::~MobileWorkspaceController() { QObject::disconnect(cambios_); }

// Leaves the object alive but inert: no new timers fire, and work already in flight sees _disposed
// and stores nothing. Calling it again does nothing.
void MobileWorkspaceController::dispose() {
    if (_disposed) return;
    _disposed = true;
    QObject::disconnect(cambios_);
    _debounce.cancel();
    inicio_.cancel();
}

void MobileWorkspaceController::_notify() {
    if (_disposed) return;
    // Raising the revision is what makes foto() rebuild, so a state change that skips _notify()
    // stays hidden behind the cached snapshot.
    ++revision_;
    Q_EMIT cambiado();
}

std::shared_ptr<const FotoDeSecciones> MobileWorkspaceController::foto() const {
    // The snapshot is reused while its revision matches. A screen that keeps an older pointer
    // still holds a consistent copy, because a rebuild makes a new object instead of editing the
    // old one.
    if (foto_ && foto_->revision == revision_) return foto_;
    auto f = std::make_shared<FotoDeSecciones>();
    f->revision = revision_;
    f->tasks = tasks_;
    f->people = people_;
    f->options = options_;
    f->equipos = equipos_;
    f->tieneEquipos = tieneEquipos_;
    f->personTasks = personTasks_;
    f->loading = loading_;
    f->saving = saving_;
    f->loaded = loaded_;
    f->error = error_;
    f->taskError = taskError_;
    f->columnas = columnas_;
    f->ubicaciones = ubicaciones_;
    f->tableroPorEstado = tableroPorEstado_;
    f->colocacion = colocacion_;
    f->tareasDeEquipos = tareasDeEquipos_;
    f->pedidasDeEquipos = pedidasDeEquipos_;
    f->equipoElegido = equipoElegido_;
    for (const auto& [taskId, fin] : _taskBusy) f->tareasOcupadas.insert(taskId);
    foto_ = std::move(f);
    return foto_;
}

void MobileWorkspaceController::setEquipoElegido(std::optional<QString> equipoId) {
    if (equipoElegido_ == equipoId) return;
    equipoElegido_ = std::move(equipoId);
    _notify();
}

std::optional<AvailabilityPerson> MobileWorkspaceController::me() const {
    for (const auto& p : people_)
        if (p.isSelf) return p;
    return std::nullopt;
}

AvailabilityOption MobileWorkspaceController::shown(const AvailabilityPerson& person) const {
    return enlace_.shownAvailability(person).value_or(person.availability);
}

// Reading also empties the stored id, so a second call answers nothing until another one is set.
std::optional<QString> MobileWorkspaceController::tomarMensajeAlAbrirChat() {
    return std::exchange(mensajeAlAbrirChat_, std::nullopt);
}

QCoro::Task<bool> MobileWorkspaceController::abrirTareaComoEnElGrupo(MobileTask task) {
    return enlace_.abrirTareaComoEnElGrupo(std::move(task));
}

// ---- Refresh ----

void MobileWorkspaceController::_invalidate() {
    // Each change cancels the pending timer and starts it again: changes at 0, 100 and 150 ms give
    // one reload at 330 ms.
    _debounce.cancel();
    // The flag is read when the change arrives, not when the timer fires. Until some refresh() has
    // run, changes reload only the teams.
    const bool abierto = _abierto;
    _debounce = clock_.singleShot(kDebounceMs, [this, abierto] {
        if (abierto) {
            _lanzarRefresh();
        } else {
            auto equipos = _cargarEquipos();
        }
    });
}

void MobileWorkspaceController::_lanzarRefresh() { auto carga = refresh(); }

QCoro::Task<void> MobileWorkspaceController::refresh() {
    if (_disposed) co_return;
    _abierto = true;
    // Callers that arrive during a load share its completion and set _again. However many they
    // are, they cause one further pass, and their wait ends with the current pass, not with that
    // extra one.
    std::shared_ptr<Finalizacion> fin = _running;
    if (!fin) {
        fin = Finalizacion::nueva();
        // Stored before _correr starts, because the coroutine runs at once and in demo mode can
        // finish before returning here; it must find its own completion in _running to clear it.
        _running = fin;
        auto corrida = _correr(fin);
    } else {
        _again = true;
    }
    auto espera = Finalizacion::esperar(fin);
    co_await espera;
}

QCoro::Task<void> MobileWorkspaceController::_correr(std::shared_ptr<Finalizacion> fin) {
    const std::weak_ptr<int> vida = vida_;
    auto carga = _load();
    co_await std::move(carga);
    // The controller is gone, so only the completion, which this coroutine holds itself, may be
    // used. It is still finished so that waiters are not left hanging.
    if (vida.expired()) {
        fin->terminar();
        co_return;
    }
    // Both flags are settled before the waiters are released, so a waiter that calls refresh()
    // again starts a new run instead of joining a finished one.
    if (_running == fin) _running.reset();
    const bool otraVez = _again && !_disposed;
    _again = false;
    fin->terminar();
    // vida is checked again because releasing the waiters runs code that might have destroyed the
    // controller.
    if (otraVez && !vida.expired()) _lanzarRefresh();
}

// The load of every section. Steps after each wait stop quietly when the controller was
// disposed or destroyed meanwhile.
QCoro::Task<void> MobileWorkspaceController::_load() {
    const std::weak_ptr<int> vida = vida_;
    if (!repository_) {
        tasks_ = enlace_.localTasks();
        idsDeTareas_.reset();
        loaded_ = true;
        _notify();
        co_return;
    }
    loading_ = true;
    // Numbers this load. A change accepted while load 5 is the latest carries generation 5 and is
    // still laid over its result, since the server may have read the data before the change.
    const int g = ++_generation;
    _notify();
    // The board read and the three requests below are all started before the first wait, so they
    // overlap. The board read catches its own failures and cannot fail the whole load.
    auto tablero = _leerMiTablero();
    try {
        auto pedidoDeTareas = repository_->tasks(std::nullopt);
        auto pedidoDeGente = repository_->people();
        auto pedidoDeOpciones = repository_->options();
        // Nothing is stored until all three answers are in, so a failure in one of them keeps the
        // previous tasks, people and options.
        std::vector<MobileTask> misTareas = co_await std::move(pedidoDeTareas);
        std::vector<AvailabilityPerson> gente = co_await std::move(pedidoDeGente);
        std::vector<AvailabilityOption> opciones = co_await std::move(pedidoDeOpciones);
        if (vida.expired()) co_return;
        if (!_disposed) {
            auto equipos = _cargarEquipos();
            std::vector<MobileTask> nuevas = _patched(misTareas, g);
            // The set of my tasks' ids is made again only when they changed (a reload after
            // each task change usually brings the same tasks).
            const auto mismoId = [](const MobileTask& a, const MobileTask& b) { return a.id == b.id; };
            if (!std::equal(tasks_.begin(), tasks_.end(), nuevas.begin(), nuevas.end(), mismoId))
                idsDeTareas_.reset();
            tasks_ = std::move(nuevas);
            const LecturaDeMiTablero lectura = co_await std::move(tablero);
            if (vida.expired()) co_return;
            if (!_disposed) {
                _aplicarMiTablero(lectura, g);
                people_ = std::move(gente);
                enlace_.onPeopleLoaded(people_);
                options_ = std::move(opciones);
                // The ids are copied first because the loop erases from personTasks_, and other
                // code may change the map during the waits.
                std::vector<QString> abiertas;
                for (const auto& [personId, lista] : personTasks_) abiertas.push_back(personId);
                for (const QString& personId : abiertas) {
                    const bool sigue = std::any_of(people_.begin(), people_.end(),
                                                   [&](const AvailabilityPerson& p) { return p.userId == personId; });
                    if (!sigue) {
                        personTasks_.erase(personId);
                        continue;
                    }
                    auto pedido = repository_->tasks(personId);
                    // A failure here reaches the catch below: people and options are already
                    // updated, but the error is set and the old patches are not retired.
                    const std::vector<MobileTask> suyas = co_await std::move(pedido);
                    if (vida.expired()) co_return;
                    if (_disposed) break;
                    personTasks_[personId] = _patched(suyas, g);
                }
                if (!_disposed) {
                    // Patches accepted before this load began are now part of the server's answer.
                    // With g = 6, one of generation 5 goes, while one of generation 6 or without a
                    // generation stays.
                    _patches.erase(std::remove_if(_patches.begin(), _patches.end(),
                                                  [g](const auto& entry) {
                                                      return entry.second->generation && *entry.second->generation < g;
                                                  }),
                                   _patches.end());
                    error_.reset();
                    loaded_ = true;
                }
            }
        }
    } catch (...) {
        if (vida.expired()) co_return;
        if (!_disposed) error_ = QString::fromUtf8(kFalloDeCarga);
    }
    loading_ = false;
    _notify();
}

// ---- Patches ----

std::vector<MobileTask> MobileWorkspaceController::_patched(const std::vector<MobileTask>& tasks,
                                                            int generation) const {
    std::vector<const TaskPatch*> activos;
    for (const auto& [key, patch] : _patches)
        if (!patch->generation || *patch->generation >= generation) activos.push_back(patch.get());
    if (activos.empty()) return tasks;
    std::vector<MobileTask> out;
    out.reserve(tasks.size());
    for (const MobileTask& task : tasks) {
        MobileTask t = task;
        // Patches on the same task build on each other in insertion order, so a later one sees the
        // result of the earlier ones.
        for (const TaskPatch* patch : activos)
            if (patch->taskId == t.id) t = patch->apply(t);
        out.push_back(std::move(t));
    }
    return out;
}

std::shared_ptr<MobileWorkspaceController::TaskPatch> MobileWorkspaceController::_parche(const QString& key) const {
    for (const auto& [k, patch] : _patches)
        if (k == key) return patch;
    return nullptr;
}

void MobileWorkspaceController::_ponerParche(const QString& key, std::shared_ptr<TaskPatch> patch) {
    // Replacing a patch under the same key keeps its place in the order; only a new key goes to
    // the end.
    for (auto& entry : _patches) {
        if (entry.first == key) {
            entry.second = std::move(patch);
            return;
        }
    }
    _patches.emplace_back(key, std::move(patch));
}

void MobileWorkspaceController::_quitarParche(const QString& key) {
    _patches.erase(
        std::remove_if(_patches.begin(), _patches.end(), [&](const auto& entry) { return entry.first == key; }),
        _patches.end());
}

}  // namespace tolvan
