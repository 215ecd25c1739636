/*
 * Adapts the workspace controller to the interface the sections read through. Change notices,
 * people lists and chat reloads pass straight to the controller, demo maps are turned into typed
 * tasks, and availability is merged from live and loaded data. Opening a task goes to a separately
 * set opener instead.
 */
#include "features/workspace/presentation/controllers/secciones/enlace_con_el_workspace.h"

#include "core/log.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"

#include <nlohmann/json.hpp>

#include <exception>

namespace tolvan {

QMetaObject::Connection EnlaceConElWorkspace::seguirCambios(QObject* contexto, std::function<void()> alCambiar) {
    return QObject::connect(&workspace_, &WorkspaceController::contadorDeCambiosCambio, contexto,
                            [f = std::move(alCambiar)](int) { f(); });
}

std::vector<MobileTask> EnlaceConElWorkspace::localTasks() {
    std::vector<MobileTask> out;
    for (const Json& map : workspace_.misTareasDeMuestra()) {
        // The try sits inside the loop, so one bad map costs its own row and the later ones are
        // still read.
        try {
            out.push_back(MobileTask::fromJson(map));
        } catch (const std::exception& e) {
            logLine("secciones", QStringLiteral("tarea de muestra ilegible: ") + QString::fromUtf8(e.what()));
        }
    }
    return out;
}

void EnlaceConElWorkspace::onPeopleLoaded(const std::vector<AvailabilityPerson>& people) {
    workspace_.updateAvailabilityPeople(people);
}

std::optional<AvailabilityOption> EnlaceConElWorkspace::shownAvailability(const AvailabilityPerson& person) {
    const auto& guardadas = workspace_.disponibilidadPorUsuario();
    const auto it = guardadas.find(person.userId);
    const AvailabilityOption& opcion = it != guardadas.end() ? it->second : person.availability;
    // Either source is enough: someone absent from usuariosEnLinea still counts as online when the
    // loaded record says true.
    const bool enLinea = workspace_.usuariosEnLinea().count(person.userId) > 0 || person.online == true;
    return opcion.shownWhen(enLinea);
}

QCoro::Task<void> EnlaceConElWorkspace::refreshChats() { return workspace_.refreshChats(); }

QCoro::Task<bool> EnlaceConElWorkspace::abrirTareaComoEnElGrupo(MobileTask task) {
    // The opener is a borrowed pointer, so it must be cleared through setApertura before it dies.
    if (!apertura_) co_return false;
    auto apertura = apertura_->abrirTareaComoEnElGrupo(std::move(task));
    const bool abierta = co_await apertura;
    co_return abierta;
}

}  // namespace tolvan
