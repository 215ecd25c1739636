// The body of the sections' task page and what its buttons do.

#include "features/workspace/presentation/widgets/tareas_de_seccion/detalle_de_tarea.h"

#include "core/ui/colores/colores_de_autor.h"
#include "core/ui/controles/user_avatar.h"
#include "core/ui/iconos/icono.h"
#include "core/ui/iconos/vista_de_icono.h"
#include "core/ui/portapapeles/portapapeles.h"
#include "core/ui/tactil/ayudas_de_puntero.h"
#include "core/ui/theme/tolvan_colors.h"
#include "core/ui/toast/toaster.h"
#include "features/workspace/presentation/controllers/secciones/mobile_workspace_controller.h"
#include "features/workspace/presentation/widgets/composer/texto_con_links.h"
#include "features/workspace/presentation/widgets/tableros/chips_de_estado.h"
#include "features/workspace/presentation/widgets/tableros/milestone_state.h"
#include "features/workspace/presentation/widgets/tableros/task_card.h"
#include "features/workspace/presentation/widgets/tareas/seccion_de_pregunta.h"
#include "features/workspace/presentation/widgets/mensaje_a_tarea/tarea_fotos.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace tolvan {
namespace {

// With five activity lines, indexes 0 to 2 show and 3 and 4 wait behind "Ver más"; with three or
// fewer there is no button.
constexpr int kActividadVisible = 3;

// A given `color` tints icon and text alike and makes the text semi-bold; without one both take
// the secondary colour. `clave` names the label, not the row, so a lookup by that name gets the
// text itself; an empty `clave` leaves the label unnamed.
QWidget* lineaDeCuerpo(NombreDeIcono icono, const QString& texto, const std::optional<QColor>& color,
                       const QString& clave, QWidget* padre) {
    auto* fila = new QWidget(padre);
    auto* capas = new QHBoxLayout(fila);
    capas->setContentsMargins(0, 2, 0, 2);
    capas->setSpacing(8);
    auto* i = new VistaDeIcono(icono, 16, RanuraDeColor::textoSecundario, fila);
    if (color) i->setColor(*color);
    capas->addWidget(i, 0, Qt::AlignTop);
    auto* l = _TaskDetail::texto(texto, 13, color ? QFont::DemiBold : QFont::Normal, fila, !color);
    // `texto` chooses between the normal and the secondary colour by a flag, so a colour of the
    // caller's has to be set afterwards, through the palette.
    if (color) {
        QPalette pal = l->palette();
        pal.setColor(QPalette::WindowText, *color);
        l->setPalette(pal);
    }
    if (!clave.isEmpty()) l->setObjectName(clave);
    seleccionableConMouse(l);
    capas->addWidget(l, 1);
    return fila;
}

// A thin progress bar. Its value has no setter, so a different fraction needs a new bar; the
// accessible name is worked out once from the same value, because a painted bar has no text that a
// screen reader could read.
class BarraDelDetalle final : public QWidget {
public:
    BarraDelDetalle(double valor, QWidget* padre) : QWidget(padre), valor_(valor) {
        setFixedHeight(6);
        setAccessibleName(etiquetaDeAvance(valor));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        pintarBarraDeAvance(p, QRectF(rect()), valor_, TolvanColorsX::colors(this));
    }

private:
    double valor_;
};

// The people in a wrapping row: a small avatar and the name, cut with an ellipsis.
QWidget* filaDePersonas(const std::vector<TaskCardPerson>& personas, QWidget* padre) {
    auto* fila = new QWidget(padre);
    fila->setObjectName(QStringLiteral("tarea-responsables"));
    auto* capas = new QHBoxLayout(fila);
    capas->setContentsMargins(0, 0, 0, 0);
    capas->setSpacing(12);
    for (const TaskCardPerson& p : personas) {
        auto* una = new QWidget(fila);
        auto* dentro = new QHBoxLayout(una);
        dentro->setContentsMargins(0, 0, 0, 0);
        dentro->setSpacing(6);
        DatosDeAvatar datos;
        datos.imageUrl = p.avatarUrl;
        datos.radius = 12;
        dentro->addWidget(UserAvatar::fromName(p.name, datos, una));
        auto* nombre = _TaskDetail::texto(p.name, 13, QFont::Normal, una);
        // One line per name: with wrapping on, the label could break the name instead of keeping
        // it beside its avatar.
        nombre->setWordWrap(false);
        nombre->setMaximumWidth(160);
        // The cut is measured with the label's own font, so it has to come after `texto` has set
        // it. The 160 here must match the maximum width above: a larger number would let the label
        // clip the text before the ellipsis.
        nombre->setText(nombre->fontMetrics().elidedText(p.name, Qt::ElideRight, 160));
        dentro->addWidget(nombre);
        capas->addWidget(una);
    }
    // The stretch takes the width left over, which keeps the people packed at the left instead of
    // spread across the row.
    capas->addStretch(1);
    return fila;
}

}  // namespace

