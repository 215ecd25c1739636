#pragma once

// The sections controller: the non-chat sections of a connected workspace (My board, people
// and availability, teams). It loads them from the server, follows the workspace
// controller's change counter (one reload 180 ms after the last change of a burst), and
// makes the sections' changes optimistically, each with its rollback. Screens observe it
// through `cambiado` (batched) and the narrow signals, and read `foto()`.
//
// Without a sections source it runs in demo mode: the tasks come from the link's local
// tasks and every change answers false or nothing without touching the data.

#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QStringList>

#ifndef Q_MOC_RUN  // moc cannot parse the C++20 headers these pull in
#include "core/clock.h"
#include "core/json.h"
#include "features/workspace/presentation/controllers/secciones/fuentes_de_secciones.h"
#include "features/workspace/presentation/controllers/secciones/foto_de_secciones.h"

#include <qcoro/qcorotask.h>
#endif

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace tolvan {

class ApiException;
class Finalizacion;

class MobileWorkspaceController : public QObject {
    Q_OBJECT

public:
    // `repository` and `miTableroRepository` may be nullptr (demo mode, no personal board).
    // The sources, the link and the clock must outlive the controller.
    MobileWorkspaceController(FuenteDeSecciones* repository, EnlaceDeSecciones& enlace,
                              FuenteDeMiTablero* miTableroRepository, Clock& clock, QObject* parent = nullptr);
    ~MobileWorkspaceController() override;

    // ---- State and refresh ----
    // Starts a load, or joins the one under way and asks for one more pass after it.
    QCoro::Task<void> refresh();
    // Stops following the workspace and notifying; work in flight stores nothing.
    void dispose();
    bool disposed() const { return _disposed; }
    // The first person flagged as myself.
    std::optional<AvailabilityPerson> me() const;
    AvailabilityOption shown(const AvailabilityPerson& person) const;
    void setMensajeAlAbrirChat(std::optional<QString> messageId) { mensajeAlAbrirChat_ = std::move(messageId); }
    std::optional<QString> tomarMensajeAlAbrirChat();
    QCoro::Task<bool> abrirTareaComoEnElGrupo(MobileTask task);
    // The screens' view of the state, built once per change.
    std::shared_ptr<const FotoDeSecciones> foto() const;

    const std::vector<MobileTask>& tasks() const { return tasks_; }
    const std::vector<AvailabilityPerson>& people() const { return people_; }
    const std::vector<AvailabilityOption>& options() const { return options_; }
    const EquiposEstado& equipos() const { return equipos_; }
    bool tieneEquipos() const { return tieneEquipos_; }
    const std::map<QString, std::vector<MobileTask>>& personTasks() const { return personTasks_; }
    bool loading() const { return loading_; }
    bool saving() const { return saving_; }
    bool loaded() const { return loaded_; }
    const std::optional<QString>& error() const { return error_; }
    const std::optional<QString>& taskError() const { return taskError_; }
    const std::optional<std::vector<ColumnaPropia>>& columnas() const { return columnas_; }
    const std::map<QString, QString>& ubicaciones() const { return ubicaciones_; }
    const std::optional<TableroPorEstado>& tableroPorEstado() const { return tableroPorEstado_; }
    const std::map<QString, QString>& colocacion() const { return colocacion_; }
    const std::map<QString, std::vector<MobileTask>>& tareasDeEquipos() const { return tareasDeEquipos_; }
    const std::map<QString, std::vector<MobileTask>>& pedidasDeEquipos() const { return pedidasDeEquipos_; }
    const std::optional<QString>& equipoElegido() const { return equipoElegido_; }
    void setEquipoElegido(std::optional<QString> equipoId);

    // ---- Tasks, availability and teams ----
    bool canMove(const MobileTask& task) const;
    bool isTaskBusy(const QString& taskId) const;
    std::optional<MobileTask> currentTask(const QString& taskId) const;
    QCoro::Task<bool> moveTask(MobileTask task, TaskWorkflow target);
    QCoro::Task<bool> setSubtaskDone(MobileTask task, QString subtaskId, bool done);
    // Whether answers can be sent (not in demo mode).
    bool puedeResponder() const { return repository_ != nullptr; }
    // Sends the answer to the question task (and whether to make a task of it), then reloads;
    // false when it could not be sent.
    QCoro::Task<bool> responderPregunta(QString taskId, QString texto, bool crearTarea);
    // Failures reach the caller.
    QCoro::Task<void> loadPerson(QString personId);
    QCoro::Task<bool> selectAvailability(QString optionId);
    QCoro::Task<bool> createAvailability(QString name, QString color);
    QCoro::Task<bool> updateAvailability(QString optionId, QString name, QString color);
    QCoro::Task<bool> deleteAvailability(QString optionId);
    // Also awaited by the handling of a link to a chat the user is not in.
    QCoro::Task<void> _cargarEquipos();
    QCoro::Task<void> cargarTareasDeEquipo(QString equipoId);
    QCoro::Task<void> cargarPedidas(QString equipoId);
    // The created task map; nothing in demo mode. Failures reach the caller.
    QCoro::Task<std::optional<Json>> pedirTarea(QString equipoId, PedidoAEquipo pedido);
    // The visited group's chat id; nothing on failure (with `error` set) or in demo mode.
    QCoro::Task<std::optional<QString>> visitar(QString equipoId);
    QCoro::Task<bool> salirDeVisita(QString equipoId);

    // ---- My board: own columns ----
    // Column operations answer an error text, or nothing on success.
    QCoro::Task<std::optional<QString>> crearColumna(QString nombre, QString color);
    QCoro::Task<std::optional<QString>> borrarColumna(QString columnaId);
    QCoro::Task<std::optional<QString>> renombrarColumna(QString columnaId, QString nombre);
    QCoro::Task<std::optional<QString>> colorDeColumna(QString columnaId, QString color);
    QCoro::Task<std::optional<QString>> ordenarColumnas(QStringList ids);
    QCoro::Task<bool> ubicarTarea(MobileTask task, std::optional<QString> columnaId);
    QCoro::Task<bool> moverAColumnaDeEstado(MobileTask task, TaskWorkflow estado);
    std::optional<ColumnaPropia> columnaDe(const MobileTask& task) const;
    std::vector<MobileTask> tareasDeEstado(TaskWorkflow estado) const;
    std::vector<MobileTask> tareasDeColumna(const QString& columnaId) const;

    // ---- My board: per-state columns ----
    struct PasoDeColumna {
        std::optional<QString> error;
        std::optional<TaskWorkflow> estadoAnterior;
        QStringList ordenAnterior;
    };
    QCoro::Task<std::optional<QString>> crearColumnaEnEstado(QString nombre, TaskWorkflow estado);
    QCoro::Task<std::optional<QString>> renombrarColumnaEnEstado(QString columnaId, QString nombre);
    QCoro::Task<std::optional<QString>> moverColumnaEnSuEstado(QString columnaId, int delta);
    QCoro::Task<std::optional<QString>> ordenarColumnasDeEstado(TaskWorkflow estado, QStringList ids);
    QCoro::Task<PasoDeColumna> pasarColumnaAEstado(QString columnaId, TaskWorkflow destino);
    // The undo of a pass that succeeded: the column goes back to its previous state and,
    // when that worked, that state takes its previous order again.
    QCoro::Task<std::optional<QString>> deshacerPasoDeColumna(QString columnaId, PasoDeColumna paso);
    QCoro::Task<std::optional<QString>> borrarColumnaEnEstado(QString columnaId, std::optional<QString> destinoId);
    QCoro::Task<bool> moverTareaAColumna(MobileTask task, QString columnaId);
    std::optional<ColumnaDeEstado> columnaEnMiTablero(const MobileTask& task) const;
    std::vector<MobileTask> tareasEnColumna(const QString& columnaId) const;

Q_SIGNALS:
    // Anything changed; read foto() again.
    void cambiado();
    void tieneEquiposCambio(bool valor);
    // One task's shown copy or its busy state changed.
    void tareaCambiada(QString taskId);
    void tareasDeEquipoCambiadas(QString equipoId);
    void tareasDePersonaCambiadas(QString personId);

private:
    using Cambio = std::function<MobileTask(const MobileTask&)>;
    using Llamada = std::function<QCoro::Task<void>()>;

    struct TaskPatch {
        QString taskId;
        Cambio apply;
        std::optional<int> generation;
    };
    struct UbicacionPendiente {
        std::optional<QString> columnaId;
        std::optional<int> generation;
    };
    struct LecturaDeMiTablero {
        bool ok = false;
        std::optional<MiTablero> tablero;
    };
    using Pendientes = std::map<QString, std::shared_ptr<UbicacionPendiente>>;

    // ---- mobile_workspace_controller.cpp ----
    void _invalidate();
    void _notify();
    QCoro::Task<void> _correr(std::shared_ptr<Finalizacion> fin);
    QCoro::Task<void> _load();
    std::vector<MobileTask> _patched(const std::vector<MobileTask>& tasks, int generation) const;
    std::shared_ptr<TaskPatch> _parche(const QString& key) const;
    void _ponerParche(const QString& key, std::shared_ptr<TaskPatch> patch);
    void _quitarParche(const QString& key);
    void _lanzarRefresh();
    // A group task changed here: the workspace controller's copy of its group (its board, its
    // ticket, the task opened as its group shows it) is brought in step from the chat list,
    // since the server's task event need not come back to the device that made the change.
    void _seguirEnSuGrupo(const QString& taskId);
    // ---- mobile_workspace_controller_tareas.cpp ----
    void _replaceTask(const QString& taskId, const Cambio& change);
    QCoro::Task<bool> _changeTask(QString taskId, QString key, Cambio apply, Llamada call, Cambio revert,
                                  QString failureText);
    QCoro::Task<bool> _save(Llamada write);
    // ---- mobile_workspace_controller_mi_tablero.cpp ----
    QCoro::Task<LecturaDeMiTablero> _leerMiTablero();
    void _aplicarMiTablero(const LecturaDeMiTablero& lectura, int generation);
    void _ponerColumnas(std::optional<std::vector<ColumnaPropia>> columnas);
    void _ponerTablero(std::optional<TableroPorEstado> tablero);
    QCoro::Task<std::optional<QString>> _cambiarColumnas(
        std::vector<ColumnaPropia> nueva, Llamada call, QString failureText,
        std::function<std::vector<ColumnaPropia>(const std::vector<ColumnaPropia>&)> inversa);
    std::shared_ptr<Finalizacion> _tomarTurnoDeUbicacion(const QString& taskId);
    void _soltarTurnoDeUbicacion(const QString& taskId, const std::shared_ptr<Finalizacion>& mio);
    // ---- mobile_workspace_controller_por_estado.cpp ----
    void _deshacerMovidaAColumna(const QString& taskId, const std::shared_ptr<UbicacionPendiente>& pendiente,
                                 const std::optional<QString>& anterior, const std::shared_ptr<TaskPatch>& patch,
                                 TaskWorkflow previo, const std::optional<ApiException>& fallo);
    QCoro::Task<std::optional<QString>> _cambiarTableroPorEstado(TableroPorEstado nuevo, Llamada call,
                                                                 QString failureText,
                                                                 std::map<QString, TaskWorkflow> tareas = {});

    FuenteDeSecciones* repository_;
    EnlaceDeSecciones& enlace_;
    FuenteDeMiTablero* miTableroRepository_;
    Clock& clock_;
    QMetaObject::Connection cambios_;
    std::shared_ptr<int> vida_ = std::make_shared<int>(0);

    std::optional<QString> mensajeAlAbrirChat_;
    std::vector<MobileTask> tasks_;
    // The ids of tasks_, made on the first canMove after they change.
    mutable std::optional<std::set<QString>> idsDeTareas_;
    std::vector<AvailabilityPerson> people_;
    std::vector<AvailabilityOption> options_;
    EquiposEstado equipos_ = EquiposEstado::desactivado();
    bool tieneEquipos_ = false;
    std::map<QString, std::vector<MobileTask>> personTasks_;
    bool loading_ = false;
    bool saving_ = false;
    bool _disposed = false;
    std::optional<QString> error_;
    Timer _debounce;
    Timer inicio_;
    std::shared_ptr<Finalizacion> _running;
    bool _again = false;
    bool _abierto = false;
    bool loaded_ = false;
    std::optional<QString> taskError_;
    std::map<QString, std::shared_ptr<Finalizacion>> _taskBusy;
    std::map<QString, std::shared_ptr<Finalizacion>> _placementBusy;
    std::vector<std::pair<QString, std::shared_ptr<TaskPatch>>> _patches;  // in insertion order
    int _generation = 0;
    std::optional<std::vector<ColumnaPropia>> columnas_;
    std::map<QString, QString> ubicaciones_;
    Pendientes _ubicacionesPendientes;
    std::optional<TableroPorEstado> tableroPorEstado_;
    std::map<QString, QString> colocacion_;
    Pendientes _colocacionesPendientes;
    std::optional<QString> equipoElegido_;
    std::map<QString, std::vector<MobileTask>> tareasDeEquipos_;
    std::map<QString, std::vector<MobileTask>> pedidasDeEquipos_;
    // Counted at every assignment, so that a failed change can tell whether the value it
    // installed is still the current one.
    int versionDeColumnas_ = 0;
    int versionDelTablero_ = 0;
    int revision_ = 0;
    mutable std::shared_ptr<const FotoDeSecciones> foto_;
};

}  // namespace tolvan
