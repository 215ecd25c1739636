#pragma once

#include "core/json.h"
#include "features/workspace/domain/models/entrada_de_historial.h"
#include "features/workspace/domain/models/tablero_por_estado.h"
#include "features/workspace/presentation/controllers/tareas/columnas_por_estado_del_grupo.h"

#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace tolvan {

class PrestamoDeTareas;
class SeguimientoDeTareas;
class WorkspaceController;

// The operations of WorkspaceController on the per-state columns of a group, the work log and lending tasks from my board. A base of the controller and of nothing
// else, so that its header lists them apart; each forwards to the controller's companions
// (workspace_controller_columnas.cpp).
class OperacionesDeColumnasYTrabajo {
public:
    // ---- Per-state columns of the active group (tareas/columnas_por_estado_del_grupo.h) ----
    // (error text or none, id of the new column or none)
    QCoro::Task<std::pair<std::optional<QString>, std::optional<QString>>> crearColumnaPorEstado(QString nombre,
                                                                                                 TaskWorkflow estado);
    QCoro::Task<std::optional<QString>> renombrarColumnaPorEstado(QString columnaId, QString nombre);
    QCoro::Task<std::optional<QString>> moverColumnaEnSuEstado(QString columnaId, int paso);
    QCoro::Task<std::optional<QString>> ordenarColumnasDeEstado(TaskWorkflow estado, QStringList ids);
    QCoro::Task<PasoDeColumna> pasarColumnaAEstado(QString columnaId, TaskWorkflow estado);
    QCoro::Task<std::optional<QString>> deshacerPasoDeColumna(PasoDeColumna paso);
    QCoro::Task<std::optional<QString>> borrarColumnaPorEstado(QString columnaId, std::optional<QString> destino);
    QCoro::Task<bool> moverTareaAColumnaPorEstado(QString taskId, ColumnaDeEstado columna,
                                                  std::optional<QStringList> orden = std::nullopt);

    // ---- Work log (tareas/seguimiento_de_tareas.h) ----
    bool puedeRegistrarEnTarea(const QString& taskId) const;
    std::optional<Json> tareaPorId(const QString& taskId) const;
    QCoro::Task<EntradaDeHistorial> editarTrabajo(QString taskId, QString entryId, QString texto);
    QCoro::Task<void> borrarTrabajo(QString taskId, QString entryId);
    QCoro::Task<PaginaDeHistorial> cargarHistorial(QString taskId, std::optional<int64_t> cursor);

    // ---- Lending tasks of my board (tareas/prestamo_de_tareas.h) ----
    QCoro::Task<bool> prestarTareaASuChat(Json tarea);
    void devolverTareaPrestada(const QString& chatId, const QString& taskId);
    // Makes the chat active without loading its messages or marking it read.
    void selectChat(const QString& chatId);
    // The user's open tasks across the chats held (demo mode's "Mi tablero").
    JsonList misTareasDeMuestra() const;

protected:
    OperacionesDeColumnasYTrabajo() = default;
    ~OperacionesDeColumnasYTrabajo() = default;

private:
    WorkspaceController& controlador();
    const WorkspaceController& controlador() const;
    // The companions that do the work of each part (made on first use).
    ColumnasPorEstadoDelGrupo& columnas() const;
    SeguimientoDeTareas& seguimiento() const;
    PrestamoDeTareas& prestamo() const;
};

}  // namespace tolvan
