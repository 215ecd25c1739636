/*
 * Opens the sheets that change a task and carries out what was picked. Each coroutine opens a
 * CapaModal, waits for its result and only then calls the model; rows merely close the layer with
 * a small map saying what they stand for, and the important switch alone acts from inside the
 * sheet. The state selector rebuilds its content whenever the model emits cambiado, while the
 * actions sheet keeps the content it opened with. The model and the context widget may die during
 * a wait, so both are held in QPointers and tested again after it.
 */
#include "features/workspace/presentation/widgets/tableros/selector_de_estado.h"

#include "core/ui/dialogos/preguntar_si_descartar.h"
#include "core/ui/foco/primer_enfocable.h"
#include "core/ui/menus/capa_modal.h"
#include "core/ui/theme/tolvan_colors.h"
#include "core/ui/toast/toaster.h"
#include "features/workspace/presentation/viewmodels/modelo_del_tablero.h"
#include "features/workspace/presentation/widgets/tableros/dialogos_de_columna.h"
#include "features/workspace/presentation/widgets/tableros/milestone_state.h"
#include "features/workspace/presentation/widgets/tableros/mover_a_por_estado.h"
#include "features/workspace/presentation/widgets/tableros/movimiento_de_tareas.h"
#include "features/workspace/presentation/widgets/tableros/piezas_de_hoja.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QVariantMap>

