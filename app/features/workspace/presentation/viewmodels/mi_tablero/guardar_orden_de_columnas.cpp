/*
 * Reordering My board's columns happens in two stages: the full display order is stored on the
 * device, then the controller is asked to reorder the own columns. The task's result is that
 * request's error text, if any.
 */
#include "features/workspace/presentation/viewmodels/mi_tablero/guardar_orden_de_columnas.h"

#include "features/workspace/presentation/controllers/secciones/mobile_workspace_controller.h"
#include "features/workspace/presentation/viewmodels/mi_tablero/orden_mi_tablero.h"

namespace tolvan {

QCoro::Task<std::optional<QString>> guardarOrdenDeColumnas(QPointer<MobileWorkspaceController> controller,
                                                           std::vector<ColumnaDeMiTablero> columnas,
                                                           OrdenMiTablero& orden) {
    // `orden` is a reference, so it is used only before the co_await and need not outlive the
    // request.
    orden.guardar(clavesDe(columnas));
    if (!controller || !controller->columnas()) co_return std::nullopt;
    auto pedido = controller->ordenarColumnas(idsPropiosDe(columnas));
    const std::optional<QString> error = co_await pedido;
    co_return error;
}

}  // namespace tolvan
