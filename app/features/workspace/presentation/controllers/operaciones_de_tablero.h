#pragma once

#include "core/json.h"
#include "features/workspace/domain/models/milestone_label.h"
#include "features/workspace/domain/models/tablero_por_estado.h"
#include "features/workspace/presentation/controllers/tareas/reglas_del_tablero.h"

#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

namespace tolvan {

class TableroDelGrupo;
class WorkspaceController;

// The operations of WorkspaceController on the boards of tasks: moves between states and label columns, labels and column order, and the board of states of a group chat. A base of the controller and of nothing
// else, so that its header lists them apart; each forwards to the controller's companions
// (workspace_controller_tablero.cpp).
class OperacionesDeTablero {
public:
    // Moves (tareas/tablero_del_grupo.h): true when the move stands.
    QCoro::Task<bool> setMilestoneState(QString taskId, PedidoDeMovimiento pedido,
                                        std::optional<QStringList> orderedIds = std::nullopt);
    static Json boardPatchFields(const Json& task, bool clearLabel, const std::optional<QString>& labelId,
                                 std::optional<TaskWorkflow> workflow, std::optional<bool> critical = std::nullopt);
    // Labels and column order: nothing, or a toast's text (createLabel: the new id or nothing).
    QCoro::Task<std::optional<QString>> createLabel(QString name, QString color);
    QCoro::Task<std::optional<QString>> renameLabel(QString labelId, QString name);
    QCoro::Task<std::optional<QString>> setLabelColor(QString labelId, QString color);
    QCoro::Task<std::optional<QString>> deleteLabel(QString labelId);
    QCoro::Task<std::optional<QString>> reorderBoardColumns(QStringList columnKeys);
    // Reads of the active chat's board.
    std::optional<QStringList> boardColumnOrder() const;
    JsonList activeMilestones() const;
    // The task of the active chat becomes the one whose details show, without changing the
    // right panel's mode; false when the active chat has no such task.
    bool selectMilestoneForBoard(const QString& taskId);
    // A copy of the task whose details show; nothing when none does.
    std::optional<Json> selectedMilestone() const;
    // The task details close (the screen's selection is cleared) and the screens hear of it.
    void closeMilestoneDetails();
    JsonList activeLabels() const;
    std::vector<MilestoneLabel> activeLabelsTyped() const;
    // The board of states (of the given chat map, else of the active chat) and its columns.
    TableroPorEstado tableroDelChat(const Json* chat = nullptr) const;
    TableroPorEstado tableroPorEstado() const;
    ColumnaDeEstado columnaDeTareaEnGrupo(const Json& task,
                                          const std::optional<TableroPorEstado>& tablero = std::nullopt) const;
    JsonList tareasDeColumnaPorEstado(const ColumnaDeEstado& columna,
                                      const std::optional<TableroPorEstado>& tablero = std::nullopt) const;
    bool puedoArmarColumnas() const;

protected:
    OperacionesDeTablero() = default;
    ~OperacionesDeTablero() = default;

private:
    WorkspaceController& controlador();
    const WorkspaceController& controlador() const;
    // The companion that holds the board's work (made on first use).
    TableroDelGrupo& tableroDelGrupo() const;
};

}  // namespace tolvan
