#pragma once

// The per-state columns of a group's board: create, rename, move, reorder, pass a column to
// another state (with undo), delete it sending its tasks elsewhere, and move a task into a
// column. Each change is applied to the chat at once, confirmed on the server and undone
// from a snapshot when the server refuses; without a server the local change is final.

#include "features/workspace/presentation/controllers/contexto_del_controlador.h"
#include "core/json.h"
#include "features/workspace/domain/models/tablero_por_estado.h"
#include "features/workspace/domain/models/task_workflow.h"
#include "features/workspace/presentation/controllers/tareas/reglas_del_tablero.h"

#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <utility>

namespace tolvan {

class AccesoAlServidor;

// What passing a column to another state did, for its undo: the column, the state it was
// in, that state's column ids before the move, and the error (none on success).
struct PasoDeColumna {
    QString columnaId;
    TaskWorkflow estadoAnterior = TaskWorkflow::pending;
    QStringList ordenAnterior;
    std::optional<QString> error;
};

// (A group's board and the column of a task: tableroDeChat and columnaDeTarea, reglas_del_tablero.h.)
// The tasks of the list whose id is among `ids` placed in a column of `estado`: labelId
// becomes `labelId` (also none); a task of another state takes the state and its status
// follows ("completed", else "critical" kept, else "active").
Json tareasPuestas(const Json& tareas, const std::set<QString>& ids, TaskWorkflow estado,
                   const std::optional<QString>& labelId);
// A state's new column order: the given ids that are among `actual` (each once, in the
// given order), then the rest of `actual` in its order.
QStringList ordenNuevo(const QStringList& actual, const QStringList& pedidos);
// The text of a failed request: the server's message when it answered one, else `texto`
// and the advice to check the connection.
QString motivoDe(const std::exception& error, const QString& texto);

class ColumnasPorEstadoDelGrupo {
public:
    // What the operations need of the controller. Chats are named by id; the maps it gives
    // are copies.
    class Anfitrion {
    public:
        virtual ~Anfitrion() = default;
        // A copy of the active chat map; nothing without chats.
        virtual std::optional<Json> chatActivo() const = 0;
        // Stores the board in the chat (labels and column order) without notifying.
        virtual void ponerTablero(const QString& chatId, const TableroPorEstado& tablero) = 0;
        // Stores the chat's task list without notifying.
        virtual void ponerTareas(const QString& chatId, Json tareas) = 0;
        // The chat's labels, column order (none removes it) and tasks become these.
        virtual void ponerListas(const QString& chatId, Json labels, std::optional<Json> orden, Json tareas) = 0;
    };

    ColumnasPorEstadoDelGrupo(ContextoDeLaSesion& contexto, Anfitrion& anfitrion)
        : contexto_(contexto), anfitrion_(anfitrion) {}

    QCoro::Task<std::pair<std::optional<QString>, std::optional<QString>>> crearColumnaPorEstado(QString nombre,
                                                                                                 TaskWorkflow estado);
    QCoro::Task<std::optional<QString>> renombrarColumnaPorEstado(QString columnaId, QString nombre);
    QCoro::Task<std::optional<QString>> moverColumnaEnSuEstado(QString columnaId, int paso);
    QCoro::Task<std::optional<QString>> ordenarColumnasDeEstado(TaskWorkflow estado, QStringList ids);
    QCoro::Task<PasoDeColumna> pasarColumnaAEstado(QString columnaId, TaskWorkflow estado);
    QCoro::Task<std::optional<QString>> deshacerPasoDeColumna(PasoDeColumna paso);
    QCoro::Task<std::optional<QString>> borrarColumnaPorEstado(QString columnaId, std::optional<QString> destino);
    QCoro::Task<bool> moverTareaAColumnaPorEstado(QString taskId, ColumnaDeEstado columna,
                                                  std::optional<QStringList> orden);

private:
    // The lists a failed change puts back (defined with the operations).
    struct FotoDelTablero;
    using Foto = std::shared_ptr<const FotoDelTablero>;
    static Foto _fotoDelTablero(const Json& chat);
    void _volverALaFoto(const QString& chatId, const Foto& foto);
    // Confirms a change already applied: `pedido` is the running request; its reply's board
    // is applied; a failure restores the snapshot and gives the reason.
    QCoro::Task<std::optional<QString>> _cambioDeTablero(QString chatId, Foto foto, QCoro::Task<Json> pedido,
                                                         QString texto);
    void _aplicarRespuestaDeTablero(const QString& chatId, const Json& respuesta);
    bool vivo(const std::weak_ptr<int>& vida) const { return !vida.expired() && !contexto_.descartado(); }

    ContextoDeLaSesion& contexto_;
    Anfitrion& anfitrion_;
};

}  // namespace tolvan