// Each part appends to the same `filas`, so the order of these calls is the order on the page. The
// parts take the parent of their widgets from `filas->parentWidget()`, so the layout must already
// be installed on a widget when this runs; otherwise that parent is null.
void _TaskDetail::_content(const DetalleDeTareaDeSeccion& d, QVBoxLayout* filas) {
    contenidoDeCabeza(d, filas);
    contenidoDeEstado(d, filas);
    contenidoDeAvance(d, filas);
    contenidoDeActividad(d, filas);
}

void _TaskDetail::contenidoDeCabeza(const DetalleDeTareaDeSeccion& d, QVBoxLayout* filas) {
    QWidget* padre = filas->parentWidget();
    const TolvanColors c = TolvanColorsX::colors(this);

    // Title, with the question and priority badges behind it.
    auto* fila = new QWidget(padre);
    auto* capas = new QHBoxLayout(fila);
    capas->setContentsMargins(0, 0, 0, 0);
    auto* titulo = _TaskDetail::texto(d.titulo, 20, QFont::Bold, fila);
    titulo->setObjectName(QStringLiteral("tarea-titulo"));
    seleccionableConMouse(titulo);
    // The title takes the spare width and the badges keep their natural one, so a long title wraps
    // beside them.
    capas->addWidget(titulo, 1);
    if (d.pregunta) {
        auto* insignia = _TaskDetail::texto(textoDePregunta(d.respondida), 12, QFont::DemiBold, fila);
        insignia->setObjectName(QStringLiteral("tarea-insignia-pregunta"));
        insignia->setWordWrap(false);
        capas->addWidget(insignia, 0, Qt::AlignTop);
    }
    if (d.critica) {
        auto* insignia = _TaskDetail::texto(QStringLiteral("Importante"), 12, QFont::DemiBold, fila);
        insignia->setObjectName(QStringLiteral("tarea-insignia-importante"));
        insignia->setWordWrap(false);
        QPalette pal = insignia->palette();
        pal.setColor(QPalette::WindowText, c.peligro);
        insignia->setPalette(pal);
        capas->addWidget(insignia, 0, Qt::AlignTop);
    }
    filas->addWidget(fila);
    if (d.bloqueDePregunta) {
        // An open question takes its answer here, unless there is no server to send it to.
        RespondedorDePregunta* respondedor =
            d.puedeResponder && controller_ && controller_->puedeResponder() ? respondedor_.get() : nullptr;
        // The section borrows a bare pointer, while `respondedor_` keeps the ownership. It is null
        // when the task cannot be answered, when the controller is gone or when the controller
        // cannot send answers.
        auto* pregunta = new SeccionDePregunta(*d.bloqueDePregunta, respondedor, false, padre);
        pregunta->setObjectName(QStringLiteral("pregunta-de-") + d.id);
        filas->addWidget(pregunta);
    }

    // Both branches give the label the same object name, so a lookup of "tarea-chat" finds it for
    // a personal task and for a chat's task.
    if (d.personal) {
        filas->addWidget(lineaDeCuerpo("person_outline", QStringLiteral("Personal"), std::nullopt,
                                       QStringLiteral("tarea-chat"), padre));
    } else {
        filas->addWidget(
            lineaDeCuerpo("chat_bubble_outline", d.chatName, std::nullopt, QStringLiteral("tarea-chat"), padre));
    }
    // Being overdue goes first: its text is shown as it comes, in the danger colour and without
    // the "Fecha límite: " prefix. A task that is not overdue and has an empty date text gets no
    // row.
    if (d.vence.vencida) {
        filas->addWidget(
            lineaDeCuerpo("event_busy", d.vence.texto, c.legible(c.peligro), QStringLiteral("detalle-vencida"), padre));
    } else if (!d.vence.texto.isEmpty()) {
        filas->addWidget(lineaDeCuerpo("event", QString::fromUtf8("Fecha límite: ") + d.vence.texto, std::nullopt,
                                       QStringLiteral("tarea-fecha-limite"), padre));
    }
    // Notes made of spaces or line breaks get neither heading nor text. Trimming serves just this
    // test; the notes are shown as they were written.
    if (!d.notas.trimmed().isEmpty()) {
        filas->addWidget(_heading(QString::fromUtf8("Descripción"), padre));
        auto* notas = new TextoConLinks(padre);
        notas->setObjectName(QStringLiteral("tarea-descripcion"));
        notas->setTexto(d.notas);
        seleccionableConMouse(notas);
        filas->addWidget(notas);
    }
    if (!d.fotos.empty()) {
        filas->addWidget(_heading(encabezadoDeFotos(int(d.fotos.size())), padre));
        // Read only: a tap views a photo; nothing is added or removed here.
        auto* fotos = new TareaFotos(d.fotos, nullptr, true, padre);
        fotos->setObjectName(QStringLiteral("tarea-fotos"));
        filas->addWidget(fotos);
    }
}

