/*
 * Turns each column operation a view asks for into a call on the sections controller. The
 * controller is held through a QPointer, which Qt sets to null when the object is destroyed, so an
 * operation started after that returns an error text, or a count of zero, without touching it.
 * Passing a column to another state also yields an undo closure, which keeps the controller's
 * record of that step and hands it back when invoked.
 */
#include "features/workspace/presentation/viewmodels/mi_tablero/acciones_de_mi_tablero.h"

#include "features/workspace/presentation/controllers/secciones/mobile_workspace_controller.h"

#include <QPointer>

namespace tolvan {
namespace {

using Paso = MobileWorkspaceController::PasoDeColumna;

QString sinTablero() { return QStringLiteral("Esa columna ya no está"); }

// Back to the former state, then that state's former order.
QCoro::Task<AccionesDeColumnas::Error> deshacerPaso(QPointer<MobileWorkspaceController> controller, QString columnaId,
                                                    Paso paso) {
    // Checked when the undo is invoked, not when it was made, since the controller may have gone
    // in between. The parameters are taken by value so that they live in the coroutine frame and
    // outlast the closure that passed them.
    if (!controller) co_return sinTablero();
    auto pedido = controller->deshacerPasoDeColumna(std::move(columnaId), std::move(paso));
    co_return co_await std::move(pedido);
}

class AccionesDeMiTablero final : public AccionesDeColumnas {
public:
    explicit AccionesDeMiTablero(MobileWorkspaceController& controller) : c_(&controller) {}

    QCoro::Task<Error> crear(QString nombre, TaskWorkflow estado) override {
        if (!c_) co_return sinTablero();
        auto pedido = c_->crearColumnaEnEstado(std::move(nombre), estado);
        co_return co_await std::move(pedido);
    }
    QCoro::Task<Error> renombrar(QString columnaId, QString nombre) override {
        if (!c_) co_return sinTablero();
        auto pedido = c_->renombrarColumnaEnEstado(std::move(columnaId), std::move(nombre));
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
    QCoro::Task<std::pair<Error, std::optional<Deshacer>>> pasar(QString columnaId, TaskWorkflow estado) override {
        std::pair<Error, std::optional<Deshacer>> resultado;
        if (!c_) {
            resultado.first = sinTablero();
            co_return resultado;
        }
        // The id is copied here, not moved as in the other operations, because the undo closure
        // below still needs it.
        auto pedido = c_->pasarColumnaAEstado(columnaId, estado);
        Paso paso = co_await std::move(pedido);
        // An undo is offered only for a step with no error and a known former state. Without a
        // former state the caller may get neither error nor undo.
        if (paso.error || !paso.estadoAnterior) {
            resultado.first = paso.error;
            co_return resultado;
        }
        // The closure captures its own guarded pointer and not `this`, so it stays usable after
        // this bundle is destroyed.
        QPointer<MobileWorkspaceController> controller = c_;
        resultado.second.emplace(
            [controller, columnaId, paso = std::move(paso)]() { return deshacerPaso(controller, columnaId, paso); });
        co_return resultado;
    }
    QCoro::Task<Error> borrar(QString columnaId, std::optional<QString> destino) override {
        if (!c_) co_return sinTablero();
        auto pedido = c_->borrarColumnaEnEstado(std::move(columnaId), std::move(destino));
        co_return co_await std::move(pedido);
    }
    int contar(const QString& columnaId) const override {
        // Zero also stands for an empty column, so the count alone does not tell that the
        // controller is gone.
        if (!c_) return 0;
        return static_cast<int>(c_->tareasEnColumna(columnaId).size());
    }

private:
    QPointer<MobileWorkspaceController> c_;
};

}  // namespace

std::unique_ptr<AccionesDeColumnas> _accionesDeMiTablero(MobileWorkspaceController& controller) {
    return std::make_unique<AccionesDeMiTablero>(controller);
}

}  // namespace tolvan
