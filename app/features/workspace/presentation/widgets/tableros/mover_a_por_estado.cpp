/*
 * Shows a sheet for moving one task to another column on a board of states, and carries out the
 * choice. The rows close the sheet with a column id or a marker for a new column, and the waiting
 * coroutine then moves the task, creating the column first if asked. The "Importante" switch works
 * apart from that result: it acts on the model at once and leaves the sheet open. The model and
 * the widgets can disappear during each wait, so guarded pointers are checked again afterwards.
 */
#include "features/workspace/presentation/widgets/tableros/mover_a_por_estado.h"

#include "core/ui/colores/colores_de_autor.h"
#include "core/ui/menus/capa_modal.h"
#include "core/ui/theme/tolvan_colors.h"
#include "core/ui/toast/toaster.h"
#include "features/workspace/presentation/viewmodels/acciones_de_columnas.h"
#include "features/workspace/presentation/viewmodels/modelo_del_tablero.h"
#include "features/workspace/presentation/widgets/tableros/accion_de_columna.h"
#include "features/workspace/presentation/widgets/tableros/destinos_de_columna.h"
#include "features/workspace/presentation/widgets/tableros/dialogos_de_columnas_por_estado.h"
#include "features/workspace/presentation/widgets/tableros/milestone_state.h"
#include "features/workspace/presentation/widgets/tableros/movimiento_de_tareas.h"
#include "features/workspace/presentation/widgets/tableros/piezas_de_hoja.h"
#include "features/workspace/presentation/widgets/tableros/selector_de_estado.h"

#include <QCheckBox>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace tolvan {

namespace {

// Travels through the same result as the column ids, so it must never equal one of them.
const QString kNuevaColumna = QStringLiteral("nueva");

QWidget* interruptorImportantePorEstado(QWidget* parent, ModeloDelTablero& modelo, const TarjetaDelTablero& t,
                                        bool enRealizada, std::optional<Toaster> toaster) {
    auto* caja = new QWidget(parent);
    auto* v = new QVBoxLayout(caja);
    v->setContentsMargins(20, 12, 20, 8);
    v->setSpacing(2);
    auto* interruptor = new QCheckBox(QStringLiteral("Importante"), caja);
    interruptor->setObjectName(QStringLiteral("mover-a-importante"));
    // Set before the signal is connected, so showing the present value does not send a change to
    // the model.
    interruptor->setChecked(t.datos.important);
    interruptor->setEnabled(!enRealizada);
    interruptor->setMinimumHeight(32);
    auto* bajada = new QLabel(enRealizada ? QStringLiteral("Una tarea realizada no lleva prioridad")
                                          : QStringLiteral("Va arriba en su columna: no cambia el estado"),
                              caja);
    bajada->setObjectName(QStringLiteral("mover-a-importante-bajada"));
    bajada->setProperty("estilo", QStringLiteral("secundario"));
    bajada->setContentsMargins(26, 0, 0, 0);
    interruptor->setAccessibleDescription(bajada->text());
    v->addWidget(interruptor);
    v->addWidget(bajada);
    // The handler can run long after this function returns, so it keeps a guarded model and a copy
    // of the id instead of the references it was given.
    QPointer<ModeloDelTablero> vivo(&modelo);
    const QString id = t.id;
    QObject::connect(interruptor, &QCheckBox::toggled, caja,
                     [vivo, id, toaster](bool si) { auto t = setMilestoneCriticalWithNotice(toaster, vivo, id, si); });
    return caja;
}

// Gives the sheet its result. The modal layer is looked up at the click, and without one the click
// does nothing.
void cerrarCon(QPushButton* fila, QWidget* cuerpo, const QString& valor) {
    QObject::connect(fila, &QPushButton::clicked, cuerpo, [cuerpo, valor] {
        if (CapaModal* capa = CapaModal::de(cuerpo)) capa->cerrar(valor);
    });
}

// The sheet's content for the board as it is now; empty once the task is gone.
QWidget* contenidoDeMoverA(QWidget* padre, ModeloDelTablero& modelo, const QString& taskId, const QString& titulo,
                           std::optional<Toaster> toaster) {
    auto* cuerpo = new QWidget(padre);
    cuerpo->setObjectName(QStringLiteral("mover-a-por-estado"));
    auto* v = new QVBoxLayout(cuerpo);
    v->setContentsMargins(0, 0, 0, 12);
    v->setSpacing(0);
    const auto foto = modelo.foto();
    const auto t = foto->tarjeta(taskId);
    const ColumnaDeEstadoDelTablero* actual = foto->columnaPorEstadoDe(taskId);
    // The body returned here is still a valid, empty widget, so the caller need not handle null.
    // The same happens when the task is in no column.
    if (!t || !actual) return cuerpo;
    const TolvanColors c = TolvanColorsX::colors(padre);
    v->addWidget(encabezadoDeHoja(cuerpo, titulo, t->datos.title));
    for (TaskWorkflow estado : TaskWorkflow::values()) {
        v->addWidget(encabezadoDeEstadoDestino(cuerpo, estado, QStringLiteral("mover-a-estado-") + estado.name()));
        const auto& columnas = foto->estados.de(estado);
        for (const ColumnaDeEstado& col : columnas) {
            // The entry is marked only where there is a choice: of two columns in a state, the
            // entry one reads "Entrada", while a lone column gets no mark.
            const bool esEntrada = col.entrada && columnas.size() > 1;
            FilaDeDestinoDeColumna::Datos datos;
            datos.clave = QStringLiteral("mover-a-") + col.id;
            if (esEntrada) datos.bajada = QStringLiteral("Entrada");
            datos.iconoDeEntrada = esEntrada;
            datos.actual = col.id == actual->columna.id;
            auto* fila = new FilaDeDestinoDeColumna(col, std::move(datos), cuerpo);
            cerrarCon(fila, cuerpo, col.id);
            v->addWidget(fila);
        }
    }
    // The switch is disabled when the task's current column belongs to the completed state.
    v->addWidget(
        interruptorImportantePorEstado(cuerpo, modelo, *t, actual->columna.estado == TaskWorkflow::completed, toaster));
    if (foto->puedeArmarColumnas) {
        auto* nueva =
            new FilaDeHoja(QStringLiteral("Nueva columna…"), GlifoDeTablero::mas, c.acento, false, false, cuerpo);
        nueva->setObjectName(QStringLiteral("mover-a-nueva-columna"));
        nueva->setTinta(c.legible(c.acento, c.superficie, 4.5));
        cerrarCon(nueva, cuerpo, kNuevaColumna);
        v->addWidget(nueva);
    }
    return cuerpo;
}

// The column of `estado` named `nombre` (as columns are compared), once the board has it.
std::optional<ColumnaDeEstado> columnaLlamada(ModeloDelTablero& modelo, const QString& nombre, TaskWorkflow estado) {
    // Refreshes the model before reading its snapshot, so that a column just created can be found.
    // The first match within the state wins.
    modelo.actualizar();
    for (const ColumnaDeEstado& col : modelo.foto()->estados.de(estado))
        if (mismoNombre(col.nombre, nombre)) return col;
    return std::nullopt;
}

}  // namespace

