/*
 * A tool button that follows one board model and is visible only while that board has per-state
 * columns the user may arrange. Each change signal of the model runs the same check again. A click
 * starts a coroutine that waits for the menu and then opens either the new column dialog or the
 * columns sheet. The button or its model may go while the menu is open, so both are checked again
 * after that wait.
 */
#include "features/workspace/presentation/widgets/navegador/menu_del_tablero_por_estado.h"

#include "core/ui/iconos/icono.h"
#include "core/ui/menus/capa_modal.h"
#include "core/ui/menus/menu_adaptativo.h"
#include "features/workspace/presentation/viewmodels/acciones_de_columnas.h"
#include "features/workspace/presentation/viewmodels/modelo_del_tablero.h"
#include "features/workspace/presentation/widgets/navegador/hoja_columnas_del_tablero.h"
#include "features/workspace/presentation/widgets/tableros/accion_de_columna.h"

namespace tolvan {

MenuDelTableroPorEstado::MenuDelTableroPorEstado(QWidget* parent) : QToolButton(parent) {
    setObjectName(QStringLiteral("menu-tablero-movil"));
    setAutoRaise(true);
    setIcon(icono("more_vert", RanuraDeColor::texto, this));
    setIconSize(QSize(22, 22));
    setFixedSize(44, 44);
    setToolTip(QStringLiteral("Opciones del tablero"));
    setAccessibleName(QStringLiteral("Opciones del tablero"));
    // The task starts running at once and goes on after its handle t is gone at the end of the
    // lambda.
    connect(this, &QToolButton::clicked, this, [this] { auto t = abrir(); });
    hide();
}

void MenuDelTableroPorEstado::setModelo(ModeloDelTablero* modelo) {
    // The same model again changes nothing, so its signal is not connected twice.
    if (modelo_ == modelo) return;
    // Without this, a former board would still show or hide the button. On the first call there is
    // no connection yet and nothing happens.
    disconnect(conexion_);
    modelo_ = modelo;
    if (modelo_) conexion_ = connect(modelo_, &ModeloDelTablero::cambiado, this, [this] { actualizar(); });
    actualizar();
}

bool MenuDelTableroPorEstado::ofrecido() const {
    if (!modelo_) return false;
    const auto foto = modelo_->foto();
    return foto->porEstado && foto->puedeArmarColumnas;
}

void MenuDelTableroPorEstado::actualizar() { setVisible(ofrecido()); }

QCoro::Task<void> MenuDelTableroPorEstado::abrir() {
    // Asked here as well as in actualizar, since abrir is public and can be called while the
    // button is hidden.
    if (!ofrecido()) co_return;
    QPointer<MenuDelTableroPorEstado> yo(this);
    std::vector<AccionAdaptativa> entradas;
    entradas.push_back(
        {QStringLiteral("nueva"), QStringLiteral("Nueva columna"), icono("add", RanuraDeColor::texto, this), false});
    entradas.push_back({QStringLiteral("columnas"), QStringLiteral("Columnas del tablero"),
                        icono("view_column", RanuraDeColor::texto, this), false});
    // Rows 48 px high with no inset of their own.
    auto menu =
        elegirAccionAdaptativa(this, std::move(entradas), QStringLiteral("Opciones del tablero"),
                               {QStringLiteral("menu-tablero-nueva-columna"), QStringLiteral("menu-tablero-columnas")},
                               FilasDeAcciones{.alto = 48, .sangria = 0});
    const std::optional<QVariant> valor = co_await menu;
    // No value means that no entry was chosen. yo is tested first because the other members can be
    // read only while the button lives.
    if (!yo || !valor || !yo->modelo_) co_return;
    // Any value but "nueva" opens the columns sheet.
    if (valor->toString() != QLatin1String("nueva")) {
        auto hoja = mostrarColumnasDelTablero(CapaModal::anfitrion(yo), yo->modelo_);
        co_await hoja;
        co_return;
    }
    // The shared pointer lives in the coroutine's frame, which holds the actions until the dialog
    // is done.
    std::shared_ptr<AccionesDeColumnas> acciones = yo->modelo_->accionesDeColumnas();
    if (!acciones) co_return;
    // No state given: the dialog opens with the active state chosen.
    auto nueva = accionNuevaColumna(CapaModal::anfitrion(yo), acciones);
    co_await nueva;
}

}  // namespace tolvan