void _TaskDetail::contenidoDeEstado(const DetalleDeTareaDeSeccion& d, QVBoxLayout* filas) {
    QWidget* padre = filas->parentWidget();
    const TolvanColors c = TolvanColorsX::colors(this);
    filas->addWidget(_heading(QStringLiteral("Estado"), padre));
    // Whoever may move the task gets the selector; for the rest the same state is a chip with no
    // action connected to it.
    if (d.puedeMover) {
        auto* selector = new _WorkflowSelector(d.estado, padre);
        // The signal brings just the new state, so the task is looked up by its id at the moment
        // of the tap. The change then starts from the controller's current copy, not from the one
        // the page was built with, and a task that is no longer found changes nothing.
        connect(selector, &_WorkflowSelector::onChanged, this, [this](TaskWorkflow estado) {
            if (!controller_ || !actual_) return;
            const std::optional<MobileTask> tarea = controller_->currentTask(task_.id);
            if (!tarea) return;
            // A QCoro task starts at once and runs on after its handle `t` is dropped, so the
            // lambda can return without waiting for the result.
            auto t = _run(controller_->moveTask(*tarea, estado));
        });
        filas->addWidget(selector);
    } else {
        auto* chip = new MilestoneStateChip(MilestoneState::base(c, d.estado), false, false, padre);
        chip->setObjectName(QStringLiteral("tarea-estado"));
        filas->addWidget(chip, 0, Qt::AlignLeft);
    }
    // `_run` sets this text for a failed move and for a failed subtask alike, so the error of a
    // check box also appears here, under the state.
    if (_error) {
        filas->addWidget(
            lineaDeCuerpo("error_outline", *_error, c.legible(c.rojo), QStringLiteral("tarea-error"), padre));
    }
    if (!d.personas.empty()) {
        filas->addWidget(_heading(QStringLiteral("Responsables"), padre));
        filas->addWidget(filaDePersonas(d.personas, padre));
    }
}

void _TaskDetail::contenidoDeAvance(const DetalleDeTareaDeSeccion& d, QVBoxLayout* filas) {
    QWidget* padre = filas->parentWidget();
    // The bar and the subtasks depend on separate data: without `progreso` the bar and its line
    // are left out, yet the subtasks are still listed.
    if (d.progreso) {
        filas->addWidget(_heading(QStringLiteral("Progreso"), padre));
        filas->addWidget(new BarraDelDetalle(d.fraccion, padre));
        auto* linea = _TaskDetail::texto(*d.progreso, 12, QFont::Normal, padre, true);
        linea->setObjectName(QStringLiteral("tarea-progreso"));
        filas->addWidget(linea);
    }
    if (!d.subtareas.empty()) {
        filas->addWidget(_heading(QStringLiteral("Subtareas"), padre));
        for (const SubtareaDelDetalle& s : d.subtareas) {
            auto* casilla = new QCheckBox(s.titulo, padre);
            casilla->setObjectName(QStringLiteral("subtask-") + s.id);
            // Setting the tick while building sends nothing to the controller: `clicked`, unlike
            // `toggled`, is not emitted by `setChecked`. Connecting to `toggled` would risk taking
            // a change made by code for one made by the user.
            casilla->setChecked(s.hecha);
            // A done subtask: struck through, in the secondary colour (the theme's style sheet
            // sets the check boxes' font, so the line goes in this one's own sheet).
            if (s.hecha)
                casilla->setStyleSheet(QStringLiteral("QCheckBox { text-decoration: line-through; color: %1; }")
                                           .arg(TolvanColorsX::colors(this).textoSecundario.name()));
            // The id is captured by copy because `s` belongs to `d`, which need not last until the
            // click. `marcada` is the state after the click: ticking a pending subtask sends true.
            connect(casilla, &QCheckBox::clicked, this, [this, id = s.id](bool marcada) {
                if (!controller_) return;
                const std::optional<MobileTask> tarea = controller_->currentTask(task_.id);
                if (!tarea) return;
                auto t = _run(controller_->setSubtaskDone(*tarea, id, marcada));
            });
            filas->addWidget(casilla);
        }
    }
}

