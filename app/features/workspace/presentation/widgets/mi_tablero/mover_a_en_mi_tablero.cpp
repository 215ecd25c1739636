/*
 * Lets the user pick a column for a task in a sheet and then runs the move. The rows do no work
 * themselves: each closes the sheet with a string, and the coroutine that opened it waits for that
 * string and decides what follows. A column id leads straight to the move with notice, while the
 * value of the last row first asks for a column and creates it. After each wait the controller is
 * checked before it is used again.
 */
#include "features/workspace/presentation/widgets/mi_tablero/mover_a_en_mi_tablero.h"

#include "core/ui/menus/capa_modal.h"
#include "core/ui/theme/tolvan_colors.h"
#include "core/ui/toast/toaster.h"
#include "features/workspace/presentation/controllers/secciones/mobile_workspace_controller.h"
#include "features/workspace/presentation/viewmodels/mi_tablero/mi_tablero_por_estado.h"
#include "features/workspace/presentation/widgets/mi_tablero/movidas_con_aviso.h"
#include "features/workspace/presentation/widgets/tableros/destinos_de_columna.h"
#include "features/workspace/presentation/widgets/tableros/dialogos_de_columnas_por_estado.h"
#include "features/workspace/presentation/widgets/tableros/piezas_de_hoja.h"

#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tolvan {
namespace {

// Travels in the same result as the column ids, so no column may have it as its id.
const QString kNuevaColumna = QStringLiteral("+");

// The sheet is looked up at the click, not here, because the content is built without a parent and
// enters the sheet afterwards.
void cerrarCon(QPushButton* fila, QWidget* cuerpo, const QString& valor) {
    QObject::connect(fila, &QPushButton::clicked, cuerpo, [cuerpo, valor] {
        if (CapaModal* capa = CapaModal::de(cuerpo)) capa->cerrar(valor);
    });
}

// Lets a long list scroll inside the sheet. The height stops at 85% of the window's, 680 in a
// window 800 high, and the content follows the width, as there is no horizontal bar.
QWidget* hojaDesplazable(QWidget* tarjeta, QWidget* contenido) {
    auto* desplazable = new QScrollArea(tarjeta);
    desplazable->setFrameShape(QFrame::NoFrame);
    desplazable->setWidgetResizable(true);
    desplazable->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    desplazable->setMaximumHeight(int(tarjeta->window()->height() * 0.85));
    desplazable->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    desplazable->viewport()->setAutoFillBackground(false);
    contenido->setParent(desplazable);
    // From here the scroll area owns the content, which came without a parent.
    desplazable->setWidget(contenido);
    return desplazable;
}

}  // namespace

QWidget* contenidoDeMoverAEnMiTablero(QWidget* padre, const MobileWorkspaceController& controller,
                                      const MobileTask& task) {
    auto* cuerpo = new QWidget(padre);
    cuerpo->setObjectName(QStringLiteral("mi-tablero-mover-a"));
    auto* v = new QVBoxLayout(cuerpo);
    v->setContentsMargins(0, 0, 0, 12);
    v->setSpacing(0);
    const std::optional<TableroPorEstado>& tablero = controller.tableroPorEstado();
    if (!tablero) return cuerpo;
    // The caller's copy may be old, so the title, the state and the ticked column come from the
    // controller's task; the copy serves only when that task is gone.
    const MobileTask actual = controller.currentTask(task.id).value_or(task);
    const std::optional<ColumnaDeEstado> mia = controller.columnaEnMiTablero(actual);
    v->addWidget(encabezadoDeHoja(cuerpo, QStringLiteral("Mover a…"), actual.title));
    for (TaskWorkflow estado : TaskWorkflow::values()) {
        // A state's heading is added before its columns are looked at, so a state without columns
        // still shows one.
        v->addWidget(encabezadoDeEstadoDestino(cuerpo, estado, QStringLiteral("mi-mover-a-estado-") + estado.name()));
        for (const ColumnaDeEstado& col : tablero->de(estado)) {
            FilaDeDestinoDeColumna::Datos datos;
            datos.clave = QStringLiteral("mi-mover-a-") + col.id;
            datos.bajada = textoDePasaA(actual.workflowState, col.estado);
            // Columns are matched by id; when the task has no column here, no row is ticked.
            datos.actual = mia && mia->id == col.id;
            auto* fila = new FilaDeDestinoDeColumna(col, std::move(datos), cuerpo);
            cerrarCon(fila, cuerpo, col.id);
            v->addWidget(fila);
        }
    }
    const TolvanColors c = TolvanColorsX::colors(padre);
    auto* nueva = new FilaDeHoja(QStringLiteral("Nueva columna…"), GlifoDeTablero::mas, c.acento, false, false, cuerpo);
    nueva->setObjectName(QStringLiteral("mi-mover-a-nueva-columna"));
    nueva->setTinta(c.legible(c.acento, c.superficie, 4.5));
    cerrarCon(nueva, cuerpo, kNuevaColumna);
    v->addWidget(nueva);
    return cuerpo;
}