// Takes its strings by value because it outlives the call. The toaster is fetched before the first
// wait, as the context widget may be gone by the time a notice is needed.
QCoro::Task<void> mostrarMoverAPorEstado(QWidget* context, ModeloDelTablero& modelo, QString taskId, QString titulo) {
    QPointer<QWidget> contexto(context);
    QPointer<ModeloDelTablero> vivo(&modelo);
    const std::optional<Toaster> toaster = Toaster::maybeOf(context);
    CapaModal::Opciones o;
    o.forma = CapaModal::Forma::hoja;
    o.asa = true;
    o.clave = QStringLiteral("mover-a");
    auto constructor = [vivo, taskId, titulo, toaster](QWidget* tarjeta) -> QWidget* {
        return hojaQueSigueAlTablero(tarjeta, vivo, 0.85, [vivo, taskId, titulo, toaster](QWidget* padre) {
            return contenidoDeMoverA(padre, *vivo, taskId, titulo, toaster);
        });
    };
    CapaModal* capa = CapaModal::abrir(context, std::move(o), constructor);
    auto espera = capa->resultado();
    const QVariant valor = co_await espera;
    // An invalid value means the sheet was closed without choosing a row.
    if (!valor.isValid() || !vivo) co_return;
    const QString elegida = valor.toString();
    if (elegida != kNuevaColumna) {
        // The id is looked up in the snapshot of this moment, since the board may have changed
        // while the sheet was open. If the column is gone, the task stays where it is.
        const ColumnaDeEstado* columna = vivo->foto()->estados.columna(elegida);
        if (!columna) co_return;
        auto mover = moverTareaPorEstadoConAviso(toaster, vivo, taskId, *columna);
        co_await mover;
        co_return;
    }
    // The context is needed only as the parent of the next dialog, so a move to an existing column
    // goes ahead without it.
    if (!contexto) co_return;
    auto pregunta = pedirNuevaColumna(contexto);
    const std::optional<ColumnaPedida> pedida = co_await pregunta;
    if (!pedida || !vivo) co_return;
    // Holding the shared pointer keeps the actions alive while the creation is awaited.
    const std::shared_ptr<AccionesDeColumnas> acciones = vivo->accionesDeColumnas();
    if (!acciones) co_return;
    auto creacion = acciones->crear(pedida->nombre, pedida->estado);
    const AccionesDeColumnas::Error error = co_await creacion;
    if (error) {
        avisarFalloDeColumna(toaster, error, QStringLiteral("No se creó la columna"));
        co_return;
    }
    if (!vivo) co_return;
    // Creating a column reports only an error or none, not the new id, so the column is found by
    // its name and state. If it is not found, the new column stays and the task is not moved.
    const std::optional<ColumnaDeEstado> nueva = columnaLlamada(*vivo, pedida->nombre, pedida->estado);
    if (!nueva) co_return;
    auto mover = moverTareaPorEstadoConAviso(toaster, vivo, taskId, *nueva);
    co_await mover;
}

}  // namespace tolvan
