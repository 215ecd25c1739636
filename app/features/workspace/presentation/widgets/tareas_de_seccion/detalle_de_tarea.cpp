/*
 * Shows one task as a page with a fixed header, a scrolling body and a footer with the ways out.
 * `_TaskDetail` builds header and footer once; `construir` runs at the start and on every
 * `cambiado` of the controller, looks the task up again by its id and replaces the whole body, or
 * shows a notice when there is no such task. `_WorkflowSelector` is a row of state buttons that
 * reports a choice and changes its look only through `setValue`. Answers to a question go to the
 * controller through `RespondedorDeLaSeccion`.
 */
#include "features/workspace/presentation/widgets/tareas_de_seccion/detalle_de_tarea.h"

#include "core/ui/colores/colores_de_autor.h"
#include "core/ui/iconos/icono.h"
#include "core/ui/theme/tolvan_colors.h"
#include "features/workspace/presentation/controllers/secciones/mobile_workspace_controller.h"
#include "features/workspace/presentation/widgets/tareas/seccion_de_pregunta.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace tolvan {
namespace {

// Sends the question section's answer through the sections controller. The section awaits
// it after the page may have gone, so nothing of this object is read after the send starts.
class RespondedorDeLaSeccion final : public RespondedorDePregunta {
public:
    RespondedorDeLaSeccion(MobileWorkspaceController& controller, QString taskId)
        : controller_(&controller), taskId_(std::move(taskId)) {}

    QCoro::Task<bool> responder(QString texto, bool crearTarea) override {
        // A copy in the coroutine's own frame, which stays valid even if this object is destroyed
        // while the answer is on its way.
        const QPointer<MobileWorkspaceController> controller = controller_;
        // A controller that is already gone counts as an answer not stored.
        if (!controller) co_return false;
        auto envio = controller->responderPregunta(taskId_, std::move(texto), crearTarea);
        co_return co_await envio;
    }

private:
    QPointer<MobileWorkspaceController> controller_;
    QString taskId_;
};

}  // namespace

// ---- _WorkflowSelector ----

_WorkflowSelector::_WorkflowSelector(TaskWorkflow value, QWidget* parent) : QWidget(parent), value_(value) {
    setObjectName(QStringLiteral("tarea-selector-de-estado"));
    auto* fila = new QHBoxLayout(this);
    fila->setContentsMargins(4, 4, 4, 4);
    fila->setSpacing(4);
    for (TaskWorkflow e : TaskWorkflow::values()) {
        auto* b = new QPushButton(e.etiqueta(), this);
        b->setObjectName(QStringLiteral("tarea-estado-") + e.name());
        b->setFlat(true);
        b->setCursor(Qt::PointingHandCursor);
        b->setFixedHeight(44);
        // The width hint is ignored and all buttons get the same stretch, so the segments are
        // equally wide however long their labels are.
        b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        connect(b, &QPushButton::clicked, this, [this, e] {
            // Pressing the current state reports nothing. `value_` is not touched here: the new
            // state shows once someone calls `setValue`.
            if (e != value_) Q_EMIT onChanged(e);
        });
        // Stored by the state's index, the same one `setValue` looks it up with.
        segmentos_[std::size_t(e.index())] = b;
        fila->addWidget(b, 1);
    }
    // Comes after the loop because `setValue` uses the button of every state.
    setValue(value);
}

// Emits no signal, so calling it in answer to `onChanged` starts no loop.
void _WorkflowSelector::setValue(TaskWorkflow value) {
    value_ = value;
    const TolvanColors c = TolvanColorsX::colors(this);
    for (TaskWorkflow e : TaskWorkflow::values()) {
        QAbstractButton* b = segmentos_[std::size_t(e.index())];
        const bool elegido = e == value_;
        // 28 % of the state's colour over the surface.
        const QColor color = workflowColor(c, e.name());
        // Mixed into an opaque colour because `name()` writes only red, green and blue, and an
        // alpha would be lost in the style sheet. A surface channel of 1.0 and a state channel of
        // 0.5 give 0.72 + 0.14 = 0.86.
        const QColor mezcla = QColor::fromRgbF(c.superficie.redF() * 0.72f + color.redF() * 0.28f,
                                               c.superficie.greenF() * 0.72f + color.greenF() * 0.28f,
                                               c.superficie.blueF() * 0.72f + color.blueF() * 0.28f);
        b->setStyleSheet(elegido ? QStringLiteral("QPushButton { background: %1; color: %2; font-weight: 700;"
                                                  " border: none; border-radius: 10px; }")
                                       .arg(mezcla.name(), c.texto.name())
                                 : QStringLiteral("QPushButton { background: transparent; color: %1;"
                                                  " font-weight: 500; border: none; border-radius: 10px; }")
                                       .arg(c.textoSecundario.name()));
        // The choice is otherwise told only by colour and weight, which a screen reader does not
        // convey.
        b->setAccessibleDescription(elegido ? QStringLiteral("Elegido") : QString());
    }
}

