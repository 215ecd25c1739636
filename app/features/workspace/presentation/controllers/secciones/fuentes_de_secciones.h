#pragma once

// What the sections controller needs of the server and of the workspace controller, each as
// a narrow interface: the sections' REST calls, the personal board's REST calls, and the
// workspace's side (its change counter, its demo tasks, the people list it keeps, the chat
// reload). The REST forms wrap the data layer's repositories.

#include "core/json.h"
#include "features/workspace/data/mi_tablero_repository.h"
#include "features/workspace/data/mobile_workspace_repository.h"
#include "features/workspace/domain/models/availability.h"
#include "features/workspace/domain/models/equipos_estado.h"
#include "features/workspace/domain/models/mi_tablero.h"
#include "features/workspace/domain/models/mobile_task.h"
#include "features/workspace/domain/models/task_workflow.h"

#include <QMetaObject>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <vector>

class QObject;

namespace tolvan {

// The sections' calls (see MobileWorkspaceRepository for what each sends and raises).
class FuenteDeSecciones {
public:
    virtual ~FuenteDeSecciones() = default;
    virtual QCoro::Task<std::vector<AvailabilityPerson>> people() = 0;
    virtual QCoro::Task<std::vector<AvailabilityOption>> options() = 0;
    virtual QCoro::Task<std::vector<MobileTask>> tasks(std::optional<QString> userId) = 0;
    virtual QCoro::Task<EquiposEstado> equipos() = 0;
    virtual QCoro::Task<std::vector<MobileTask>> tareasDeEquipo(QString equipoId) = 0;
    virtual QCoro::Task<std::vector<MobileTask>> pedidas(QString equipoId) = 0;
    virtual QCoro::Task<Json> pedirTarea(QString equipoId, PedidoAEquipo pedido) = 0;
    virtual QCoro::Task<QString> visitar(QString equipoId) = 0;
    virtual QCoro::Task<void> salirDeVisita(QString equipoId) = 0;
    virtual QCoro::Task<void> setSubtaskDone(QString itemId, bool done) = 0;
    virtual QCoro::Task<void> moveTask(QString taskId, TaskWorkflow estado) = 0;
    // The answer to a question task, and whether a task is made of it.
    virtual QCoro::Task<void> answerQuestion(QString taskId, QString text, bool createTask) = 0;
    virtual QCoro::Task<void> createAvailability(QString name, QString color) = 0;
    virtual QCoro::Task<void> updateAvailability(QString optionId, QString name, QString color) = 0;
    virtual QCoro::Task<void> deleteAvailability(QString optionId) = 0;
    virtual QCoro::Task<void> selectAvailability(QString optionId) = 0;
};

// The personal board's calls (see MiTableroRepository).
class FuenteDeMiTablero {
public:
    virtual ~FuenteDeMiTablero() = default;
    virtual QCoro::Task<std::optional<MiTablero>> cargar() = 0;
    virtual QCoro::Task<ColumnaPropia> crear(QString nombre, QString color) = 0;
    virtual QCoro::Task<ColumnaPropia> crearEnEstado(QString nombre, TaskWorkflow estado) = 0;
    virtual QCoro::Task<void> editar(QString columnaId, std::optional<QString> nombre,
                                     std::optional<QString> color) = 0;
    virtual QCoro::Task<void> pasarAEstado(QString columnaId, TaskWorkflow estado) = 0;
    virtual QCoro::Task<void> borrar(QString columnaId) = 0;
    virtual QCoro::Task<void> borrarHacia(QString columnaId, std::optional<QString> destino) = 0;
    virtual QCoro::Task<void> ordenar(QStringList ids) = 0;
    virtual QCoro::Task<void> ordenarEstado(TaskWorkflow estado, QStringList ids) = 0;
    virtual QCoro::Task<void> ubicar(QString taskId, std::optional<QString> columnaId) = 0;
    virtual QCoro::Task<Json> moverA(QString taskId, QString columnaId) = 0;
};

// The workspace controller's side, as the main screen wires it.
class EnlaceDeSecciones {
public:
    virtual ~EnlaceDeSecciones() = default;
    // Calls `alCambiar` on `contexto`'s thread at every change of the workspace's change
    // counter, until the returned connection is broken or `contexto` is destroyed.
    virtual QMetaObject::Connection seguirCambios(QObject* contexto, std::function<void()> alCambiar) = 0;
    // The tasks shown in demo mode (no server).
    virtual std::vector<MobileTask> localTasks() = 0;
    // Receives each freshly loaded people list.
    virtual void onPeopleLoaded(const std::vector<AvailabilityPerson>& people) = 0;
    // The availability to show for a person given their online state; nothing: their own.
    virtual std::optional<AvailabilityOption> shownAvailability(const AvailabilityPerson& person) = 0;
    // Reloads the chat list.
    virtual QCoro::Task<void> refreshChats() = 0;
    // Opens a My-board task the way its group shows it; false when it could not.
    virtual QCoro::Task<bool> abrirTareaComoEnElGrupo(MobileTask task) = 0;
};

class SeccionesPorRest : public FuenteDeSecciones {
public:
    explicit SeccionesPorRest(MobileWorkspaceRepository repository) : repository_(repository) {}
    QCoro::Task<std::vector<AvailabilityPerson>> people() override;
    QCoro::Task<std::vector<AvailabilityOption>> options() override;
    QCoro::Task<std::vector<MobileTask>> tasks(std::optional<QString> userId) override;
    QCoro::Task<EquiposEstado> equipos() override;
    QCoro::Task<std::vector<MobileTask>> tareasDeEquipo(QString equipoId) override;
    QCoro::Task<std::vector<MobileTask>> pedidas(QString equipoId) override;
    QCoro::Task<Json> pedirTarea(QString equipoId, PedidoAEquipo pedido) override;
    QCoro::Task<QString> visitar(QString equipoId) override;
    QCoro::Task<void> salirDeVisita(QString equipoId) override;
    QCoro::Task<void> setSubtaskDone(QString itemId, bool done) override;
    QCoro::Task<void> moveTask(QString taskId, TaskWorkflow estado) override;
    QCoro::Task<void> answerQuestion(QString taskId, QString text, bool createTask) override;
    QCoro::Task<void> createAvailability(QString name, QString color) override;
    QCoro::Task<void> updateAvailability(QString optionId, QString name, QString color) override;
    QCoro::Task<void> deleteAvailability(QString optionId) override;
    QCoro::Task<void> selectAvailability(QString optionId) override;

private:
    MobileWorkspaceRepository repository_;
};

class MiTableroPorRest : public FuenteDeMiTablero {
public:
    explicit MiTableroPorRest(MiTableroRepository repository) : repository_(repository) {}
    QCoro::Task<std::optional<MiTablero>> cargar() override;
    QCoro::Task<ColumnaPropia> crear(QString nombre, QString color) override;
    QCoro::Task<ColumnaPropia> crearEnEstado(QString nombre, TaskWorkflow estado) override;
    QCoro::Task<void> editar(QString columnaId, std::optional<QString> nombre, std::optional<QString> color) override;
    QCoro::Task<void> pasarAEstado(QString columnaId, TaskWorkflow estado) override;
    QCoro::Task<void> borrar(QString columnaId) override;
    QCoro::Task<void> borrarHacia(QString columnaId, std::optional<QString> destino) override;
    QCoro::Task<void> ordenar(QStringList ids) override;
    QCoro::Task<void> ordenarEstado(TaskWorkflow estado, QStringList ids) override;
    QCoro::Task<void> ubicar(QString taskId, std::optional<QString> columnaId) override;
    QCoro::Task<Json> moverA(QString taskId, QString columnaId) override;

private:
    MiTableroRepository repository_;
};

}  // namespace tolvan