void _TaskDetail::contenidoDeActividad(const DetalleDeTareaDeSeccion& d, QVBoxLayout* filas) {
    QWidget* padre = filas->parentWidget();
    if (!d.actividad.empty()) {
        filas->addWidget(_heading(QStringLiteral("Actividad"), padre));
        std::vector<QWidget*> ocultas;
        for (std::size_t i = 0; i < d.actividad.size(); ++i) {
            QWidget* linea = lineaDeCuerpo("history", d.actividad[i], std::nullopt, QString(), padre);
            filas->addWidget(linea);
            if (i >= kActividadVisible) {
                // A child hidden explicitly stays hidden when its parent is shown, so these lines
                // do not appear along with the page.
                linea->hide();
                ocultas.push_back(linea);
            }
        }
        if (!ocultas.empty()) {
            auto* mas = new QPushButton(QString::fromUtf8("Ver más"), padre);
            mas->setObjectName(QStringLiteral("tarea-actividad-ver-mas"));
            mas->setProperty("estilo", QStringLiteral("texto"));
            // The list is copied because the local vector ends with this method; the lines and the
            // button share one parent. Nothing records that the list was unfolded, so a body built
            // again starts folded.
            connect(mas, &QPushButton::clicked, mas, [mas, ocultas] {
                for (QWidget* w : ocultas) w->show();
                mas->hide();
            });
            filas->addWidget(mas, 0, Qt::AlignLeft);
        }
    }
}

// The common path of moves and subtask changes: it clears the last error, redraws, waits, and on
// false redraws with the reason. A change that succeeds causes no redraw here. `cambio` is created
// by the caller, so the controller has been called before the old error is cleared.
QCoro::Task<void> _TaskDetail::_run(QCoro::Task<bool> cambio) {
    // The page can be destroyed while the change is pending. After the `co_await`, `yo` must be
    // checked before any member is touched, since `this` may no longer exist.
    QPointer<_TaskDetail> yo(this);
    _error.reset();
    construir();
    const bool bien = co_await cambio;
    if (!yo || bien) co_return;
    // A controller that is gone, one without an error and one with an empty text all end in the
    // general message, so a failure does not leave an empty error row.
    const std::optional<QString> texto = controller_ ? controller_->taskError() : std::nullopt;
    _error = texto && !texto->isEmpty() ? *texto : QStringLiteral("No se pudo guardar el cambio.");
    construir();
}

void _TaskDetail::_leave(bool alChat) {
    if (!actual_) return;
    // The id is copied before emitting, because a receiver may close the page and take `actual_`
    // with it.
    const QString chatId = actual_->chatId;
    // The message is set before the signal, so whoever opens the chat in response already finds it
    // in the controller.
    if (alChat && controller_) controller_->setMensajeAlAbrirChat(actual_->messageId);
    if (alChat) {
        Q_EMIT alIrAlChat(chatId);
    } else {
        Q_EMIT alIrAlTablero(chatId);
    }
}

void _TaskDetail::copiar() {
    if (!actual_) return;
    QPointer<_TaskDetail> yo(this);
    const QString titulo = actual_->tituloParaCopiar;
    const QString notas = actual_->notasParaCopiar;
    // The lambda captures nothing and takes all it needs as parameters: a coroutine keeps its
    // parameters in its own frame, while captures would live in the lambda object, which ends when
    // `copiar` returns.
    auto copia = [](QPointer<_TaskDetail> yo, QString titulo, QString notas) -> QCoro::Task<void> {
        auto paso = copiarTareaAlPortapapeles(titulo, notas);
        const ResultadoCopia r = co_await paso;
        // If the page closed meanwhile the copy has still been made; just the toast is dropped, as
        // it needs the page to find its toaster.
        if (!yo) co_return;
        // A title of "  " with empty notes counts as nothing and gives "Nada para copiar"; either
        // one with visible text gives "Tarea copiada".
        const bool algo = !titulo.trimmed().isEmpty() || !notas.trimmed().isEmpty();
        if (auto toaster = Toaster::maybeOf(yo.data())) {
            OpcionesDeToast o;
            o.descripcion = descripcionDeCopia(r);
            o.icono = icono("content_copy", RanuraDeColor::texto, yo.data());
            o.duracion = 2500;
            toaster->mostrar(algo ? QStringLiteral("Tarea copiada") : QStringLiteral("Nada para copiar"), o);
        }
    };
    auto t = copia(yo, titulo, notas);
}

// Escape asks to close through the signal and goes no further; the other keys follow Qt's usual
// path towards the parent.
void _TaskDetail::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        Q_EMIT alCerrar();
        return;
    }
    QWidget::keyPressEvent(event);
}

void _TaskDetail::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Taking the focus on showing lets Escape reach `keyPressEvent` without a click on the page
    // first.
    setFocus(Qt::OtherFocusReason);
}

void _TaskDetail::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The whole page is filled so that what lies behind it does not show through; the colour is
    // asked for at each paint, not stored.
    p.fillRect(rect(), TolvanColorsX::colors(this).superficie);
}

}  // namespace tolvan
