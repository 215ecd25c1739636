#pragma once

// REST calls of the user's personal board: own columns, per-state columns and the
// placement of tasks. Every failed request raises ApiException; a board that does not
// exist yet (404) loads as nothing.

#include "core/json.h"
#include "features/workspace/domain/models/mi_tablero.h"
#include "features/workspace/domain/models/task_workflow.h"

#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <optional>

namespace tolvan {

class ApiClient;

class MiTableroRepository {
public:
    explicit MiTableroRepository(ApiClient& client) : client_(&client) {}

    QCoro::Task<std::optional<MiTablero>> cargar();
    QCoro::Task<ColumnaPropia> crear(QString nombre, QString color);
    QCoro::Task<ColumnaPropia> crearEnEstado(QString nombre, TaskWorkflow estado);
    QCoro::Task<void> editar(QString columnaId, std::optional<QString> nombre = std::nullopt,
                             std::optional<QString> color = std::nullopt);
    QCoro::Task<void> pasarAEstado(QString columnaId, TaskWorkflow estado);
    QCoro::Task<void> borrar(QString columnaId);
    QCoro::Task<void> borrarHacia(QString columnaId, std::optional<QString> destino);
    QCoro::Task<void> ordenar(QStringList ids);
    QCoro::Task<void> ordenarEstado(TaskWorkflow estado, QStringList ids);
    // A null column puts the task back in its state's own column.
    QCoro::Task<void> ubicar(QString taskId, std::optional<QString> columnaId);
    // The answer when it is an object, else an empty map; callers read its "columna".
    QCoro::Task<Json> moverA(QString taskId, QString columnaId);

private:
    ApiClient* client_;
};

}  // namespace tolvan