// Lasts from the opening of the sheet to the end of the move, so the task comes by value and the
// controller and the context as pointers that turn null when their objects die.
QCoro::Task<void> _moverAEnMiTablero(QWidget* context, QPointer<MobileWorkspaceController> controller,
                                     MobileTask task) {
    if (!controller) co_return;
    QPointer<QWidget> contexto(context);
    // Taken now because the context may be gone by the time the sheet closes.
    const std::optional<Toaster> toaster = Toaster::maybeOf(context);
    CapaModal::Opciones o;
    o.forma = CapaModal::Forma::hoja;
    o.asa = true;
    o.clave = QStringLiteral("mi-tablero-mover-a-hoja");
    auto constructor = [controller, task](QWidget* tarjeta) -> QWidget* {
        // The sheet is given a widget even if the controller has died before the content is built.
        if (!controller) return new QWidget(tarjeta);
        return hojaDesplazable(tarjeta, contenidoDeMoverAEnMiTablero(nullptr, *controller, task));
    };
    CapaModal* capa = CapaModal::abrir(context, std::move(o), constructor);
    auto espera = capa->resultado();
    const QVariant valor = co_await espera;
    // An invalid value means the sheet was closed without choosing a row.
    if (!valor.isValid() || !controller) co_return;
    const QString elegida = valor.toString();
    if (elegida != kNuevaColumna) {
        auto mover = _moverEnMiTableroConAviso(toaster, controller, task, elegida);
        co_await mover;
        co_return;
    }
    // Only this path needs the context again, as the parent of the dialog; a move to an existing
    // column goes on without it.
    if (!contexto) co_return;
    // The dialog is given the state the task has now, which may have changed while the sheet was
    // open.
    const TaskWorkflow estado = controller->currentTask(task.id).value_or(task).workflowState;
    auto pregunta = pedirNuevaColumna(contexto, estado);
    const std::optional<ColumnaPedida> pedida = co_await pregunta;
    if (!pedida || !controller) co_return;
    auto creacion = controller->crearColumnaEnEstado(pedida->nombre, pedida->estado);
    const std::optional<QString> error = co_await creacion;
    // A value here is the reason the column was not created, and the task then stays where it was.
    if (error) {
        if (toaster && toaster->mounted()) {
            OpcionesDeToast aviso;
            aviso.error = true;
            aviso.descripcion = *error;
            Toaster copia = *toaster;
            copia.mostrar(QStringLiteral("No se creó la columna"), std::move(aviso));
        }
        co_return;
    }
    // The controller or its board can go away while the column is being created, so both are
    // checked again before the new column is read.
    if (!controller || !controller->tableroPorEstado()) co_return;
    // The new column is the last of its state.
    const QString nueva = controller->tableroPorEstado()->de(pedida->estado).back().id;
    auto mover = _moverEnMiTableroConAviso(toaster, controller, task, nueva);
    co_await mover;
}

}  // namespace tolvan
