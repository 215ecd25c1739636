/*
 * Carries out the column actions of a group's board by passing them to the workspace controller
 * and answering with an error text or nothing. The controller is held through a QPointer, which
 * turns null when it is destroyed, so each action checks it before use and answers with a fixed
 * message if it has gone. Moving a column to another state also yields an undo function, which
 * repeats that check when it is run.
 */
#include "features/workspace/presentation/viewmodels/acciones_de_columnas.h"

#include "features/workspace/presentation/controllers/workspace_controller.h"

#include <QPointer>

#include <nlohmann/json.hpp>

namespace tolvan {
namespace {

// What every operation answers once the controller has gone with its board.
QString sinTablero() { return QStringLiteral("Esa columna ya no está"); }

// Takes both arguments by value so the coroutine owns them while it waits. The controller is
// checked here again because it may have gone between the move and its undo.
QCoro::Task<AccionesDeColumnas::Error> deshacerPaso(QPointer<WorkspaceController> controlador, PasoDeColumna paso) {
    if (!controlador) co_return sinTablero();
    auto pedido = controlador->deshacerPasoDeColumna(std::move(paso));
    co_return co_await std::move(pedido);
}

class AccionesDelGrupo final : public AccionesDeColumnas {
public:
    explicit AccionesDelGrupo(WorkspaceController& controlador) : c_(&controlador) {}

    QCoro::Task<Error> crear(QString nombre, TaskWorkflow estado) override {
        if (!c_) co_return sinTablero();
        auto pedido = c_->crearColumnaPorEstado(std::move(nombre), estado);
        const auto resultado = co_await std::move(pedido);
        // The controller answers with a pair; just its first part, the error, is passed on.
        co_return resultado.first;
    }
    QCoro::Task<Error> renombrar(QString columnaId, QString nombre) override {
        if (!c_) co_return sinTablero();
        auto pedido = c_->renombrarColumnaPorEstado(std::move(columnaId), std::move(nombre));
        co_return co_await std::move(pedido);
    }
    QCoro::Task<Error> mover(QString columnaId, int paso) override {
        if (!c_) co_return sinTablero();
        auto pedido = c_->moverColumnaEnSuEstado(std::move(columnaId), paso);
        co_return co_await std::move(pedido);
    }
    QCoro::Task<Error> ordenar(TaskWorkflow estado, QStringList ids) override {
        if (!c_) co_return sinTablero();
        auto pedido = c_->ordenarColumnasDeEstado(estado, std::move(ids));
        co_return co_await std::move(pedido);
    }
    // Answers with an error or with an undo, not both.
    QCoro::Task<std::pair<Error, std::optional<Deshacer>>> pasar(QString columnaId, TaskWorkflow estado) override {
        std::pair<Error, std::optional<Deshacer>> resultado;
        if (!c_) {
            resultado.first = sinTablero();
            co_return resultado;
        }
        auto pedido = c_->pasarColumnaAEstado(std::move(columnaId), estado);
        PasoDeColumna paso = co_await std::move(pedido);
        if (paso.error) {
            resultado.first = paso.error;
            co_return resultado;
        }
        QPointer<WorkspaceController> controlador = c_;
        // Captures the controller pointer instead of this, so the undo can outlive the actions
        // object. The stored step is copied on each call, leaving the captured one intact.
        resultado.second.emplace([controlador, paso = std::move(paso)]() { return deshacerPaso(controlador, paso); });
        co_return resultado;
    }
    QCoro::Task<Error> borrar(QString columnaId, std::optional<QString> destino) override {
        if (!c_) co_return sinTablero();
        auto pedido = c_->borrarColumnaPorEstado(std::move(columnaId), std::move(destino));
        co_return co_await std::move(pedido);
    }
    int contar(const QString& columnaId) const override {
        if (!c_) return 0;
        // The board is kept in a local because columna points into it.
        const TableroPorEstado tablero = c_->tableroPorEstado();
        const ColumnaDeEstado* columna = tablero.columna(columnaId);
        if (!columna) return 0;
        // Passing the same board makes the count match the one where the column was found. Zero
        // can mean an empty column, an unknown one or a controller that has gone.
        return static_cast<int>(c_->tareasDeColumnaPorEstado(*columna, tablero).size());
    }

private:
    QPointer<WorkspaceController> c_;
};

}  // namespace

// The caller owns the result, which does not keep the controller alive.
std::unique_ptr<AccionesDeColumnas> accionesDeColumnasDelGrupo(WorkspaceController& controlador) {
    return std::make_unique<AccionesDelGrupo>(controlador);
}

}  // namespace tolvan