void _WorkflowSelector::paintEvent(QPaintEvent*) {
    const TolvanColors c = TolvanColorsX::colors(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(c.superficieAlta);
    p.drawRoundedRect(QRectF(rect()), 14, 14);
}

// ---- _TaskDetail ----

_TaskDetail::_TaskDetail(MobileWorkspaceController& controller, MobileTask task, bool conTableroDeGrupo,
                         QWidget* parent)
    : QWidget(parent),
      controller_(&controller),
      task_(std::move(task)),
      conTableroDeGrupo_(conTableroDeGrupo),
      respondedor_(std::make_unique<RespondedorDeLaSeccion>(controller, task_.id)) {
    setObjectName(QStringLiteral("detalle-de-tarea"));
    // Lets the detail take the focus that its page passes on through the focus proxy.
    setFocusPolicy(Qt::StrongFocus);
    auto* columna = new QVBoxLayout(this);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(0);

    auto* cabecera = new QWidget(this);
    auto* fila = new QHBoxLayout(cabecera);
    fila->setContentsMargins(16, 8, 8, 8);
    fila->addWidget(texto(QStringLiteral("Detalle de tarea"), 12, QFont::Bold, cabecera, true), 1);
    copiar_ = new QToolButton(cabecera);
    copiar_->setObjectName(QStringLiteral("tarea-copiar"));
    copiar_->setProperty("estilo", QStringLiteral("icono"));
    copiar_->setIcon(icono("content_copy", RanuraDeColor::textoSecundario, copiar_));
    copiar_->setToolTip(QStringLiteral("Copiar tarea"));
    copiar_->setAccessibleName(QStringLiteral("Copiar tarea"));
    copiar_->setMinimumSize(44, 44);
    connect(copiar_, &QToolButton::clicked, this, [this] { copiar(); });
    fila->addWidget(copiar_);
    auto* cerrar = new QToolButton(cabecera);
    cerrar->setObjectName(QStringLiteral("tarea-cerrar"));
    cerrar->setProperty("estilo", QStringLiteral("icono"));
    cerrar->setIcon(icono("close", RanuraDeColor::textoSecundario, cerrar));
    cerrar->setToolTip(QStringLiteral("Cerrar"));
    cerrar->setAccessibleName(QStringLiteral("Cerrar"));
    cerrar->setMinimumSize(44, 44);
    // The detail does not close itself; whoever holds it listens to this signal and takes the page
    // away.
    connect(cerrar, &QToolButton::clicked, this, &_TaskDetail::alCerrar);
    fila->addWidget(cerrar);
    columna->addWidget(cabecera);

    desplazable_ = new QScrollArea(this);
    // The body follows the width of the viewport, so the wrapped labels reflow instead of
    // scrolling sideways.
    desplazable_->setWidgetResizable(true);
    desplazable_->setFrameShape(QFrame::NoFrame);
    desplazable_->viewport()->setAutoFillBackground(false);
    columna->addWidget(desplazable_, 1);

    // The footer sits under a divider line.
    linea_ = new QWidget(this);
    linea_->setObjectName(QStringLiteral("detalle-de-tarea.linea"));
    linea_->setFixedHeight(1);
    // A plain widget paints no background of its own; with this it fills itself with its palette's
    // window colour, which `construir` sets to the divider's.
    linea_->setAutoFillBackground(true);
    columna->addWidget(linea_);
    pie_ = new QWidget(this);
    pie_->setObjectName(QStringLiteral("detalle-de-tarea.pie"));
    auto* botones = new QHBoxLayout(pie_);
    botones->setContentsMargins(16, 10, 16, 12);
    botones->addStretch(1);
    alTablero_ = new QPushButton(QStringLiteral("Ir al tablero del grupo"), pie_);
    alTablero_->setObjectName(QStringLiteral("tarea-ir-al-tablero"));
    alTablero_->setProperty("estilo", QStringLiteral("contorno"));
    alTablero_->setIcon(icono("view_kanban", RanuraDeColor::acento, alTablero_));
    alTablero_->setMinimumHeight(40);
    connect(alTablero_, &QPushButton::clicked, this, [this] { _leave(false); });
    botones->addWidget(alTablero_);
    auto* alChat = new QPushButton(QStringLiteral("Ir al chat"), pie_);
    alChat->setObjectName(QStringLiteral("tarea-ir-al-chat"));
    alChat->setProperty("estilo", QStringLiteral("relleno"));
    alChat->setIcon(icono("chat_bubble_outline", RanuraDeColor::sobreAcento, alChat));
    alChat->setMinimumHeight(40);
    connect(alChat, &QPushButton::clicked, this, [this] { _leave(true); });
    botones->addWidget(alChat);
    columna->addWidget(pie_);

    // With `this` as context the connection ends with the detail.
    connect(&controller, &MobileWorkspaceController::cambiado, this, [this] { construir(); });
    construir();
}

_TaskDetail::~_TaskDetail() = default;

// Rebuilds everything between header and footer from the controller's present data; `task_` serves
// here only for its id. Widgets of the old body must not be kept across a call, as they are
// deleted afterwards.
void _TaskDetail::construir() {
    std::optional<MobileTask> tarea = controller_ ? controller_->currentTask(task_.id) : std::nullopt;
    // Emptied first, so that a task that has disappeared leaves no old detail behind; the
    // visibility of copy button, footer and line hangs on it below.
    actual_.reset();
    // A value in `tarea` implies a live controller, so it can be used here without another check.
    if (tarea) actual_ = detalleDeTarea(*tarea, controller_->foto().get(), controller_->canMove(*tarea));
    // Has no parent until `setWidget` hands it to the scroll area, which then owns it.
    auto* cuerpo = new QWidget;
    auto* centrado = new QHBoxLayout(cuerpo);
    centrado->setContentsMargins(20, 8, 20, 20);
    auto* contenido = new QWidget(cuerpo);
    contenido->setObjectName(QStringLiteral("detalle-de-tarea.contenido"));
    contenido->setMaximumWidth(kAnchoMaximo);
    auto* filas = new QVBoxLayout(contenido);
    filas->setContentsMargins(0, 0, 0, 0);
    filas->setSpacing(8);
    // The two stretches take only what the content cannot use: up to `kAnchoMaximo` it fills the
    // width, beyond that it stays centred.
    centrado->addStretch(0);
    centrado->addWidget(contenido, 1);
    centrado->addStretch(0);
    if (actual_) {
        _content(*actual_, filas);
    } else {
        auto* nada = texto(QString::fromUtf8("Esta tarea ya no está disponible."), 14, QFont::Normal, contenido, true);
        nada->setObjectName(QStringLiteral("tarea-no-disponible"));
        nada->setAlignment(Qt::AlignCenter);
        filas->addWidget(nada);
    }
    // Takes the spare height, so a short task stays at the top instead of spreading its rows.
    filas->addStretch(1);
    // Read before the old body is taken out, because the scroll bar's range, and with it the
    // value, depends on the body.
    const int desde = desplazable_->verticalScrollBar() ? desplazable_->verticalScrollBar()->value() : 0;
    // The old body may hold the control whose signal runs this: it goes after the signal.
    if (QWidget* viejo = desplazable_->takeWidget()) viejo->deleteLater();
    desplazable_->setWidget(cuerpo);
    // On the page's surface (a scroll area fills what it is given with the window colour).
    cuerpo->setAutoFillBackground(false);
    // Keeps the reader's place across a rebuild; the scroll bar limits the value to its range, so
    // a shorter body ends up at its end.
    desplazable_->verticalScrollBar()->setValue(desde);
    copiar_->setVisible(actual_.has_value());
    pie_->setVisible(actual_.has_value());
    linea_->setVisible(actual_.has_value());
    // Set on each rebuild, so the line takes the theme's divider colour as it is at that moment.
    QPalette pal = linea_->palette();
    pal.setColor(QPalette::Window, TolvanColorsX::colors(this).divisor);
    linea_->setPalette(pal);
    // A personal task gets no board button, nor does a view that asked for none. `actual_` is
    // tested first, as `personal` is read through it.
    alTablero_->setVisible(actual_ && conTableroDeGrupo_ && !actual_->personal);
}

// Sizes are in pixels, and `peso` is a `QFont::Weight` passed as an int. The label belongs to
// `padre`, but the caller has to add it to a layout.
QLabel* _TaskDetail::texto(const QString& t, int px, int peso, QWidget* padre, bool secundario) {
    auto* l = new QLabel(t, padre);
    QFont f = l->font();
    f.setPixelSize(px);
    f.setWeight(static_cast<QFont::Weight>(peso));
    l->setFont(f);
    l->setWordWrap(true);
    if (secundario) l->setProperty("estilo", QStringLiteral("secundario"));
    return l;
}

QLabel* _TaskDetail::_heading(const QString& t, QWidget* padre) {
    auto* l = texto(t, 14, QFont::Bold, padre);
    // The margin lies inside the label and adds to the column's spacing: 8 + 8 puts 16 px above a
    // heading that follows another row.
    l->setContentsMargins(0, 8, 0, 0);
    return l;
}

}  // namespace tolvan
