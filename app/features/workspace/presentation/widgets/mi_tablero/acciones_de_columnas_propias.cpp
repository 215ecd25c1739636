/*
 * Runs the user's actions on the board's own columns as coroutines that ask, wait, check and then
 * act. The column menu comes back with the number of an action, which elegirEnColumnaPropia turns
 * into a prompt and a controller call, a move or the ordering sheet; moves are saved through
 * _guardarOrdenDeColumnas. Widgets and the controller may disappear during any wait, so they are
 * held in QPointer and tested again before use. The column order is passed as a plain reference,
 * so its owner must outlive each of these tasks.
 */
#include "features/workspace/presentation/widgets/mi_tablero/acciones_de_columnas_propias.h"

#include "core/ui/dialogos/preguntar_si_descartar.h"
#include "core/ui/menus/capa_modal.h"
#include "core/ui/menus/menu_adaptativo.h"
#include "core/ui/theme/tolvan_colors.h"
#include "core/ui/toast/toaster.h"
#include "features/workspace/presentation/controllers/secciones/mobile_workspace_controller.h"
#include "features/workspace/presentation/viewmodels/mi_tablero/guardar_orden_de_columnas.h"
#include "features/workspace/presentation/viewmodels/mi_tablero/orden_mi_tablero.h"
#include "features/workspace/presentation/widgets/mi_tablero/hoja_ordenar_columnas.h"
#include "features/workspace/presentation/widgets/tableros/dialogos_de_columna.h"
#include "features/workspace/presentation/widgets/tableros/milestone_state.h"
#include "features/workspace/presentation/widgets/tableros/piezas_de_hoja.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace tolvan {

QColor _colorDeColumna(const TolvanColors& c, const ColumnaPropia& columna) {
    return MilestoneState::parseHex(columna.color).value_or(c.azul);
}

QCoro::Task<void> _crearColumna(QWidget* context, QPointer<MobileWorkspaceController> controller) {
    // Taken before the first wait: the raw context pointer would not show that the widget was
    // destroyed while the prompt was open.
    QPointer<QWidget> vivo(context);
    auto pregunta = showBoardTextPrompt(context, QStringLiteral("Nueva columna"),
                                        QString::fromUtf8("Ej. Esta semana, Esperando respuesta…"));
    const std::optional<QString> texto = co_await pregunta;
    if (!vivo || !controller || !texto || texto->trimmed().isEmpty()) co_return;
    // The number of own columns picks the new one's colour, so with three of them
    // colorDeNuevaColumna gets 3. A list that is not there counts as zero.
    const int propias = controller->columnas() ? int(controller->columnas()->size()) : 0;
    auto operacion = controller->crearColumna(texto->trimmed(), colorDeNuevaColumna(propias));
    // The operation is handed over with its title, and this task ends only once avisarSiFalla has
    // finished with it.
    auto aviso = avisarSiFalla(vivo, std::move(operacion), QStringLiteral("No se creó la columna"));
    co_await aviso;
}

QCoro::Task<void> _guardarOrdenDeColumnas(QPointer<MobileWorkspaceController> controller,
                                          std::vector<ColumnaDeMiTablero> columnas, QPointer<QWidget> context,
                                          OrdenMiTablero& orden) {
    // The toaster is the context's at the start; the notice needs it still shown.
    auto guardado = guardarOrdenDeColumnas(controller, std::move(columnas), orden);
    // No error text means there is nothing to tell. With one, the context is tested after the
    // wait, because the notice is shown through it.
    const std::optional<QString> error = co_await guardado;
    if (!error || !context) co_return;
    OpcionesDeToast o;
    o.error = true;
    Toaster::of(context).mostrar(*error, o);
}

QCoro::Task<void> _moverColumnaDeMiTablero(QWidget* context, QPointer<MobileWorkspaceController> controller,
                                           QString clave, int paso, OrdenMiTablero& orden) {
    if (!controller) co_return;
    // The move is worked out on the columns as the board shows them now, in their current order.
    // An empty result means there is no move to make, and then nothing is saved.
    auto movidas = columnasMovidas(_columnasDeMiTablero(*controller->foto(), orden), clave, paso);
    if (!movidas) co_return;
    auto guardado = _guardarOrdenDeColumnas(controller, std::move(*movidas), context, orden);
    co_await guardado;
}

namespace {

// Builds the menu's rows, one for each entry, and returns them as a child of the card. The rows
// don't run the action: they close the layer with its number, and mostrarMenuColumnaPropia
// receives that number when its wait ends.
QWidget* contenidoDelMenu(QWidget* tarjeta, const std::vector<EntradaDeColumnaPropia>& entradas) {
    const TolvanColors colores = TolvanColorsX::colors(tarjeta);
    auto* cuerpo = new QWidget(tarjeta);
    auto* v = new QVBoxLayout(cuerpo);
    v->setContentsMargins(0, 6, 0, 6);
    v->setSpacing(0);
    for (const EntradaDeColumnaPropia& e : entradas) {
        const QColor tinta = e.peligrosa ? colores.peligro : colores.texto;
        auto* fila = new FilaDeHoja(e.etiqueta, std::nullopt, tinta, false, false, cuerpo);
        fila->setObjectName(QStringLiteral("mi-columna-opcion-") + e.valor);
        fila->setFixedHeight(48);
        fila->setTinta(tinta);
        // Copied out as a number because e refers to a vector that may be gone by the time of the
        // click, and because the layer closes with a number.
        const int accion = int(e.accion);
        QObject::connect(fila, &QPushButton::clicked, cuerpo, [cuerpo, accion] {
            // The layer is looked up at the click, starting from the content; if there is none,
            // the click does nothing.
            if (CapaModal* capa = CapaModal::de(cuerpo)) capa->cerrar(accion);
        });
        v->addWidget(fila);
    }
    return cuerpo;
}

}  // namespace

