#pragma once

// The board of a group: moves of tasks between states and label columns (with urgency and
// order), the labels and the column order, and the reads of the board of states. Every change
// goes into the active chat's maps at once and is then confirmed on the server; a refusal
// puts back only what the change wrote, so changes that arrived meanwhile stay.

#include "features/workspace/presentation/controllers/contexto_del_controlador.h"
#include "core/json.h"
#include "features/workspace/domain/models/milestone_label.h"
#include "features/workspace/domain/models/tablero_por_estado.h"
#include "features/workspace/presentation/controllers/tareas/reglas_del_tablero.h"

#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace tolvan {

class AccesoAlServidor;

class TableroDelGrupo {
public:
    // What the board needs of the controller. Nothing returned points into its state: values
    // are copies, and chats are named by id.
    class Anfitrion {
    public:
        virtual ~Anfitrion() = default;
        // Whether the server offers per-state columns.
        virtual bool columnasPorEstado() const = 0;
        // The id of the chat the board shows; nothing without chats.
        virtual std::optional<QString> chatActivo() const = 0;
        // A copy of a key of a chat; nothing when the chat or the key is missing.
        virtual std::optional<Json> delChat(const QString& chatId, const char* clave) const = 0;
        // Sets (or, with nothing, removes) a key of a held chat and stores the chat.
        virtual void ponerEnElChat(const QString& chatId, const char* clave, std::optional<Json> valor) = 0;
        // Stores the chat's task list again, where only the maps of the tasks `cambiadas` names
        // may differ from those it holds (none added, removed or moved in the list), so that
        // the chat says which tasks changed.
        virtual void ponerTareas(const QString& chatId, Json tareas, const QStringList& cambiadas) = 0;
    };

    TableroDelGrupo(ContextoDeLaSesion& contexto, Anfitrion& anfitrion)
        : contexto_(contexto), anfitrion_(anfitrion) {}

    // Moves a task of the active chat; true when the move stands. `orden` is the new order of
    // the target column (positions 0, 1, …).
    QCoro::Task<bool> mover(QString taskId, PedidoDeMovimiento pedido, std::optional<QStringList> orden);

    // Labels (custom columns) of the active chat. createLabel answers the new id, or nothing
    // on failure; the others nothing, or the text of the failure.
    QCoro::Task<std::optional<QString>> crearEtiqueta(QString nombre, QString color);
    QCoro::Task<std::optional<QString>> renombrarEtiqueta(QString labelId, QString nombre);
    QCoro::Task<std::optional<QString>> colorearEtiqueta(QString labelId, QString color);
    QCoro::Task<std::optional<QString>> borrarEtiqueta(QString labelId);
    QCoro::Task<std::optional<QString>> ordenarColumnas(QStringList claves);

    // Reads of the active chat.
    std::optional<QStringList> ordenDeColumnas() const;
    JsonList tareas() const;
    JsonList etiquetas() const;
    std::vector<MilestoneLabel> etiquetasTipadas() const;
    TableroPorEstado tablero() const;
    ColumnaDeEstado columnaDe(const Json& tarea, const std::optional<TableroPorEstado>& tablero) const;
    JsonList tareasDe(const ColumnaDeEstado& columna, const std::optional<TableroPorEstado>& tablero) const;
    bool puedoArmarColumnas() const;

private:
    // The texts of a refusal: the server's message when it answered one, else `propio` and
    // the advice to check the connection.
    static QString textoDeRechazo(const std::exception_ptr& error, const QString& propio);
    // Runs the request on the server; on refusal logs, runs `deshacer`, notifies and answers
    // the text. Nothing in demo mode or once the controller is gone.
    QCoro::Task<std::optional<QString>> confirmar(std::function<QCoro::Task<void>(AccesoAlServidor&)> pedido,
                                                  std::function<void()> deshacer, QString propio);
    // A label of the chat's current list changed by `cambio`; false when it is not there.
    bool cambiarEtiquetaLocal(const QString& chatId, const QString& labelId, const std::function<void(Json&)>& cambio);
    // The move's undo on the tasks as they are now: the fields and positions it wrote.
    void deshacerMovimiento(const QString& chatId, const QString& taskId, const Json& anterior, const Json& campos,
                            const std::map<std::string, Json>& posicionesPrevias,
                            const std::map<std::string, int>& puestas);
    QCoro::Task<void> enviarPosiciones(QString chatId, QStringList orden);

    ContextoDeLaSesion& contexto_;
    Anfitrion& anfitrion_;
};

}  // namespace tolvan