namespace tolvan {

namespace {

// What a row of the selector chooses.
QVariantMap eleccion(std::optional<TaskWorkflow> workflow, std::optional<QString> labelId, bool quitar, bool nueva) {
    // The workflow and label keys are present only when the row sets them, and the reader tests
    // for them with contains(). The row of the third state gives workflow 2 with both flags false;
    // "Sin columna propia" gives only clearLabel true and nueva false.
    QVariantMap m;
    if (workflow) m.insert(QStringLiteral("workflow"), workflow->index());
    if (labelId) m.insert(QStringLiteral("labelId"), *labelId);
    m.insert(QStringLiteral("clearLabel"), quitar);
    m.insert(QStringLiteral("nueva"), nueva);
    return m;
}

void elegirFila(QPushButton* fila, QWidget* cuerpo, QVariantMap valor) {
    // `cuerpo` is the connection's context, so it ends with the content it belongs to. The layer
    // is looked up at the click, not when the row is built.
    QObject::connect(fila, &QPushButton::clicked, cuerpo, [cuerpo, valor] {
        if (CapaModal* capa = CapaModal::de(cuerpo)) capa->cerrar(valor);
    });
}

// The important switch: it acts at once and the sheet stays open.
QWidget* interruptorImportante(QWidget* parent, ModeloDelTablero& modelo, const TarjetaDelTablero& t,
                               std::optional<Toaster> toaster) {
    auto* caja = new QWidget(parent);
    auto* v = new QVBoxLayout(caja);
    v->setContentsMargins(20, 8, 20, 8);
    v->setSpacing(2);
    // A completed task shows the switch disabled, and the line under it gives the reason in place
    // of the usual explanation.
    const bool completada = t.workflow == TaskWorkflow::completed;
    auto* interruptor = new QCheckBox(QStringLiteral("Importante"), caja);
    interruptor->setObjectName(QStringLiteral("selector-importante"));
    // Set before toggled is connected below, so showing the current value does not send a change
    // to the model.
    interruptor->setChecked(t.datos.important);
    interruptor->setEnabled(!completada);
    interruptor->setMinimumHeight(32);
    auto* bajada = new QLabel(completada ? QStringLiteral("Una tarea realizada no lleva prioridad")
                                         : QStringLiteral("Va arriba en su columna: no cambia el estado"),
                              caja);
    bajada->setObjectName(QStringLiteral("selector-importante-bajada"));
    bajada->setProperty("estilo", QStringLiteral("secundario"));
    bajada->setContentsMargins(26, 0, 0, 0);
    // The explanation is a separate label, so it is also attached to the switch for assistive
    // tools to read with it.
    interruptor->setAccessibleDescription(bajada->text());
    v->addWidget(interruptor);
    v->addWidget(bajada);
    // The handler may run long after this function returns, so it keeps a guarded pointer and its
    // own copy of the id, not the references it was given.
    QPointer<ModeloDelTablero> vivo(&modelo);
    const QString id = t.id;
    QObject::connect(interruptor, &QCheckBox::toggled, caja,
                     [vivo, id, toaster](bool si) { auto t = setMilestoneCriticalWithNotice(toaster, vivo, id, si); });
    return caja;
}

// The selector's content for the board as it is now; empty once the task is gone.
QWidget* contenidoDelSelector(QWidget* tarjeta, ModeloDelTablero& modelo, const QString& taskId, const QString& titulo,
                              std::optional<Toaster> toaster) {
    auto* cuerpo = new QWidget(tarjeta);
    cuerpo->setObjectName(QStringLiteral("selector-de-estado-contenido"));
    auto* v = new QVBoxLayout(cuerpo);
    v->setContentsMargins(0, 0, 0, 12);
    v->setSpacing(0);
    // One snapshot feeds the whole build, so the state rows, the switch and the column rows agree
    // with each other.
    const auto foto = modelo.foto();
    const auto t = foto->tarjeta(taskId);
    // The empty widget is still returned because the caller puts it straight into the scroll area.
    if (!t) return cuerpo;
    const TolvanColors c = TolvanColorsX::colors(tarjeta);
    v->addWidget(encabezadoDeHoja(cuerpo, titulo, t->datos.title));
    v->addWidget(rotuloDeSeccion(cuerpo, QStringLiteral("ESTADO")));
    for (TaskWorkflow w : TaskWorkflow::values()) {
        const MilestoneState e = MilestoneState::base(c, w);
        // The task's present state comes out ticked and disabled, so picking a state here is
        // always a change from the one shown.
        auto* fila = new FilaDeHoja(e.text, e.icon, e.colour, t->workflow == w, false, cuerpo);
        // Names built from the state or label stay the same across rebuilds, which is how
        // hojaQueSigueAlTablero finds the focused row again.
        fila->setObjectName(QStringLiteral("selector-estado-") + w.name());
        elegirFila(fila, cuerpo, eleccion(w, std::nullopt, false, false));
        v->addWidget(fila);
    }
    v->addWidget(interruptorImportante(cuerpo, modelo, *t, toaster));
    v->addWidget(rotuloDeSeccion(cuerpo, QStringLiteral("COLUMNA DEL GRUPO")));
    // A negative index means the task is in no column of the snapshot; it must not reach the
    // vector, and it counts as having no label.
    const int columna = foto->columnaDe(taskId);
    const std::optional<QString> enEtiqueta =
        columna >= 0 ? foto->columnas[std::size_t(columna)].columna.labelId() : std::nullopt;
    // Without labels there is no column to leave, so this row is left out and only "Nueva
    // columna…" follows the heading.
    if (!foto->etiquetas.empty()) {
        // Ticked when the task's column has no label. Otherwise the row can be chosen, and it sets
        // clearLabel, which takes the task out of its labelled column without naming another.
        auto* sin = new FilaDeHoja(QStringLiteral("Sin columna propia"), GlifoDeTablero::columna, c.textoSecundario,
                                   !enEtiqueta, false, cuerpo);
        sin->setObjectName(QStringLiteral("selector-sin-columna"));
        elegirFila(sin, cuerpo, eleccion(std::nullopt, std::nullopt, true, false));
        v->addWidget(sin);
    }
    for (const EtiquetaDelTablero& e : foto->etiquetas) {
        // A label colour that cannot be parsed falls back to blue, so the row still has a dot.
        const QColor color = MilestoneState::parseHex(e.color).value_or(c.azul);
        auto* fila = new FilaDeHoja(e.name, std::nullopt, color, enEtiqueta == e.id, true, cuerpo);
        fila->setObjectName(QStringLiteral("selector-columna-") + e.id);
        elegirFila(fila, cuerpo, eleccion(std::nullopt, e.id, false, false));
        v->addWidget(fila);
    }
    auto* nueva = new FilaDeHoja(QStringLiteral("Nueva columna…"), GlifoDeTablero::mas, c.acento, false, false, cuerpo);
    nueva->setObjectName(QStringLiteral("selector-nueva-columna"));
    nueva->setTinta(c.legible(c.acento, c.superficie, 4.5));
    // Only asks for a new column: the name is requested after this sheet has closed, in
    // showMilestoneStateSelector.
    elegirFila(nueva, cuerpo, eleccion(std::nullopt, std::nullopt, false, true));
    v->addWidget(nueva);
    return cuerpo;
}

}  // namespace

QWidget* hojaQueSigueAlTablero(QWidget* tarjeta, QPointer<ModeloDelTablero> vivo, double fraccion,
                               std::function<QWidget*(QWidget* padre)> contenido) {
    // The frame stays for the whole life of the sheet, and only the widget inside the scroll area
    // is replaced. This keeps the layout and the connection below valid across rebuilds.
    auto* marco = new QWidget(tarjeta);
    auto* v = new QVBoxLayout(marco);
    v->setContentsMargins(0, 0, 0, 0);
    auto* desplazable = new QScrollArea(marco);
    desplazable->setFrameShape(QFrame::NoFrame);
    desplazable->setWidgetResizable(true);
    desplazable->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The options take the focus, not the area around them (the keys move among the options).
    desplazable->setFocusPolicy(Qt::NoFocus);
    // A limit, not a fixed height: with a fraction of 0.8 in a window 800 high, content over 640
    // scrolls. It is worked out once, when the sheet is built.
    desplazable->setMaximumHeight(int(tarjeta->window()->height() * fraccion));
    // On the sheet's own colour, not the window's.
    desplazable->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    desplazable->viewport()->setAutoFillBackground(false);
    desplazable->setWidget(contenido(desplazable));
    v->addWidget(desplazable);
    // The sheet follows the board while it is open.
    // The option that had the focus keeps it in the new content (found by its name); when it is
    // gone or turned off, the first option that can take it does.
    QObject::connect(vivo, &ModeloDelTablero::cambiado, marco, [vivo, desplazable, contenido] {
        if (!vivo) return;
        const QWidget* foco = QApplication::focusWidget();
        const bool teniaElFoco = foco && desplazable->isAncestorOf(foco);
        // The name is copied before the swap because setWidget deletes the old content, and the
        // focused option with it.
        const QString enfocada = teniaElFoco ? foco->objectName() : QString();
        desplazable->setWidget(contenido(desplazable));
        // If the focus was elsewhere, for instance in another window, a board change must not pull
        // it into the sheet.
        if (!teniaElFoco) return;
        QWidget* nuevo = desplazable->widget();
        // An option can come back disabled: a focused state row is, once the task has moved to
        // that state. Focus then goes to the first option able to take it.
        if (auto* w = enfocada.isEmpty() ? nullptr : nuevo->findChild<QWidget*>(enfocada); w && w->isEnabled()) {
            w->setFocus(Qt::OtherFocusReason);
            return;
        }
        if (QWidget* w = primerEnfocable(*nuevo, *nuevo)) w->setFocus(Qt::OtherFocusReason);
    });
    return marco;
}

QCoro::Task<void> showMilestoneStateSelector(QWidget* context, ModeloDelTablero& modelo, QString taskId,
                                             QString titulo) {
    // Settled before anything is opened, so a board by state never shows the label columns of the
    // sheet below.
    if (modelo.foto()->porEstado) {
        // Boards by state have their own sheet.
        auto hoja = mostrarMoverAPorEstado(context, modelo, taskId, titulo);
        co_await hoja;
        co_return;
    }
    QPointer<QWidget> contexto(context);
    QPointer<ModeloDelTablero> vivo(&modelo);
    // Taken while the context surely exists; the notices at the end can then be shown without
    // touching the widget again.
    const std::optional<Toaster> toaster = Toaster::maybeOf(context);
    CapaModal::Opciones o;
    o.forma = CapaModal::Forma::hoja;
    o.asa = true;
    o.clave = QStringLiteral("selector-de-estado");
    // Captures copies and a guarded pointer, since the content is built again on each board change
    // while the sheet is open.
    auto constructor = [vivo, taskId, titulo, toaster](QWidget* tarjeta) -> QWidget* {
        return hojaQueSigueAlTablero(tarjeta, vivo, 0.8, [vivo, taskId, titulo, toaster](QWidget* padre) {
            return contenidoDelSelector(padre, *vivo, taskId, titulo, toaster);
        });
    };
    CapaModal* capa = CapaModal::abrir(context, std::move(o), constructor);
    auto espera = capa->resultado();
    const QVariant valor = co_await espera;
    // An invalid value carries no choice, and without the model there is nothing to move; either
    // way the task stays as it is.
    if (!valor.isValid() || !vivo) co_return;
    const QVariantMap m = valor.toMap();
    MovimientoDeTarjeta movimiento;
    // The number is a position in TaskWorkflow::values(), so index() and the order of that list
    // must keep matching.
    if (m.contains(QStringLiteral("workflow")))
        movimiento.workflow = TaskWorkflow::values()[std::size_t(m.value(QStringLiteral("workflow")).toInt())];
    if (m.contains(QStringLiteral("labelId"))) movimiento.labelId = m.value(QStringLiteral("labelId")).toString();
    movimiento.clearLabel = m.value(QStringLiteral("clearLabel")).toBool();
    // A second question, asked once the sheet is closed. It needs a living widget to open on,
    // which is why the context is tested here and not for the other choices.
    if (m.value(QStringLiteral("nueva")).toBool()) {
        if (!contexto) co_return;
        auto nueva = showNewStatePrompt(contexto, *vivo);
        const std::optional<QString> id = co_await nueva;
        // With no id returned the move is dropped. The model is tested again because the prompt
        // was another wait.
        if (!id || !vivo) co_return;
        // From here a new column is handled like an existing one: the task moves to its label in
        // the same call.
        movimiento.labelId = id;
    }
    auto mover = moveMilestoneWithNotice(toaster, vivo, taskId, movimiento);
    co_await mover;
}

QCoro::Task<void> showMilestoneActionsSheet(QWidget* context, ModeloDelTablero& modelo, QString taskId,
                                            std::optional<QString> titulo, bool cerrada) {
    QPointer<QWidget> contexto(context);
    QPointer<ModeloDelTablero> vivo(&modelo);
    // Used as the sheet's title and again in the delete question, so a task without a title is
    // called "Tarea" in both.
    const QString nombre = titulo.value_or(QStringLiteral("Tarea"));
    CapaModal::Opciones o;
    o.forma = CapaModal::Forma::hoja;
    o.clave = QStringLiteral("acciones-de-tarea");
    // `cerrada` is fixed when the sheet opens and decides both the wording here and the call made
    // after the choice, so the two always agree.
    auto constructor = [nombre, cerrada](QWidget* tarjeta) -> QWidget* {
        const TolvanColors c = TolvanColorsX::colors(tarjeta);
        auto* cuerpo = new QWidget(tarjeta);
        auto* v = new QVBoxLayout(cuerpo);
        v->setContentsMargins(0, 0, 0, 12);
        v->setSpacing(0);
        auto* asa = new QWidget(cuerpo);
        asa->setFixedSize(40, 4);
        asa->setStyleSheet(QStringLiteral("background: %1; border-radius: 2px;").arg(c.divisor.name()));
        v->addSpacing(10);
        v->addWidget(asa, 0, Qt::AlignHCenter);
        // The empty second argument leaves the header with its title alone.
        v->addWidget(encabezadoDeHoja(cuerpo, nombre, QString()));
        auto* primera =
            new FilaDeHoja(cerrada ? QStringLiteral("Reabrir tarea") : QStringLiteral("Completar y cerrar tarea"),
                           cerrada ? GlifoDeTablero::reabrir : GlifoDeTablero::marca, c.acento, false, false, cuerpo);
        primera->setObjectName(QStringLiteral("tarea-completar"));
        // Both rows answer with a single "accion" key. "cerrar" covers completing and reopening,
        // told apart later by `cerrada`.
        elegirFila(primera, cuerpo, {{QStringLiteral("accion"), QStringLiteral("cerrar")}});
        v->addWidget(primera);
        // The explanation separates closing from marking as done, which makes no sense for a task
        // about to be reopened.
        if (!cerrada) {
            auto* bajada =
                new QLabel(QStringLiteral("La da por terminada y la saca del tablero. Si solo querés marcarla "
                                          "como hecha y que siga a la vista, cambiale el estado a \"Realizada\"."),
                           cuerpo);
            bajada->setObjectName(QStringLiteral("tarea-completar-bajada"));
            bajada->setProperty("estilo", QStringLiteral("secundario"));
            bajada->setWordWrap(true);
            // A left margin of 56 puts the explanation under the row's text, which FilaDeHoja also
            // starts at 56.
            bajada->setContentsMargins(56, 0, 20, 8);
            primera->setAccessibleDescription(bajada->text());
            v->addWidget(bajada);
        }
        auto* eliminar =
            new FilaDeHoja(QStringLiteral("Eliminar tarea"), GlifoDeTablero::papelera, c.peligro, false, false, cuerpo);
        eliminar->setObjectName(QStringLiteral("tarea-eliminar"));
        eliminar->setTinta(c.peligro);
        elegirFila(eliminar, cuerpo, {{QStringLiteral("accion"), QStringLiteral("eliminar")}});
        v->addWidget(eliminar);
        return cuerpo;
    };
    CapaModal* capa = CapaModal::abrir(context, std::move(o), constructor);
    auto espera = capa->resultado();
    const QVariant valor = co_await espera;
    // Both branches need the context, for the failure notice or for the question, so unlike the
    // state selector this one stops without it.
    if (!valor.isValid() || !vivo || !contexto) co_return;
    const QString accion = valor.toMap().value(QStringLiteral("accion")).toString();
    // Whatever is not "cerrar" goes on to the delete question below, so a further row in this
    // sheet would need its own branch before it.
    if (accion == QLatin1String("cerrar")) {
        auto operacion =
            vivo->cerrarTarea(taskId, cerrada ? std::nullopt : std::optional<QString>(QStringLiteral("completed")));
        auto aviso = avisarSiFalla(
            contexto, std::move(operacion),
            cerrada ? QStringLiteral("No se reabrió la tarea") : QStringLiteral("No se completó la tarea"));
        co_await aviso;
        co_return;
    }
    auto pregunta = confirmarAccion(
        contexto, QStringLiteral("Eliminar"),
        QStringLiteral("Se elimina «") + nombre + QStringLiteral("». Esta acción no se puede deshacer."),
        QStringLiteral("¿Eliminar la tarea?"));
    const bool si = co_await pregunta;
    // Asked again after the question: a refusal ends here with nothing changed, and the context or
    // the model may have gone while it was open.
    if (!si || !contexto || !vivo) co_return;
    // Deletion goes through the same call as completing, with "deleted" as the reason.
    auto operacion = vivo->cerrarTarea(taskId, QStringLiteral("deleted"));
    auto aviso = avisarSiFalla(contexto, std::move(operacion), QStringLiteral("No se eliminó la tarea"));
    co_await aviso;
}

}  // namespace tolvan