QCoro::Task<void> mostrarMenuColumnaPropia(QWidget* context, QPointer<MobileWorkspaceController> controller,
                                           ColumnaPropia columna, bool vertical, QPointer<QWidget> ancla,
                                           OrdenMiTablero& orden) {
    QPointer<QWidget> vivo(context);
    if (!controller) co_return;
    // Its place among all the columns, state columns included.
    const auto columnas = _columnasDeMiTablero(*controller->foto(), orden);
    // Counted from 0 over the full list: an own column that follows two state columns has position
    // 2. Together with the total, this is what entradasDeColumnaPropia gets to decide on the
    // entries.
    int posicion = 0;
    for (std::size_t i = 0; i < columnas.size(); ++i)
        if (columnas[i].propia && columnas[i].propia->id == columna.id) posicion = int(i);
    const auto entradas = entradasDeColumnaPropia(posicion, int(columnas.size()), vertical);
    OpcionesDeMenuAdaptativo o;
    o.ancla = ancla;
    // Captures the entries by value, so the builder doesn't depend on this function's local list.
    auto contenido = [entradas](QWidget* tarjeta) { return contenidoDelMenu(tarjeta, entradas); };
    auto menu = mostrarMenuAdaptativo(context, contenido, 240, o);
    const QVariant elegido = co_await menu;
    // An invalid value means that the menu closed without a choice. A valid one is the number that
    // the row passed to cerrar, cast back to the action it came from.
    if (!vivo || !elegido.isValid()) co_return;
    auto eleccion = elegirEnColumnaPropia(vivo, controller, columna, AccionDeColumnaPropia(elegido.toInt()), orden);
    co_await eleccion;
}

// columna is taken by value on purpose: its id and name are still needed after the prompts, when
// the board's own list may have changed.
QCoro::Task<void> elegirEnColumnaPropia(QWidget* context, QPointer<MobileWorkspaceController> controller,
                                        ColumnaPropia columna, AccionDeColumnaPropia accion, OrdenMiTablero& orden) {
    QPointer<QWidget> vivo(context);
    switch (accion) {
        case AccionDeColumnaPropia::renombrar: {
            auto pregunta = showBoardTextPrompt(context, QStringLiteral("Renombrar columna"), QStringLiteral("Nombre"),
                                                columna.nombre);
            const std::optional<QString> texto = co_await pregunta;
            // The widget and the controller are tested first, then the answer. The name is sent
            // trimmed, so it is also judged by its trimmed form.
            if (!vivo || !controller || !texto || texto->trimmed().isEmpty()) co_return;
            auto operacion = controller->renombrarColumna(columna.id, texto->trimmed());
            auto aviso = avisarSiFalla(vivo, std::move(operacion), QStringLiteral("No se renombró la columna"));
            co_await aviso;
            co_return;
        }
        case AccionDeColumnaPropia::color: {
            auto pregunta = showStateColorPicker(context, columna.color);
            const std::optional<QString> elegido = co_await pregunta;
            // Here only a missing answer cancels; the chosen colour goes to the controller as the
            // picker gave it.
            if (!vivo || !controller || !elegido) co_return;
            auto operacion = controller->colorDeColumna(columna.id, *elegido);
            auto aviso = avisarSiFalla(vivo, std::move(operacion), QString::fromUtf8("No se cambió el color"));
            co_await aviso;
            co_return;
        }
        case AccionDeColumnaPropia::antes:
        case AccionDeColumnaPropia::despues: {
            // Both directions share one path, with -1 for earlier and +1 for later. The key is the
            // own-column prefix followed by the id, since the order mixes own and state columns
            // and a bare id would not tell them apart.
            const int paso = accion == AccionDeColumnaPropia::antes ? -1 : 1;
            auto movida = _moverColumnaDeMiTablero(
                context, controller, QString::fromLatin1(OrdenMiTablero::kPrefijoPropia) + columna.id, paso, orden);
            co_await movida;
            co_return;
        }
        case AccionDeColumnaPropia::ordenar: {
            auto hoja = mostrarOrdenarColumnas(context, controller, orden);
            co_await hoja;
            co_return;
        }
        case AccionDeColumnaPropia::borrar: {
            auto pregunta =
                confirmarAccion(context, QStringLiteral("Eliminar"),
                                QString::fromUtf8("Sus tareas no se pierden: vuelven a la columna de su estado."),
                                QString::fromUtf8("¿Eliminar la columna «") + columna.nombre + QString::fromUtf8("»?"));
            const bool si = co_await pregunta;
            // Nothing is deleted without an explicit yes, and the column's name is part of the
            // question so the user sees which one is meant.
            if (!vivo || !controller || !si) co_return;
            auto operacion = controller->borrarColumna(columna.id);
            auto aviso = avisarSiFalla(vivo, std::move(operacion), QString::fromUtf8("No se eliminó la columna"));
            co_await aviso;
            co_return;
        }
    }
}

}  // namespace tolvan
